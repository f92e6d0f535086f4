// Menu item tables, value coding and menu files: tables of cases.

#include "tools/menu_coding.h"
#include "tools/menu_file.h"
#include "tools/menu_items.h"

#include <QTest>

using namespace menu;

namespace {

// Radio ids of the two models under test. The file filters checked at the end tie A to the FT991A
// (.F9A) and B to the FT991 (.F9B). Any other id, such as "1", is handled as an unsupported model.
const QString A = QStringLiteral("0670");
const QString B = QStringLiteral("0570");

// Looks up the range text of a 1-based item number and gives an empty string outside 1..size. The
// unsupported id "1" has a one-row table, so rangeOf("1", 41) is empty. That is why decode passes
// the placeholder text itself and encode borrows A's ranges.
QString rangeOf(const QString& radioId, int number)
{
    const auto items = MenuItemTable(radioId);
    return number >= 1 && number <= items.size() ? items[number - 1].range : QString();
}

} // namespace

class TestMenuCoding : public QObject
{
    Q_OBJECT

private slots:
    // Both tables hold 153 rows, numbered 1..153 in order, each with a name and a range. They
    // agree row for row except at items 115..118.
    void tables()
    {
        const auto a = MenuItemTable(A);
        const auto b = MenuItemTable(B);
        QCOMPARE(a.size(), 153);
        QCOMPARE(b.size(), 153);
        for (int i = 0; i < 153; ++i) {
            QCOMPARE(a[i].number, i + 1);
            QVERIFY(!a[i].name.isEmpty() && !a[i].range.isEmpty());
            // The models differ in items 115..118 only.
            if (i + 1 < 115 || i + 1 > 118) {
                QCOMPARE(b[i].name, a[i].name);
                QCOMPARE(b[i].range, a[i].range);
            }
        }
        // Rows are indexed by number minus one, so a[116 - 1] is item 116: a span setting on A and
        // a start-cycle setting on B.
        QCOMPARE(a[0].name, QStringLiteral("AGC FAST DELAY"));
        QCOMPARE(a[152].name, QStringLiteral("WIRES DG-ID"));
        QCOMPARE(a[116 - 1].name, QStringLiteral("SCP SPAN FREQ"));
        QCOMPARE(b[116 - 1].name, QStringLiteral("SCP START CYCLE"));
        QCOMPARE(b[118 - 1].range, QStringLiteral("50kHz; 100kHz; 200kHz; 500kHz; 1000kHz"));
        QCOMPARE(b[115 - 1].range, QStringLiteral("SPECTRUM; WATERFALL; WATERFALL2"));
        // Range texts are kept exactly as written, including the en dash of negative bounds, the
        // trailing space of item 132 and the run of dashes of item 87.
        QCOMPARE(a[132 - 1].range, QStringLiteral("\u201320~0~+10 "));
        QCOMPARE(a[35 - 1].range, QStringLiteral("\u201320kHz~+20kHz"));
        QCOMPARE(a[27 - 1].range, QStringLiteral("UTC \u201312:00 +14:00"));
        QCOMPARE(a[87 - 1].range, QStringLiteral("- - - - - - - - - -"));

        // An unknown id gets a single placeholder row. Its range has no semicolon, so it
        // classifies as Plain.
        const auto other = MenuItemTable(QStringLiteral("1"));
        QCOMPARE(other.size(), 1);
        QCOMPARE(other[0].name, QStringLiteral("Unsupported radio model"));
        QCOMPARE(other[0].range, QStringLiteral("Unsupported radio model"));
        QCOMPARE(MenuValueKind(1, other[0].range), Kind::Plain);
    }

