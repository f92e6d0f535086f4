/*
 * Judges the radio's answers for the connection-type test; both fromMemoryReadAnswer and
 * isPowerOffAnswer use isCatText to reject bytes that are not printable CAT text ending in ";".
 */
#include "radio/connection_type.h"

#include "radio/radio_memory.h"

#include <algorithm>

namespace conntype {

bool isCatText(const QByteArray& bytes)
{
    return bytes.endsWith(';')
           && std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

QString fromMemoryReadAnswer(const QByteArray& answer)
{
    // Checked first, so the memory reply counts as USB even where it would fail isCatText.
    if (radiomem::isMemoryReadReply(answer))
        return QStringLiteral("USB");
    if (!isCatText(answer))
        return {};
    // For example, "?;" gives RS232 and "FA014074000;" gives USB.
    return answer.startsWith("?;") ? QStringLiteral("RS232") : QStringLiteral("USB");
}

bool isPowerOffAnswer(const QByteArray& answer)
{
    // Some radios follow their "PS0;" with a NUL character.
    const QByteArray text = answer.endsWith('\0') ? answer.chopped(1) : answer;
    return isCatText(text) && text.startsWith("PS0");
}

} // namespace conntype
