/*
 * A modal window that reads the radio's menu items over the main window's serial port, lets one
 * item at a time be edited and written, and saves or loads the whole set as a file. Opening
 * borrows the port through a PortHandOver lease held while exec() runs. Each opening bumps
 * m_opening, and every later step checks ownsPort against the number it started with, so work
 * begun in an earlier opening leaves the window alone. MenuSnapshot holds one row of cells per
 * item and is the source the grid is rebuilt from through the search filter; setCells updates
 * both. Each sequence (read all, write and re-read, CAT RATE change, file load and write) takes a
 * SequenceGate hold, parks it in m_pending while a timer defers the work, and the timer's slot
 * takes it back.
 */
#include "tools/menu_window.h"

#include "app/dialogs.h"
#include "app/form_on_demand.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/theme.h"
#include "app/util.h"
#include "app/zoom.h"
#include "radio/delay.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"
#include "tools/menu_coding.h"
#include "tools/menu_file.h"
#include "widgets/fitted_cell_delegate.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/menu_item.h"
#include "widgets/place.h"
#include "widgets/speed_button.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

// Set by formOnDemand in SpeedButton42Click; the destructor clears it only when it still points at
// the instance being destroyed.
TForm5* Form5 = nullptr;

namespace {

// The order matches the cells of each MenuSnapshot row. AnswerColumn keeps the raw reply the
// values are decoded from and stays hidden. ColumnCount is also the number of cells per row.
enum Column { PositionColumn, FunctionColumn, RangeColumn, ValueColumn, AnswerColumn, ColumnCount };

// Item numbers for a message: the first ten, and how many more there are.
QString itemList(const QList<int>& items)
{
    // With items 1..12 the message reads "001, 002, 003, 004, 005, 006, 007, 008, 009, 010 and 2
    // more".
    constexpr qsizetype Shown = 10;
    QStringList texts;
    for (qsizetype i = 0; i < std::min(items.size(), Shown); ++i)
        texts << menu::itemText(items[i]);
    QString list = texts.join(QStringLiteral(", "));
    if (items.size() > Shown)
        list += QStringLiteral(" and %1 more").arg(items.size() - Shown);
    return list;
}

// Shown through showMessage rather than showError when a loaded file belongs to another model.
const char* const WrongModelMessage =
    "This is not a valid file for this radio model. Please load a correct settings file.";

// Cells in the theme's colours: yellow on the selected row in the dark
// theme, white otherwise; white on the selected row in the light theme,
// black otherwise.
class MenuCellDelegate : public FittedCellDelegate
{
public:
    using FittedCellDelegate::FittedCellDelegate;

protected:
    // Without a main window, Form1 is null and the light-theme colours apply.
    QColor textColour(const QStyleOptionViewItem& option) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const bool dark = Form1 && Form1->DarkTheme == 1;
        return util::bgr(dark ? (selected ? 0x00FFFF : 0xFFFFFF) : (selected ? 0xFFFFFF : 0x000000));
    }
};

// The ring fills the top-left 60% of the shorter side, and the handle runs from its lower right to
// the corner. At 20×20 the ring spans 2..14 and the handle runs from (11,11) to (18,18).
QImage magnifier(const QSize& size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    const int d = std::min(size.width(), size.height());
    p.drawEllipse(QRectF(2, 2, d * 0.6, d * 0.6));
    p.drawLine(QPointF(d * 0.55, d * 0.55), QPointF(d - 2, d - 2));
    return img;
}

// Row 0..3 of the CAT RATE option goes to the matching main-window handler, so the program's side
// follows the radio's new rate. Any other row does nothing.
void selectBaudItem(int row)
{
    switch (row) {
    case 0: Form1->MenuItem2Click(); break;
    case 1: Form1->MenuItem3Click(); break;
    case 2: Form1->MenuItem4Click(); break;
    case 3: Form1->MenuItem5Click(); break;
    default: break;
    }
}

} // namespace

