// Channel records: layout, skip flag, what the editor row shows for a record
// and the record it builds back, the strict check the transfers rely on.

#include <QtTest>

#include "memory/memory_record.h"
#include "support/channel_records.h"

using memrec::EditorValues;

// These declarations let QTest data columns and QFETCH carry the editor values, the optional
// result, the error enum and the panel place.
Q_DECLARE_METATYPE(EditorValues)
Q_DECLARE_METATYPE(std::optional<EditorValues>)
Q_DECLARE_METATYPE(memrec::EditorError)
Q_DECLARE_METATYPE(memrec::PanelPlace)

namespace {

// Builds an editor row. For shift, mode and tone mode, -1 means nothing is selected. A toneIndex
// of -1 means no tone is chosen.
EditorValues values(const char* frequency, int shift, int mode, int toneMode, int toneIndex, const char* name,
                    bool skip)
{
    EditorValues v;
    v.frequency = QLatin1String(frequency);
    v.shift = shift;
    v.mode = mode;
    v.toneMode = toneMode;
    v.toneIndex = toneIndex;
    v.name = QLatin1String(name);
    v.skip = skip;
    return v;
}

} // namespace

class TestMemoryRecord : public QObject
{
    Q_OBJECT
private slots:
    void layoutOfABuiltRecord()
    {
        const QString r = testRecord("007", "145500000", '4', '1', '2', "Repeater", "000", "008");
        QCOMPARE(r.size(), memrec::RecordLength);
        QVERIFY(memrec::isValidRecord(r));
        // One record yields three commands. The channel command runs through the 12-character
        // blank-padded name and adds ';'. The two CN commands carry the DCS part "000" and the
        // CTCSS part "008".
        QCOMPARE(memrec::channelCommand(r), QByteArray("MT007145500000+000000411002" "0Repeater    ;"));
        QCOMPARE(memrec::dcsCommand(r), QByteArray("CN01000;"));
        QCOMPARE(memrec::ctcssCommand(r), QByteArray("CN00008;"));
        // The empty channel "?;" gives no channel command.
        QCOMPARE(memrec::channelCommand(u"?;"), QByteArray());
        // The editor's mode list follows the table, index for index.
        QStringList captions;
        // The row order of ModeCodes is the editor's mode index. FM is at index 3 and its code is
        // '4'.
        for (const auto& row : memrec::ModeCodes)
            captions << QLatin1String(row.caption);
        QCOMPARE(captions.join(QLatin1Char(' ')), QStringLiteral("LSB USB CW FM AM C4FM FM-N AM-N"));
        QCOMPARE(memrec::modeIndex(QLatin1Char('E')), 5);
        // 'C' has no row and gives -1. Index 8 lies past the eight rows and gives the code 0.
        QCOMPARE(memrec::modeIndex(QLatin1Char('C')), -1);
        QCOMPARE(memrec::modeCode(8), char(0));
    }

