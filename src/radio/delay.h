#pragma once
// DelayWithMessages: waits while keeping the window alive. Pending window
// messages are processed each time at least the pumping interval has passed
// (100 ms in the main window's code, 20 ms in the tool windows), so a wait
// shorter than the interval processes none. Anything may run inside the
// wait; callers must cope with the port or the window having closed.

#include <QByteArray>

#include <functional>

class RadioPort;

// Main window pumping interval and tool windows' one.
inline constexpr int MainPumpMs = 100;
inline constexpr int ToolPumpMs = 20;

// Returns false when the wait was cut short because the program is closing.
bool DelayWithMessages(int milliseconds, int pumpIntervalMs = MainPumpMs);

// Set once the close sequence of the main window has begun: waits return
// at once from then on.
void setDelaysAborted(bool aborted);
bool delaysAborted();

// Whether what has been received so far is only part of the answer.
using AnswerArriving = std::function<bool(const QByteArray& received)>;

// How much longer than its usual wait an answer is waited for before it
// counts as missing: a loaded computer or a slow line can deliver it late.
inline constexpr int AnswerReadOnMs = 500;

// Waits `leastMs` as DelayWithMessages does, then takes what the port has
// received and, while `arriving` says the answer is not complete, goes on
// reading for up to AnswerReadOnMs more, processing messages at the same
// interval throughout. Ends early when the port closes or goes away, when
// the program's close begins (what has come so far is still taken), or
// when `goesOn` (if given) turns false. Returns what was received; the
// caller judges it, and a missing answer comes back empty as before.
QByteArray AwaitAnswer(RadioPort* port, int leastMs, int pumpIntervalMs, const AnswerArriving& arriving,
                       const std::function<bool()>& goesOn = {});

// Asks the radio one query and takes only its own answer (see
// framing::findAnswer): what is left in the port from an earlier exchange
// is dropped first, so that a late answer cannot pair with this query, then
// the query is written and waited on as AwaitAnswer does, until its answer
// or a refusal has come. Returns that answer alone, "?;" for a refusal, and
// nothing when neither came: a failed read, never a value.
QByteArray AskRadio(RadioPort* port, const QByteArray& query, int leastMs, int pumpIntervalMs,
                    const std::function<bool()>& goesOn = {});

// The radio's CAT answers end with ";". A query's answer is arriving until
// that ";" has come; after a set command the radio says nothing (or "?;"),
// so only an answer that has begun and not ended is waited for.
bool queryAnswerArriving(const QByteArray& received);
bool setAnswerArriving(const QByteArray& received);
