/*
 * Judges the radio's answers while they accumulate: each call gets every byte received so far and
 * compares it with the shape of a whole answer, so a bad byte makes it wrong at once. Ranges are
 * checked only once the tone answer is whole. Noise in a whole channel answer can be found and
 * blanked, and recordFromAnswers joins the two whole answers into one record line.
 */
#include "memory/channel_answers.h"

#include "memory/memory_record.h"
#include "radio/tone_tables.h"

#include <algorithm>

namespace chanxfer {

namespace {

constexpr int ChannelAnswerLength = 41; // "MT" ccc, 35 characters, ";"
constexpr int ToneAnswerLength = 16;    // "CN01ddd;CN00ccc;"

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isPrintable(char c) { return memrec::isPrintableAscii(QLatin1Char(c)); }

int threeDigits(const QByteArray& text, int at)
{
    return (text.at(at) - '0') * 100 + (text.at(at + 1) - '0') * 10 + (text.at(at + 2) - '0');
}

} // namespace

Answer judgeChannelAnswer(const QByteArray& received, int channel)
{
    // An empty channel answers "?;", which is whole though far shorter than a channel's answer.
    if (received == "?;")
        return Answer::Whole;
    if (received.isEmpty() || received == "?")
        return Answer::Arriving;
    const QByteArray head = "MT" + memrec::channelText(channel).toLatin1();
    // Only the bytes received so far are compared with "MT" + ccc: for channel 5, "MT00" is still
    // arriving while "MT006" is wrong at once.
    const qsizetype lead = std::min(received.size(), head.size());
    if (received.left(lead) != head.left(lead) || received.size() > ChannelAnswerLength)
        return Answer::Wrong;
    // The ";" ends the answer and only there: a byte lost or added on the
    // line shifts every field, and 41 bytes without it are no answer.
    const qsizetype end = received.indexOf(';');
    if (end >= 0 && end != ChannelAnswerLength - 1)
        return Answer::Wrong;
    if (received.size() < ChannelAnswerLength)
        return Answer::Arriving;
    return end == ChannelAnswerLength - 1 ? Answer::Whole : Answer::Wrong;
}

Answer judgeToneAnswer(const QByteArray& received)
{
    static const QByteArray pattern = QByteArrayLiteral("CN01ddd;CN00ccc;");
    if (received.size() > ToneAnswerLength)
        return Answer::Wrong;
    for (qsizetype i = 0; i < received.size(); ++i) {
        const char want = pattern.at(i);
        const bool ok = want == 'd' || want == 'c' ? isDigit(received.at(i)) : received.at(i) == want;
        if (!ok)
            return Answer::Wrong;
    }
    if (received.size() < ToneAnswerLength)
        return Answer::Arriving;
    // The table ranges wait for the whole answer: "CN01023;CN00008;" gives DCS index 23 and CTCSS
    // index 8, each checked against its table's count.
    if (threeDigits(received, 4) >= tones::DcsCount || threeDigits(received, 12) >= tones::CtcssCount)
        return Answer::Wrong;
    return Answer::Whole;
}

bool holdsNoise(const QByteArray& channelAnswer)
{
    return !std::all_of(channelAnswer.cbegin(), channelAnswer.cend(), isPrintable);
}

QByteArray withoutNoise(const QByteArray& channelAnswer)
{
    QByteArray out = channelAnswer;
    std::replace_if(out.begin(), out.end(), [](char c) { return !isPrintable(c); }, ' ');
    return out;
}

bool channelAnswerArriving(const QByteArray& received, int channel)
{
    return judgeChannelAnswer(received, channel) == Answer::Arriving;
}

bool toneAnswerArriving(const QByteArray& received)
{
    return judgeToneAnswer(received) == Answer::Arriving;
}

QString recordFromAnswers(int channel, const QByteArray& channelAnswer, const QByteArray& toneAnswer, bool skipped)
{
    QByteArray tones = toneAnswer;
    tones.replace(";", "");
    // Offset 5 skips "MT" + ccc, and the 35 characters end just before the ";" at 40. The tone
    // answer without its two ";" adds 14 characters ("CN01dddCN00ccc"), so with "_", the flag and
    // ";" the record is 57 long.
    return QStringLiteral("MT") + memrec::channelText(channel) + QString::fromLatin1(channelAnswer.mid(5, 35))
           + QString::fromLatin1(tones) + (skipped ? QLatin1String("_1;") : QLatin1String("_0;"));
}

} // namespace chanxfer