TForm5::TForm5(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Menu"));
    setModal(true);
    setFixedSize(776, 432);

    // Rows are built by rebuildGrid, so the table starts with none and only the column count is
    // set here.
    StringGrid1 = place(new QTableWidget(0, ColumnCount, this), "StringGrid1", 8, 8, 760, 328);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; values change through ComboBox1 or Edit1 and SpeedButton3.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    // The raw answer stays in the model so it can be saved and decoded, but is not shown.
    StringGrid1->setColumnHidden(AnswerColumn, true);
    StringGrid1->setItemDelegate(new MenuCellDelegate(StringGrid1));
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport filter lets a right press select its row before the context menu appears (see
    // eventFilter).
    StringGrid1->viewport()->installEventFilter(this);

    SpeedButton2 = place(new SpeedButton(QStringLiteral("Read all"), this), "SpeedButton2", 8, 344, 90, 26);
    Label51 = place(new Label(this), "Label51", 106, 344, 266, 20);
    ComboBox1 = place(new QComboBox(this), "ComboBox1", 106, 370, 200, 24);
    ComboBox1->setEditable(false);
    // Watched so Return in the combo box writes the value, as Return in Edit1 does.
    ComboBox1->installEventFilter(this);
    // Edit1 has the same geometry as ComboBox1, and StringGrid1SelectCell shows only one of them
    // for an item.
    Edit1 = place(new QLineEdit(this), "Edit1", 106, 370, 200, 24);
    Edit1->setMaxLength(8);
    // Typed or pasted: digits, and one "-" in front.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), Edit1));
    SpeedButton3 = place(new SpeedButton(QStringLiteral("Write"), this), "SpeedButton3", 312, 370, 60, 24);
    // Label50 and Label53 are hidden below and stay so; they only carry the selected position and
    // its digit count.
    Label50 = place(new Label(QStringLiteral("Position"), this), "Label50", 106, 344, 40, 18);
    Label53 = place(new Label(QStringLiteral("Digits"), this), "Label53", 150, 344, 40, 18);
    Label52 = place(new Label(this), "Label52", 384, 344, 196, 20);
    QFont bold = Label52->font();
    bold.setBold(true);
    Label52->setFont(bold);
    Menu_progress = place(new QProgressBar(this), "Menu_progress", 384, 374, 196, 14);
    // The bar is set to the item number as each item is read or written.
    Menu_progress->setRange(0, 150);
    Menu_progress->setTextVisible(false);
    SpeedButton4 = place(new SpeedButton(QStringLiteral("Save file"), this), "SpeedButton4", 592, 344, 84, 26);
    SpeedButton5 = place(new SpeedButton(QStringLiteral("Read file"), this), "SpeedButton5", 684, 344, 84, 26);
    SpeedButton1 = place(new SpeedButton(QStringLiteral("Close"), this), "SpeedButton1", 684, 372, 84, 26);
    for (SpeedButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5})
        b->setFlat(false);
    // Saving stays off until a read or a file load has filled the grid.
    SpeedButton4->setEnabled(false);

    Image1 = place(new ImageBox(this), "Image1", 8, 404, 20, 20);
    Image1->setImage(magnifier(QSize(20, 20)));
    // The search box is enabled only once the grid holds values: after a read, or kept from an
    // earlier opening of the same model.
    Edit2 = place(new QLineEdit(this), "Edit2", 30, 402, 130, 24);
    Edit2->setEnabled(false);
    Label54 = place(new Label(QStringLiteral("\u2A2F"), this), "Label54", 164, 404, 16, 20);
    Label54->setCursor(Qt::PointingHandCursor);
    struct Shortcut
    {
        const char* name;
        const char* caption;
        const char* text;
        int width;
    };
    // The caption is what the label shows and the text is what goes into the search box. For
    // example, "PC-USB" types "CAT ". The width is in pixels.
    const Shortcut shortcuts[] = {
        {"Label55", "FM", "FM", 26},       {"Label56", "AM ", "AM ", 28},    {"Label57", "SSB", "SSB", 32},
        {"Label58", "CW", "CW", 28},       {"Label59", "MIC", "MIC", 32},    {"Label60", "RPT", "RPT", 32},
        {"Label61", "DATA ", "DATA ", 42}, {"Label62", "RTTY", "RTTY", 38},  {"Label63", "ARS", "ARS", 32},
        {"Label64", "PC-USB", "CAT ", 52}, {"Label65", "PC-RS", "232", 46},  {"Label66", "COLOR", "COLOR", 48},
        {"Label67", "TX", "TX", 24},
    };
    // Labels sit side by side with 4 pixels between them: the first at x 188, the second at
    // 188+26+4 = 218.
    int x = 188;
    for (const Shortcut& s : shortcuts) {
        Label* l = place(new Label(QLatin1String(s.caption), this), s.name, x, 406, s.width, 18);
        l->setCursor(Qt::PointingHandCursor);
        const QString text = QLatin1String(s.text);
        // A click only searches while Edit2 is enabled; setText then triggers Edit2Change, which
        // rebuilds the grid.
        connect(l, &Label::clicked, this, guardedSlot([this, text] {
            if (Edit2->isEnabled())
                Edit2->setText(text);
        }));
        ShortcutLabels << l;
        x += s.width + 4;
    }

    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    MenuItem16 = menuItem(PopupMenu4, "MenuItem16", QStringLiteral("Copy to clipboard"));

    // Timers are created stopped. Each timer's slot stops it first, so each start gives a single
    // delayed run.
    const auto timer = [this](QTimer*& t, const char* name, int ms) {
        t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(ms);
    };
    timer(Menu_timer, "Menu_timer", 100);
    timer(CMD_Timer, "CMD_Timer", 100);
    timer(BAUD_Timer, "BAUD_Timer", 1000);
    timer(Zapis_TRX, "Zapis_TRX", 200);

    // The starting state has no item selected and hides the editor, the status text and the
    // progress bar.
    hideEditor();
    Label50->hide();
    Label53->hide();
    Label52->hide();
    Menu_progress->hide();

    const auto bind = [this](auto* sender, auto signal, void (TForm5::*handler)()) {
        bindGuarded(this, sender, signal, handler);
    };
    bind(SpeedButton1, &SpeedButton::clicked, &TForm5::SpeedButton1Click);
    bind(SpeedButton2, &SpeedButton::clicked, &TForm5::SpeedButton2Click);
    bind(SpeedButton3, &SpeedButton::clicked, &TForm5::SpeedButton3Click);
    bind(SpeedButton4, &SpeedButton::clicked, &TForm5::SpeedButton4Click);
    bind(SpeedButton5, &SpeedButton::clicked, &TForm5::SpeedButton5Click);
    bind(Menu_timer, &QTimer::timeout, &TForm5::Menu_timerTimer);
    bind(CMD_Timer, &QTimer::timeout, &TForm5::CMD_TimerTimer);
    bind(BAUD_Timer, &QTimer::timeout, &TForm5::BAUD_TimerTimer);
    bind(Zapis_TRX, &QTimer::timeout, &TForm5::Zapis_TRXTimer);
    bind(Edit2, &QLineEdit::textChanged, &TForm5::Edit2Change);
    bind(Label54, &Label::clicked, &TForm5::Label54Click);
    bind(MenuItem16, &QAction::triggered, &TForm5::MenuItem16Click);
    // Return writes the selected item unless it is item 87, which Zapis_TRXTimer skips in file
    // writes too.
    connect(Edit1, &QLineEdit::returnPressed, this, guardedSlot([this] {
        if (m_item != 87)
            SpeedButton3Click();
    }));
    connect(StringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                if (row != previousRow && row >= 0)
                    guarded([&] { StringGrid1SelectCell(row); });
            });
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            guardedSlot([this] { PopupMenu4->popup(QCursor::pos()); }));
    // What starts a read or a write of the radio (and the file save, which
    // would save a grid half read) waits for a running one's end.
    m_gate.guard({SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, ComboBox1, Edit1});
}

