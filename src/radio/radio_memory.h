#pragma once
// The radio-memory protocol: SPR reads and SPW writes of two bytes of the
// transceiver's internal memory, with the check byte and the fixed error
// messages the callers show. Frames are bytes: address, data and check
// byte may be anything from 0x00 to 0xFF, ";" included.

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

class RadioPort;

namespace radiomem {

// The messages the routines fail with; callers show them as they are.
inline constexpr const char* InvalidAddress = "Invalid address";
inline constexpr const char* DataNotSingle = "Data must be a single character";
inline constexpr const char* DataNextNotSingle = "Data_next must be a single character";
inline constexpr const char* IncompleteResponse = "Incomplete response";
inline constexpr const char* NegativeAck = "Negative acknowledgement";
inline constexpr const char* BadResponseFormat = "Bad response format";
inline constexpr const char* InvalidChannel = "Invalid channel number";
inline constexpr const char* InvalidResponseLength = "Invalid response length";
// A write whose acknowledgement did not come is read back; these say what
// the reading found.
inline constexpr const char* NotWrittenReadBack =
    "The radio did not acknowledge the write, and reading its memory back shows it was not done";
inline constexpr const char* UnknownReadBack =
    "The radio did not acknowledge the write, and its memory could not be read back: whether the write was "
    "done is not known";
inline constexpr const char* ChannelStillInUse =
    "the radio did not acknowledge, and reading its memory back shows the channel still in use";

struct RadioMemoryError : std::runtime_error
{
    // Whether the radio may hold the change after all.
    enum class Outcome { NotWritten, Unknown };
    explicit RadioMemoryError(const char* message, Outcome outcome = Outcome::NotWritten)
        : std::runtime_error(message), outcome(outcome)
    {
    }
    QString message() const { return QString::fromLatin1(what()); }
    Outcome outcome;
};

// How a write was found done: by its acknowledgement, or, when that did not
// come in time, by reading the memory back.
enum class WriteConfirmed { Acknowledged, ReadBack };

// Address of the byte that holds channel 1's in-use bit; one bit per channel.
constexpr int ChannelBitmapAddress = 0x3229;
// First channel block (with its skip flag), 96 bytes per channel.
constexpr int ChannelBlockAddress = 0x3249;

// The low 8 bits of the sum of the bytes.
quint8 MemoryChecksum(const QByteArray& bytes);

// "SPR", high byte, low byte, check byte, ";" (7 bytes).
QByteArray memoryReadRequest(quint16 address);
// "SPW", high, low, data, data_next, check byte, ";" (9 bytes).
QByteArray memoryWriteRequest(quint16 address, quint8 data, quint8 dataNext);

// A read reply counts only as 9 bytes starting "SPR" and ending ";".
bool isMemoryReadReply(const QByteArray& reply);
// The two memory bytes of a valid read reply (bytes 6 and 7).
inline quint8 replyData0(const QByteArray& reply) { return quint8(reply.at(5)); }
inline quint8 replyData1(const QByteArray& reply) { return quint8(reply.at(6)); }

// Throws RadioMemoryError unless the reply is exactly "A;".
void checkWriteAck(const QByteArray& reply);

struct ChannelBit
{
    quint16 address;
    int bit;
};
// Where channel 1..100's in-use bit lies; throws "Invalid channel number".
ChannelBit channelBit(int channel);

} // namespace radiomem

// Writes the read request in one write; the caller takes the reply.
void SendRadioMemoryRead(RadioPort* port, quint16 address);

// Reads the two bytes at address as AskRadio asks a query: the whole reply
// to this read, "?;" when the radio refused it, or nothing.
QByteArray ReadRadioMemory(RadioPort* port, quint16 address, int waitMs, int pumpIntervalMs,
                           const std::function<bool()>& goesOn = {});

// Writes two bytes at address and requires the radio's "A;", asked for as
// AskRadio asks a query and waited for at least 50 ms. When no
// acknowledgement came, the write's outcome is unknown: the two bytes are
// read back, and the write counts as done when they hold what was written
// (an acknowledgement that came late is dropped on the way, see
// SettleLine). data and dataNext must be one byte each. Every failure is
// thrown as radiomem::RadioMemoryError (a refusal "?;" as
// "Negative acknowledgement", an unacknowledged write with what the reading
// back found); the caller decides what the user sees.
// pumpIntervalMs is the calling window's message-pumping interval.
radiomem::WriteConfirmed WriteRadioMemory(RadioPort* port, int address, const QByteArray& data,
                                          const QByteArray& dataNext, int pumpIntervalMs,
                                          const std::function<bool()>& goesOn = {});

// Marks a memory channel as not in use: reads the bitmap byte pair, clears
// the channel's bit and writes the pair back. Nothing is written unless the
// read gave a proper reply. Without an acknowledgement the channel's bit is
// read back: cleared, the delete is done; still set, it fails with
// ChannelStillInUse; unread, it fails with the outcome Unknown.
radiomem::WriteConfirmed ClearChannelBit(RadioPort* port, int channel, int pumpIntervalMs,
                                         const std::function<bool()>& goesOn = {});
