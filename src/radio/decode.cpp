// The answer decoder: turns each frame the receive handler cuts into program
// state. The frame kinds and the slot split are pure (namespace decode);
// TForm1::ReadValues runs the sections that bring the panel up to date, in a
// fixed order, each in the file of the code that owns its controls.

#include "radio/decode.h"

#include <QCoreApplication>

#include <cstdint>

#include "app/main_window.h"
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

int letterIndex(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a';
    return -1;
}

// The slots of each prefix, in slot order, found by the prefix's two
// letters (compared without regard to case; nothing else is folded).
struct PrefixTable
{
    static constexpr int MaxGroups = AnswerSlotCount;
    static constexpr int MaxSlotsPerPrefix = 8;
    std::array<std::int8_t, 26 * 26> groupByLetters{};
    std::array<std::array<std::int8_t, MaxSlotsPerPrefix>, MaxGroups> slotList{};
    std::array<int, MaxGroups> slotCount{};

    // The group of an item's first two letters; -1 when it has no slot
    // (shorter than two characters, not letters, or an unknown prefix).
    int groupOf(QByteArrayView item) const
    {
        if (item.size() < 2)
            return -1;
        const int a = letterIndex(item.at(0));
        const int b = letterIndex(item.at(1));
        if (a < 0 || b < 0)
            return -1;
        return groupByLetters[size_t(a * 26 + b)];
    }
};

const PrefixTable& prefixTable()
{
    static const PrefixTable table = [] {
        PrefixTable t;
        t.groupByLetters.fill(-1);
        int groups = 0;
        for (int slot = 0; slot < AnswerSlotCount; ++slot) {
            const char* prefix = SlotPrefixes[size_t(slot)];
            const size_t letters = size_t(letterIndex(prefix[0]) * 26 + letterIndex(prefix[1]));
            if (t.groupByLetters[letters] < 0)
                t.groupByLetters[letters] = std::int8_t(groups++);
            const size_t group = size_t(t.groupByLetters[letters]);
            t.slotList[group][size_t(t.slotCount[group]++)] = std::int8_t(slot);
        }
        return t;
    }();
    return table;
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

    // Items that share a prefix fill that prefix's slots in slot order,
    // taken from the end of the frame backwards, and an item matches one
    // prefix at most: so one walk from the end fills every slot. The items
    // are views into the frame, and a slot is written only when its text
    // changed, so a steady frame allocates nothing.
    const PrefixTable& table = prefixTable();
    std::array<int, PrefixTable::MaxGroups> taken{};
    qsizetype end = frame.size();
    for (qsizetype at = frame.size() - 1; at >= -1; --at) {
        if (at >= 0 && frame.at(at) != ';')
            continue;
        const QByteArrayView item = QByteArrayView(frame).sliced(at + 1, end - at - 1);
        end = at;
        const int group = table.groupOf(item);
        if (group < 0 || taken[size_t(group)] >= table.slotCount[size_t(group)])
            continue;
        const int slot = table.slotList[size_t(group)][size_t(taken[size_t(group)]++)];
        const QByteArrayView answer = item.sliced(2);
        if (QByteArrayView(target.at(slot)) != answer)
            target[slot] = answer.toByteArray();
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
        FrameQuery = PollQueries.answered(polling::steadyMs());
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

        // While the digits wait for the radio to show a band or memory
        // change, only this frame's own frequency answer may end the wait,
        // never one kept from an earlier frame.
        if (FrequencyStale && AnswerSlots.size() > SlotFA)
            AnswerSlots[SlotFA].clear();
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
