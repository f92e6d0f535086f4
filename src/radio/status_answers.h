#pragma once
// Reading the radio's frequency (FA), status word (IF), memory record (MT)
// and tone (CN) answers. Pure functions over the slot texts, so the decoder
// sections that show them stay thin.

#include <QByteArray>
#include <QString>
#include <optional>

namespace answers {

// The mode buttons in the order the decoder treats them:
// LSB, USB, D-LSB, D-USB, FM, D-FM, AM, CW-L, CW-U, C4FM.
constexpr int ModeButtonCount = 10;
constexpr int C4fmButton = 9;
// The button that shows a mode code, or -1 for a code no button shows.
int modeButtonForCode(char code);

// The IF answer's fields that the panel shows (positions counted from 1 in
// the slot text).
struct StatusWord
{
    QByteArray channel;  // 1-3: memory channel
    char mode = 0;       // 20
    char vfoMemory = 0;  // 21: '0' VFO, '1' memory
    char toneMode = 0;   // 22: '0' off, '1'/'2' CTCSS, '3'/'4' DCS
    char shift = 0;      // 25: '0' simplex, '1' plus, '2' minus
};
// Nothing for slots shorter than 25 characters.
std::optional<StatusWord> parseStatusWord(const QByteArray& slot);

// A memory channel number as the "MT"/"MC" commands take it: three digits.
bool isChannelNumber(const QByteArray& text);

// The FA answer: nine ASCII digits in hertz.
enum class FrequencyAnswer { Absent, Garbled, Valid };
FrequencyAnswer checkFrequencyAnswer(const QByteArray& slot);

// Characters 27-38 of a 38-character MT answer (the channel's name);
// nothing for answers of any other length.
std::optional<QString> channelName(const QByteArray& slot);
// How the name label shows a 12-character name: without trailing blanks
// when its last character is a blank, otherwise as it is.
QString shownChannelName(const QString& name);

// The CTCSS tone ("88.5 Hz") of a CN00 answer ("00nnn"): numbers above the
// table show its first tone as the radio does; anything that is not a
// number gives an empty text.
QString ctcssToneText(const QByteArray& slot);
// The tone as the panel's tone label shows it: without the " Hz".
QString ctcssLabelText(const QString& toneText);

// The DCS code ("134") of a CN01 answer ("01nnn"). An answer of another
// length gives an empty text; nothing (a decode error) when characters 3-5
// are not a code number of the table.
std::optional<QString> dcsCodeText(const QByteArray& slot);

} // namespace answers
