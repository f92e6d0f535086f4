/*
 * A modal dialog that mirrors the main window's port list, selected port, connect buttons and baud
 * menu, and passes Connect, Disconnect and baud choices on to Form1's own handlers instead of
 * touching the port itself. It also holds a one-line terminal and a timed connection test. Both
 * take the port through a PortHandOver lease and share m_gate, so only one exchange runs at a
 * time. A tooltip-style hint gives a clicked port's device name; it goes away after a timeout,
 * when the mouse leaves the list, or when the dialog hides. Form8 points at the live instance.
 */
#include "app/guarded.h"
#include "radio/com_port_window.h"

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/theme.h"
#include "platform/serial_ports.h"
#include "radio/baud_table.h"
#include "radio/connection_type.h"
#include "radio/delay.h"
#include "radio/port_handover.h"
#include "radio/radio_memory.h"
#include "radio/radio_port.h"
#include "radio/serial_devices_window.h"
#include "widgets/label.h"
#include "widgets/place.h"
#include "widgets/speed_button.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

TForm8* Form8 = nullptr;

namespace {

// Indexed by baud row 0..3, in the same order as BaudTable.
const char* const RateTexts[4] = {"4800bps", "9600bps", "19200bps", "38400bps"};

Label* caption(QWidget* parent, const QString& text, int x, int y, int width = 120)
{
    auto* l = new Label(text, parent);
    l->setGeometry(x, y, width, 18);
    return l;
}

// All three must hold: the main window's flag, a port object, and that port open. The connection
// test passes this as the check its waits stop on, so a disconnect during a wait ends the test.
bool connected() { return Form1 && Form1->RadioConnected && Form1->Comport2a && Form1->Comport2a->isOpen(); }

} // namespace

