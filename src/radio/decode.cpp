// The answer decoder: turns each frame the receive handler cuts into program
// state. The frame kinds and the slot split are pure (namespace decode);
// TForm1::ReadValues runs the sections that bring the panel up to date, in a
// fixed order, each in the file of the code that owns its controls.

#include "radio/decode.h"

#include <QCoreApplication>

#include "app/tform1.h"
#include "radio/decode_error.h"
#include "radio/radio_port.h"
#include "widgets/speed_button.h"

namespace decode {

const std::array<const char*, AnswerSlotCount> SlotPrefixes = {
    "PS", "FA", "SM", "PC", "AG", "RG", "SC", "IF", "LK", "MT",  //  0.. 9
    "CN", "CN", "NA", "RM", "RM", "RM", "RM", "BY", "AG", "RG",  // 10..19
    "MX", "RM", "RM", "RM", "RM", "TX", "RA", "PA", "BC", "CO",  // 20..29
    "CO", "NR", "BP", "BP", "RL", "IS", "SH", "AC", "SQ", "NB",  // 30..39
    "GT", "EX",                                                  // 40..41
};

namespace {

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Letters compared without regard to case; nothing else is folded.
bool beginsWith(const QByteArray& item, const char* prefix)
{
    return item.size() >= 2 && upper(item.at(0)) == prefix[0] && upper(item.at(1)) == prefix[1];
}

} // namespace

FrameKind classifyFrame(const QByteArray& frame)
{
    if (frame == QByteArrayLiteral("PS0;") || frame == QByteArray("PS0;\0", 5))
        return FrameKind::RadioOff;
    if (frame.size() == 11)
        return FrameKind::Identification;
    return FrameKind::Poll;
}

QString identityOf(const QByteArray& frame)
{
    if (frame == QByteArrayLiteral("PS1;ID0670;"))
        return QStringLiteral("0670");
    if (frame == QByteArrayLiteral("PS1;ID0570;"))
        return QStringLiteral("0570");
    return QStringLiteral("1");
}

Group groupFor(const QByteArray& sc, const QByteArray& by)
{
    if (sc == "1" && by == "00")
        return Group::ScanningQuiet;
    if (sc == "0" || by == "10")
        return Group::Main;
    return Group::Neither;
}

void SplitReplyIntoSlots(const QByteArray& frame, QList<QByteArray>& target)
{
    while (target.size() < AnswerSlotCount)
        target.append(QByteArray());

    QList<QByteArray> items = frame.split(';');
    for (int slot = 0; slot < AnswerSlotCount; ++slot) {
        const char* prefix = SlotPrefixes[size_t(slot)];
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            if (!beginsWith(items.at(i), prefix))
                continue;
            target[slot] = items.at(i).mid(2);
            items.removeAt(i);
            break;
        }
    }
}

} // namespace decode

const QByteArray& TForm1::answerSlot(int index) const
{
    if (index < 0 || index >= AnswerSlots.size())
        throw DecodeError("answer slot " + std::to_string(index) + " does not exist");
    return AnswerSlots.at(index);
}

void TForm1::ReadValues()
{
    using namespace decode;

    if (Comport2a && Comport2a->isOpen()) {
        if (!LastReply.isEmpty())
            WorkFrame = LastReply;

        const FrameKind kind = classifyFrame(WorkFrame);
        if (kind == FrameKind::RadioOff) {
            RadioId = QStringLiteral("1");
            setWindowTitle(QStringLiteral("Corvane (v") + ProgramVersion + QStringLiteral(")")
                           + QStringLiteral(" - connected to radio via ") + ConnectionType
                           + QStringLiteral(". Press TRX ON/OFF button to turn on the radio."));
            ShowRadioOff();
            // Whatever the last frame said about transmitting no longer holds:
            // the identification frame at power-on carries no TX or MX answer
            // and must not bring the keyed look back.
            if (AnswerSlots.size() > SlotTX) {
                AnswerSlots[SlotTX] = "0";
                AnswerSlots[SlotMX] = "0";
            }
            PanelEnablePending = 1;
            if (SpeedButton38->isOn())
                SpeedButton38Click();
            return;
        }
        if (kind == FrameKind::Identification)
            RadioId = identityOf(WorkFrame);

        SplitReplyIntoSlots(WorkFrame, AnswerSlots);

        PowerState = QString::fromLatin1(answerSlot(SlotPS));
        if (PowerState == QLatin1String("1")) {
            DecodePowerOn();
        } else if (Button1->isOn()) {
            Button1->setOn(false);
        }

        // Every frame.
        DecodeFrequency();
        DecodeSMeter();
        DecodeScanIndicator();
        DecodeBusy();
        updateConnectedCaption();
        DecodeSupplyVoltage();

        // While the radio scans with a quiet receiver only the VFO/memory
        // indicator follows (with its Semi-REV count); the rest of the panel
        // and its echo counters wait until it stops or hears something.
        const Group group = groupFor(answerSlot(SlotSC), answerSlot(SlotBY));
        if (group == Group::ScanningQuiet) {
            DecodeVfoMemory();
        } else if (group == Group::Main) {
            DecodeMainSliders();
            DecodeIfAnswer();
            DecodeLock();
            DecodeChannelName();
            DecodeTones();
            DecodeNarrowWide();
            DecodeTransmitMeters();
            DecodeAttIpoDnfContour();
            DecodeContourValue();
            DecodeDnrNotchSwitches();
            DecodeNotchDnrShiftWidth();
            DecodeTuner();
            DecodeSquelch();
            DecodeNbAgcTunerSelect();
            QCoreApplication::processEvents();
        }
    }

    DecodeEnabling();
}

void TForm1::updateConnectedCaption()
{
    if (PowerState != QLatin1String("1"))
        return;
    QString model;
    if (RadioId == QLatin1String("0670"))
        model = QStringLiteral("FT-991A");
    else if (RadioId == QLatin1String("0570"))
        model = QStringLiteral("FT-991");
    else
        return;
    const QString caption = QStringLiteral("Corvane (v") + ProgramVersion + QStringLiteral(")")
                            + QStringLiteral(" - connected to ") + model + QStringLiteral(" via ")
                            + ConnectionType;
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

void TForm1::setupDecoder()
{
    // The decoder has no control of its own: the receive handler calls
    // ReadValues for every frame it cuts.
}