// The pointer is cleared only when it refers to this instance, so a newer Form5 keeps its global.
TForm5::~TForm5()
{
    if (Form5 == this)
        Form5 = nullptr;
}

// ---------------------------------------------------------------------------
// Opening and closing

void TForm5::openWithPort()
{
    // Only one opening at a time: a visible window or a lease still held means one is running, and
    // the port cannot be asked for without the main window.
    if (isVisible() || m_lease || !Form1)
        return;
    // The main window's button shows on while the hand-over is tried, and goes off again if the
    // hand-over is refused.
    Form1->SpeedButton42->setOn(true);
    PortHandOver::Options options;
    options.waitMs = 500;
    options.pumpIntervalMs = MainPumpMs;
    auto lease = std::make_unique<PortHandOver>(options);
    // The window's state is checked again after the hand-over, since it may have changed while the
    // lease was being obtained.
    if (!lease->ready() || isVisible() || m_lease) {
        // Refused (another dialogue holds the port) or the program is closing.
        lease.reset();
        if (Form1 && !m_lease)
            Form1->SpeedButton42->setOn(false);
        return;
    }
    m_lease = std::move(lease);
    // Each run records this count when it starts; a different value later means the window was
    // closed and opened again meanwhile.
    ++m_opening;

    // The extra pixel for the progress bar, the combo box font and Edit1 applies only when
    // DialogZoom returns true and the width is below 800.
    if (width() < 800 && DialogZoom(this)) {
        Menu_progress->setGeometry(Menu_progress->x() + 1, Menu_progress->y(),
                                   Menu_progress->width() + 9, Menu_progress->height());
        QFont f = ComboBox1->font();
        // A font given in pixels has pointSizeF() of -1, so its pixel size grows instead.
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() + 1);
        else
            f.setPixelSize(f.pixelSize() + 1);
        ComboBox1->setFont(f);
        Edit1->resize(Edit1->width(), Edit1->height() - 1);
    }
    // The window runs its own event loop here, so the timers and the long reads run inside this
    // call until it closes.
    exec();
    // Whichever way the window went, the port goes back.
    givePortBack();
}

// Only a show or hide made by the program runs FormShow or FormClose; a spontaneous event from the
// window system, such as minimising, does not.
void TForm5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded([&] { FormShow(); });
}

void TForm5::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        guarded([&] { FormClose(); });
    QDialog::hideEvent(event);
}

void TForm5::FormShow()
{
    Menu_progress->hide();
    const QString radioId = Form1 ? Form1->RadioId : QString();
    // The table is fetched on every show, so a change of model in the main window takes effect
    // when the window opens next.
    m_items = menu::MenuItemTable(radioId);
    // Values read from one model mean nothing for the other.
    const bool sameModel = radioId == m_gridModel && MenuSnapshot.size() == m_items.size();
    if (!sameModel) {
        MenuSnapshot.clear();
        m_gridModel.clear();
        m_gate.setEnabled(SpeedButton4, false);
        Edit2->setEnabled(false);
        m_item = 0;
        m_fileItems.clear();
    }
    QList<QStringList> rows;
    for (const menu::MenuItem& it : m_items) {
        // Each row gets five cells; value and answer come from the old snapshot at index number−1,
        // so item numbers must run 1..n in table order.
        QStringList row{menu::itemText(it.number), it.name, it.range, QString(), QString()};
        if (sameModel) {
            row[ValueColumn] = MenuSnapshot[it.number - 1].value(ValueColumn);
            row[AnswerColumn] = MenuSnapshot[it.number - 1].value(AnswerColumn);
        }
        rows << row;
    }
    // After this, MenuSnapshot has exactly one row per item, in item order; setCells and the loops
    // rely on row index = item number − 1.
    MenuSnapshot = rows;

    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Position"), QStringLiteral("Function"), QStringLiteral("Range"), QStringLiteral("Value"),
         QStringLiteral("Digits")});
    setColumnWidths();
    // Blocking Edit2 stops the clear from calling Edit2Change; rebuildGrid and hideEditor follow
    // here anyway.
    const QSignalBlocker block(Edit2);
    Edit2->clear();
    rebuildGrid();
    hideEditor();

    ApplyLabelTheme(this);
    // util::bgr takes blue-green-red order, so 0x0000FF makes the status text red.
    Label52->setFontColour(util::bgr(0x0000FF));
}

void TForm5::setColumnWidths()
{
    // Columns get twentieths of the width inside the frame and scroll bar, in parts 2, 4, 10, 4
    // and 0. With 740 pixels this gives 74, 148, 370 and 148, and the hidden answer column gets 0.
    const int client = StringGrid1->width() - 2 * StringGrid1->frameWidth()
                       - StringGrid1->verticalScrollBar()->sizeHint().width();
    const int parts[ColumnCount] = {2, 4, 10, 4, 0};
    for (int c = 0; c < ColumnCount; ++c)
        StringGrid1->setColumnWidth(c, util::nearestInt(double(client) / 20.0 * parts[c]));
}

void TForm5::SpeedButton1Click()
{
    close();
}