    // The expected kind is chosen in a fixed order. A semicolon in the range makes an Option
    // before any list is consulted. Then item 87 is ReadOnly, then the two lists give Table or
    // Signed, and everything else is Plain. MenuValueKind must agree for all 306 rows of both
    // models.
    void kinds()
    {
        // Every item of both models falls into the kind its number and range give.
        QList<int> tableItems{14, 15, 27, 36, 41, 43, 50, 52, 66, 68, 92, 94, 102, 104, 119, 122, 125, 128, 131, 134, 153};
        QList<int> signedItems{35, 39, 64, 65, 112, 120, 123, 126, 129, 132, 135};
        for (const QString& id : {A, B}) {
            for (const MenuItem& it : MenuItemTable(id)) {
                Kind expected = Kind::Plain;
                if (it.range.contains(QLatin1Char(';')))
                    expected = Kind::Option;
                else if (it.number == 87)
                    expected = Kind::ReadOnly;
                else if (tableItems.contains(it.number))
                    expected = Kind::Table;
                else if (signedItems.contains(it.number))
                    expected = Kind::Signed;
                QCOMPARE(MenuValueKind(it.number, it.range), expected);
            }
        }
        // Splitting item 110's range gives five options; the tilde inside each option does not
        // split it further.
        QCOMPARE(rangeOptions(rangeOf(A, 110)),
                 QStringList({"50~3000", "100~2900", "200~2800", "300~2700", "400~2600"}));
    }

