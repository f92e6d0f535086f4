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
// caller judges it, and a missing answer comes back empty as before. What
// was received is also noted in the port's LineLedger.
QByteArray AwaitAnswer(RadioPort* port, int leastMs, int pumpIntervalMs, const AnswerArriving& arriving,
                       const std::function<bool()>& goesOn = {});

// Before a command is written: drops what the port holds and, when a query
// that went unanswered may still be answered (see LineLedger), waits until
// that late answer has come and been dropped or counts as lost, at most
// LineLedger::LateAnswerBoundMs after that query. A frame that has begun
// is waited for until it is whole or the line is quiet. Returns at once
// when nothing is owed. False when the port closed or went away, `goesOn`
// turned false or the program's close began.
bool SettleLine(RadioPort* port, int pumpIntervalMs, const std::function<bool()>& goesOn = {});

// Asks the radio one query and takes only its own answer (see
// framing::findAnswer). The line is settled first (SettleLine), so an
// answer to an earlier query that gave up, or to an earlier command asking
// the same that is still on its way, is seen and dropped before this one
// is written rather than taken for its answer; then the query is
// written and waited on as AwaitAnswer does, until its answer or a refusal
// has come. A "?;" that may refuse a command written before the query is
// passed over while the query's own answer may still follow it. Returns
// that answer alone, "?;" for a refusal, and nothing when neither came: a
// failed read, never a value. A query left unanswered leaves the line
// unsettled for the next exchange.
QByteArray AskRadio(RadioPort* port, const QByteArray& query, int leastMs, int pumpIntervalMs,
                    const std::function<bool()>& goesOn = {});

// The radio's CAT answers end with ";". A query's answer is arriving until
// that ";" has come; after a set command the radio says nothing (or "?;"),
// so only an answer that has begun and not ended is waited for.
bool queryAnswerArriving(const QByteArray& received);
bool setAnswerArriving(const QByteArray& received);
