// The memory view: the hidden model ListBox4 (line i is channel i + 1), the
// five name lists of 20 channels, the editor row that shows one channel,
// recall of a channel on the radio, the internal clipboard and the "MR
// channels" switch that swaps the lower front panel for the memory area.
//
// The toolkit's list differs from the one the handlers were written for in
// three ways that matter here:
// - its selection also changes by keyboard and by dragging, so the editor
//   row follows every selection change, not only mouse clicks;
// - a name list keeps the input focus only while nothing else takes it, but
//   the popup and the memory buttons must act on the list the user was in,
//   so the list that last had the focus is remembered until another control
//   takes it;
// - Ctrl+C in an item view copies to the system clipboard; here it copies
//   the channel into the program's own clipboard and nothing else.

#include "memory/memory_view.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/util.h"
#include "memory/memory_record.h"
#include "panel/mode_band_buttons.h"
#include "radio/delay.h"
#include "radio/poll_pause.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"
#include "radio/tone_tables.h"

namespace memview {

int columnOf(const TForm1* f, const QListWidget* list)
{
    return list ? int(f->memoryNameLists().indexOf(const_cast<QListWidget*>(list))) : -1;
}

int selectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

QListWidgetItem* nameItem(const TForm1* f, int channel)
{
    if (channel < 1)
        return nullptr;
    QListWidget* list = f->memoryNameLists().value((channel - 1) / 20);
    return list ? list->item((channel - 1) % 20) : nullptr;
}

void replaceModel(TForm1* f, const QStringList& lines, QString (*itemText)(const QString&))
{
    QuietMemoryLists quiet(f);
    f->ListBox4->clear();
    f->ListBox4->addItems(lines);
    for (int i = 0; i < lines.size(); ++i)
        if (QListWidgetItem* item = nameItem(f, i + 1))
            item->setText(itemText(lines[i]));
}

QuietMemoryLists::QuietMemoryLists(TForm1* form) : m_form(form), m_was(form->MemoryListsQuiet)
{
    form->MemoryListsQuiet = true;
}

QuietMemoryLists::~QuietMemoryLists()
{
    m_form->MemoryListsQuiet = m_was;
}

} // namespace memview

using memview::columnBase;
using memview::selectedRow;

namespace {

constexpr std::uint32_t SkippedTextColour = 0x3E9EFF; // orange
constexpr std::uint32_t SelectedBackColour = 0xD77800;
constexpr int RecallWaitMs = 100;
constexpr int ColumnCount = 5;

// Rows of one fixed height, taken from the list's font, so that the name
// lists and the number columns beside them line up at every window size.
// With a model the delegate draws a name list: skipped channels in orange.
class MemoryListDelegate : public QStyledItemDelegate
{
public:
    MemoryListDelegate(QListWidget* list, const QListWidget* model, int base)
        : QStyledItemDelegate(list), m_model(model), m_base(base)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), QFontMetrics(option.font).height());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_model) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int channel = m_base + index.row();
        bool skipped = false;
        if (channel >= 1 && channel <= m_model->count())
            skipped = memrec::isSkipped(m_model->item(channel - 1)->text());
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QColor text = skipped    ? util::bgr(SkippedTextColour)
                            : selected ? option.palette.color(QPalette::HighlightedText)
                                       : option.palette.color(QPalette::Text);
        const QColor back = selected ? util::bgr(SelectedBackColour) : option.palette.color(QPalette::Base);
        painter->save();
        painter->fillRect(option.rect, back);
        painter->setPen(text);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    const QListWidget* m_model;
    int m_base;
};

// Keys and mouse of the name lists, and the double click of the frequency
// edit, handed to the window's handlers.
class MemoryEvents : public QObject
{
public:
    explicit MemoryEvents(TForm1* form) : QObject(form), m_form(form) {}

    void watchList(QListWidget* list, int column)
    {
        m_lists.insert(list, column);
        m_viewports.insert(list->viewport(), column);
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
    void watchDoubleClick(QWidget* edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only input is looked at: the watched controls are torn down with
        // the window, and the events of that must pass untouched.
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        bool consumed = false;
        guarded([&] { consumed = handle(watched, event); });
        return consumed;
    }

private:
    bool handle(QObject* watched, QEvent* event)
    {
        if (watched == m_form->Edit4) {
            if (event->type() == QEvent::MouseButtonDblClick)
                m_form->Edit4DblClick();
            return false;
        }
        if (const auto it = m_lists.constFind(watched); it != m_lists.cend())
            return event->type() == QEvent::KeyPress && keyPress(*it, static_cast<QKeyEvent*>(event));
        if (const auto it = m_viewports.constFind(watched); it != m_viewports.cend())
            return mouse(*it, m_form->memoryNameLists()[*it], static_cast<QMouseEvent*>(event));
        return false;
    }

    bool keyPress(int column, QKeyEvent* key)
    {
        if (key == QKeySequence::Copy)
            return true; // never the system clipboard; the menu's shortcut copies
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_form->memoryListDblClick(column);
            return true;
        }
        return m_form->memoryListKeyDown(column, key->key());
    }

