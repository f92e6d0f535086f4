#include "audio/audio_devices.h"

namespace audio {

DtmfSelection chooseDtmfEntry(const QStringList& entries, const QString& storedName, int storedIndex)
{
    if (entries.isEmpty())
        return {-1, storedIndex};
    const int named = storedName.isEmpty() ? -1 : int(entries.indexOf(storedName));
    if (named >= 0)
        return {named, named};
    if (storedIndex < 0 || storedIndex >= entries.size())
        return {0, storedIndex};
    return {storedIndex, storedIndex};
}

int dtmfOutputDevice(const QStringList& outputNames, const QString& storedName, int storedIndex)
{
    const int named = storedName.isEmpty() ? -1 : int(outputNames.indexOf(storedName));
    return named >= 0 ? named + 1 : storedIndex + 1;
}

} // namespace audio
