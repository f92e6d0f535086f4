// The memory view: what the editor row shows for a channel, the arrow keys
// across the five lists, the drawing of skipped channels, the internal
// clipboard, the view switch with its panel places, and recall against the
// simulated radio.

#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <memory>

#include "app/forms.h"
#include "app/main_window.h"
#include "app/util.h"
#include "app/zoom.h"
#include "memory/memory_record.h"
#include "memory/memory_view.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"
#include "support/channel_records.h"
#include "support/sim_fixture.h"

namespace {

// One hour in milliseconds (3,600,000), used as the poll interval so that a restarted poll cannot
// fire during a recall test.
constexpr int HourMs = 3600 * 1000;

// Channels 1 to 100 sit twenty to a list, so the list index is (channel - 1) / 20: channel 20
// gives 0, channel 21 gives 1 and channel 100 gives 4.
QListWidget* listOf(int channel)
{
    return Form1->memoryNameLists()[(channel - 1) / 20];
}

// The row within that list is (channel - 1) % 20, so channel 41 is row 0 of the third list.
QListWidgetItem* itemOf(int channel)
{
    return listOf(channel)->item((channel - 1) % 20);
}

// Writes the full record into the model line (row channel - 1 of ListBox4) and the derived text
// into the name list, so that checks on either side see the same channel.
void setChannel(int channel, const QString& record)
{
    Form1->ListBox4->item(channel - 1)->setText(record);
    itemOf(channel)->setText(memrec::listItemText(record));
}

// A stored channel whose frequency names it: 1,000,000 Hz + channel.
QString numbered(int channel)
{
    // Zero-pads both numbers: channel 7 gives "007" and frequency 1000007 gives "001000007", which
    // is the text the editor's frequency field then shows.
    const QByteArray ch = QByteArray::number(channel).rightJustified(3, '0');
    const QByteArray hz = QByteArray::number(1000000 + channel).rightJustified(9, '0');
    return testRecord(ch.constData(), hz.constData(), '4', '0', '0', "CH", "000", "000");
}

void fillNumbered()
{
    // Gives every channel a distinct frequency, so the frequency field tells which channel the
    // editor row holds.
    for (int c = 1; c <= 100; ++c)
        setChannel(c, numbered(c));
}

void clickChannel(int channel, Qt::MouseButton button = Qt::LeftButton)
{
    QListWidget* list = listOf(channel);
    // Clicks the centre of the item in viewport coordinates, so the list's own mouse handling
    // selects the row and takes the focus.
    QTest::mouseClick(list->viewport(), button, {}, list->visualItemRect(itemOf(channel)).center());
}

// The one channel selected in the five lists, or 0 when none is, -1 when
// several are.
int selectedChannel()
{
    // Channel numbers start at 1, so 0 is free to mean that nothing is selected.
    int found = 0;
    const QList<QListWidget*> lists = Form1->memoryNameLists();
    for (int c = 0; c < lists.size(); ++c) {
        // A negative row means that list has no selection, and that list is passed over.
        const int row = memview::selectedRow(lists[c]);
        if (row < 0)
            continue;
        if (found)
            return -1;
        // The list's base plus the row gives the channel number that the tests compare against.
        found = memview::columnBase(c) + row;
    }
    return found;
}

// The editor row as the user sees it: the visible texts of the six fields plus the state of the
// skip box.
struct Row
{
    QString frequency, shift, mode, toneMode, tone, name;
    bool skip;
    // The defaulted comparison checks every field in declaration order, which is what QCOMPARE
    // uses on two rows.
    bool operator==(const Row&) const = default;
};

// Found by argument lookup, so failures print the row.
char* toString(const Row& r)
{
    // Joins the fields with " | " and prints the skip box as SKIP or -, so a failed comparison
    // shows both rows in full.
    return QTest::toString(QStringList{r.frequency, r.shift, r.mode, r.toneMode, r.tone, r.name,
                                       r.skip ? QStringLiteral("SKIP") : QStringLiteral("-")}
                               .join(QLatin1String(" | ")));
}

Row shownRow()
{
    // Reads the fields in the order Row declares them: Edit4, then ComboBox1 to ComboBox4, then
    // Edit5 and CheckBox1.
    return {Form1->Edit4->text(),        Form1->ComboBox1->currentText(), Form1->ComboBox2->currentText(),
            Form1->ComboBox3->currentText(), Form1->ComboBox4->currentText(), Form1->Edit5->text(),
            Form1->CheckBox1->isChecked()};
}

// Key clicks and focus checks need an exposed, active window; false is returned if either wait
// times out.
bool showWindow()
{
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1))
        return false;
    QApplication::setActiveWindow(Form1);
    return QTest::qWaitForWindowActive(Form1);
}

