#include "radio/radio_memory.h"

#include "radio/delay.h"
#include "radio/radio_port.h"

namespace radiomem {

quint8 MemoryChecksum(const QByteArray& bytes)
{
    unsigned sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    return quint8(sum & 0xFF);
}

QByteArray memoryReadRequest(quint16 address)
{
    QByteArray r("SPR");
    r.append(char(address >> 8));
    r.append(char(address & 0xFF));
    r.append(char(MemoryChecksum(r)));
    r.append(';');
    return r;
}

QByteArray memoryWriteRequest(quint16 address, quint8 data, quint8 dataNext)
{
    QByteArray r("SPW");
    r.append(char(address >> 8));
    r.append(char(address & 0xFF));
    r.append(char(data));
    r.append(char(dataNext));
    r.append(char(MemoryChecksum(r)));
    r.append(';');
    return r;
}

bool isMemoryReadReply(const QByteArray& reply)
{
    return reply.size() == 9 && reply.startsWith("SPR") && reply.at(8) == ';';
}

void checkWriteAck(const QByteArray& reply)
{
    if (reply.size() != 2)
        throw RadioMemoryError(IncompleteResponse);
    if (reply.at(0) != 'A')
        throw RadioMemoryError(NegativeAck);
    if (reply.at(1) != ';')
        throw RadioMemoryError(BadResponseFormat);
}

ChannelBit channelBit(int channel)
{
    if (channel < 1 || channel > 100)
        throw RadioMemoryError(InvalidChannel);
    return {quint16(ChannelBitmapAddress + (channel - 1) / 8), (channel - 1) % 8};
}

} // namespace radiomem

using namespace radiomem;

void SendRadioMemoryRead(RadioPort* port, quint16 address)
{
    if (port)
        port->writeCommand(memoryReadRequest(address));
}

QByteArray ReadRadioMemory(RadioPort* port, quint16 address, int waitMs, int pumpIntervalMs,
                           const std::function<bool()>& goesOn)
{
    return AskRadio(port, memoryReadRequest(address), waitMs, pumpIntervalMs, goesOn);
}

namespace {

// Writes the pair and, when no acknowledgement came, reads the pair back
// and asks `holds` whether the radio took the write.
WriteConfirmed writePair(RadioPort* port, quint16 address, quint8 d0, quint8 d1, int pumpIntervalMs,
                         const std::function<bool()>& goesOn, const std::function<bool(const QByteArray&)>& holds,
                         const char* notWritten)
{
    const QByteArray ack = AskRadio(port, memoryWriteRequest(address, d0, d1), 50, pumpIntervalMs, goesOn);
    if (!ack.isEmpty()) {
        checkWriteAck(ack);
        return WriteConfirmed::Acknowledged;
    }
    // The write may have been done all the same: its acknowledgement is late
    // or lost. The read waits for a late one first, so its reply is the
    // memory as it is after the write.
    const QByteArray reply = ReadRadioMemory(port, address, 50, pumpIntervalMs, goesOn);
    if (!isMemoryReadReply(reply))
        throw RadioMemoryError(UnknownReadBack, RadioMemoryError::Outcome::Unknown);
    if (!holds(reply))
        throw RadioMemoryError(notWritten);
    return WriteConfirmed::ReadBack;
}

} // namespace

WriteConfirmed WriteRadioMemory(RadioPort* port, int address, const QByteArray& data, const QByteArray& dataNext,
                                int pumpIntervalMs, const std::function<bool()>& goesOn)
{
    if (address < 0 || address > 32767)
        throw RadioMemoryError(InvalidAddress);
    if (data.size() != 1)
        throw RadioMemoryError(DataNotSingle);
    if (dataNext.size() != 1)
        throw RadioMemoryError(DataNextNotSingle);
    const quint8 d0 = quint8(data.at(0));
    const quint8 d1 = quint8(dataNext.at(0));
    return writePair(
        port, quint16(address), d0, d1, pumpIntervalMs, goesOn,
        [d0, d1](const QByteArray& reply) { return replyData0(reply) == d0 && replyData1(reply) == d1; },
        NotWrittenReadBack);
}

WriteConfirmed ClearChannelBit(RadioPort* port, int channel, int pumpIntervalMs, const std::function<bool()>& goesOn)
{
    const ChannelBit where = channelBit(channel);
    const QByteArray reply = ReadRadioMemory(port, where.address, 50, pumpIntervalMs, goesOn);
    // Anything but this address's whole reply (a "?;", nothing, a cut-off
    // reply) must not be taken for the two bytes: writing them back would
    // mark other channels as in use or empty.
    if (!isMemoryReadReply(reply))
        throw RadioMemoryError(InvalidResponseLength);
    const quint8 mask = quint8(1u << where.bit);
    const quint8 d0 = quint8(replyData0(reply) & ~mask);
    const quint8 d1 = replyData1(reply);
    return writePair(
        port, where.address, d0, d1, pumpIntervalMs, goesOn,
        [mask](const QByteArray& back) { return (replyData0(back) & mask) == 0; }, ChannelStillInUse);
}
