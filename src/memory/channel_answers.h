#pragma once
// The radio's answers in a channel transfer, judged as they arrive: whole
// and well formed, still arriving (the start of a proper answer, nothing
// yet included), or wrong. Pure code.

#include <QByteArray>
#include <QString>

namespace chanxfer {

enum class Answer { Whole, Arriving, Wrong };

// The answer to "MT" + ccc + ";": "?;" for an empty channel, else "MT" +
// ccc + 35 characters + ";".
Answer judgeChannelAnswer(const QByteArray& received, int channel);
// The answers to "CN01;" and "CN00;": "CN01" + 000..103 + ";" + "CN00" +
// 000..049 + ";".
Answer judgeToneAnswer(const QByteArray& received);

// Whether a whole channel answer holds a byte outside printable ASCII
// (line noise, as the radio's fields are all printable), and the answer
// with each such byte made a blank.
bool holdsNoise(const QByteArray& channelAnswer);
QByteArray withoutNoise(const QByteArray& channelAnswer);

// Whether a still-arriving answer (of either kind) is worth reading on.
bool channelAnswerArriving(const QByteArray& received, int channel);
bool toneAnswerArriving(const QByteArray& received);

// The record a channel's answers make: "MT" + ccc + the channel answer's
// characters from the 6th on, the tone answer without its ";" characters,
// "_", the skip flag and ";". Both answers must be whole.
QString recordFromAnswers(int channel, const QByteArray& channelAnswer, const QByteArray& toneAnswer, bool skipped);

} // namespace chanxfer