    bool mouse(int column, QListWidget* list, QMouseEvent* m)
    {
        const QEvent::Type type = m->type();
        const QPoint pos = m->position().toPoint();
        if (m->button() == Qt::RightButton) {
            if (type == QEvent::MouseButtonPress)
                m_form->memoryListMouseDown(column, pos);
            return true;
        }
        if (m->button() != Qt::LeftButton)
            return false;
        QListWidgetItem* item = list->itemAt(pos);
        if (type == QEvent::MouseButtonDblClick) {
            // The recall is for the channel under the pointer.
            if (item && !item->isSelected())
                list->setCurrentItem(item);
            m_form->memoryListDblClick(column);
            return false;
        }
        // A click on the item already selected changes no selection, yet it
        // shows the channel again (over what was typed into the row).
        if (item && item->isSelected() && !m->modifiers().testFlag(Qt::ControlModifier))
            m_form->memoryListClick(column);
        return false;
    }

    TForm1* m_form;
    QHash<const QObject*, int> m_lists;
    QHash<const QObject*, int> m_viewports;
};

// The lower front panel that the memory view covers.
QList<QWidget*> lowerPanelControls(TForm1* f)
{
    return {f->SpeedButton62, f->SpeedButton63, f->SpeedButton64, f->SpeedButton65, f->SpeedButton66,
            f->SpeedButton67, f->SpeedButton68, f->SpeedButton69, f->SpeedButton70, f->SpeedButton71,
            f->SpeedButton72, f->SpeedButton73, f->Cont1,         f->Cont1a,        f->Cont2,
            f->Cont3,         f->Cont4,         f->Cont6,         f->Panel4,        f->Label7,
            f->Label31,       f->Label35,       f->Label57,       f->Label58,       f->Label59,
            f->Label68,       f->Label69,       f->Label60,       f->Label61,       f->Label62,
            f->Label63,       f->Image8,        f->SpeedButton55, f->SpeedButton56, f->SpeedButton49,
            f->Label32,       f->Label36,       f->SpeedButton54, f->Label56,       f->Edit6,
            f->Label37,       f->Label38,       f->Label39,       f->Label40,       f->Label41,
            f->Label42,       f->Label43,       f->Label44,       f->Label45,       f->Label46,
            f->Label49,       f->Label50,       f->SpeedButton40};
}

// Of those, the ones that stay hidden when the view closes: the split steps
// and the two labels that only hold values.
QList<QWidget*> keptHiddenAfterView(TForm1* f)
{
    return {f->Label32, f->Label36, f->Label39, f->Label42};
}

// The name list with the focus, its selected row and the row's model line;
// nothing when no list has the focus, none of its rows is selected or the
// model has no line for it.
struct FocusedChannel
{
    QListWidget* list = nullptr;
    int column = -1;
    int row = -1;
    int line = -1;
    int channel() const { return columnBase(column) + row; }
};
std::optional<FocusedChannel> focusedChannel(TForm1* f)
{
    FocusedChannel c;
    c.list = f->focusedMemoryList();
    c.column = memview::columnOf(f, c.list);
    if (c.column < 0)
        return std::nullopt;
    c.row = selectedRow(c.list);
    c.line = columnBase(c.column) - 1 + c.row;
    if (c.row < 0 || c.line >= f->ListBox4->count())
        return std::nullopt;
    return c;
}

bool transferRunning(const TForm1* f)
{
    return !f->Memory_progress->isHidden();
}

// A command that would change a channel in the radio while a transfer runs
// does nothing, and says why.
bool refusedDuringTransfer(TForm1* f)
{
    if (!transferRunning(f))
        return false;
    dialogs::showMessage(QLatin1String(PortBusyMessage), f);
    return true;
}

} // namespace

// ------------------------------------------------------------------ wiring

