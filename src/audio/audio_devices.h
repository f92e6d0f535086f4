#pragma once
// Which sound device the DTMF tones use. The choice is stored twice, as the
// text of the chosen list entry and as its position; the text wins, because
// the position moves whenever a device is added or removed before it.

#include <QString>
#include <QStringList>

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

} // namespace audio