void setViewOn(bool on)
{
    // SpeedButton31Click toggles the view, so it is called only when SpeedButton39's state differs
    // from the one wanted; calling it unconditionally would flip a view that was already right.
    if (Form1->SpeedButton39->isOn() != on)
        Form1->SpeedButton31Click();
}

} // namespace

// Lets Row be used as a data column in QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Row)

// ---------------------------------------------------------------------------
// The lists, the editor row and the clipboard, without a radio.

class TestMemoryView : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> fx;

private slots:
    void initTestCase()
    {
        fx = std::make_unique<AppFixture>();
        fx->start();
        QVERIFY(showWindow());
        setViewOn(true);
        // The model must hold one line per channel, 100 in all, for the index arithmetic in the
        // helpers to hold.
        QCOMPARE(Form1->ListBox4->count(), 100);
    }

    void cleanupTestCase()
    {
        // Destroys the fixture while the QApplication made in main still exists.
        fx.reset();
    }

    void init()
    {
        // Each test starts with every channel empty and the internal clipboard clear.
        for (int c = 1; c <= 100; ++c)
            setChannel(c, memrec::EmptyRecord);
        Form1->ChannelClipData.clear();
        Form1->ChannelClipName.clear();
        // A visible progress bar stands for a running transfer, which blocks the clipboard
        // commands, so it is hidden before each test.
        Form1->Memory_progress->hide();
    }

    void editorRow_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("record");
        QTest::addColumn<Row>("shown");
        // The row expected for records the editor cannot show: every text is empty and the skip
        // box is unchecked.
        const Row cleared{QString(), QString(), QString(), QString(), QString(), QString(), false};
        // The shown DCS code differs from the stored index: index 010 appears as "054".
        QTest::newRow("CW with DCS index 010")
            << 47 << testRecord("047", "007030000", '3', '3', '0', "CW CALL", "010", "000")
            << Row{"007030000", "Simplex", "CW", "DCS Tx/Rx", "054", "CW CALL", false};
        // The trailing "_1;" sets the skip flag, so the skip box is checked.
        QTest::newRow("CTC Tx, minus shift, skipped")
            << 2 << testRecord("002", "145600000", '4', '2', '2', "Repeater", "000", "008", "_1;")
            << Row{"145600000", "- Shift", "FM", "CTC Tx", "88.5", "Repeater", true};
        // Mode C leaves the mode box blank, while the other fields still fill.
        QTest::newRow("mode C: no mode, the rest filled")
            << 63 << testRecord("063", "014074000", 'C', '0', '1', "DIGI", "000", "000")
            << Row{"014074000", "+ Shift", "", "ENC OFF", "", "DIGI", false};
        // The underscore inside the name A_B does not count as a flag; only the trailing "_0;" or
        // "_1;" decides the skip box.
        QTest::newRow("name A_B, flag 0")
            << 81 << testRecord("081", "433500000", 'E', '0', '0', "A_B", "000", "000", "_0;")
            << Row{"433500000", "Simplex", "C4FM", "ENC OFF", "", "A_B", false};
        QTest::newRow("name A_B, flag 1")
            << 100 << testRecord("100", "433500000", 'B', '0', '0', "A_B", "000", "000", "_1;")
            << Row{"433500000", "Simplex", "FM-N", "ENC OFF", "", "A_B", true};
        // A record that ends in a bare ";" has no flag at all and shows as not skipped; tone index
        // 049 gives the last CTC tone, 254.1.
        QTest::newRow("import record: not skipped")
            << 30 << testRecord("030", "145500000", '4', '1', '0', "Import", "000", "049", ";")
            << Row{"145500000", "Simplex", "FM", "CTC Tx/Rx", "254.1", "Import", false};
        QTest::newRow("empty channel") << 5 << QStringLiteral("?;") << cleared;
        QTest::newRow("short record") << 6 << QStringLiteral("MT006145500000+000000411000") << cleared;
        // A tone index the tone lists have no entry for clears the whole row rather than showing
        // part of it.
        QTest::newRow("bad tone index")
            << 7 << testRecord("007", "145500000", '4', '1', '0', "X", "000", "077") << cleared;
    }
    void editorRow()
    {
        QFETCH(int, channel);
        QFETCH(QString, record);
        QFETCH(Row, shown);
        // Something in every field, so that clearing shows.
        Form1->Edit4->setText(QStringLiteral("1"));
        Form1->Edit5->setText(QStringLiteral("old"));
        for (QComboBox* box : {Form1->ComboBox1, Form1->ComboBox2, Form1->ComboBox3, Form1->ComboBox4})
            box->setCurrentIndex(1);
        Form1->CheckBox1->setChecked(true);
        // The record is set before the click, so the editor fills from the model and not from
        // earlier state.
        setChannel(channel, record);
        clickChannel(channel);
        QCOMPARE(selectedChannel(), channel);
        QCOMPARE(shownRow(), shown);
    }

    void toneModeSwitchKeepsThePosition()
    {
        setChannel(47, testRecord("047", "007030000", '3', '3', '0', "CW CALL", "010", "000"));
        clickChannel(47);
        // Stored index 010 shows the DCS code "054".
        QCOMPARE(Form1->ComboBox4->currentText(), QStringLiteral("054"));
        // The user picks "CTC Tx": the 11th tone, not the code's value.
        QTest::keyClick(Form1->ComboBox3, Qt::Key_Up);
        QCOMPARE(Form1->ComboBox3->currentText(), QStringLiteral("CTC Tx"));
        // Switching to a CTC mode refills the tone box with 50 entries and keeps the position,
        // index 10, so the 11th entry, "94.8", is shown.
        QCOMPARE(Form1->ComboBox4->count(), 50);
        QCOMPARE(Form1->ComboBox4->currentText(), QStringLiteral("94.8"));
        // A click on the channel shown puts back what was stored.
        Form1->Edit5->setText(QStringLiteral("typed"));
        // Clicking the channel already shown reloads it from the model, which discards both the
        // typed name and the changed tone mode.
        clickChannel(47);
        QCOMPARE(Form1->Edit5->text(), QStringLiteral("CW CALL"));
        QCOMPARE(Form1->ComboBox3->currentText(), QStringLiteral("DCS Tx/Rx"));
    }

    void arrowKeys_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        // Up and Down step one channel and carry over between columns: 21 Up gives 20, and 40 Down
        // gives 41.
        QTest::newRow("21 Up: last row of the first column") << 21 << int(Qt::Key_Up) << 20;
        QTest::newRow("1 Up stays") << 1 << int(Qt::Key_Up) << 1;
        // Left and Right move twenty channels to the same row of the next column, as 5 gives 25
        // and 85 gives 65; at the edges the key leaves the selection where it was.
        QTest::newRow("5 Right") << 5 << int(Qt::Key_Right) << 25;
        QTest::newRow("85 Left") << 85 << int(Qt::Key_Left) << 65;
        QTest::newRow("100 Down stays") << 100 << int(Qt::Key_Down) << 100;
        QTest::newRow("40 Down: first row of the next column") << 40 << int(Qt::Key_Down) << 41;
        QTest::newRow("1 Left stays") << 1 << int(Qt::Key_Left) << 1;
        // 99 Right would lead to 119, which does not exist, so the selection stays on 99.
        QTest::newRow("99 Right stays") << 99 << int(Qt::Key_Right) << 99;
        QTest::newRow("33 Down: within the list") << 33 << int(Qt::Key_Down) << 34;
    }
    void arrowKeys()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        // Numbered channels make the frequency field name the channel the arrow key reached.
        fillNumbered();
        clickChannel(from);
        QCOMPARE(selectedChannel(), from);
        QCOMPARE(QApplication::focusWidget(), listOf(from));
        QTest::keyClick(listOf(from), Qt::Key(key));
        QCOMPARE(selectedChannel(), to);
        // The editor follows the key: reaching 41 shows "001000041".
        QCOMPARE(Form1->Edit4->text(), QString::number(1000000 + to).rightJustified(9, QLatin1Char('0')));
        // Both Qt's focus and the form's own record of the focused list must move to the target
        // list.
        QCOMPARE(QApplication::focusWidget(), listOf(to));
        QCOMPARE(Form1->focusedMemoryList(), listOf(to));
    }

    void skippedChannelsAreOrange()
    {
        // Upright strokes, so that some pixels take the full text colour.
        setChannel(2, testRecord("002", "145500000", '4', '0', '0', "HHHHHHHHHHHH", "000", "000", "_1;"));
        // A name containing an underscore followed by flag 0 must not be drawn as skipped.
        setChannel(3, testRecord("003", "145500000", '4', '0', '0', "H_HHHHHHHHHH", "000", "000", "_0;"));
        setChannel(4, testRecord("004", "145500000", '4', '0', '0', "HHHHHHHHHHHH", "000", "000", ";"));
        setChannel(5, testRecord("005", "145500000", '4', '0', '0', "HHHHHHHHHHHH", "000", "000", "_0;"));
        // Channel 5, which is not skipped, is selected so that the selection colour can be checked
        // below.
        clickChannel(5);
        QListWidget* list = listOf(1);
        // Grabs the viewport on each call, so the count reflects the current painting; a pixel
        // counts when red exceeds 180 and exceeds blue by more than 100.
        const auto orangePixels = [list](int channel) {
            const QImage image = list->viewport()->grab().toImage();
            const QRect r = list->visualItemRect(itemOf(channel));
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += c.red() > 180 && c.red() - c.blue() > 100;
                }
            return n;
        };
        QVERIFY(orangePixels(2) > 0);
        QCOMPARE(orangePixels(3), 0);
        QCOMPARE(orangePixels(4), 0);
        QCOMPARE(orangePixels(5), 0);
        const QImage image = list->viewport()->grab().toImage();
        const QRect selected = list->visualItemRect(itemOf(5));
        // A selected channel that is not skipped is painted in the selection blue, sampled just
        // inside the right edge, away from the text.
        QCOMPARE(image.pixelColor(selected.right() - 1, selected.center().y()), QColor(0, 120, 215));
        // Selected, a skipped channel stays orange.
        clickChannel(2);
        QVERIFY(orangePixels(2) > 0);
        // A new skip flag in the model recolours the name.
        Form1->ListBox4->item(3)->setText(testRecord("004", "145500000", '4', '0', '0', "HHHHHHHHHHHH", "000", "000", "_1;"));
        QTRY_VERIFY(orangePixels(4) > 0);
    }

    void copyThenPasteRenumbers()
    {
        const QString club = testRecord("003", "145600000", '4', '2', '2', "Club", "000", "008", "_1;");
        setChannel(3, club);
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        clickChannel(3);
        QTest::keyClick(listOf(3), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Form1->ChannelClipData, club);
        // The stored name is padded to twelve characters: "Club" plus eight spaces.
        QCOMPARE(Form1->ChannelClipName, QStringLiteral("Club        "));
        // Copying goes to the form's own clipboard and leaves the system clipboard as it was.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));

        clickChannel(50);
        // Empty channel 50 clears the frequency field.
        QCOMPARE(Form1->Edit4->text(), QString());
        QTest::keyClick(listOf(50), Qt::Key_V, Qt::ControlModifier);
        // The pasted record takes the target's number, 050 in place of 003, and keeps every other
        // field, skip flag included.
        QCOMPARE(Form1->ListBox4->item(49)->text(),
                 testRecord("050", "145600000", '4', '2', '2', "Club", "000", "008", "_1;"));
        QCOMPARE(itemOf(50)->text(), QStringLiteral("Club        "));
        QCOMPARE(selectedChannel(), 50);
        QCOMPARE(shownRow(), (Row{"145600000", "- Shift", "FM", "CTC Tx", "88.5", "Club", true}));
        // The source channel is left unchanged.
        QCOMPARE(Form1->ListBox4->item(2)->text(), club);

        // The buttons act on the list the user was in; the clipboard keeps
        // its record across pastes.
        clickChannel(77);
        Form1->SpeedButton51a2->click();
        // Characters 2 to 4 of a record hold its channel number, after the two-letter prefix.
        QCOMPARE(Form1->ListBox4->item(76)->text().mid(2, 3), QStringLiteral("077"));
        QCOMPARE(QApplication::focusWidget(), listOf(77));
        // The clipboard record survives the paste, so the same record can be pasted again.
        QCOMPARE(Form1->ChannelClipData, club);
    }

    void clipboardCommandsThatDoNothing()
    {
        const QString club = testRecord("003", "145600000", '4', '0', '0', "Club", "000", "000");
        setChannel(3, club);
        // A snapshot of every model line, used to show that a command changed nothing.
        const auto model = [] {
            QStringList lines;
            for (int i = 0; i < Form1->ListBox4->count(); ++i)
                lines << Form1->ListBox4->item(i)->text();
            return lines;
        };
        const QStringList before = model();

        // Paste with an empty clipboard.
        clickChannel(50);
        // A paste with nothing held leaves both the model and the target's name untouched.
        Form1->MenuItem13Click();
        QCOMPARE(model(), before);
        QCOMPARE(itemOf(50)->text(), QString());

        // Copy with no channel selected in the focused list.
        clickChannel(3);
        {
            // The selection is cleared inside a memview::QuietMemoryLists scope, so the list keeps
            // the focus with no row selected.
            memview::QuietMemoryLists quiet(Form1);
            listOf(3)->setCurrentRow(-1);
        }
        QCOMPARE(QApplication::focusWidget(), listOf(3));
        Form1->MenuItem6Click();
        Form1->MenuItem17Click();
        QVERIFY(Form1->ChannelClipData.isEmpty());

        // Another control took the focus: the name edit copies its own text.
        clickChannel(3);
        Form1->Edit5->setFocus();
        // With the focus on another control the form reports no focused list.
        QCOMPARE(Form1->focusedMemoryList(), nullptr);
        Form1->Edit5->selectAll();
        QTest::keyClick(Form1->Edit5, Qt::Key_C, Qt::ControlModifier);
        // Ctrl+C in the name edit copies its text to the system clipboard, and the list copy
        // button then copies no channel.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Club"));
        Form1->SpeedButton51a1->click();
        QVERIFY(Form1->ChannelClipData.isEmpty());

        // While a transfer runs: no copy, no paste, and the view stays.
        clickChannel(3);
        Form1->MenuItem6Click();
        QCOMPARE(Form1->ChannelClipData, club);
        Form1->ChannelClipData.clear();
        // The visible progress bar marks a running transfer: copy, paste and the view switch are
        // all refused while it shows.
        Form1->Memory_progress->show();
        Form1->MenuItem6Click();
        QVERIFY(Form1->ChannelClipData.isEmpty());
        Form1->ChannelClipData = club;
        clickChannel(50);
        Form1->MenuItem13Click();
        QCOMPARE(model(), before);
        Form1->SpeedButton31Click();
        // The view switch was refused, so the memory view is still on and Panel32 still shows.
        QVERIFY(Form1->SpeedButton39->isOn());
        QVERIFY(!Form1->Panel32->isHidden());
        Form1->Memory_progress->hide();

        // Cut without a radio deletes nothing, so it cuts nothing.
        const QString held = numbered(9);
        Form1->ChannelClipData = held;
        Form1->ChannelClipName = QStringLiteral("CH 9");
        clickChannel(3);
        // The cut must leave the held record and name untouched, because it deleted nothing.
        Form1->SpeedButton51a4->click();
        QCOMPARE(model(), before);
        QCOMPARE(Form1->ChannelClipData, held);
        QCOMPARE(Form1->ChannelClipName, QStringLiteral("CH 9"));
    }

    void nameEditTakesNoSemicolon()
    {
        Form1->Edit5->clear();
        Form1->Edit5->setFocus();
        QTest::keyClicks(Form1->Edit5, QStringLiteral("AB;C"));
        QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"));
        QApplication::sendEvent(Form1->Edit5, &accented);
        QTest::keyClicks(Form1->Edit5, QStringLiteral("D_EFGHIJKLMNOP"));
        // The semicolon and the accented letter are dropped, and typing stops at twelve
        // characters: "ABCD_EFGHIJK".
        QCOMPARE(Form1->Edit5->text(), QStringLiteral("ABCD_EFGHIJK"));
        Form1->Edit5->clear();
        QApplication::clipboard()->setText(QStringLiteral("X;MT001"));
        Form1->Edit5->paste();
        // Pasted text containing a semicolon is refused whole rather than filtered, so the edit
        // stays empty.
        QCOMPARE(Form1->Edit5->text(), QString());
    }

    void rightButtonSelectsAndShows()
    {
        fillNumbered();
        Form1->Edit5->setFocus();
        // The focus starts in the name edit, so the right click has to move both the selection and
        // the focused list itself.
        clickChannel(45, Qt::RightButton);
        QCOMPARE(selectedChannel(), 45);
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("001000045"));
        QCOMPARE(Form1->focusedMemoryList(), listOf(45));
        // The window system follows the press with a context-menu event.
        QListWidget* list = listOf(45);
        const QPoint at = list->visualItemRect(itemOf(45)).center();
        // Built by hand, since mouseClick sends no context-menu event of its own.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menuEvent);
        QTRY_VERIFY(Form1->PopupMenu3->isVisible());
        Form1->PopupMenu3->close();
        // The copy action taken from the menu acts on the channel the right click selected.
        Form1->MenuItem6->trigger();
        QCOMPARE(Form1->ChannelClipData, numbered(45));
    }

    void viewSwitchAndPanelPlaces()
    {
        // Widgets that show only while the memory view is off.
        const QList<QWidget*> lower{Form1->Cont1,  Form1->Panel4, Form1->Image8, Form1->SpeedButton49,
                                    Form1->Edit6, Form1->Label50, Form1->SpeedButton40};
        // Widgets that stay hidden with the view on or off, even after one of them was shown by
        // hand beforehand.
        const QList<QWidget*> keptHidden{Form1->Label32, Form1->Label36, Form1->Label39, Form1->Label42};
        // Panel30's height and y position, compared as one value.
        const auto place = [] { return memrec::PanelPlace{Form1->Panel30->height(), Form1->Panel30->y()}; };
        Form1->DtmfMode = 1;
        setViewOn(false);
        for (QWidget* w : lower)
            QVERIFY(!w->isHidden());
        QVERIFY(!Form1->Panel11->isHidden());
        Form1->Label32->show();

        setViewOn(true);
        QVERIFY(Form1->SpeedButton31->isOn());
        // Design-size place with the view on: height 302 at y 145. With the view off it is height
        // 25 at y 422.
        QCOMPARE(place(), (memrec::PanelPlace{302, 145}));
        QCOMPARE(Form1->SpeedButton51a->toolTip(), QStringLiteral("Save all memory channels to file"));
        QCOMPARE(Form1->SpeedButton52a->toolTip(), QStringLiteral("Read all memory channels from a file"));
        QCOMPARE(Form1->SpeedButton53a->toolTip(), QStringLiteral("Save all memory channels to radio"));
        QVERIFY(!Form1->Panel30->isHidden() && !Form1->Panel32->isHidden() && Form1->Panel34->isHidden());
        QVERIFY(Form1->Panel11->isHidden());
        QVERIFY(Form1->SpeedButton32->isEnabled() && !Form1->SpeedButton32->isHidden());
        for (QWidget* w : lower + keptHidden)
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        for (QListWidget* l : Form1->memoryNameLists() + Form1->memoryNumberColumns())
            QVERIFY(!l->isHidden());

        setViewOn(false);
        QCOMPARE(place(), (memrec::PanelPlace{25, 422}));
        QVERIFY(Form1->Panel30->isHidden() && Form1->Panel32->isHidden() && !Form1->Panel34->isHidden());
        QVERIFY(!Form1->SpeedButton32->isEnabled());
        QVERIFY(!Form1->Panel11->isHidden());
        for (QWidget* w : lower)
            QVERIFY(!w->isHidden());
        for (QWidget* w : keptHidden)
            QVERIFY(w->isHidden());
        Form1->DtmfMode = 0;

        // Enlarged: every width has its places, switched either way.
        zoom::setScreenWidthOverride(4000);
        for (int width : {1280, 1340, 1510, 1680, 1920}) {
            Form1->selectWindowWidth(width);
            QVERIFY(Form1->Scaled);
            setViewOn(true);
            // Each scaled width has its own places for both states, and switching on, off and on
            // again must land on the same values.
            QCOMPARE(place(), memrec::memoryPanelPlace(true, true, width));
            setViewOn(false);
            QCOMPARE(place(), memrec::memoryPanelPlace(false, true, width));
            setViewOn(true);
            QCOMPARE(place(), memrec::memoryPanelPlace(true, true, width));
            // Panel30's x is 750 scaled by the width's enlarge factor and rounded to the nearest
            // integer.
            QCOMPARE(Form1->Panel30->x(), util::nearestInt(750 * zoom::enlargeFactor(width)));
            // Back to the design size with the view switched on meanwhile.
            Form1->selectWindowWidth(0);
            QVERIFY(!Form1->Scaled);
            QCOMPARE(place(), (memrec::PanelPlace{302, 145}));
            setViewOn(false);
            QCOMPARE(place(), (memrec::PanelPlace{25, 422}));
        }
        zoom::setScreenWidthOverride(0);
        // The override is cleared and the view is left on, the state the later tests expect.
        setViewOn(true);
    }

    void rs232LeavesOutSkipAndClipboard()
    {
        const QList<QWidget*> buttons{Form1->SpeedButton51a1, Form1->SpeedButton51a2, Form1->SpeedButton51a3,
                                      Form1->SpeedButton51a4};
        setChannel(3, numbered(3));
        Form1->ConnectionType = QStringLiteral("RS232");
        // Switching off and on again makes the view take up the new connection type.
        setViewOn(false);
        setViewOn(true);
        QVERIFY(!Form1->CheckBox1->isEnabled());
        for (QWidget* b : buttons)
            QVERIFY(!b->isEnabled());
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        clickChannel(3);
        QTest::keyClick(listOf(3), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(Form1->ChannelClipData.isEmpty());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
        // Under RS232 the list has no actions, and Ctrl+C neither fills the internal clipboard nor
        // touches the system one.
        QVERIFY(listOf(3)->actions().isEmpty());

        Form1->ConnectionType = QStringLiteral("USB");
        setViewOn(false);
        setViewOn(true);
        QVERIFY(Form1->CheckBox1->isEnabled());
        for (QWidget* b : buttons)
            QVERIFY(b->isEnabled());
        clickChannel(3);
        QTest::keyClick(listOf(3), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Form1->ChannelClipData, numbered(3));
    }
};