void TForm1::setupMemoryView()
{
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    const auto item = [this](QAction*& action, const char* name, const QString& caption, QKeySequence key,
                             void (TForm1::*handler)()) {
        action = PopupMenu3->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        // Only while a name list has the focus: Ctrl+C in the name edit
        // still copies its text.
        action->setShortcutContext(Qt::WidgetShortcut);
        bindGuarded(this, action, &QAction::triggered, handler);
    };
    item(MenuItem17, "MenuItem17", QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), &TForm1::MenuItem17Click);
    item(MenuItem6, "MenuItem6", QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), &TForm1::MenuItem6Click);
    item(MenuItem13, "MenuItem13", QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
         &TForm1::MenuItem13Click);
    item(MenuItem15, "MenuItem15", QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete),
         &TForm1::SpeedButton51a3Click);

    auto* events = new MemoryEvents(this);
    const QList<QListWidget*> lists = memoryNameLists();
    const QList<QListWidget*> numbers = memoryNumberColumns();
    for (int column = 0; column < ColumnCount; ++column) {
        QListWidget* list = lists[column];
        list->setItemDelegate(new MemoryListDelegate(list, ListBox4, columnBase(column)));
        numbers[column]->setItemDelegate(new MemoryListDelegate(numbers[column], nullptr, 0));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->addActions(PopupMenu3->actions());
        events->watchList(list, column);
        connect(list, &QListWidget::itemSelectionChanged, this, guardedSlot([this, column] {
                    if (!MemoryListsQuiet)
                        memoryListClick(column);
                }));
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) {
            if (MemoryPopupAttached)
                PopupMenu3->popup(list->viewport()->mapToGlobal(pos));
        });
    }
    // A new skip flag in the model recolours its name.
    QAbstractItemModel* model = ListBox4->model();
    for (QListWidget* list : lists) {
        QWidget* view = list->viewport();
        const auto repaint = [view] { view->update(); };
        connect(model, &QAbstractItemModel::dataChanged, view, repaint);
        connect(model, &QAbstractItemModel::rowsInserted, view, repaint);
        connect(model, &QAbstractItemModel::rowsRemoved, view, repaint);
        connect(model, &QAbstractItemModel::modelReset, view, repaint);
    }

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Losing the focus to nothing (another window, a popup) keeps the list.
        if (!now || now->window()->windowType() == Qt::Popup)
            return;
        auto* list = qobject_cast<QListWidget*>(now);
        FocusedMemoryList = memoryNameLists().contains(list) ? list : nullptr;
    });

    // The radio's name field takes printable ASCII; ";" would end the command.
    Edit5->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x20-\\x3A\\x3C-\\x7E]{0,12}")), Edit5));
    events->watchDoubleClick(Edit4);
    bindGuarded(this, ComboBox3, &QComboBox::activated, &TForm1::ComboBox3Change);

    const struct {
        QAbstractButton* button;
        void (TForm1::*handler)();
    } buttons[] = {
        {SpeedButton39, &TForm1::SpeedButton31Click},   {SpeedButton31, &TForm1::SpeedButton31Click},
        {SpeedButton51a1, &TForm1::SpeedButton51a1Click}, {SpeedButton51a4, &TForm1::SpeedButton51a4Click},
        {SpeedButton51a2, &TForm1::SpeedButton51a2Click}, {SpeedButton51a3, &TForm1::SpeedButton51a3Click},
        {SpeedButton34, &TForm1::SpeedButton34Click},
        {SpeedButton32, &TForm1::SpeedButton32Click},     {SpeedButton53a, &TForm1::SpeedButton53Click},
        {SpeedButton53, &TForm1::SpeedButton53Click},     {SpeedButton51a, &TForm1::SpeedButton51Click},
        {SpeedButton51, &TForm1::SpeedButton51Click},     {SpeedButton52a, &TForm1::SpeedButton52Click},
        {SpeedButton52, &TForm1::SpeedButton52Click},
    };
    for (const auto& b : buttons)
        bindGuarded(this, b.button, &QAbstractButton::clicked, b.handler);
}

QListWidget* TForm1::focusedMemoryList() const
{
    return FocusedMemoryList.data();
}

// ------------------------------------------------------------ the lists

void TForm1::ListBox1_20aClick() { memoryListClick(0); }
void TForm1::ListBox21_40aClick() { memoryListClick(1); }
void TForm1::ListBox41_60aClick() { memoryListClick(2); }
void TForm1::ListBox61_80aClick() { memoryListClick(3); }
void TForm1::ListBox81_100aClick() { memoryListClick(4); }
void TForm1::ListBox1_20aDblClick() { memoryListDblClick(0); }
void TForm1::ListBox21_40aDblClick() { memoryListDblClick(1); }
void TForm1::ListBox41_60aDblClick() { memoryListDblClick(2); }
void TForm1::ListBox61_80aDblClick() { memoryListDblClick(3); }
void TForm1::ListBox81_100aDblClick() { memoryListDblClick(4); }