void TForm5::FormClose()
{
    // A read or a file write still waiting to start ends here, buttons and all.
    const bool pending = Menu_timer->isActive() || Zapis_TRX->isActive();
    Menu_timer->stop();
    Zapis_TRX->stop();
    if (pending)
        endWholeGridOperation();
    Menu_progress->setValue(0);
    Menu_progress->hide();
    m_gate.setEnabled(SpeedButton2, true);
    m_gate.setEnabled(SpeedButton5, true);
    // The read and write loops check this flag before each item, so a loop still running in a
    // nested event loop stops after the item in progress.
    MenuStopRequested = 1;
    // A write's re-read still to come finds the port given back; a CAT RATE
    // change goes on to reopen the port, holding the window till then.
    if (!BAUD_Timer->isActive())
        m_pending.release();
    givePortBack();
}

// Called both from hiding and after exec() returns; the second call finds no lease and does
// nothing.
void TForm5::givePortBack()
{
    if (!m_lease)
        return;
    m_lease.reset();
    if (Form1)
        Form1->SpeedButton42->setOn(false);
}

// Ownership needs the same opening, a lease still holding the port, and a main window that is not
// closing.
bool TForm5::ownsPort(int opening) const
{
    return opening == m_opening && m_lease && m_lease->held() && Form1 && !Form1->closing();
}

// Lost ownership ends a loop silently. A port that was closed also ends it but records the item in
// lostAt, so the caller can name it in the error message.
bool TForm5::loopGoesOn(int opening, int item, int& lostAt) const
{
    if (!ownsPort(opening))
        return false;
    if (!portOpen()) {
        lostAt = item;
        return false;
    }
    return true;
}

RadioPort* TForm5::port() const
{
    return Form1 ? Form1->Comport2a : nullptr;
}

bool TForm5::portOpen() const
{
    return port() && port()->isOpen();
}

// Forwards to the main window; nothing in this window connects it.
void TForm5::Button1Click()
{
    if (Form1)
        Form1->Button4Click();
}

// ---------------------------------------------------------------------------
// The grid

int TForm5::itemCount() const
{
    // 153 for either known model; otherwise 1, matching the single "Unsupported radio model" row
    // of MenuItemTable.
    return Form1 && menu::knownModel(Form1->RadioId) ? menu::ItemCount : 1;
}

// The search filter can leave rows out, so the row is found by its position text; the result is -1
// when the item is filtered away.
int TForm5::gridRowOf(int item) const
{
    const QString number = menu::itemText(item);
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        if (StringGrid1->item(r, PositionColumn) && StringGrid1->item(r, PositionColumn)->text() == number)
            return r;
    return -1;
}

// The snapshot is updated even when the row is hidden, so clearing the search later shows the new
// value.
void TForm5::setCells(int item, const QString& value, const QString& answer)
{
    if (item < 1 || item > MenuSnapshot.size())
        return;
    MenuSnapshot[item - 1][ValueColumn] = value;
    MenuSnapshot[item - 1][AnswerColumn] = answer;
    const int row = gridRowOf(item);
    if (row < 0)
        return;
    StringGrid1->item(row, ValueColumn)->setText(value);
    StringGrid1->item(row, AnswerColumn)->setText(answer);
}

// Rows whose Function text contains the search text, ignoring case, are kept; an empty search
// keeps all. Signals are blocked during the rebuild, so row changes do not open the editor, and
// the selection ends empty to match the hidden editor.
void TForm5::rebuildGrid()
{
    const QString search = Edit2->text().toLower();
    const QSignalBlocker block(StringGrid1);
    StringGrid1->setRowCount(0);
    for (const QStringList& row : MenuSnapshot) {
        if (!search.isEmpty() && !row.value(FunctionColumn).toLower().contains(search))
            continue;
        const int r = StringGrid1->rowCount();
        StringGrid1->insertRow(r);
        for (int c = 0; c < ColumnCount; ++c)
            StringGrid1->setItem(r, c, new QTableWidgetItem(row.value(c)));
    }
    StringGrid1->setCurrentCell(-1, -1);
    StringGrid1->clearSelection();
}

// Each item's answer is decoded again with its range and current value; the answer cell itself is
// written back unchanged.
void TForm5::decodeAll(int count)
{
    const QString radioId = Form1 ? Form1->RadioId : QString();
    for (int n = 1; n <= count && n <= MenuSnapshot.size(); ++n) {
        const QStringList& row = MenuSnapshot[n - 1];
        const QString value = menu::DecodeMenuAnswer(radioId, n, row[RangeColumn], row[AnswerColumn], row[ValueColumn]);
        setCells(n, value, row[AnswerColumn]);
    }
}

// The digit count of a stored answer, as answerValue extracts it. There is none for an item never
// read or loaded, and SpeedButton3Click then refuses to write.
std::optional<int> TForm5::storedWidth(int item) const
{
    if (item < 1 || item > MenuSnapshot.size())
        return std::nullopt;
    const auto v = menu::answerValue(MenuSnapshot[item - 1][AnswerColumn]);
    return v ? std::optional<int>(int(v->size())) : std::nullopt;
}

// m_item 0 is what SpeedButton3Click and Return in Edit1 test as "no item chosen".
void TForm5::hideEditor()
{
    m_item = 0;
    Label50->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton3, ComboBox1, Edit1, Label51})
        w->hide();
}

void TForm5::Edit2Change()
{
    rebuildGrid();
    hideEditor();
}

void TForm5::Label54Click()
{
    Edit2->clear();
}

