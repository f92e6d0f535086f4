// The simulated radio's menu items: widths, ranges and factory settings of
// both models, and that they agree with the program's menu tables.

#include "sim/radio_commands.h"
#include "sim/radio_menu.h"
#include "tools/menu_coding.h"
#include "tools/menu_file.h"
#include "tools/menu_items.h"

#include <QTest>

using radiosim::RadioState;

namespace {

// Returns the radio's reply. In these tests an empty result means a set command was taken without
// an answer, while a read or a refused command always gives a reply.
std::optional<QByteArray> run(RadioState& s, const QByteArray& command)
{
    return radiosim::executeCommand(s, command, 0);
}

// Only the model differs from a default RadioState, so each row and each loop pass starts from the
// factory settings.
RadioState radio(const QByteArray& model)
{
    RadioState s;
    s.model = model;
    return s;
}

} // namespace

class TestSimMenu : public QObject
{
    Q_OBJECT

private slots:
    // Each row reads one item with "EX" plus a three-digit item number and expects that number
    // echoed with the value at its own width and sign. For example, "EX001;" answers "EX0010300;",
    // a four-digit 0300. The same number can name different items on the two models: EX116 gives
    // two digits on "0670" and one on "0570". Items 000 and 154, and a two-digit number, are
    // refused with "?;".
    void reads_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("plain 4 digits") << QByteArray("0670") << QByteArray("EX001;") << QByteArray("EX0010300;");
        QTest::newRow("option") << QByteArray("0670") << QByteArray("EX012;") << QByteArray("EX0123;");
        QTest::newRow("beacon 3 digits") << QByteArray("0670") << QByteArray("EX015;") << QByteArray("EX015000;");
        QTest::newRow("time zone") << QByteArray("0670") << QByteArray("EX027;") << QByteArray("EX027+0000;");
        QTest::newRow("signed") << QByteArray("0670") << QByteArray("EX035;") << QByteArray("EX035+05;");
        QTest::newRow("signed wide") << QByteArray("0670") << QByteArray("EX064;") << QByteArray("EX064+0000;");
        QTest::newRow("CAT rate") << QByteArray("0670") << QByteArray("EX031;") << QByteArray("EX0313;");
        QTest::newRow("wave shape") << QByteArray("0670") << QByteArray("EX058;") << QByteArray("EX0582;");
        QTest::newRow("PC keying") << QByteArray("0670") << QByteArray("EX060;") << QByteArray("EX0600;");
        QTest::newRow("radio id") << QByteArray("0670") << QByteArray("EX087;") << QByteArray("EX087F0K3X;");
        QTest::newRow("SSB TX width") << QByteArray("0670") << QByteArray("EX110;") << QByteArray("EX1103;");
        QTest::newRow("contour level") << QByteArray("0670") << QByteArray("EX112;") << QByteArray("EX112-15;");
        QTest::newRow("span 991A") << QByteArray("0670") << QByteArray("EX116;") << QByteArray("EX11604;");
        QTest::newRow("start cycle 991") << QByteArray("0570") << QByteArray("EX116;") << QByteArray("EX1160;");
        QTest::newRow("span 991") << QByteArray("0570") << QByteArray("EX118;") << QByteArray("EX11804;");
        QTest::newRow("colour 991A") << QByteArray("0670") << QByteArray("EX118;") << QByteArray("EX1187;");
        QTest::newRow("EQ1 frequency") << QByteArray("0670") << QByteArray("EX119;") << QByteArray("EX11900;");
        QTest::newRow("EQ1 level") << QByteArray("0670") << QByteArray("EX120;") << QByteArray("EX120+05;");
        QTest::newRow("EQ1 width") << QByteArray("0670") << QByteArray("EX121;") << QByteArray("EX12110;");
        QTest::newRow("proc EQ3 frequency") << QByteArray("0670") << QByteArray("EX134;") << QByteArray("EX13407;");
        QTest::newRow("tuner") << QByteArray("0570") << QByteArray("EX141;") << QByteArray("EX1411;");
        QTest::newRow("preset frequency") << QByteArray("0670") << QByteArray("EX151;") << QByteArray("EX15114655000;");
        QTest::newRow("DG-ID") << QByteArray("0670") << QByteArray("EX153;") << QByteArray("EX15300;");
        QTest::newRow("item 0") << QByteArray("0670") << QByteArray("EX000;") << QByteArray("?;");
        QTest::newRow("item 154") << QByteArray("0670") << QByteArray("EX154;") << QByteArray("?;");
        QTest::newRow("two digits") << QByteArray("0670") << QByteArray("EX01;") << QByteArray("?;");
    }

    void reads()
    {
        QFETCH(QByteArray, model);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, answer);
        RadioState s = radio(model);
        // value_or keeps a silent reply from being dereferenced and shows it as readable text when
        // the comparison fails.
        QCOMPARE(run(s, command).value_or("(silent)"), answer);
    }

    // Rows probe the item's exact width, its bounds, sign rules, the last option and the one past
    // it, and the time zone's steps. Half hours such as -0530 are taken but +0545 is not, -1230 is
    // past the end, and +1400 is taken. Item 087 reads but refuses any set, and a second command
    // after the value makes the whole set refused.
    void sets_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<bool>("taken");
        QTest::newRow("plain") << QByteArray("0670") << QByteArray("EX0010500;") << true;
        QTest::newRow("plain narrow") << QByteArray("0670") << QByteArray("EX001500;") << false;
        QTest::newRow("plain below") << QByteArray("0670") << QByteArray("EX0010010;") << false;
        QTest::newRow("plain with sign") << QByteArray("0670") << QByteArray("EX001+300;") << false;
        QTest::newRow("option last") << QByteArray("0670") << QByteArray("EX0125;") << true;
        QTest::newRow("option past") << QByteArray("0670") << QByteArray("EX0126;") << false;
        QTest::newRow("wave shape 0") << QByteArray("0670") << QByteArray("EX0580;") << false;
        QTest::newRow("signed") << QByteArray("0670") << QByteArray("EX035-20;") << true;
        QTest::newRow("signed no sign") << QByteArray("0670") << QByteArray("EX035005;") << false;
        QTest::newRow("signed past") << QByteArray("0670") << QByteArray("EX035+21;") << false;
        QTest::newRow("time zone") << QByteArray("0670") << QByteArray("EX027-0530;") << true;
        QTest::newRow("time zone +14") << QByteArray("0670") << QByteArray("EX027+1400;") << true;
        QTest::newRow("time zone quarter") << QByteArray("0670") << QByteArray("EX027+0545;") << false;
        QTest::newRow("time zone past") << QByteArray("0670") << QByteArray("EX027-1230;") << false;
        QTest::newRow("beacon") << QByteArray("0670") << QByteArray("EX015690;") << true;
        QTest::newRow("beacon past") << QByteArray("0670") << QByteArray("EX015700;") << false;
        QTest::newRow("radio id") << QByteArray("0670") << QByteArray("EX087F0K3X;") << false;
        QTest::newRow("span 991A") << QByteArray("0670") << QByteArray("EX11607;") << true;
        QTest::newRow("span 991A 2") << QByteArray("0670") << QByteArray("EX11602;") << false;
        QTest::newRow("start cycle 991") << QByteArray("0570") << QByteArray("EX1163;") << true;
        QTest::newRow("span on 991 116") << QByteArray("0570") << QByteArray("EX11607;") << false;
        QTest::newRow("EQ3 frequency") << QByteArray("0670") << QByteArray("EX12518;") << true;
        QTest::newRow("EQ3 frequency past") << QByteArray("0670") << QByteArray("EX12519;") << false;
        QTest::newRow("EQ level low") << QByteArray("0670") << QByteArray("EX132-20;") << true;
        QTest::newRow("EQ level high") << QByteArray("0670") << QByteArray("EX132+11;") << false;
        QTest::newRow("EQ width 0") << QByteArray("0670") << QByteArray("EX13300;") << false;
        QTest::newRow("SSB TX width 4") << QByteArray("0670") << QByteArray("EX1104;") << true;
        QTest::newRow("SWR keying 3") << QByteArray("0670") << QByteArray("EX0603;") << true;
        QTest::newRow("two commands") << QByteArray("0670") << QByteArray("EX0010300PS0;") << false;
    }

    void sets()
    {
        QFETCH(QByteArray, model);
        QFETCH(QByteArray, command);
        QFETCH(bool, taken);
        RadioState s = radio(model);
        // The three digits after "EX", so "EX0010500;" gives "001".
        const QByteArray item = command.mid(2, 3);
        // Reading first lets a refused set be checked to leave the stored value as it was.
        const QByteArray before = *run(s, "EX" + item + ";");
        const auto reply = run(s, command);
        // A taken set is silent, and a refused one must answer.
        QCOMPARE(reply.has_value(), !taken);
        if (!taken)
            QCOMPARE(*reply, QByteArray("?;"));
        const QByteArray after = *run(s, "EX" + item + ";");
        // After a taken set, the read-back equals the set command byte for byte. For example,
        // "EX0010500;" reads back as "EX0010500;", so set and read share one format.
        QCOMPARE(after, taken ? command : before);
    }

    // Item 031 is backed by catBaud rather than the menu store. With 19200 it reads option 2,
    // setting option 1 moves catBaud to 9600, and option 4 is refused and leaves 9600 in place.
    void catRateIsTheLinkSpeed()
    {
        RadioState s;
        s.catBaud = 19200;
        QCOMPARE(*run(s, "EX031;"), QByteArray("EX0312;"));
        QVERIFY(!run(s, "EX0311;"));
        QCOMPARE(s.catBaud, 9600);
        QCOMPARE(*run(s, "EX031;"), QByteArray("EX0311;"));
        QCOMPARE(*run(s, "EX0314;"), QByteArray("?;"));
        QCOMPARE(s.catBaud, 9600);
    }

    void testsPresetThroughState()
    {
        RadioState s;
        s.menu[118] = "0"; // a value the radio would never take, to try a decoder
        // The stored string comes back as it is, without being padded to the item's width, so the
        // program's decoder can be tried on it.
        QCOMPARE(*run(s, "EX118;"), QByteArray("EX1180;"));
    }

    // Everything the program's editor can write for an option or table item,
    // the simulated radio takes at the width it reports; its factory settings
    // decode and load from a menu file.
    void agreesWithTheProgramsTables()
    {
        // Both models are walked against the program's own tables for that model id.
        for (const QByteArray& model : {QByteArray("0670"), QByteArray("0570")}) {
            const QString id = QString::fromLatin1(model);
            for (const menu::MenuItem& it : menu::MenuItemTable(id)) {
                RadioState s = radio(model);
                // The factory answer for this item, read through the command string the program
                // itself would send.
                const QByteArray answer = *run(s, menu::readCommand(it.number));
                const QString value = *menu::answerValue(QString::fromLatin1(answer));
                const QString where = id + QLatin1Char(' ') + it.name;
                // "?" is the fallback DecodeMenuAnswer returns when it cannot decode. Any other
                // result means the program understands the factory answer.
                QVERIFY2(menu::DecodeMenuAnswer(id, it.number, it.range, QString::fromLatin1(answer), QStringLiteral("?"))
                             != QLatin1String("?"),
                         qPrintable(where));
                // Item 87 is left out of this check. In sets_data the radio refuses any set of it.
                if (it.number != 87)
                    QVERIFY2(menu::acceptableValue(id, it.number, it.range, value), qPrintable(where));

                const menu::Kind kind = menu::MenuValueKind(it.number, it.range);
                // Only option and table items have a countable set of values to try one by one.
                if (kind != menu::Kind::Option && kind != menu::Kind::Table)
                    continue;
                // Options are counted from the item's range text, and table items from its value
                // text table.
                const int count = int(kind == menu::Kind::Option ? menu::rangeOptions(it.range).size()
                                                                  : menu::valueTextTable(it.number).size());
                for (int i = 0; i < count; ++i) {
                    // The width passed is the length of the factory value, so each encoded command
                    // uses the width the radio reports. An item read as "0300" is encoded with
                    // four digits.
                    const auto e = menu::EncodeMenuValue(id, it.number, it.range, i, {}, int(value.size()));
                    QVERIFY2(e.command, qPrintable(where));
                    RadioState t = radio(model);
                    // A fresh radio for each value, so an earlier set cannot change what is tried.
                    // Silence means the value was taken.
                    QVERIFY2(!run(t, *e.command), qPrintable(where + QLatin1Char(' ') + QString::fromLatin1(*e.command)));
                }
                // The radio takes no option past the last one the program lists.
                if (kind == menu::Kind::Option && it.number != 31) {
                    // The last listed option is encoded at width 1. Its final digit, just before
                    // ';', is raised by one to form the next option. For example, "EX0125;"
                    // becomes "EX0126;", which sets_data shows is refused.
                    const auto past = menu::EncodeMenuValue(id, it.number, it.range, count - 1, {}, 1);
                    QByteArray next = *past.command;
                    next[next.size() - 2] = char(next[next.size() - 2] + 1);
                    RadioState t = radio(model);
                    QVERIFY2(run(t, next) == QByteArray("?;"), qPrintable(where));
                }
            }
        }
    }
};

// Runs the slots with no GUI application, since the tests only exchange byte strings.
QTEST_GUILESS_MAIN(TestSimMenu)
#include "tst_sim_menu.moc"