namespace {

void clearOtherLists(TForm1* f, int column)
{
    memview::QuietMemoryLists quiet(f);
    const QList<QListWidget*> lists = f->memoryNameLists();
    for (int c = 0; c < lists.size(); ++c)
        if (c != column)
            lists[c]->setCurrentRow(-1);
}

// The neighbour column takes the focus and the row, and shows it.
void moveToColumn(TForm1* f, int column, int row)
{
    QListWidget* list = f->memoryNameLists()[column];
    list->setFocus(Qt::OtherFocusReason);
    // Lists are remembered by the focus change; without an active window
    // there is none, and the move must still count.
    f->FocusedMemoryList = list;
    {
        memview::QuietMemoryLists quiet(f);
        list->setCurrentRow(row);
    }
    f->memoryListClick(column);
}

} // namespace

void TForm1::memoryListClick(int column)
{
    clearOtherLists(this, column);
    const int row = selectedRow(memoryNameLists()[column]);
    const int line = columnBase(column) - 1 + row;
    std::optional<memrec::EditorValues> shown;
    if (row >= 0 && line < ListBox4->count())
        shown = memrec::editorValues(ListBox4->item(line)->text());
    if (!shown) {
        Edit4->clear();
        Edit5->clear();
        for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
            box->setCurrentIndex(-1);
        CheckBox1->setChecked(false);
        return;
    }
    Edit4->setText(shown->frequency);
    Edit5->setText(shown->name);
    ComboBox1->setCurrentIndex(shown->shift);
    ComboBox2->setCurrentIndex(shown->mode);
    ComboBox3->setCurrentIndex(shown->toneMode);
    ComboBox3Change();
    ComboBox4->setCurrentIndex(shown->toneIndex);
    CheckBox1->setChecked(shown->skip);
}

void TForm1::memoryListDblClick(int column)
{
    clearOtherLists(this, column);
    QListWidget* list = memoryNameLists()[column];
    const int row = selectedRow(list);
    if (row < 0 || list->item(row)->text().isEmpty())
        return;
    if (!panel::canSend(this))
        return;
    panel::PollPause pause(this);
    for (const QByteArray& command : modeband::recallSequence(memrec::channelText(columnBase(column) + row)))
        Comport2a->writeCommand(command);
    DelayWithMessages(RecallWaitMs);
}

bool TForm1::memoryListKeyDown(int column, int key)
{
    const int row = selectedRow(memoryNameLists()[column]);
    const int lastRow = memoryNameLists()[column]->count() - 1;
    switch (key) {
    case Qt::Key_Left:
        if (column > 0)
            moveToColumn(this, column - 1, row);
        return true;
    case Qt::Key_Right:
        if (column < ColumnCount - 1)
            moveToColumn(this, column + 1, row);
        return true;
    case Qt::Key_Up:
        if (row != 0)
            return false;
        if (column > 0)
            moveToColumn(this, column - 1, memoryNameLists()[column - 1]->count() - 1);
        return true;
    case Qt::Key_Down:
        if (row < 0 || row != lastRow)
            return false;
        if (column < ColumnCount - 1)
            moveToColumn(this, column + 1, 0);
        return true;
    default:
        return false;
    }
}

void TForm1::memoryListMouseDown(int column, const QPoint& position)
{
    QListWidget* list = memoryNameLists()[column];
    // The popup acts on the list with the focus: the one clicked.
    list->setFocus(Qt::MouseFocusReason);
    FocusedMemoryList = list;
    if (QListWidgetItem* item = list->itemAt(position)) {
        memview::QuietMemoryLists quiet(this);
        list->setCurrentItem(item);
    }
    memoryListClick(column);
}

// ------------------------------------------------------------ editor row

void TForm1::ComboBox3Change()
{
    const int toneMode = ComboBox3->currentIndex();
    if (toneMode > 0)
        ToneIndexBeforeRefill = std::max(0, ComboBox4->currentIndex());
    ComboBox4->clear();
    ComboBox4->addItems(memrec::usesDcs(toneMode) ? tones::dcsItems() : tones::ctcssValues());
    const bool keep = toneMode >= 1 && ToneIndexBeforeRefill >= 0 && ToneIndexBeforeRefill < ComboBox4->count();
    ComboBox4->setCurrentIndex(keep ? ToneIndexBeforeRefill : -1);
}

void TForm1::Edit4DblClick()
{
    if (panel::portOpen(this))
        Edit4->setText(displayedFrequency());
}

// ------------------------------------------------------------- clipboard

