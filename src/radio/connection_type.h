#pragma once
// What the connection-type test makes of the radio's answers. Only CAT text
// counts as an answer: at a baud rate other than the radio's the line
// carries garbled bytes, and taking those for a reply would report a good
// connection to a radio that understood nothing.

#include <QByteArray>
#include <QString>

namespace conntype {

// Printable ASCII ending in ";" (one or more whole CAT answers).
bool isCatText(const QByteArray& bytes);

// The answer to the read of a channel block: "RS232" when the radio refused
// it with "?;" (its RS-232 CAT port), "USB" for any other answer that counts
// (the 9-byte memory reply as a whole frame, or other CAT text), and an empty
// text when nothing counts.
QString fromMemoryReadAnswer(const QByteArray& answer);

// A switched-off radio answers "PS;" with "PS0;" (a NUL may follow), and
// only on its USB port.
bool isPowerOffAnswer(const QByteArray& answer);

} // namespace conntype