    // Each row names a Table item, the length of its value text table, and the entries at index 1
    // and at the end. The counts follow from the steps. Time zone runs from -12:00 to +12:00 in
    // 30-minute steps: 48 steps plus the start gives 49. High cut is OFF plus 67 values from 700Hz
    // to 4000Hz in 50Hz steps, giving 68.
    void valueTables_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("last");
        QTest::newRow("DG-ID") << 153 << 100 << "01" << "99";
        QTest::newRow("CW weight") << 14 << 5 << "3.0" << "4.5";
        QTest::newRow("beacon") << 15 << 79 << "1s" << "690s";
        QTest::newRow("TX TOT") << 36 << 31 << "1min" << "30min";
        QTest::newRow("time zone") << 27 << 49 << "-11:30" << "+12:00";
        QTest::newRow("low cut") << 102 << 20 << "100Hz" << "1000Hz";
        QTest::newRow("high cut") << 104 << 68 << "700Hz" << "4000Hz";
        QTest::newRow("EQ1") << 128 << 8 << "100Hz" << "700Hz";
        QTest::newRow("EQ2") << 122 << 10 << "700Hz" << "1500Hz";
        QTest::newRow("EQ3") << 134 << 19 << "1500Hz" << "3200Hz";
    }

    // valueTextTable is keyed by item number alone. Index 0 is OFF except for DG-ID (AUTO), CW
    // weight (2.5) and time zone (-12:00). The beacon table steps one second at a time up to index
    // 10. The time zone table writes zero as +00:00, with a plus sign.
    void valueTables()
    {
        QFETCH(int, item);
        QFETCH(int, size);
        QFETCH(QString, second);
        QFETCH(QString, last);
        const QStringList& t = valueTextTable(item);
        QCOMPARE(t.size(), size);
        QCOMPARE(t[1], second);
        QCOMPARE(t.last(), last);
        QVERIFY(t.first() == QLatin1String(item == 153 ? "AUTO" : item == 14 ? "2.5" : item == 27 ? "-12:00" : "OFF"));
        if (item == 15)
            QCOMPARE(t[10], QStringLiteral("10s"));
        if (item == 27)
            QVERIFY(t.contains("-00:30") && t.contains("+00:00") && t.contains("+00:30"));
    }

    // Each answer is "EX", a three-digit item number, the value and ';'. The shown text drops
    // leading zeros and adds the unit from the range, so "EX0010300;" gives 300ms. For item 35 the
    // unit found is kHz, not the Hz it ends with. When the value cannot be shown, the old text
    // comes back unchanged.
    void decode_data()
    {
        QTest::addColumn<QString>("radioId");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        // The value shown before is "old".
        QTest::newRow("ms") << A << 1 << "EX0010300;" << "300ms";
        QTest::newRow("kHz beats Hz") << A << 35 << "EX035-05;" << "-5kHz";
        QTest::newRow("plain kHz") << A << 83 << "EX08300500;" << "500kHz";
        QTest::newRow("5s range") << A << 5 << "EX0053;" << "3s";
        // Table items map the value through their value text table: 03 picks the entry at index 3,
        // 200Hz. The value 25 lies past the table's end and is shown as the number with the unit.
        QTest::newRow("low cut") << A << 41 << "EX04103;" << "200Hz";
        QTest::newRow("low cut outside") << A << 41 << "EX04125;" << "25Hz";
        // CW weight 30 shows as 3.0, one tenth of the value; beacon 000 is the OFF entry.
        QTest::newRow("CW weight") << A << 14 << "EX01430;" << "3.0";
        QTest::newRow("beacon off") << A << 15 << "EX015000;" << "OFF";
        QTest::newRow("beacon") << A << 15 << "EX015120;" << "120s";
        QTest::newRow("TX TOT") << A << 36 << "EX03605;" << "5min";
        // The time zone keeps its sign and gains UTC and a colon, so -0500 becomes UTC-05:00. A
        // signed level drops a leading plus, so +05 shows as 5.
        QTest::newRow("time zone") << A << 27 << "EX027-0500;" << "UTC-05:00";
        QTest::newRow("time zone plus") << A << 27 << "EX027+0530;" << "UTC+05:30";
        QTest::newRow("signed level") << A << 120 << "EX120+05;" << "5";
        QTest::newRow("EQ3 frequency") << A << 125 << "EX12518;" << "3200Hz";
        QTest::newRow("DG-ID") << A << 153 << "EX15300;" << "AUTO";
        // Option values count from different bases. For wave shape, 2 is the second option and 0
        // is refused. Item 116 on A counts from 3, so 05 is the third option and 2 is refused.
        // Item 116 on B and CAT rate count from 0.
        QTest::newRow("wave shape") << A << 58 << "EX0582;" << "4ms";
        QTest::newRow("wave shape 0") << A << 58 << "EX0580;" << "old";
        QTest::newRow("span 991A") << A << 116 << "EX11605;" << "200kHz";
        QTest::newRow("span 991A low") << A << 116 << "EX1162;" << "old";
        QTest::newRow("start cycle 991") << B << 116 << "EX1160;" << "OFF";
        QTest::newRow("span 991") << B << 118 << "EX11803;" << "50kHz";
        QTest::newRow("span 991 zero") << B << 118 << "EX1180;" << "old";
        QTest::newRow("option past end") << A << 4 << "EX0042;" << "old";
        QTest::newRow("option not a number") << A << 4 << "EX004A;" << "old";
        QTest::newRow("CAT rate") << A << 31 << "EX0313;" << "38400bps";
        // An answer with no value after the item number, or an empty answer, keeps the old text.
        QTest::newRow("too short") << A << 1 << "EX001;" << "old";
        QTest::newRow("empty") << A << 1 << "" << "old";
        // Item 87 shows letters as they are and a digit string without its leading zeros. A plain
        // value that is not a number comes through as raw text; here only the last character of
        // "EX001?;x" is cut, leaving "?;".
        QTest::newRow("radio id text") << A << 87 << "EX087F0K3X;" << "F0K3X";
        QTest::newRow("radio id digits") << A << 87 << "EX08700123;" << "123";
        QTest::newRow("plain not a number") << A << 1 << "EX001?;x" << "?;";
        // With an unknown model no unit or table applies, so the bare number is shown, even for a
        // table item.
        QTest::newRow("unknown model") << "1" << 1 << "EX0010300;" << "300";
        QTest::newRow("unknown model table") << "1" << 41 << "EX04103;" << "3";
    }

    void decode()
    {
        QFETCH(QString, radioId);
        QFETCH(int, item);
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        // The unknown model has no real ranges, so it gets the placeholder text its single row
        // carries.
        const QString range = radioId == QLatin1String("1") ? QStringLiteral("Unsupported radio model")
                                                            : rangeOf(radioId, item);
        QCOMPARE(DecodeMenuAnswer(radioId, item, range, answer, QStringLiteral("old")), shown);
    }

    // prepareEditor turns shown text back into editor state. That state is the chooser index (-1
    // for none), the line edit text, and its length limit: the given width, or 8 without one.
    // Option matching ignores case, so reverse finds option 1. Matching is on whole entries: 1s
    // picks beacon index 1, not 10s, and 700Hz picks index 1, not 1700Hz at index 21.
    void editor_data()
    {
        QTest::addColumn<QString>("radioId");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("editText");
        QTest::addColumn<int>("maxLength");
        QTest::newRow("option any case") << A << 13 << "reverse" << 1 << 1 << "" << 1;
        QTest::newRow("option none") << A << 13 << "SIDEWAYS" << 1 << -1 << "" << 1;
        QTest::newRow("beacon 1s not 10s") << A << 15 << "1s" << 3 << 1 << "" << 3;
        QTest::newRow("high cut not 1700") << A << 43 << "700Hz" << 2 << 1 << "" << 2;
        QTest::newRow("high cut 1700") << A << 43 << "1700Hz" << 2 << 21 << "" << 2;
        QTest::newRow("TX TOT") << A << 36 << "3min" << 2 << 3 << "" << 2;
        // Time zone indexes count half hours from -12:00. +05:30 is 35 steps on and +00:00 is 24.
        // +13:00 lies past the table's +12:00 end, so nothing is selected.
        QTest::newRow("time zone") << A << 27 << "UTC+05:30" << 5 << 35 << "" << 5;
        QTest::newRow("time zone zero") << A << 27 << "UTC+00:00" << 5 << 24 << "" << 5;
        QTest::newRow("time zone past table") << A << 27 << "UTC+13:00" << 5 << -1 << "" << 5;
        QTest::newRow("CW weight") << A << 14 << "3.5" << 2 << 2 << "" << 2;
        QTest::newRow("DG-ID") << A << 153 << "07" << 2 << 7 << "" << 2;
        QTest::newRow("low cut") << A << 41 << "200Hz" << 2 << 3 << "" << 2;
        // Numbers leave the chooser unset and strip the unit from the edit text. A read-only item
        // keeps its text as it stands.
        QTest::newRow("ms stripped") << A << 1 << "300ms" << 4 << -1 << "300" << 4;
        QTest::newRow("kHz stripped") << A << 35 << "-5kHz" << 3 << -1 << "-5" << 3;
        QTest::newRow("s stripped") << A << 5 << "3s" << 1 << -1 << "3" << 1;
        QTest::newRow("no width known") << A << 1 << "300ms" << 0 << -1 << "300" << 8;
        QTest::newRow("read-only") << A << 87 << "F0K3X" << 5 << -1 << "F0K3X" << 5;
        QTest::newRow("table empty") << A << 41 << "" << 2 << -1 << "" << 2;
    }

    void editor()
    {
        QFETCH(QString, radioId);
        QFETCH(int, item);
        QFETCH(QString, shown);
        QFETCH(int, width);
        QFETCH(int, selected);
        QFETCH(QString, editText);
        QFETCH(int, maxLength);
        // Width 0 in the data is passed as no width.
        const Editor e = prepareEditor(item, rangeOf(radioId, item), shown,
                                       width > 0 ? std::optional<int>(width) : std::nullopt);
        QCOMPARE(e.selected, selected);
        QCOMPARE(e.editText, editText);
        QCOMPARE(e.maxLength, maxLength);
    }

    // EncodeMenuValue builds the write command "EX" + item + value + ';' from the chooser index or
    // the edit text, padded to the width. An empty command with no error means nothing is written.
    // An error means the input was refused.
    void encode_data()
    {
        QTest::addColumn<QString>("radioId");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("editText");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("command"); // empty: nothing written
        QTest::addColumn<bool>("error");
        QTest::newRow("option") << A << 13 << 1 << "" << 1 << "EX0131;" << false;
        QTest::newRow("option none chosen") << A << 13 << -1 << "" << 1 << "" << false;
        // Option indexes become the radio's value with each item's base. Wave shape adds 1, span
        // adds 3 on both models, and start cycle and CAT rate use the index as it is. The unknown
        // model still writes options.
        QTest::newRow("wave shape 2ms") << A << 58 << 0 << "" << 1 << "EX0581;" << false;
        QTest::newRow("wave shape 4ms") << A << 58 << 1 << "" << 1 << "EX0582;" << false;
        QTest::newRow("CAT rate") << A << 31 << 1 << "" << 1 << "EX0311;" << false;
        QTest::newRow("span 991A 200kHz") << A << 116 << 2 << "" << 2 << "EX11605;" << false;
        QTest::newRow("span 991 50kHz") << B << 118 << 0 << "" << 2 << "EX11803;" << false;
        QTest::newRow("start cycle 991") << B << 116 << 0 << "" << 1 << "EX1160;" << false;
        QTest::newRow("option unknown model") << "1" << 13 << 1 << "" << 1 << "EX0131;" << false;
        // Table items write the value of the chosen entry. CW weight index 0 is 2.5, written as
        // 25. Beacon index 10 is 10s, written as 010. Time zone index 13 is -12:00 plus 13 half
        // hours, written as -0530. A table item of the unknown model writes nothing.
        QTest::newRow("CW weight") << A << 14 << 0 << "" << 2 << "EX01425;" << false;
        QTest::newRow("beacon 10s") << A << 15 << 10 << "" << 3 << "EX015010;" << false;
        QTest::newRow("beacon off") << A << 15 << 0 << "" << 3 << "EX015000;" << false;
        QTest::newRow("TX TOT 5min") << A << 36 << 5 << "" << 2 << "EX03605;" << false;
        QTest::newRow("time zone minus") << A << 27 << 13 << "" << 5 << "EX027-0530;" << false;
        QTest::newRow("time zone zero") << A << 27 << 24 << "" << 5 << "EX027+0000;" << false;
        QTest::newRow("high cut off") << A << 43 << 0 << "" << 2 << "EX04300;" << false;
        QTest::newRow("DG-ID") << A << 153 << 7 << "" << 2 << "EX15307;" << false;
        QTest::newRow("table none chosen") << A << 43 << -1 << "" << 2 << "" << false;
        QTest::newRow("table unknown model") << "1" << 43 << 1 << "" << 2 << "" << false;
        // Signed values always carry a sign and pad the digits to width minus one, so 5 with width
        // 3 becomes +05. A lone minus, empty text, or 21 outside item 35's range is an error.
        QTest::newRow("signed minus") << A << 35 << -1 << "-5" << 3 << "EX035-05;" << false;
        QTest::newRow("signed plus") << A << 35 << -1 << "5" << 3 << "EX035+05;" << false;
        QTest::newRow("signed zero") << A << 120 << -1 << "0" << 3 << "EX120+00;" << false;
        QTest::newRow("signed wide") << A << 64 << -1 << "-3000" << 5 << "EX064-3000;" << false;
        QTest::newRow("signed lone minus") << A << 35 << -1 << "-" << 3 << "" << true;
        QTest::newRow("signed empty") << A << 35 << -1 << "" << 3 << "" << true;
        QTest::newRow("signed past range") << A << 35 << -1 << "21" << 3 << "" << true;
        // Plain values are zero-padded to the width, so 300 becomes 0300. Empty text writes
        // nothing and raises no error, unlike the signed case. The values 10 and 5000 fall outside
        // item 1's range. 1000 needs four digits where the width allows three.
        QTest::newRow("plain") << A << 1 << -1 << "300" << 4 << "EX0010300;" << false;
        QTest::newRow("plain empty") << A << 1 << -1 << "" << 4 << "" << false;
        QTest::newRow("plain lone minus") << A << 1 << -1 << "-" << 4 << "" << true;
        QTest::newRow("plain below range") << A << 1 << -1 << "10" << 4 << "" << true;
        QTest::newRow("plain above range") << A << 1 << -1 << "5000" << 4 << "" << true;
        QTest::newRow("plain too wide") << A << 1 << -1 << "1000" << 3 << "" << true;
        QTest::newRow("plain largest") << A << 151 << -1 << "47000000" << 8 << "EX15147000000;" << false;
        QTest::newRow("plain unknown model") << "1" << 1 << -1 << "300" << 4 << "" << false;
        QTest::newRow("read-only") << A << 87 << -1 << "12345" << 5 << "" << false;
    }

    void encode()
    {
        QFETCH(QString, radioId);
        QFETCH(int, item);
        QFETCH(int, chosen);
        QFETCH(QString, editText);
        QFETCH(int, width);
        QFETCH(QString, command);
        QFETCH(bool, error);
        // The unknown model borrows A's range text, so only its id decides what EncodeMenuValue
        // refuses.
        const QString range = rangeOf(radioId == QLatin1String("1") ? A : radioId, item);
        const Encoded e = EncodeMenuValue(radioId, item, range, chosen, editText, width);
        QCOMPARE(e.command.value_or(QByteArray()), command.toLatin1());
        QCOMPARE(!e.error.isEmpty(), error);
    }

    // What a read shows, chosen again in the editor, writes the radio's value
    // back unchanged: for every value of every option and table item.
    void decodeEditEncodeRoundTrip()
    {
        // Only Option and Table items have a finite list of values. For each index, the command
        // written is decoded as if the radio had answered with it, and the editor must land on the
        // same index.
        for (const QString& id : {A, B}) {
            for (const MenuItem& it : MenuItemTable(id)) {
                const Kind kind = MenuValueKind(it.number, it.range);
                if (kind != Kind::Option && kind != Kind::Table)
                    continue;
                const int count = kind == Kind::Option ? int(rangeOptions(it.range).size())
                                                       : int(valueTextTable(it.number).size());
                for (int i = 0; i < count; ++i) {
                    // Widths match the value lengths in the radio's answers: five for the time
                    // zone, three for the beacon and two for the rest.
                    const int width = it.number == 27 ? 5 : it.number == 15 ? 3 : 2;
                    const Encoded e = EncodeMenuValue(id, it.number, it.range, i, QString(), width);
                    QVERIFY2(e.command, qPrintable(it.name));
                    // The old text is empty. A value the decoder cannot show therefore gives empty
                    // text, the editor selects nothing, and the check fails.
                    const QString shown = DecodeMenuAnswer(id, it.number, it.range, QString::fromLatin1(*e.command), {});
                    const Editor ed = prepareEditor(it.number, it.range, shown, width);
                    QVERIFY2(ed.selected == i, qPrintable(QStringLiteral("%1 %2 %3").arg(id, it.name, shown)));
                }
            }
        }
    }

    // Bytes arrive in arbitrary pieces. The cutter keeps an unfinished reply between calls and
    // gives out only whole item replies. An "EX" split over two arrivals is still found. Refusals,
    // values with a bad character, fragments cut short by a new "EX", empty values, a lone sign,
    // item numbers outside 1..153, letters outside item 87, other commands and non-ASCII bytes are
    // dropped. A good reply after them still comes out.
    void replyCutter_data()
    {
        QTest::addColumn<QList<QByteArray>>("arrivals");
        QTest::addColumn<QStringList>("replies");
        QTest::newRow("one") << QList<QByteArray>{"EX0010300;"} << QStringList{"EX0010300;"};
        QTest::newRow("two at once") << QList<QByteArray>{"EX0053;EX035-05;"} << QStringList{"EX0053;", "EX035-05;"};
        QTest::newRow("split") << QList<QByteArray>{"EX00", "10300;"} << QStringList{"EX0010300;"};
        QTest::newRow("split after E") << QList<QByteArray>{"xE", "X0053;"} << QStringList{"EX0053;"};
        QTest::newRow("refused") << QList<QByteArray>{"?;EX0053;"} << QStringList{"EX0053;"};
        QTest::newRow("garbled") << QList<QByteArray>{"EX00A300;EX0053;"} << QStringList{"EX0053;"};
        QTest::newRow("fragment then reply") << QList<QByteArray>{"EX0010EX0053;"} << QStringList{"EX0053;"};
        QTest::newRow("no value") << QList<QByteArray>{"EX005;"} << QStringList{};
        QTest::newRow("lone sign") << QList<QByteArray>{"EX035-;"} << QStringList{};
        QTest::newRow("item 0") << QList<QByteArray>{"EX0000;"} << QStringList{};
        QTest::newRow("item 154") << QList<QByteArray>{"EX1540;"} << QStringList{};
        QTest::newRow("radio id letters") << QList<QByteArray>{"EX087F0K3X;"} << QStringList{"EX087F0K3X;"};
        QTest::newRow("letters elsewhere") << QList<QByteArray>{"EX001F0K3;"} << QStringList{};
        QTest::newRow("second command") << QList<QByteArray>{"EX0010300;PS0;"} << QStringList{"EX0010300;"};
        QTest::newRow("binary noise") << QList<QByteArray>{QByteArray("\xff\x80;EX", 5), "1100;"} << QStringList{"EX1100;"};
    }

    void replyCutter()
    {
        QFETCH(QList<QByteArray>, arrivals);
        QFETCH(QStringList, replies);
        ReplyCutter cutter;
        QStringList got;
        for (const QByteArray& a : arrivals)
            for (const Reply& r : cutter.take(a)) {
                // Each reply's number must equal the three digits after "EX".
                QCOMPARE(r.number, r.answer.mid(2, 3).toInt());
                got << r.answer;
            }
        QCOMPARE(got, replies);
    }

    // buildMenuFile writes the model id line, then one line per item holding the value part of its
    // answer. An empty answer gives an empty line, and text of another form is kept whole. Every
    // line ends in CRLF, so 1 + 153 lines give 154 line ends.
    void fileRoundTrip()
    {
        QStringList answers;
        for (int n = 1; n <= 153; ++n)
            answers << QString();
        answers[0] = QStringLiteral("EX0010300;");
        answers[2] = QStringLiteral("junk"); // not of the radio's form: kept whole
        answers[12] = QStringLiteral("EX0131;");
        answers[26] = QStringLiteral("EX027+0100;");
        answers[30] = QStringLiteral("EX0313;");
        const QByteArray file = buildMenuFile(A, answers);
        QVERIFY(file.startsWith("0670\r\n0300\r\n\r\njunk\r\n\r\n"));
        // Item 153 has no answer, so the file ends with an empty line.
        QVERIFY(file.endsWith("\r\n\r\n"));
        QCOMPARE(file.count("\r\n"), 154);

        const FileLoad load = readMenuFile(file, A);
        QVERIFY(load.modelMatches);
        const QMap<int, QString> expected{{1, "0300"}, {13, "1"}, {27, "+0100"}};
        QCOMPARE(load.values, expected);
        QCOMPARE(load.skipped, QStringList({"line 4 (item 003): junk"}));
    }

    // The file matches only when its first line equals the id; bare LF line ends also count. An
    // unknown id never matches, even when the line equals it.
    void fileModel_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("radioId");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << QByteArray("0670\r\n0300\r\n") << A << true;
        QTest::newRow("LF only") << QByteArray("0570\n0300\n") << B << true;
        QTest::newRow("other model") << QByteArray("0570\r\n0300\r\n") << A << false;
        QTest::newRow("empty") << QByteArray() << A << false;
        QTest::newRow("unknown radio") << QByteArray("1\r\n0300\r\n") << QString("1") << false;
    }

    void fileModel()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, radioId);
        QFETCH(bool, matches);
        QCOMPARE(readMenuFile(data, radioId).modelMatches, matches);
    }

    // acceptableValue takes a value only in the form the radio sends it. Plain values must be
    // digits in range without a sign, and options a number in the item's own base without padding.
    // Table values must equal an entry, so 27 and 125 between steps are refused, and signed values
    // must carry their sign. Time zones need a sign and whole half hours within the range text, so
    // +14:00 is taken though the value table ends at +12:00.
    void fileValues_data()
    {
        QTest::addColumn<QString>("radioId");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("taken");
        QTest::newRow("plain") << A << 1 << "0300" << true;
        QTest::newRow("second command") << A << 1 << "0300;PS0" << false;
        QTest::newRow("plain below range") << A << 1 << "0010" << false;
        QTest::newRow("plain signed") << A << 1 << "+300" << false;
        QTest::newRow("option") << A << 13 << "1" << true;
        QTest::newRow("option past end") << A << 13 << "2" << false;
        QTest::newRow("option padded") << A << 13 << "01" << false;
        QTest::newRow("wave shape") << A << 58 << "2" << true;
        QTest::newRow("wave shape 0") << A << 58 << "0" << false;
        QTest::newRow("span 991A") << A << 116 << "07" << true;
        QTest::newRow("span 991A 2") << A << 116 << "02" << false;
        QTest::newRow("start cycle 991") << B << 116 << "3" << true;
        QTest::newRow("span 991") << B << 118 << "03" << true;
        QTest::newRow("table entry") << A << 43 << "05" << true;
        QTest::newRow("table past end") << A << 43 << "68" << false;
        QTest::newRow("CW weight entry") << A << 14 << "35" << true;
        QTest::newRow("CW weight between") << A << 14 << "27" << false;
        QTest::newRow("beacon") << A << 15 << "120" << true;
        QTest::newRow("beacon between steps") << A << 15 << "125" << false;
        QTest::newRow("time zone") << A << 27 << "+0530" << true;
        QTest::newRow("time zone +14") << A << 27 << "+1400" << true;
        QTest::newRow("time zone +14:30") << A << 27 << "+1430" << false;
        QTest::newRow("time zone -12:30") << A << 27 << "-1230" << false;
        QTest::newRow("time zone quarter") << A << 27 << "+0545" << false;
        QTest::newRow("time zone unsigned") << A << 27 << "0530" << false;
        QTest::newRow("signed") << A << 35 << "-05" << true;
        QTest::newRow("signed no sign") << A << 35 << "05" << false;
        QTest::newRow("signed past range") << A << 35 << "+25" << false;
        QTest::newRow("read-only") << A << 87 << "F0K3X" << false;
    }

    void fileValues()
    {
        QFETCH(QString, radioId);
        QFETCH(int, item);
        QFETCH(QString, value);
        QFETCH(bool, taken);
        QCOMPARE(acceptableValue(radioId, item, rangeOf(radioId, item), value), taken);
    }

    // Only a line whose value is refused is reported: item 2, which carries a second command.
    // Empty lines and the CAT rate and radio id lines pass silently, while items 1 and 4 are
    // taken.
    void fileSkipsBadLinesOnly()
    {
        QByteArray file = "0670\r\n0300\r\n0300;PS0\r\n\r\n1\r\n";
        // Lines for CAT RATE and RADIO ID are never taken, and not reported.
        for (int n = 5; n <= 153; ++n)
            file += (n == 31 ? "3" : n == 87 ? "F0K3X" : "") + QByteArray("\r\n");
        file += "0300\r\nextra\r\n"; // past item 153: ignored
        const FileLoad load = readMenuFile(file, A);
        QVERIFY(load.modelMatches);
        QCOMPARE(load.values.keys(), QList<int>({1, 4}));
        QCOMPARE(load.skipped, QStringList({"line 3 (item 002): 0300;PS0"}));
    }

    // The extension and filter come from the model id and are empty for an unknown one.
    // readCommand pads the item number to three digits.
    void fileHelpers()
    {
        QCOMPARE(fileExtension(A), QStringLiteral(".F9A"));
        QCOMPARE(fileExtension(B), QStringLiteral(".F9B"));
        QCOMPARE(fileExtension(QStringLiteral("1")), QString());
        QCOMPARE(fileFilter(A), QStringLiteral("FT991A Menu File (*.F9A)"));
        QCOMPARE(fileFilter(B), QStringLiteral("FT991 Menu File (*.F9B)"));
        QCOMPARE(readCommand(7), QByteArray("EX007;"));
    }
};

// Nothing in these cases needs a window, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestMenuCoding)
#include "tst_menu_coding.moc"