void TForm1::MenuItem6Click()
{
    if (transferRunning(this))
        return;
    const auto c = focusedChannel(this);
    if (!c)
        return;
    ChannelClipData = ListBox4->item(c->line)->text();
    ChannelClipName = c->list->item(c->row)->text();
}

void TForm1::MenuItem17Click()
{
    if (!focusedChannel(this) || refusedDuringTransfer(this))
        return;
    // A refused or failed delete cuts nothing: the clipboard gets back what
    // it had, unless a copy made during the delete's waits replaced it.
    const QString data = ChannelClipData;
    const QString name = ChannelClipName;
    MenuItem6Click();
    const QString cutData = ChannelClipData;
    const QString cutName = ChannelClipName;
    if (!deleteFocusedChannel() && ChannelClipData == cutData && ChannelClipName == cutName) {
        ChannelClipData = data;
        ChannelClipName = name;
    }
}

void TForm1::MenuItem13Click()
{
    if (ChannelClipData.isEmpty())
        return;
    const auto c = focusedChannel(this);
    if (!c || refusedDuringTransfer(this))
        return;
    // The save that follows would be refused inside another dialogue's
    // waits: the list must not then hold a channel the radio was not given.
    if (panel::portOpen(this) && portBusy(this))
        return;
    // The line names its own channel from the start, whatever Save selected
    // makes of it.
    ListBox4->item(c->line)->setText(memrec::withChannel(ChannelClipData, c->channel()));
    c->list->item(c->row)->setText(ChannelClipName);
    memoryListClick(c->column);
    SpeedButton34Click();
}

void TForm1::SpeedButton51a1Click() { MenuItem6Click(); }
void TForm1::SpeedButton51a4Click() { MenuItem17Click(); }
void TForm1::SpeedButton51a2Click() { MenuItem13Click(); }
void TForm1::SpeedButton51a3Click()
{
    // The popup's "Delete" comes here too.
    if (focusedChannel(this) && refusedDuringTransfer(this))
        return;
    MenuItem15Click();
}

// ----------------------------------------------------------- memory view

void TForm1::placeMemoryPanel()
{
    const memrec::PanelPlace p = memrec::memoryPanelPlace(SpeedButton39->isOn(), Scaled, ScaledWidth);
    Panel30->setGeometry(Panel30->x(), p.top, Panel30->width(), p.height);
}

void TForm1::SpeedButton39Click() { SpeedButton31Click(); }

void TForm1::SpeedButton31Click()
{
    const QList<QWidget*> lists = [this] {
        QList<QWidget*> l;
        for (QListWidget* w : memoryNumberColumns() + memoryNameLists())
            l << w;
        return l;
    }();
    if (!SpeedButton39->isOn()) {
        if (!Panel11->isHidden())
            Panel11->hide();
        SpeedButton31->setOn(true);
        SpeedButton39->setOn(true);
        Panel34->hide();
        Panel30->hide();
        placeMemoryPanel();
        Panel32->show();
        for (QWidget* w : lowerPanelControls(this))
            w->hide();
        for (QWidget* w : lists)
            w->show();
        Memory_progress->hide();
        SpeedButton32->setEnabled(true);
        SpeedButton32->show();
        SpeedButton34->show();
        Panel30->show();
        // Skip flags and deleting live in the radio's memory, which the
        // RS-232 port cannot reach.
        const bool usb = ConnectionType != QLatin1String("RS232");
        CheckBox1->setEnabled(usb);
        if (usb != MemoryPopupAttached) {
            for (QListWidget* list : memoryNameLists()) {
                if (usb)
                    list->addActions(PopupMenu3->actions());
                else
                    for (QAction* a : PopupMenu3->actions())
                        list->removeAction(a);
            }
            MemoryPopupAttached = usb;
        }
        for (SpeedButton* b : {SpeedButton51a1, SpeedButton51a2, SpeedButton51a3, SpeedButton51a4})
            b->setEnabled(usb);
        return;
    }

    if (transferRunning(this))
        return;
    Panel32->hide();
    SpeedButton31->setOn(false);
    SpeedButton39->setOn(false);
    placeMemoryPanel();
    const QList<QWidget*> keptHidden = keptHiddenAfterView(this);
    for (QWidget* w : lowerPanelControls(this))
        if (!keptHidden.contains(w))
            w->show();
    for (QWidget* w : lists)
        w->hide();
    SpeedButton32->setEnabled(false);
    SpeedButton32->hide();
    SpeedButton34->hide();
    Panel30->hide();
    Panel34->show();
    if (DtmfMode == 1)
        Panel11->show();
}