    void skipFlag_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("skipped");
        // The "_" of a name is not the separator.
        QTest::newRow("name A_B, flag 0") << testRecord("001", "145500000", '4', '0', '0', "A_B", "000", "000", "_0;") << false;
        QTest::newRow("name A_B, flag 1") << testRecord("001", "145500000", '4', '0', '0', "A_B", "000", "000", "_1;") << true;
        // The flag is not found by searching for the first underscore. "A_B" with flag 1 reads as
        // skipped, and a 12-character name ending in '_' still reads its flag.
        QTest::newRow("underscore ends the name") << testRecord("001", "145500000", '4', '0', '0', "ABCDEFGHIJK_", "000", "000", "_1;") << true;
        // A 55-character import record has no skip part and counts as not skipped.
        QTest::newRow("import record, 55 characters") << testRecord("001", "145500000", '4', '0', '0', "A_B", "000", "000", ";") << false;
        QTest::newRow("empty channel") << QStringLiteral("?;") << false;
        // A separator with no flag after it is not skipped.
        QTest::newRow("separator at the very end") << testRecord("001", "145500000", '4', '0', '0', "X", "000", "000", "_") << false;
    }
    void skipFlag()
    {
        QFETCH(QString, record);
        QFETCH(bool, skipped);
        QCOMPARE(memrec::isSkipped(record), skipped);
    }

    void editorValues_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<std::optional<EditorValues>>("shown");
        // An empty optional means the editor row is cleared.
        const std::optional<EditorValues> cleared;
        // Mode '3' (CW) is index 2. Tone mode 3 takes its index from the DCS part "010", giving
        // 10.
        QTest::newRow("CW, DCS Tx/Rx, index 010")
            << testRecord("012", "007030000", '3', '3', '0', "CW CALL", "010", "000")
            << std::optional(values("007030000", 0, 2, 3, 10, "CW CALL", false));
        // Tone mode 2 takes its index from the CTCSS part "008", giving 8.
        QTest::newRow("CTC Tx, tone 8, minus shift, skipped")
            << testRecord("025", "145600000", '4', '2', '2', "Repeater", "000", "008", "_1;")
            << std::optional(values("145600000", 2, 3, 2, 8, "Repeater", true));
        // An unlisted mode only leaves the mode unselected. The frequency, shift and name are
        // still shown.
        QTest::newRow("mode C is not listed; the rest is shown")
            << testRecord("003", "014074000", 'C', '0', '1', "DIGI", "000", "000")
            << std::optional(values("014074000", 1, -1, 0, -1, "DIGI", false));
        QTest::newRow("blank name, import record")
            << testRecord("004", "432500000", 'E', '0', '0', "", "000", "000", ";")
            << std::optional(values("432500000", 0, 5, 0, -1, "", false));
        // With the tone off, the tone parts are not looked at.
        QTest::newRow("tone off, tone part garbled")
            << testRecord("005", "145500000", '4', '0', '0', "X", "0x0", "99?")
            << std::optional(values("145500000", 0, 3, 0, -1, "X", false));
        // A 54-character record without a terminator is still shown, while 53 characters is
        // cleared.
        QTest::newRow("shown without its terminator (54 characters)")
            << testRecord("006", "145500000", '4', '1', '0', "X", "000", "049", "")
            << std::optional(values("145500000", 0, 3, 1, 49, "X", false));
        // A shift that is not a digit leaves the shift unselected instead of clearing the row.
        QTest::newRow("shift not a digit: no shift selected")
            << testRecord("007", "145500000", '4', '0', '-', "X", "000", "000")
            << std::optional(values("145500000", -1, 3, 0, -1, "X", false));

        QTest::newRow("empty channel") << QStringLiteral("?;") << cleared;
        QTest::newRow("53 characters") << testRecord("001", "145500000", '4', '0', '0', "X", "000", "000", "").chopped(1)
                                       << cleared;
        // Tone mode '1' uses the CTCSS part. Index 050 lies past the list, which ends at 049, so
        // the row is cleared.
        QTest::newRow("CTCSS index past the list")
            << testRecord("001", "145500000", '4', '1', '0', "X", "000", "050") << cleared;
        QTest::newRow("CTCSS index not a number")
            << testRecord("001", "145500000", '4', '2', '0', "X", "000", "+12") << cleared;
        // DCS index 104 lies past the list, which ends at 103.
        QTest::newRow("DCS index past the list")
            << testRecord("001", "145500000", '4', '4', '0', "X", "104", "000") << cleared;
        QTest::newRow("frequency not nine digits")
            << testRecord("001", "1455 0000", '4', '0', '0', "X", "000", "000") << cleared;
        QTest::newRow("shift digit outside the list")
            << testRecord("001", "145500000", '4', '0', '3', "X", "000", "000") << cleared;
        QTest::newRow("tone-mode digit outside the list")
            << testRecord("001", "145500000", '4', '5', '0', "X", "000", "000") << cleared;
    }
    void editorValues()
    {
        QFETCH(QString, record);
        QFETCH(std::optional<EditorValues>, shown);
        const auto got = memrec::editorValues(record);
        // The test checks first whether a row is shown at all, then the full values.
        QCOMPARE(got.has_value(), shown.has_value());
        if (got)
            QCOMPARE(*got, *shown);
    }

    void recordFromEditor_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<EditorValues>("row");
        QTest::addColumn<memrec::EditorError>("error");
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("item");
        using E = memrec::EditorError;
        QTest::newRow("channel 25, CTC Tx, 9th tone")
            << 25 << values("145600000", 2, 3, 2, 8, "Repeater", true) << E::None
            << testRecord("025", "145600000", '4', '2', '2', "Repeater", "000", "008", "_1;") << QStringLiteral("Repeater    ");
        // The frequency "7030000" is zero-padded to "007030000". The DCS index goes to the DCS
        // part and the CTCSS part stays "000".
        QTest::newRow("DCS Tx/Rx: the index goes to the DCS part")
            << 100 << values("7030000", 0, 2, 3, 10, "CW", false) << E::None
            << testRecord("100", "007030000", '3', '3', '0', "CW", "010", "000") << QStringLiteral("CW          ");
        // An empty name is stored as twelve blanks and listed as "[Empty name]".
        QTest::newRow("empty name: twelve blanks, listed as empty name")
            << 1 << values("432500000", 1, 5, 0, -1, "", false) << E::None
            << testRecord("001", "432500000", 'E', '0', '1', "", "000", "000") << QStringLiteral("[Empty name]");
        // With tone mode 0 the selected index 33 is dropped and both tone parts are "000". Mode
        // index 7 gives code 'D'.
        QTest::newRow("tone off ignores a selected tone")
            << 2 << values("432500000", 0, 7, 0, 33, "AMN", false) << E::None
            << testRecord("002", "432500000", 'D', '0', '0', "AMN", "000", "000") << QStringLiteral("AMN         ");

        QTest::newRow("no frequency") << 1 << values("", 0, 3, 0, -1, "X", false) << E::MissingFields << QString() << QString();
        QTest::newRow("no mode") << 1 << values("145500000", 0, -1, 0, -1, "X", false) << E::MissingFields << QString() << QString();
        QTest::newRow("no shift") << 1 << values("145500000", -1, 3, 0, -1, "X", false) << E::MissingFields << QString() << QString();
        QTest::newRow("no tone mode") << 1 << values("145500000", 0, 3, -1, -1, "X", false) << E::MissingFields << QString() << QString();
        QTest::newRow("tone on without a tone value")
            << 1 << values("145500000", 0, 3, 1, -1, "X", false) << E::MissingFields << QString() << QString();
        // A DCS index past the list counts as a missing field, not a separate error.
        QTest::newRow("DCS index past the list")
            << 1 << values("145500000", 0, 3, 4, 104, "X", false) << E::MissingFields << QString() << QString();
        QTest::newRow("frequency of ten digits")
            << 1 << values("1455000000", 0, 3, 0, -1, "X", false) << E::MissingFields << QString() << QString();
        // The name checks refuse ';', control characters and more than 12 characters with
        // InvalidName.
        QTest::newRow("name with a semicolon")
            << 1 << values("145500000", 0, 3, 0, -1, "A;MT001", false) << E::InvalidName << QString() << QString();
        QTest::newRow("name with a control character")
            << 1 << values("145500000", 0, 3, 0, -1, "A\tB", false) << E::InvalidName << QString() << QString();
        QTest::newRow("name of 13 characters")
            << 1 << values("145500000", 0, 3, 0, -1, "ABCDEFGHIJKLM", false) << E::InvalidName << QString() << QString();
        // Channel numbers run from 1 to 100, so 101 gives InvalidChannel.
        QTest::newRow("channel 101") << 101 << values("145500000", 0, 3, 0, -1, "X", false) << E::InvalidChannel
                                     << QString() << QString();
    }
    void recordFromEditor()
    {
        QFETCH(int, channel);
        QFETCH(EditorValues, row);
        QFETCH(memrec::EditorError, error);
        QFETCH(QString, built);
        QFETCH(QString, item);
        const memrec::EditorRecord got = memrec::recordFromEditor(channel, row);
        QCOMPARE(got.error, error);
        QCOMPARE(got.record, built);
        QCOMPARE(got.listItem, item);
        // A refused row leaves the record and list item empty, which the comparisons above already
        // checked.
        if (error != memrec::EditorError::None)
            return;
        QVERIFY(memrec::isValidRecord(got.record));
        // What is saved shows again as it was entered (frequency with its zeros).
        EditorValues again = row;
        again.frequency = row.frequency.rightJustified(9, QLatin1Char('0'));
        // editorValues reports no tone index when the tone is off, so the expected row drops it
        // too.
        if (row.toneMode == 0)
            again.toneIndex = -1;
        QCOMPARE(memrec::editorValues(got.record), std::optional(again));
    }

    void importRecord()
    {
        memrec::ChannelFields f;
        f.channel = 1;
        f.frequency = 145500000;
        f.modeCode = '4';
        f.toneMode = 1;
        f.shift = 2;
        f.name = QStringLiteral("Repeater");
        f.ctcssIndex = 8;
        // SkipPart::None builds the 55-character import form. It ends in ';' right after the CTCSS
        // command and has no "_n" flag, so it reads as not skipped.
        const auto r = memrec::buildRecord(f, memrec::SkipPart::None);
        QCOMPARE(r, std::optional(QStringLiteral("MT001145500000+000000411002" "0Repeater    CN01000CN00008;")));
        QVERIFY(memrec::isValidRecord(*r));
        QVERIFY(!memrec::isSkipped(*r));
        f.name = QStringLiteral("A;B");
        // buildRecord returns no record for a name with ';', for the unlisted mode 'C', and for a
        // ten-digit frequency, even when a skip part is asked for.
        QVERIFY(!memrec::buildRecord(f, memrec::SkipPart::None));
        f.name.clear();
        f.modeCode = 'C';
        QVERIFY(!memrec::buildRecord(f, memrec::SkipPart::None));
        f.modeCode = 'B';
        f.frequency = 1000000000LL;
        QVERIFY(!memrec::buildRecord(f, memrec::SkipPart::Skipped));
    }

    void strictCheck_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("valid");
        // Tone mode 3 with DCS index 103 and CTCSS index 049: both are the largest accepted
        // values, and 104 and 050 are refused below.
        const QString good = testRecord("042", "145500000", '4', '3', '1', "Club", "103", "049", "_1;");
        QTest::newRow("stored record") << good << true;
        QTest::newRow("import record") << testRecord("042", "145500000", '4', '0', '1', "Club", "000", "049", ";") << true;
        // The strict check accepts mode '9' together with a clarifier part passed as the last
        // argument.
        QTest::newRow("radio's clarifier and mode kept")
            << testRecord("042", "145500000", '9', '0', '0', "Club", "000", "000", "_0;", "-012310") << true;
        QTest::newRow("empty channel") << QStringLiteral("?;") << false;
        // Lengths of 55 and 57 pass, and a 56-character record is refused.
        QTest::newRow("56 characters") << good.left(55) + QLatin1Char(';') << false;
        QTest::newRow("semicolon in the name") << testRecord("042", "145500000", '4', '0', '0', "A;B", "000", "000") << false;
        // A Latin-1 letter fails the strict check, although a memory file keeps it.
        QTest::newRow("Latin-1 letter in the name") << testRecord("042", "145500000", '4', '0', '0', "Caf\xe9", "000", "000") << false;
        QTest::newRow("channel 000") << testRecord("000", "145500000", '4', '0', '0', "X", "000", "000") << false;
        QTest::newRow("channel 101") << testRecord("101", "145500000", '4', '0', '0', "X", "000", "000") << false;
        QTest::newRow("DCS index 104") << testRecord("042", "145500000", '4', '0', '0', "X", "104", "000") << false;
        QTest::newRow("CTCSS index 050") << testRecord("042", "145500000", '4', '0', '0', "X", "000", "050") << false;
        QTest::newRow("skip flag 2") << testRecord("042", "145500000", '4', '0', '0', "X", "000", "000", "_2;") << false;
        QTest::newRow("mode F") << testRecord("042", "145500000", 'F', '0', '0', "X", "000", "000") << false;
        QTest::newRow("tone mode 5") << testRecord("042", "145500000", '4', '5', '0', "X", "000", "000") << false;
        QTest::newRow("shift 3") << testRecord("042", "145500000", '4', '0', '3', "X", "000", "000") << false;
        // Overwriting characters 40 to 43 with "CN02" must fail, so the command word at that place
        // is checked exactly.
        QTest::newRow("tone command word") << QString(good).replace(40, 4, QStringLiteral("CN02")) << false;
        QTest::newRow("no terminator") << good.chopped(1) + QLatin1Char('_') << false;
    }
    void strictCheck()
    {
        QFETCH(QString, record);
        QFETCH(bool, valid);
        QCOMPARE(memrec::isValidRecord(record), valid);
    }

    void namesAndChannels()
    {
        const QString r = testRecord("003", "145500000", '4', '0', '0', "Club", "000", "000");
        // withChannel rewrites only the three channel digits. The empty channel passes through
        // unchanged.
        QCOMPARE(memrec::withChannel(r, 50), testRecord("050", "145500000", '4', '0', '0', "Club", "000", "000"));
        QCOMPARE(memrec::withChannel(u"?;", 50), QStringLiteral("?;"));
        QCOMPARE(memrec::listItemText(r), QStringLiteral("Club        "));
        QCOMPARE(memrec::listItemText(testRecord("003", "145500000", '4', '0', '0', "", "000", "000")),
                 QStringLiteral("[Empty name]"));
        QCOMPARE(memrec::listItemText(u"?;"), QString());
        // nameField takes the text from where the name begins and keeps a trailing ';' on a short
        // record.
        QCOMPARE(memrec::nameField(u"MT001145500000+0000004110020Short;"), QStringLiteral("Short;"));
        // An all-blank name is listed as "[Empty name]", as an empty one is.
        QCOMPARE(memrec::listItemForName(QStringLiteral("   ")), QStringLiteral("[Empty name]"));
        QCOMPARE(memrec::channelText(7), QStringLiteral("007"));
    }

    void memoryPanelPlace_data()
    {
        QTest::addColumn<bool>("enlarged");
        QTest::addColumn<int>("width");
        QTest::addColumn<memrec::PanelPlace>("on");
        QTest::addColumn<memrec::PanelPlace>("off");
        // With enlarged false the width is ignored and the design-size places are used.
        QTest::newRow("design size") << false << 1920 << memrec::PanelPlace{302, 145} << memrec::PanelPlace{25, 422};
        QTest::newRow("1280") << true << 1280 << memrec::PanelPlace{460, 221} << memrec::PanelPlace{38, 643};
        QTest::newRow("1340") << true << 1340 << memrec::PanelPlace{483, 232} << memrec::PanelPlace{40, 675};
        QTest::newRow("1510") << true << 1510 << memrec::PanelPlace{544, 261} << memrec::PanelPlace{45, 759};
        QTest::newRow("1680") << true << 1680 << memrec::PanelPlace{576, 277} << memrec::PanelPlace{50, 844};
        QTest::newRow("1920") << true << 1920 << memrec::PanelPlace{691, 332} << memrec::PanelPlace{57, 966};
        // A width outside the listed ones gets the same places as 1340.
        QTest::newRow("other width") << true << 1600 << memrec::PanelPlace{483, 232} << memrec::PanelPlace{40, 675};
    }
    void memoryPanelPlace()
    {
        QFETCH(bool, enlarged);
        QFETCH(int, width);
        QFETCH(memrec::PanelPlace, on);
        QFETCH(memrec::PanelPlace, off);
        // The first argument chooses between the two places, "on" for true and "off" for false.
        QCOMPARE(memrec::memoryPanelPlace(true, enlarged, width), on);
        QCOMPARE(memrec::memoryPanelPlace(false, enlarged, width), off);
    }
};

// The tests build no widgets, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestMemoryRecord)
#include "tst_memory_record.moc"