// The item comes from the Position text, not the row index, since filtered grids skip rows. The
// editor appears only for an item that already shows a value. Kinds other than Option need a known
// model.
void TForm5::StringGrid1SelectCell(int row)
{
    if (row < 0 || row >= StringGrid1->rowCount())
        return;
    const auto cell = [&](int c) { return StringGrid1->item(row, c) ? StringGrid1->item(row, c)->text() : QString(); };
    const int item = cell(PositionColumn).toInt();
    if (item < 1 || item > m_items.size()) {
        hideEditor();
        return;
    }
    hideEditor();
    m_item = item;
    Label50->setText(cell(PositionColumn));
    Label51->setText(cell(FunctionColumn));
    const auto width = storedWidth(item);
    Label53->setText(width ? QString::number(*width) : QString());

    const QString shown = cell(ValueColumn);
    if (shown.isEmpty())
        return;
    const menu::MenuItem& it = m_items[item - 1];
    // prepareEditor picks the kind and fills either the combo box entries and selection, or the
    // edit text and maximum length.
    const menu::Editor e = menu::prepareEditor(item, it.range, shown, width);
    if (e.kind != menu::Kind::Option && !menu::knownModel(Form1 ? Form1->RadioId : QString()))
        return;
    Label51->show();
    if (e.kind == menu::Kind::Option || e.kind == menu::Kind::Table) {
        ComboBox1->clear();
        ComboBox1->addItems(e.entries);
        ComboBox1->setCurrentIndex(e.selected);
        ComboBox1->show();
    } else {
        Edit1->setMaxLength(e.maxLength);
        Edit1->setText(e.editText);
        // A read-only item shows its value in Edit1 with no Write button.
        Edit1->setReadOnly(e.kind == menu::Kind::ReadOnly);
        Edit1->show();
    }
    SpeedButton3->setVisible(e.kind != menu::Kind::ReadOnly);
}

// A right press selects the row under the cursor. The filter does not consume the press, so Copy
// to clipboard in the context menu acts on that row.
void TForm5::StringGrid1MouseDown(const QPoint& pos, Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    const int row = StringGrid1->rowAt(pos.y());
    if (row < 0)
        return;
    StringGrid1->setCurrentCell(row, std::max(0, StringGrid1->columnAt(pos.x())));
    StringGrid1->selectRow(row);
}

void TForm5::MenuItem16Click()
{
    const int row = StringGrid1->currentRow();
    if (row < 0)
        return;
    const auto cell = [&](int c) { return StringGrid1->item(row, c) ? StringGrid1->item(row, c)->text() : QString(); };
    // For example: "Pos: [005] Name: [...] Range: [...] Value: [...]", each field taken from the
    // current row's cells.
    QApplication::clipboard()->setText(QStringLiteral("Pos: [") + cell(PositionColumn) + QStringLiteral("] Name: [")
                                       + cell(FunctionColumn) + QStringLiteral("] Range: [") + cell(RangeColumn)
                                       + QStringLiteral("] Value: [") + cell(ValueColumn) + QLatin1Char(']'));
}