TForm8::TForm8(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("COM Port"));
    setModal(true);
    setFixedSize(310, 580);

    caption(this, QStringLiteral("COM Ports"), 8, 6);
    ListBox1 = place(new QListWidget(this), "ListBox1", 8, 26, 142, 126);
    caption(this, QStringLiteral("Selected"), 160, 6);
    // Device names on Linux are case-sensitive: the text stays as typed.
    Edit1 = place(new QLineEdit(this), "Edit1", 160, 26, 142, 24);
    BitBtn3 = place(new QPushButton(QStringLiteral("BaudRate"), this), "BitBtn3", 160, 56, 142, 26);
    caption(this, QStringLiteral("Speed: "), 160, 88, 44);
    Label56 = place(new Label(QStringLiteral("19200bps"), this), "Label56", 204, 88, 98, 18);
    Button5 = place(new QPushButton(QStringLiteral("Connect"), this), "Button5", 160, 112, 69, 28);
    Button4 = place(new QPushButton(QStringLiteral("Disconnect"), this), "Button4", 233, 112, 69, 28);
    Button4->setEnabled(false);
    for (QPushButton* b : {BitBtn3, Button5, Button4}) {
        // Enter belongs to the terminal's edit, never to a default button.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    Label61 = place(new Label(QStringLiteral("Connected"), this), "Label61", 8, 160, 70, 18);
    Label65 = place(new Label(QStringLiteral("via"), this), "Label65", 80, 160, 24, 18);
    Label64 = place(new Label(this), "Label64", 106, 160, 196, 18);
    Label64->setToolTip(QStringLiteral("Click to see the full name of the COM port in use."));
    Label57 = place(new Label(this), "Label57", 8, 184, 294, 34);
    Label58 = place(new Label(this), "Label58", 8, 222, 294, 34);

    caption(this, QStringLiteral("COM Terminal"), 8, 262);
    Memo1 = place(new QPlainTextEdit(this), "Memo1", 8, 282, 294, 52);
    Memo1->setReadOnly(true);
    caption(this, QStringLiteral("To send"), 8, 342, 50);
    Edit4 = place(new QLineEdit(this), "Edit4", 60, 340, 170, 24);
    SpeedButton8 = place(new SpeedButton(QStringLiteral("Send"), this), "SpeedButton8", 236, 340, 66, 24);
    SpeedButton5 = place(new SpeedButton(QStringLiteral("Device manager"), this), "SpeedButton5", 8, 370, 140, 24);
    SpeedButton1 = place(new SpeedButton(QStringLiteral("Close"), this), "SpeedButton1", 236, 370, 66, 24);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Pointers to the members, so the loop fills MenuItem2..MenuItem5 in row order; row i shows
    // BaudTable[i].comCaption, e.g. row 2 reads "br_19200 (FPS: 4)".
    QAction** items[4] = {&MenuItem2, &MenuItem3, &MenuItem4, &MenuItem5};
    const char* names[4] = {"MenuItem2", "MenuItem3", "MenuItem4", "MenuItem5"};
    for (int i = 0; i < 4; ++i) {
        QAction* a = PopupMenu1->addAction(QLatin1String(BaudTable[size_t(i)].comCaption));
        a->setObjectName(QLatin1String(names[i]));
        a->setCheckable(true);
        *items[i] = a;
        connect(a, &QAction::triggered, this, guardedSlot([this, i] { baudItemClicked(i); }));
    }

    Timer_test_RS = new QTimer(this);
    Timer_test_RS->setObjectName(QStringLiteral("Timer_test_RS"));
    Timer_test_RS->setInterval(1000);
    Timer_HideHint = new QTimer(this);
    Timer_HideHint->setObjectName(QStringLiteral("Timer_HideHint"));
    Timer_HideHint->setInterval(2000);

    connect(ListBox1, &QListWidget::itemClicked, this, [this] { guarded([&] { ListBox1Click(); }); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { guarded([&] { ListBox1DblClick(); }); });
    ListBox1->installEventFilter(this);
    connect(Label64, &Label::clicked, this, [this] { guarded([&] { Label64Click(); }); });
    connect(Button5, &QPushButton::clicked, this, [this] { guarded([&] { Button5Click(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { guarded([&] { Button4Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { guarded([&] { BitBtn3Click(); }); });
    connect(SpeedButton8, &SpeedButton::clicked, this, [this] { guarded([&] { SpeedButton8Click(); }); });
    connect(SpeedButton5, &SpeedButton::clicked, this, [this] { guarded([&] { SpeedButton5Click(); }); });
    connect(SpeedButton1, &SpeedButton::clicked, this, [this] { guarded([&] { SpeedButton1Click(); }); });
    connect(Timer_test_RS, &QTimer::timeout, this, [this] { guarded([&] { Timer_test_RSTimer(); }); });
    connect(Timer_HideHint, &QTimer::timeout, this, [this] { guarded([&] { Timer_HideHintTimer(); }); });
    // The terminal's edit shows what it sends in capitals.
    connect(Edit4, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = Edit4->cursorPosition();
            Edit4->setText(upper);
            Edit4->setCursorPosition(cursor);
        }
    });
    connect(Edit4, &QLineEdit::returnPressed, this, [this] { guarded([&] { SpeedButton8Click(); }); });
    // A typed port can be connected like a chosen one (the edit is disabled
    // while connected).
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) { Button5->setEnabled(!text.isEmpty()); });
    setupUdpBridge();
    // One exchange at a time: the terminal and the connection test, and the
    // baud rate stays as it is while one runs.
    m_gate.guard({SpeedButton8, Edit4, BitBtn3});
}

TForm8::~TForm8()
{
    // Compared first, so destroying some other instance leaves a live Form8 in place.
    if (Form8 == this)
        Form8 = nullptr;
}

void TForm8::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guarded([&] { FormShow(); });
}

void TForm8::hideEvent(QHideEvent* event)
{
    // Runs before the base class hides the dialog, so the hint never outlives it.
    guarded([&] { FormClose(); });
    QDialog::hideEvent(event);
}

bool TForm8::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1 && event->type() == QEvent::Leave)
        guarded([&] { ListBox1MouseLeave(); });
    return QDialog::eventFilter(watched, event);
}

void TForm8::FormShow()
{
    // 1.
    Label57->setText(QStringLiteral("The highest port speed is recommended\r\nfor faster radio parameter readings."));
    Label58->setText(QStringLiteral("When using USB connection,\r\nport marked as \"Enhanced\" should be used."));
    if (!Form1)
        return;
    // 2.
    Edit1->setText(Form1->Edit1->text());
    Button4->setEnabled(Form1->Button4->isEnabled());
    Button5->setEnabled(Form1->Button5->isEnabled());
    // 3.
    ListBox1->clear();
    for (int i = 0; i < Form1->ListBox1->count(); ++i)
        ListBox1->addItem(Form1->ListBox1->item(i)->text());
    // 4.
    int row = 0;
    // The main window's checked item picks the row: none checked gives row 0 (4800), and when
    // several are checked the last one wins.
    const QAction* mainItems[4] = {Form1->MenuItem2, Form1->MenuItem3, Form1->MenuItem4, Form1->MenuItem5};
    for (int i = 0; i < 4; ++i)
        if (mainItems[i] && mainItems[i]->isChecked())
            row = i;
    checkBaudRow(row);
    // 5. Both themes have their own label colour.
    ApplyLabelTheme(this);
    // 6.
    if (!Edit1->text().isEmpty()) {
        // An exact match only; a typed port that is not listed leaves no current item and no
        // selection, so no other entry looks chosen.
        const auto found = ListBox1->findItems(Edit1->text(), Qt::MatchExactly);
        ListBox1->setCurrentItem(found.isEmpty() ? nullptr : found.first());
        if (found.isEmpty())
            ListBox1->clearSelection();
    }
}

void TForm8::FormClose()
{
    Timer_HideHint->stop();
    HidePortHint();
}

void TForm8::checkBaudRow(int row)
{
    // Rows outside 0..3 change nothing; otherwise exactly one item ends up checked.
    if (row < 0 || row > 3)
        return;
    QAction* items[4] = {MenuItem2, MenuItem3, MenuItem4, MenuItem5};
    for (int i = 0; i < 4; ++i)
        items[i]->setChecked(i == row);
    Label56->setText(QLatin1String(RateTexts[row]));
}

void TForm8::ListBox1Click()
{
    QListWidgetItem* item = ListBox1->currentItem();
    // A click that left the item unselected hides the hint and does not change the chosen port.
    if (!item || !item->isSelected()) {
        HidePortHint();
        return;
    }
    Edit1->setText(item->text());
    if (Form1) {
        Form1->Edit1->setText(item->text());
        Form1->Button5->setEnabled(true);
    }
    Button5->setEnabled(true);
    // The hint sits 16 px right of and below the cursor; Timer_HideHint removes it after 2 s.
    ShowPortHint(FindPortFriendlyName(item->text()), QCursor::pos() + QPoint(16, 16));
    Timer_HideHint->start();
}

void TForm8::ListBox1DblClick()
{
    QListWidgetItem* item = ListBox1->currentItem();
    if (!item)
        return;
    Edit1->setText(item->text());
    if (Form1) {
        Form1->Edit1->setText(item->text());
        Form1->Button5->setEnabled(true);
    }
    Button5->setEnabled(true);
    // A double click connects at once, after copying the name into both windows' edits.
    if (Form1)
        Form1->Button5Click();
}

void TForm8::ListBox1MouseLeave()
{
    Timer_HideHint->stop();
    HidePortHint();
}

void TForm8::Timer_HideHintTimer()
{
    Timer_HideHint->stop();
    HidePortHint();
}

void TForm8::Label64Click()
{
    dialogs::showMessage(FindPortFriendlyName(Edit1->text()), this);
}

QString TForm8::FindPortFriendlyName(const QString& port)
{
    return platform::friendlyPortName(port);
}

void TForm8::ShowPortHint(const QString& text, const QPoint& globalPos)
{
    // Any earlier hint is removed first, so at most one exists.
    HidePortHint();
    // A port without a device name gets no hint at all, not an empty box.
    if (text.isEmpty())
        return;
    // The ToolTip window flag makes a frameless top-level window, which is why move takes global
    // coordinates.
    m_hint = new QLabel(this, Qt::ToolTip);
    m_hint->setObjectName(QStringLiteral("PortHint"));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setText(text);
    m_hint->setMargin(3);
    m_hint->setMaximumWidth(2000);
    m_hint->adjustSize();
    m_hint->move(globalPos);
    m_hint->show();
}

void TForm8::HidePortHint()
{
    if (!m_hint)
        return;
    m_hint->hide();
    // Deleted through the event loop; m_hint is cleared at once, so later calls see no hint.
    m_hint->deleteLater();
    m_hint = nullptr;
}

void TForm8::Button5Click()
{
    // While the port list is empty nothing happens, even when a path has been typed.
    if (!Form1 || ListBox1->count() == 0)
        return;
    // Connect opens the port this window shows: a typed path as typed, case
    // and all (pseudo-terminals and by-id links are never listed).
    if (!Edit1->text().isEmpty())
        Form1->Edit1->setText(Edit1->text());
    Form1->Button5Click();
}

void TForm8::Button4Click()
{
    if (Form1)
        Form1->Button4Click();
}

void TForm8::BitBtn3Click()
{
    PopupMenu1->popup(QCursor::pos());
}

void TForm8::baudItemClicked(int row)
{
    if (Form1) {
        // The main window's handler changes the actual rate, and this window's checks follow it;
        // without Form1 only the checks change, and an unknown row changes nothing.
        switch (row) {
        case 0: Form1->MenuItem2Click(); break;
        case 1: Form1->MenuItem3Click(); break;
        case 2: Form1->MenuItem4Click(); break;
        case 3: Form1->MenuItem5Click(); break;
        default: return;
        }
    }
    checkBaudRow(row);
}

void TForm8::MenuItem2Click() { baudItemClicked(0); }
void TForm8::MenuItem3Click() { baudItemClicked(1); }
void TForm8::MenuItem4Click() { baudItemClicked(2); }
void TForm8::MenuItem5Click() { baudItemClicked(3); }

void TForm8::SpeedButton8Click()
{
    if (!Form1 || !Form1->Comport2a || !Form1->Comport2a->isOpen())
        return;
    // One dialogue at a time: a press while a tool (or an earlier press)
    // holds the port is refused rather than nested.
    const SequenceGate::Hold hold = m_gate.start();
    if (!hold)
        return;
    // A lease held elsewhere gets a message and nothing is sent.
    if (PortHandOver::leased()) {
        dialogs::showMessage(QLatin1String(PortBusyMessage), this);
        return;
    }

    PortHandOver::Options options;
    options.whileTransmitting = true;
    PortHandOver lease(options);
    if (!lease.ready())
        return;
    Memo1->clear();
    const QString command = Edit4->text();
    // A typed command may be a query or a set; its answer is waited for as a
    // query's, so a set (which gets none) holds the window the bound longer.
    const QByteArray answer = lease.exchange(command.toLatin1(), 50, queryAnswerArriving);
    Memo1->setPlainText(QStringLiteral("Tx: ") + command + QStringLiteral("\nRx: ") + QString::fromLatin1(answer));
    DelayWithMessages(50, ToolPumpMs);
}

void TForm8::Timer_test_RSTimer()
{
    // Stopped on entry, so each start gives one test; it is restarted only when the gate or port
    // is busy, and then it retries every 1000 ms until it gets through.
    Timer_test_RS->stop();
    // m_testing refuses a test started while another is still in its waits.
    if (m_testing || !connected())
        return;
    // Never a second hand-over inside another, nor inside the terminal's
    // exchange: try again a second later.
    SequenceGate::Hold hold = m_gate.start();
    if (!hold || PortHandOver::leased()) {
        Timer_test_RS->start();
        return;
    }
    m_testing = true;
    // Its destructor runs on every return below, so Label64 reappears and m_testing clears after
    // any early exit too.
    struct Finish
    {
        TForm8* w;
        ~Finish()
        {
            w->Label64->show();
            w->m_testing = false;
        }
    } finish{this};

    PortHandOver::Options options;
    options.whileTransmitting = true;
    PortHandOver lease(options);
    if (!lease.ready())
        return;
    Label64->hide();
    // A disconnect can run inside any of the waits below; its result must
    // then not be written over the cleared connection type.
    if (!connected())
        return;
    // Checked for a connection just above, so Comport2a is set here.
    RadioPort* port = Form1->Comport2a;
    // Only this read's own reply or refusal tells the port: a late answer
    // to something else says nothing about it.
    const QByteArray answer = ReadRadioMemory(port, radiomem::ChannelBlockAddress, 50, ToolPumpMs, connected);
    if (!connected())
        return;
    // An answer that names no connection type is stored in the main window as "Invalid port".
    const QString type = conntype::fromMemoryReadAnswer(answer);
    if (type.isEmpty()) {
        Label64->setText(QStringLiteral(" invalid port"));
        Form1->ConnectionType = QStringLiteral("Invalid port");
    } else {
        Label64->setText(type);
        Form1->ConnectionType = type;
    }

    const QByteArray ps = lease.ask("PS;", 50, connected);
    if (!connected())
        return;
    // A power-off answer to PS; overrides the memory read's result with "USB".
    if (conntype::isPowerOffAnswer(ps)) {
        Label64->setText(QStringLiteral("USB"));
        Form1->ConnectionType = QStringLiteral("USB");
    }
    DelayWithMessages(50, ToolPumpMs);
}

void TForm8::SpeedButton5Click()
{
    // Modal and on the stack: it is destroyed as soon as it closes.
    SerialDevicesWindow window(this);
    window.exec();
}

void TForm8::SpeedButton1Click()
{
    // Closing hides the dialog, and hideEvent then removes the hint.
    close();
}
