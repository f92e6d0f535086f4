#pragma once
// The sound devices as the Audio config window lists them, and which of
// them the DTMF tones use. The choice is stored twice, as the text of the
// chosen list entry and as its position; the text wins, because the
// position moves whenever a device is added or removed before it.

#include <QString>
#include <QStringList>

#include "platform/audio_lib.h"

namespace audio {

struct DtmfSelection
{
    int row = -1;   // entry to select; -1 for an empty list
    int index = 0;  // DtmfDeviceIndex afterwards
};

// The entry of the "DTMF/Play output devices" list to select: the entry named
// storedName when there is one (which then also becomes the stored index),
// else entry storedIndex when it exists, else entry 0.
DtmfSelection chooseDtmfEntry(const QStringList& entries, const QString& storedName, int storedIndex);

// The output device number (1 = the first entry) for DTMF at switch-on: the
// device named storedName when one is, else storedIndex + 1.
int dtmfOutputDevice(const QStringList& outputNames, const QString& storedName, int storedIndex);

// AudioLib's devices, as its device information names them: outputs from
// device 1 on, recording devices from 0; none when its library does not load.
struct DeviceLists
{
    AudioLib::LoadResult load = AudioLib::LoadResult::Loaded;
    QStringList outputs;
    QStringList inputs;
    // The entries of the sound server's default devices, the ones in use;
    // empty when the server named none of the listed devices.
    QString defaultOutput;
    QString defaultInput;
};

// Reads them without loading AudioLib itself: its library (libraryFile) is
// only tried, and the lists are the sound server's. Waits on the server:
// for a thread of its own.
DeviceLists readDeviceLists(const QString& libraryFile);

// What the user is told when AudioLib's library did not load; empty when it
// did.
QString audioLibLoadMessage(AudioLib::LoadResult result);

} // namespace audio