// Return or Enter in the combo box writes the value and is consumed, so the combo box does not
// also act on the key.
bool TForm5::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* e = static_cast<QMouseEvent*>(event);
        guarded([&] { StringGrid1MouseDown(e->position().toPoint(), e->button()); });
    } else if (watched == ComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([&] { SpeedButton3Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Read all

void TForm5::SpeedButton2Click()
{
    // The port must belong to this opening, and a read still waiting for its timer is not started
    // twice.
    if (busy() || Menu_timer->isActive() || !ownsPort(m_opening))
        return;
    // The read runs from the press to its last answer, the timer's start
    // included.
    SequenceGate::Hold hold = m_gate.start();
    if (!hold)
        return;
    Edit2->clear();
    for (SpeedButton* b : {SpeedButton2, SpeedButton5, SpeedButton4})
        m_gate.setEnabled(b, false);
    hideEditor();
    MenuStopRequested = 0;
    // The hold waits in m_pending for Menu_timerTimer. If FormClose releases it first, the timer's
    // slot finds none and does nothing.
    m_pending = std::move(hold);
    Menu_timer->start();
}

void TForm5::Menu_timerTimer()
{
    // The hold is taken out of m_pending; if it is empty, the window closed before the timer
    // fired.
    Menu_timer->stop();
    const int opening = m_opening;
    const SequenceGate::Hold hold = std::move(m_pending);
    if (!hold)
        return;

    Menu_progress->setValue(0);
    Menu_progress->show();
    // The delays pump events; ownership can change during them, so each step that follows checks
    // it again.
    DelayWithMessages(500, ToolPumpMs);
    if (ownsPort(opening))
        Form1->RxParsingEnabled = 0;
    DelayWithMessages(100, ToolPumpMs);

    // Answers left over from an earlier exchange must not count for this read.
    if (ownsPort(opening) && portOpen())
        port()->readAllBuffered();

    const int count = itemCount();
    QList<QString> answers(count);
    QList<bool> answered(count, false);
    menu::ReplyCutter cutter;
    int read = 0;       // items asked for and waited on
    int lostAt = 0;     // the item at which the port closed
    // The cutter keeps a partial reply between calls. Only replies for item numbers already asked
    // for (1..read) are stored; any other is dropped.
    const auto collect = [&](const QByteArray& arrival) {
        for (const menu::Reply& r : cutter.take(arrival))
            if (r.number >= 1 && r.number <= read) {
                answers[r.number - 1] = r.answer;
                answered[r.number - 1] = true;
            }
    };
    // For each item: write the read command, wait 50 ms, then feed whatever arrived to the cutter.
    // read counts items whose command went out and whose wait ended with the port still open.
    for (int n = 1; n <= count; ++n) {
        if (MenuStopRequested == 1 || !loopGoesOn(opening, n, lostAt))
            break;
        Menu_progress->setValue(n);
        port()->writeCommand(menu::readCommand(n));
        DelayWithMessages(50, ToolPumpMs);
        if (!loopGoesOn(opening, n, lostAt))
            break;
        read = n;
        collect(port()->readAllBuffered());
    }
    // Replies of the last items may still be on their way: each piece goes
    // to the cutter as it comes, until the last item's reply is in.
    if (read > 0 && !answered[read - 1]) {
        // AwaitAnswer hands over everything received so far each time, so taken marks what the
        // cutter has already had. After 30 and then 45 bytes, the second call passes bytes 30..44.
        // Returning true keeps waiting.
        qsizetype taken = 0;
        AwaitAnswer(
            port(), 0, ToolPumpMs,
            [&](const QByteArray& received) {
                collect(received.mid(taken));
                taken = received.size();
                return !answered[read - 1];
            },
            [this, opening] { return ownsPort(opening); });
    }
    // A later opening owns the window now: this run leaves it alone.
    if (m_opening != opening)
        return;

    Menu_progress->setValue(0);
    Menu_progress->hide();
    m_gate.setEnabled(SpeedButton2, true);
    // An item whose answer did not come shows nothing rather than what an
    // earlier read found.
    QList<int> unread;
    // Every item asked for is written: its answer, or an empty one, and an empty value that
    // decodeAll then recomputes.
    for (int n = 1; n <= read; ++n) {
        if (!answered[n - 1])
            unread << n;
        setCells(n, QString(), answers[n - 1]);
    }
    decodeAll(read);
    // The grid now belongs to this model; m_fileItems is cleared so no earlier file's item list
    // carries over.
    m_gridModel = Form1 ? Form1->RadioId : QString();
    m_fileItems.clear();
    StringGrid1->setCurrentCell(-1, -1);
    m_gate.setEnabled(SpeedButton5, true);
    m_gate.setEnabled(SpeedButton4, true);
    Edit2->setEnabled(true);
    // A closed port is reported instead of the unread list. Unread items are reported only while
    // this opening still owns the port.
    if (lostAt > 0)
        dialogs::showError(QStringLiteral("Reading stopped at item %1: the COM port was closed.")
                               .arg(menu::itemText(lostAt)),
                           this);
    else if (!unread.isEmpty() && ownsPort(opening))
        dialogs::showError(QStringLiteral("Could not read items %1.").arg(itemList(unread)), this);
}

// ---------------------------------------------------------------------------
// Write and re-read

void TForm5::SpeedButton3Click()
{
    // An item must be selected, and the port must belong to this opening.
    if (m_item == 0 || busy() || !ownsPort(m_opening) || m_item > m_items.size())
        return;
    // The write, a CAT RATE change and the re-read are one sequence.
    SequenceGate::Hold hold = m_gate.start();
    if (!hold)
        return;
    const int item = m_item;
    const menu::MenuItem& it = m_items[item - 1];
    const menu::Kind kind = menu::MenuValueKind(item, it.range);
    if (kind == menu::Kind::ReadOnly)
        return;
    const auto width = storedWidth(item);
    // The encoding needs the digit count of the stored answer, so an item never read cannot be
    // written.
    if (!width) {
        dialogs::showError(QStringLiteral("Read the menu first"), this);
        return;
    }
    const QString radioId = Form1->RadioId;
    const menu::Encoded e = menu::EncodeMenuValue(radioId, item, it.range, ComboBox1->currentIndex(), Edit1->text(), *width);
    if (!e.error.isEmpty()) {
        dialogs::showError(e.error, this);
        return;
    }
    const int opening = m_opening;
    // Item 31, when it is an option, is the CAT RATE: writing it changes the radio's speed, so it
    // goes through catRateChange, which moves the port to the new rate.
    if (kind == menu::Kind::Option && item == 31) {
        if (e.command)
            catRateChange(ComboBox1->currentIndex(), *e.command);
    } else if (e.command && portOpen()) {
        port()->writeCommand(*e.command);
    }
    // catRateChange waits with events pumped; if the window was reopened meanwhile, this run
    // stops.
    if (opening != m_opening)
        return;
    // The hold goes with the re-read, or waits for BAUD_Timer during a rate change. Otherwise it
    // is released when this function returns.
    if (portOpen() && ownsPort(opening)) {
        m_rereadItem = item;
        m_rereadOpening = opening;
        CMD_Timer->start();
        m_pending = std::move(hold);
    } else if (BAUD_Timer->isActive()) {
        m_pending = std::move(hold);
    }
    m_gate.setEnabled(SpeedButton4, true);
    m_gate.setEnabled(SpeedButton5, true);
}

// Reads back the one item just written, or item 31 after a rate change, using the item and opening
// stored by whoever started this timer.
void TForm5::CMD_TimerTimer()
{
    CMD_Timer->stop();
    const int item = m_rereadItem;
    const int opening = m_rereadOpening;
    // The write's sequence goes on here; never inside another one.
    const SequenceGate::Hold hold = m_pending ? std::move(m_pending) : m_gate.start();
    // The opening that wrote has given the port back: the poll owns it now.
    if (!hold || item == 0 || !ownsPort(opening))
        return;
    Form1->RxParsingEnabled = 0;
    if (!portOpen())
        return;
    menu::ReplyCutter cutter;
    // One read command, waiting 75 ms for the reply while the port stays owned; only a reply
    // carrying the same item number is taken.
    const QByteArray arrival =
        AskRadio(port(), menu::readCommand(item), 75, ToolPumpMs, [this, opening] { return ownsPort(opening); });
    if (!ownsPort(opening) || !portOpen() || item > MenuSnapshot.size())
        return;
    QString answer;
    for (const menu::Reply& r : cutter.take(arrival))
        if (r.number == item)
            answer = r.answer;
    if (answer.isEmpty()) {
        // What the grid showed was read before the write: it may be wrong now.
        setCells(item, QString(), QString());
        dialogs::showError(QStringLiteral("Could not read item %1.").arg(menu::itemText(item)), this);
        return;
    }
    const QStringList& row = MenuSnapshot[item - 1];
    setCells(item, menu::DecodeMenuAnswer(Form1->RadioId, item, row[RangeColumn], answer, row[ValueColumn]), answer);
}

// ---------------------------------------------------------------------------
// CAT RATE

void TForm5::catRateChange(int index, const QByteArray& command)
{
    if (index < 0 || index > 3)
        return;
    if (!portOpen()) {
        dialogs::showError(QStringLiteral("The COM port is not open: the CAT RATE was not changed."), this);
        return;
    }
    // m_baudChanging keeps endWholeGridOperation from hiding the "Changing BaudRate" text while
    // the change runs.
    m_baudChanging = true;
    Label52->setText(QStringLiteral("Changing BaudRate"));
    Label52->show();
    const auto finish = [this] {
        Label52->hide();
        m_baudChanging = false;
    };
    if (!port()->writeCommand(command)) {
        finish();
        dialogs::showError(QStringLiteral("The COM port is not open: the CAT RATE was not changed."), this);
        return;
    }
    // From here on the radio runs at the new rate, so the program must follow.
    const int opening = m_opening;
    // A false result from the delay, or the main window closing, ends the change here.
    if (!DelayWithMessages(500, ToolPumpMs) || Form1->closing())
        return;
    bool seekerStopped = false;
    bool closed = false;
    if (ownsPort(opening) && Form1->RadioConnected && portOpen()) {
        Form1->COMSeeker->stop();
        seekerStopped = true;
        if (!DelayWithMessages(200, ToolPumpMs) || Form1->closing())
            return;
        if (ownsPort(opening) && portOpen()) {
            port()->close();
            closed = true;
            if (!DelayWithMessages(100, ToolPumpMs) || Form1->closing())
                return;
        }
    }
    // The program's rate is switched whether or not the port was closed, so a port opened later
    // uses the new rate.
    selectBaudItem(index);
    if (closed) {
        m_baudRow = index;
        m_baudOpening = opening;
        BAUD_Timer->start();
        return;
    }
    // The window was closed or the link went away meanwhile: the new rate
    // already applies to whatever is open, and the watch takes over again.
    if (seekerStopped)
        Form1->COMSeeker->start();
    finish();
}

// Reopens the port at the new rate on the device named in the main window's Edit1, restarts the
// port watch, and then re-reads item 31 if this opening still owns the port.
void TForm5::BAUD_TimerTimer()
{
    BAUD_Timer->stop();
    // The hold parked by SpeedButton3Click is taken whatever happens. It is released on return
    // unless it is passed on to the re-read.
    SequenceGate::Hold hold = std::move(m_pending);
    if (!Form1 || Form1->closing())
        return;
    Label52->hide();
    m_baudChanging = false;
    if (Form1->RadioConnected && !portOpen()) {
        port()->setDevice(Form1->Edit1->text());
        // On failure the watch restarts, so it can try to reopen the port itself.
        if (!port()->open()) {
            Form1->COMSeeker->start();
            dialogs::showError(QStringLiteral("Could not open the COM port at the new baud rate: ")
                                   + port()->errorString(),
                               this);
            return;
        }
        // Like the port watch's reopening: a release still owed goes out first.
        Form1->releaseAfterReopen();
    }
    Form1->COMSeeker->start();
    if (portOpen() && ownsPort(m_baudOpening)) {
        m_rereadItem = 31;
        m_rereadOpening = m_baudOpening;
        CMD_Timer->start();
        m_pending = std::move(hold);
    }
}

// ---------------------------------------------------------------------------
// Menu files

void TForm5::SpeedButton4Click()
{
    // Clearing the search changes nothing saved: MenuSnapshot holds all rows regardless of the
    // filter.
    Edit2->clear();
    // A grid filled from a read or a file is saved under that model; before any read, the radio's
    // current model is used.
    const QString model = m_gridModel.isEmpty() ? (Form1 ? Form1->RadioId : QString()) : m_gridModel;
    if (!menu::fileFilter(model).isEmpty())
        m_fileFilter = menu::fileFilter(model);
    const QString name = dialogs::getSaveFileName(this, QStringLiteral("Save file"), QString(), m_fileFilter,
                                                  menu::fileExtension(model));
    if (name.isEmpty())
        return;
    QStringList answers;
    // Every item's raw answer is saved in item order, including empty ones for items not read.
    for (const QStringList& row : MenuSnapshot)
        answers << row.value(AnswerColumn);
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // save leaves any earlier file as it was.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(menu::buildMenuFile(model, answers)) < 0 || !file.commit())
        dialogs::showError(QStringLiteral("Could not save the file %1: %2").arg(name, file.errorString()), this);
}

void TForm5::SpeedButton5Click()
{
    // The open-file dialog runs its own event loop, so ownership and busy() are checked again
    // after it closes.
    if (busy() || Zapis_TRX->isActive() || !ownsPort(m_opening))
        return;
    const QString radioId = Form1->RadioId;
    if (!menu::fileFilter(radioId).isEmpty())
        m_fileFilter = menu::fileFilter(radioId);
    MenuStopRequested = 0;
    const int opening = m_opening;
    const QString name = dialogs::getOpenFileName(this, QStringLiteral("Open file"), QString(), m_fileFilter);
    if (name.isEmpty() || !ownsPort(opening) || busy())
        return;
    // The load and the writes of what it loaded are one sequence.
    SequenceGate::Hold hold = m_gate.start();
    if (!hold)
        return;
    Edit2->clear();
    for (SpeedButton* b : {SpeedButton2, SpeedButton4, SpeedButton5})
        m_gate.setEnabled(b, false);
    // On refusal the buttons come back. Save returns only if the grid already belongs to a model,
    // and a wrong model gets a plain message rather than an error.
    const auto refuse = [this](const QString& message, bool wrongModel) {
        m_gate.setEnabled(SpeedButton2, true);
        m_gate.setEnabled(SpeedButton5, true);
        if (!wrongModel)
            m_gate.setEnabled(SpeedButton4, !m_gridModel.isEmpty());
        if (wrongModel)
            dialogs::showMessage(message, this);
        else
            dialogs::showError(message, this);
    };

    QFile file(name);
    // The size check comes before opening; the read below takes at most one byte more than the
    // limit.
    if (QFileInfo(name).size() > menu::MaxFileBytes) {
        refuse(QStringLiteral("The file %1 is too large to be a menu file.").arg(name), false);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("Could not read the file %1: %2").arg(name, file.errorString()), false);
        return;
    }
    const menu::FileLoad load = menu::readMenuFile(file.read(menu::MaxFileBytes + 1), radioId);
    if (!load.modelMatches) {
        refuse(QLatin1String(WrongModelMessage), true);
        return;
    }
    // A loaded value becomes an answer "EX" + three-digit number + value + ";". For item 5 with
    // value "1" that gives "EX0051;". The shown value stays as it was until decodeAll recomputes
    // it.
    for (auto it = load.values.begin(); it != load.values.end(); ++it)
        setCells(it.key(), MenuSnapshot[it.key() - 1][ValueColumn],
                 QStringLiteral("EX") + menu::itemText(it.key()) + it.value() + QLatin1Char(';'));
    decodeAll(itemCount());
    m_gridModel = radioId;
    // Only these items are written to the radio by Zapis_TRXTimer.
    m_fileItems = QSet<int>(load.values.keyBegin(), load.values.keyEnd());
    StringGrid1->setCurrentCell(-1, -1);
    hideEditor();
    if (!load.skipped.isEmpty())
        dialogs::showError(QStringLiteral("These lines of the file were not taken:\n") + load.skipped.join(QLatin1Char('\n')),
                           this);
    // The writes start 200 ms later with the hold. Without the port, the buttons are restored at
    // once and nothing is written.
    if (ownsPort(opening)) {
        Zapis_TRX->start();
        m_pending = std::move(hold);
    } else {
        endWholeGridOperation();
    }
}

// Ends a whole-grid operation. A rate change still under way keeps its status text, and saving is
// allowed only once the grid belongs to a model.
void TForm5::endWholeGridOperation()
{
    Menu_progress->setValue(0);
    Menu_progress->hide();
    if (!m_baudChanging)
        Label52->hide();
    m_gate.setEnabled(SpeedButton2, true);
    m_gate.setEnabled(SpeedButton5, true);
    m_gate.setEnabled(SpeedButton4, !m_gridModel.isEmpty());
}

// Writes the loaded answers one by one. Each item waits up to 50 ms for a reply, and a reply
// containing "?;" marks the item as refused.
void TForm5::Zapis_TRXTimer()
{
    Zapis_TRX->stop();
    const int opening = m_opening;
    const SequenceGate::Hold hold = std::move(m_pending);
    if (!hold)
        return;
    if (!ownsPort(opening)) {
        endWholeGridOperation();
        return;
    }
    if (!portOpen()) {
        endWholeGridOperation();
        dialogs::showError(QStringLiteral("The COM port is not open: nothing was written to the radio."), this);
        return;
    }
    Label52->setText(QStringLiteral("Writing to radio"));
    Label52->show();
    Menu_progress->setValue(0);
    Menu_progress->show();
    QStringList refused;
    int lostAt = 0;
    const int count = std::min(itemCount(), int(MenuSnapshot.size()));
    for (int n = 1; n <= count; ++n) {
        // Processing events lets Close, and so MenuStopRequested, interrupt the loop between
        // items.
        QCoreApplication::processEvents();
        if (MenuStopRequested == 1 || !loopGoesOn(opening, n, lostAt))
            break;
        Menu_progress->setValue(n);
        const QString answer = MenuSnapshot[n - 1][AnswerColumn];
        // Only what the file supplied is written; a row left alone needs no
        // time for the radio to take it.
        if (!m_fileItems.contains(n) || n == 31 || n == 87 || answer.isEmpty())
            continue;
        port()->writeCommand(answer.toLatin1());
        const QByteArray reply =
            AwaitAnswer(port(), 50, ToolPumpMs, setAnswerArriving, [this, opening] { return ownsPort(opening); });
        if (!loopGoesOn(opening, n, lostAt))
            break;
        if (reply.contains("?;"))
            refused << menu::itemText(n);
    }
    // A later opening owns the window, so this run leaves its buttons and messages alone.
    if (m_opening != opening)
        return;
    // Replies still arriving after the last wait are discarded, so they are not read as answers to
    // a later exchange.
    if (ownsPort(opening) && portOpen())
        port()->readAllBuffered();
    endWholeGridOperation();
    if (lostAt > 0)
        dialogs::showError(QStringLiteral("Writing stopped at item %1: the COM port was closed.")
                               .arg(menu::itemText(lostAt)),
                           this);
    if (!refused.isEmpty())
        dialogs::showError(QStringLiteral("The radio refused items %1.").arg(refused.join(QStringLiteral(", "))), this);
}

// ---------------------------------------------------------------------------
// The main window's opener

void TForm1::SpeedButton42Click()
{
    // The menu window needs an open port. The busy checks are skipped when the window is already
    // visible, since openWithPort then returns at once.
    if (!Comport2a || !Comport2a->isOpen())
        return;
    // A channel transfer or another tool holding the port says so.
    if ((!Form5 || !Form5->isVisible()) && portBusy(this))
        return;
    // A visible memory progress bar means a channel transfer is running.
    if (!Memory_progress->isHidden())
        return;
    if ((!Form5 || !Form5->isVisible()) && transmitterBusy(this))
        return;
    if (TForm5* menu = formOnDemand(Form5))
        menu->openWithPort();
}

// The button is the only way into the menu window that this code connects.
void TForm1::setupMenuEditor()
{
    connect(SpeedButton42, &SpeedButton::clicked, this, guardedSlot([this] { SpeedButton42Click(); }));
}
