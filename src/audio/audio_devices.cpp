/*
 * Picks which DTMF list entry and output device to use from a stored name and position, with the
 * stored name taking precedence. It reads the sound server's output and input device lists for the
 * Audio config window, after only trying to load the library and then unloading it straight away.
 * It also turns a library load result into the text shown to the user.
 */
#include "audio/audio_devices.h"

#include "platform/portaudio_api.h"
#include "platform/sound_server.h"

namespace audio {

// With entries {"A","B","C"}, storedName "C" and storedIndex 0, the result is {2,2}; with an
// unknown name and storedIndex 5, the result is {0,5}.
DtmfSelection chooseDtmfEntry(const QStringList& entries, const QString& storedName, int storedIndex)
{
    if (entries.isEmpty())
        return {-1, storedIndex};
    const int named = storedName.isEmpty() ? -1 : int(entries.indexOf(storedName));
    if (named >= 0)
        return {named, named};
    // An out-of-range position selects entry 0 but keeps the stored index as it was.
    if (storedIndex < 0 || storedIndex >= entries.size())
        return {0, storedIndex};
    return {storedIndex, storedIndex};
}

int dtmfOutputDevice(const QStringList& outputNames, const QString& storedName, int storedIndex)
{
    const int named = storedName.isEmpty() ? -1 : int(outputNames.indexOf(storedName));
    // Devices count from 1 here, so a name found at position 2 gives device 3; storedIndex is not
    // range-checked.
    return named >= 0 ? named + 1 : storedIndex + 1;
}

DeviceLists readDeviceLists(const QString& libraryFile)
{
    DeviceLists lists;
    pa::Api api;
    // A failed load returns empty lists with the reason in `load`; a successful one unloads before
    // the server is asked.
    switch (pa::load(libraryFile, api)) {
    case pa::LoadResult::Loaded:
        pa::unload(api);
        break;
    case pa::LoadResult::FileMissing:
        lists.load = AudioLib::LoadResult::FileMissing;
        return lists;
    case pa::LoadResult::NameMissing:
        lists.load = AudioLib::LoadResult::NameMissing;
        return lists;
    }
    const auto entries = [](const QList<soundserver::Device>& devices, const std::optional<QString>& inUse,
                            QStringList& texts, QString& inUseText) {
        for (const soundserver::Device& d : devices) {
            texts << soundserver::entryText(d);
            // If several devices carry the in-use name, the last one's entry text is kept; with no
            // name, the text stays empty.
            if (inUse && d.name == *inUse)
                inUseText = texts.last();
        }
    };
    entries(soundserver::listSinks(), soundserver::defaultSinkName(), lists.outputs, lists.defaultOutput);
    entries(soundserver::listSources(), soundserver::defaultSourceName(), lists.inputs, lists.defaultInput);
    return lists;
}

QString audioLibLoadMessage(AudioLib::LoadResult result)
{
    switch (result) {
    case AudioLib::LoadResult::Loaded:
        break;
    case AudioLib::LoadResult::FileMissing:
        return QStringLiteral("Unable to load ") + AudioLib::libraryFileName();
    case AudioLib::LoadResult::NameMissing:
        return QStringLiteral("Failed to load BASS functions.");
    }
    // Loaded yields an empty string, which callers read as success.
    return QString();
}

} // namespace audio
