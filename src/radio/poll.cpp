// The poll and the receive path: every tick of Listen writes one query
// without waiting; whatever the radio sends back is collected and cut into
// frames, and each frame goes to the decoder.

#include "app/guarded.h"
#include "app/main_window.h"
#include "app/util.h"
#include "radio/framing.h"
#include "radio/line_ledger.h"
#include "radio/radio_port.h"

#include <QMetaObject>
#include <QSerialPort>

#include <exception>

namespace {
const QByteArray IdentQuery = QByteArrayLiteral("PS;ID;");
} // namespace

QByteArray TForm1::PollQuery() const
{
    // The channel number comes from the radio's own IF answer; anything but
    // three digits there must not change what is sent.
    QByteArray channel = CurrentMemoryChannel.toLatin1();
    if (!util::isDigits(channel, 3))
        channel = "001";
    return "PS;FA;SM0;PC;AG0;RG0;SC;IF;LK;MT" + channel + ";"
           "CN00;CN01;NA0;RM6;RM8;RM4;RM5;BY;AG0;RG0;MX;AI0;RM6;RM8;RM4;RM5;TX;RA0;PA0;BC0;"
           "CO00;CO01;NR0;BP00;BP01;RL0;IS0;SH0;AC;SQ0;NB0;GT0;EX141;";
}

void TForm1::ListenTimer()
{
    if (!Comport2a || !Comport2a->isOpen())
        return;
    // A tool in a dialogue with the radio owns the line.
    if (portLeased())
        return;
    if (Comport2a->writeCommand(radioNamed() ? PollQuery() : IdentQuery))
        PollQueries.sent(polling::steadyMs());
}

void TForm1::ComPort2aRxData()
{
    if (!Comport2a)
        return;
    // The decoder processes messages, so a new arrival can be reported while
    // a frame is still being decoded. Decoding it nested would decode one
    // frame twice and upset the hold-off counters: it waits for this run
    // to finish instead.
    if (RxHandlerBusy) {
        RxHandlerAgain = true;
        return;
    }
    RxHandlerBusy = true;
    try {
        if (RxParsingEnabled == 1) {
            const QByteArray arrival = Comport2a->readAllBuffered();
            try {
                framing::cutPollArrival(RxBuffer, arrival, [this] { return radioNamed(); },
                                        [this](const QByteArray& frame) {
                                            LastReply = frame;
                                            ReadValues();
                                        });
            } catch (...) {
                // A frame that does not decode ends the handling of this
                // arrival: the cuts not tried yet are dropped with it, and
                // the next arrival starts afresh. Nothing is shown.
            }
        } else if (C4fmWindowOpen == 1) {
            const QByteArray arrival = Comport2a->readAllBuffered();
            // The refresh's reads are answered here: a press's own read must
            // know which of them are still on their way.
            LineLedger::of(Comport2a)->take(arrival);
            framing::cutMemoryReplyArrival(RxBuffer, SprReply, arrival, radioNamed());
        }
        // Otherwise the bytes stay in the port for the tool that owns it.
    } catch (...) {
    }
    RxHandlerBusy = false;

    const bool again = RxHandlerAgain;
    RxHandlerAgain = false;
    const bool waiting = Comport2a->isOpen() && Comport2a->bytesWaiting() > 0
                         && (RxParsingEnabled == 1 || C4fmWindowOpen == 1);
    if (again || waiting)
        QMetaObject::invokeMethod(this, [this] { guarded([&] { ComPort2aRxData(); }); }, Qt::QueuedConnection);
}
