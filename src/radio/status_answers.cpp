/*
 * Decodes the radio's answers into what the panel shows. Each function checks the slot's length or
 * digits first, and a malformed slot gives nothing, -1, an empty text or Absent/Garbled instead of
 * a decoded value. Tone and code numbers are looked up in the shared tone tables.
 */
#include "radio/status_answers.h"

#include "app/util.h"
#include "radio/tone_tables.h"

namespace answers {

int modeButtonForCode(char code)
{
    // Several codes share a button: '6' and '8' both show as D-LSB.
    switch (code) {
    case '1': return 0;              // LSB
    case '2': return 1;              // USB
    case '6': case '8': return 2;    // D-LSB
    case '9': case 'C': return 3;    // D-USB
    case '4': case 'B': return 4;    // FM
    case 'A': return 5;              // D-FM
    case '5': case 'D': return 6;    // AM
    case '7': return 7;              // CW-L
    case '3': return 8;              // CW-U
    case 'E': return C4fmButton;     // C4FM
    default: return -1;
    }
}

std::optional<StatusWord> parseStatusWord(const QByteArray& slot)
{
    // The last field read is at zero-based index 24, so 25 characters are the minimum; longer
    // slots are accepted.
    if (slot.size() < 25)
        return std::nullopt;
    StatusWord w;
    w.channel = slot.left(3);
    w.mode = slot.at(19);
    w.vfoMemory = slot.at(20);
    w.toneMode = slot.at(21);
    w.shift = slot.at(24);
    return w;
}

bool isChannelNumber(const QByteArray& text)
{
    return util::isDigits(text, 3);
}

FrequencyAnswer checkFrequencyAnswer(const QByteArray& slot)
{
    if (slot.size() != 9)
        return FrequencyAnswer::Absent;
    return util::isDigits(slot, 9) ? FrequencyAnswer::Valid : FrequencyAnswer::Garbled;
}

std::optional<QString> channelName(const QByteArray& slot)
{
    if (slot.size() != 38)
        return std::nullopt;
    return QString::fromLatin1(slot.mid(26, 12));
}

QString shownChannelName(const QString& name)
{
    // Only a name of 12 or more characters whose twelfth is a blank is trimmed: "CALL" padded to
    // 12 gives "CALL", while a 5-character "AB CD" stays as it is.
    if (name.size() >= 12 && name.at(11) == QLatin1Char(' ')) {
        QString t = name;
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        return t;
    }
    return name;
}

QString ctcssToneText(const QByteArray& slot)
{
    if (slot.isEmpty())
        return QString();
    const auto n = util::parseInt(slot);
    if (!n)
        return QString();
    // Any number past the last index, 50 or more, shows the first tone.
    if (*n > tones::CtcssCount - 1)
        return *tones::ctcssItem(0);
    return tones::ctcssItem(*n).value_or(QString());
}

QString ctcssLabelText(const QString& toneText)
{
    // chopped(3) removes the " Hz", so "88.5 Hz" gives "88.5"; texts shorter than 5 characters
    // give an empty text.
    return toneText.size() >= 5 ? toneText.chopped(3) : QString();
}

std::optional<QString> dcsCodeText(const QByteArray& slot)
{
    if (slot.size() != 5)
        return QString();
    // The code number is the last three characters, after the two-character "01" prefix.
    const QByteArray number = slot.mid(2, 3);
    if (!util::isDigits(number, 3))
        return std::nullopt;
    return tones::dcsItem(*util::parseInt(number));
}

} // namespace answers