// ---------------------------------------------------------------------------
// Recall on the simulated radio. The poll is stopped for good once the
// program is connected (a restart keeps an hour's interval), so the radio's
// log holds only what the lists write.

class TestMemoryRecall : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;

    // Every command the simulated radio has logged since the log was last cleared.
    QList<QByteArray> commands() const { return fx->radio.loggedCommands(); }

    // Writes a marker and returns what the radio received before it.
    QList<QByteArray> sentBeforeMarker()
    {
        // ID; serves as a marker; waiting for it to come back last means every earlier write has
        // reached the radio.
        Form1->Comport2a->writeCommand("ID;");
        // On a timeout a single "no marker" entry is returned, so any comparison fails and shows
        // why.
        if (!QTest::qWaitFor([this] { return !commands().isEmpty() && commands().last() == "ID;"; }, 3000))
            return {"no marker"};
        return commands().mid(0, commands().size() - 1);
    }

    void doubleClick(int channel)
    {
        QListWidget* list = listOf(channel);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(itemOf(channel)).center());
    }

private slots:
    void initTestCase()
    {
        fx = std::make_unique<SimFixture>();
        // The program starts with a stored baud-rate setting, which connectAndIdentify then uses.
        fx->startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        QVERIFY(showWindow());
        setViewOn(true);
        setChannel(7, testRecord("007", "145500000", '4', '0', '0', "Seven", "000", "000"));
        setChannel(8, memrec::EmptyRecord);

        // With the port closed nothing is sent.
        doubleClick(7);
        QCOMPARE(selectedChannel(), 7);

        QVERIFY(fx->connectAndIdentify());
        QVERIFY(!commands().contains("MC007;"));
        // The poll is stopped and given an hour's interval, and received data is no longer parsed,
        // so that only the lists' writes reach the log.
        Form1->Listen->stop();
        Form1->Listen->setInterval(HourMs);
        Form1->RxParsingEnabled = 0;
        // One marker round trip confirms the logging works; whatever the connection sent is
        // returned ahead of the marker.
        QVERIFY(!sentBeforeMarker().isEmpty());
    }

    void init()
    {
        Form1->Listen->stop();
        // Each test starts with the poll stopped and an empty log, so sentBeforeMarker returns
        // only that test's commands.
        fx->radio.clearLog();
    }

    void cleanupTestCase()
    {
        fx.reset();
    }

    void doubleClickRecallsTheChannel()
    {
        doubleClick(7);
        // A recall sends MC007;, then QR;, then MC007; again, and restarts the poll.
        QCOMPARE(sentBeforeMarker(), (QList<QByteArray>{"MC007;", "QR;", "MC007;"}));
        QVERIFY(Form1->Listen->isActive());
    }

    void enterRecallsTheChannel()
    {
        clickChannel(7);
        QTest::keyClick(listOf(7), Qt::Key_Return);
        // Return on a selected channel recalls it exactly as a double-click does.
        QCOMPARE(sentBeforeMarker(), (QList<QByteArray>{"MC007;", "QR;", "MC007;"}));
    }

    void emptyChannelSendsNothing()
    {
        doubleClick(8);
        QCOMPARE(selectedChannel(), 8);
        // An empty channel is selected but not sent to the radio.
        QCOMPARE(sentBeforeMarker(), QList<QByteArray>{});
    }

    void heldLeaseSendsNothing()
    {
        PortHandOver::Options quick;
        quick.waitMs = 0;
        quick.quietMs = 0;
        // A lease with no waits is taken at once; while it is held, a recall sends nothing and
        // does not restart the poll.
        PortHandOver lease(quick);
        QVERIFY(lease.held());
        doubleClick(7);
        QVERIFY(!Form1->Listen->isActive());
        QCOMPARE(sentBeforeMarker(), QList<QByteArray>{});
    }

    void frequencyFromThePanel()
    {
        Form1->setDisplayedFrequency(QStringLiteral("014074000"));
        // A double-click on the frequency field copies the frequency the panel displays into it.
        QTest::mouseDClick(Form1->Edit4, Qt::LeftButton);
        QCOMPARE(Form1->Edit4->text(), QStringLiteral("014074000"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // qExec returns each object's failure count; OR-ing them makes the exit status zero only when
    // both objects pass.
    int status = 0;
    {
        // Each test object lives in its own scope, so its fixture is gone before the next object
        // starts.
        TestMemoryView t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestMemoryRecall t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_memory_view.moc"
