// The nine frequency digits and everything on the panel that tunes the radio
// from them: the ▲/▼ buttons and the wheel, the quick frequencies f1..f3,
// the split edit and the digits' popup menu. The digits are the only copy
// of the frequency: local changes are written into them first and then
// sent, and the poll's FA answers overwrite them again.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMenu>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/util.h"
#include "panel/frequency_logic.h"
#include "radio/poll_pause.h"
#include "radio/radio_port.h"
#include "widgets/speed_button.h"

using panel::PollPause;
using panel::pollMayRun;
using panel::portOpen;

namespace {

// Reports double clicks on the split edit; the edit still sees them.
class DoubleClickFilter : public QObject
{
public:
    DoubleClickFilter(QObject* parent, std::function<void()> onDoubleClick)
        : QObject(parent), m_onDoubleClick(std::move(onDoubleClick))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // On a double click the callback runs first, and the base class result is returned
        // afterwards, which is false, so the event still travels on to the watched object.
        if (event->type() == QEvent::MouseButtonDblClick)
            m_onDoubleClick();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onDoubleClick;
};

// The quick-frequency input filter: keeps digits and ".", turns "," into ".".
void filterQuickEdit(QLineEdit* edit)
{
    // The filter is created as a child of parent, so Qt deletes it together with that object; the
    // callback is stored and run on each double click.
    const QString text = edit->text();
    const QString filtered = frequency::filterQuickText(text);
    // This check ends the recursion: setText below raises textChanged, which calls this function
    // again, and on that second pass the filtered text equals the text. Edits that change nothing
    // never move the caret.
    if (filtered == text)
        return;
    // The caret is kept but clamped, because filtering may shorten the text. For example, "14a5"
    // with the caret at 3 becomes "145", and the caret stays at min(3, 3) = 3.
    const int caret = edit->cursorPosition();
    edit->setText(filtered); // raises the change again, which finds nothing to do
    edit->setCursorPosition(std::min(caret, int(filtered.size())));
}

} // namespace

// ------------------------------------------------------------ the digits

QString TForm1::displayedFrequency() const
{
    // Joins the digit texts in frequencyDigits order, with 100 MHz first. An empty digit makes the
    // result shorter than nine characters, which the isDigits and parse checks elsewhere then
    // reject.
    QString text;
    for (const DigitEdit* d : frequencyDigits())
        text += d->text();
    return text;
}

// Writes one character into each digit. A string of any other length is ignored as a whole, so the
// display is never half updated. Only digits whose text differs are set, so unchanged digits raise
// no change.
void TForm1::setDisplayedFrequency(const QString& nineDigits)
{
    const QList<DigitEdit*> digits = frequencyDigits();
    if (nineDigits.size() != digits.size())
        return;
    for (int i = 0; i < digits.size(); ++i) {
        const QString c = nineDigits.mid(i, 1);
        if (digits[i]->text() != c)
            digits[i]->setText(c);
    }
}

// Colours a single digit, and also the decimal point, even when the digit is not next to it.
void TForm1::SetDigitColour(DigitEdit* digit, std::uint32_t bgrColour)
{
    const QColor colour = util::bgr(bgrColour);
    digit->setFontColour(colour);
    // The decimal point is drawn in the digits' colour.
    Panel27->setColour(colour);
}

// Gives every digit and the decimal point the same colour, after converting it through util::bgr.
void TForm1::SetFrequencyColour(std::uint32_t bgrColour)
{
    const QColor colour = util::bgr(bgrColour);
    for (DigitEdit* d : frequencyDigits())
        d->setFontColour(colour);
    Panel27->setColour(colour);
}

void TForm1::SendDisplayedFrequency()
{
    // Nothing is written while the port is leased, and then the hold-off below is not reset
    // either.
    if (portLeased())
        return;
    // The pause object lives until the function returns, including the catch path, so it covers
    // both the write and the resets that follow.
    PollPause pause(this);
    try {
        // Only nine digits go out: the radio takes nothing else after "FA".
        const QString text = displayedFrequency();
        // The command goes out only with an open port and exactly DigitCount digits, as in "FA" +
        // nine digits + ";". If this check fails, the hold-off and slot reset below still run.
        if (portOpen(this) && util::isDigits(text, frequency::DigitCount))
            Comport2a->writeCommand("FA" + text.toLatin1() + ';');
        // The radio's first FA answer after this write may still carry the
        // old frequency, so the decoder skips exactly that one.
        FrequencyHoldOff = 0;
        // Slot 1 is cleared only when it exists, so a list with zero or one entry is left
        // untouched.
        if (AnswerSlots.size() > 1)
            AnswerSlots[1].clear();
    } catch (...) {
        // A failed write leaves the digits as they are; the poll shows the
        // radio's frequency again.
    }
}

// Stores, next to the flag, which poll query was sent last. While the flag is set, stepDigit
// refuses every step.
void TForm1::markFrequencyStale()
{
    FrequencyStale = true;
    FrequencyStaleAfter = PollQueries.lastSent();
}

// position runs from 0 (100 MHz digit) to 8 (1 Hz digit). Digits that fail to parse, or a step
// that stepFrequency rejects, leave the display unchanged and send nothing. A successful step is
// written into the digits first and then sent from them.
void TForm1::stepDigit(int position, bool up)
{
    if (portLeased())
        return;
    PollPause pause(this);
    // A step from digits that still show the old band would undo the change.
    if (FrequencyStale)
        return;
    const auto hz = frequency::parseNineDigits(displayedFrequency());
    if (!hz)
        return;
    const auto stepped = frequency::stepFrequency(*hz, position, up);
    if (!stepped)
        return;
    setDisplayedFrequency(*frequency::nineDigits(*stepped));
    SendDisplayedFrequency();
}

namespace {

// The ▼ buttons of the four highest digits also feed the game's entrance,
// but only while the panel is idle (audio off, not connected).
void reportEgg(TForm1* f, QWidget* button)
{
    // Runs after the step whether or not the step was refused. It needs both the plain style on
    // SpeedButton38 and a visible Button5.
    if (hasPlainStyle(f->SpeedButton38) && !f->Button5->isHidden())
        f->EggSequenceStep(button);
}

} // namespace

// The ▲ buttons map to digit positions 0 to 8 in display order.
void TForm1::SpeedButton3Click() { stepDigit(0, true); }
void TForm1::SpeedButton5Click() { stepDigit(1, true); }
void TForm1::SpeedButton7Click() { stepDigit(2, true); }
void TForm1::SpeedButton8Click() { stepDigit(3, true); }
void TForm1::SpeedButton9Click() { stepDigit(4, true); }
void TForm1::SpeedButton10Click() { stepDigit(5, true); }
void TForm1::SpeedButton11Click() { stepDigit(6, true); }
void TForm1::SpeedButton12Click() { stepDigit(7, true); }
void TForm1::SpeedButton13Click() { stepDigit(8, true); }
// The ▼ buttons use the same positions. Only the four highest digits also report to the egg
// sequence.
void TForm1::SpeedButton4Click() { stepDigit(0, false); reportEgg(this, SpeedButton4); }
void TForm1::SpeedButton14Click() { stepDigit(1, false); reportEgg(this, SpeedButton14); }
void TForm1::SpeedButton15Click() { stepDigit(2, false); reportEgg(this, SpeedButton15); }
void TForm1::SpeedButton16Click() { stepDigit(3, false); reportEgg(this, SpeedButton16); }
void TForm1::SpeedButton17Click() { stepDigit(4, false); }
void TForm1::SpeedButton18Click() { stepDigit(5, false); }
void TForm1::SpeedButton19Click() { stepDigit(6, false); }
void TForm1::SpeedButton20Click() { stepDigit(7, false); }
void TForm1::SpeedButton21Click() { stepDigit(8, false); }

// Wheel steps behave exactly like the buttons. SpinEdit18 has no wheel handler because it is not a
// digit.
void TForm1::SpinEdit19MouseWheelUp() { stepDigit(0, true); }
void TForm1::SpinEdit2MouseWheelUp() { stepDigit(1, true); }
void TForm1::SpinEdit1MouseWheelUp() { stepDigit(2, true); }
void TForm1::SpinEdit4MouseWheelUp() { stepDigit(3, true); }
void TForm1::SpinEdit5MouseWheelUp() { stepDigit(4, true); }
void TForm1::SpinEdit6MouseWheelUp() { stepDigit(5, true); }
void TForm1::SpinEdit7MouseWheelUp() { stepDigit(6, true); }
void TForm1::SpinEdit3MouseWheelUp() { stepDigit(7, true); }
void TForm1::SpinEdit15MouseWheelUp() { stepDigit(8, true); }
void TForm1::SpinEdit19MouseWheelDown() { stepDigit(0, false); }
void TForm1::SpinEdit2MouseWheelDown() { stepDigit(1, false); }
void TForm1::SpinEdit1MouseWheelDown() { stepDigit(2, false); }
void TForm1::SpinEdit4MouseWheelDown() { stepDigit(3, false); }
void TForm1::SpinEdit5MouseWheelDown() { stepDigit(4, false); }
void TForm1::SpinEdit6MouseWheelDown() { stepDigit(5, false); }
void TForm1::SpinEdit7MouseWheelDown() { stepDigit(6, false); }
void TForm1::SpinEdit3MouseWheelDown() { stepDigit(7, false); }
void TForm1::SpinEdit15MouseWheelDown() { stepDigit(8, false); }

void TForm1::SpinEditClick()
{
    // No digit keeps a caret or a focus frame.
    Button17->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------ quick frequencies

void TForm1::Edit7Change() { filterQuickEdit(Edit7); }
// Each quick edit is filtered on every text change, including changes made by setText from the
// paste menu.
void TForm1::Edit8Change() { filterQuickEdit(Edit8); }
void TForm1::Edit9Change() { filterQuickEdit(Edit9); }

// Wired to returnPressed, so Enter in a quick edit acts like its Set button.
void TForm1::Edit7KeyPress() { SpeedButton80Click(); }
void TForm1::Edit8KeyPress() { SpeedButton81Click(); }
void TForm1::Edit9KeyPress() { SpeedButton82Click(); }

namespace {

// Unlike stepDigit, this does not check FrequencyStale. A valid quick frequency overwrites the
// digits even while they are stale.
void setQuickFrequency(TForm1* f, const QLineEdit* edit)
{
    if (f->portLeased())
        return;
    PollPause pause(f);
    // The fields hold text from the settings too, so the value is parsed
    // strictly; anything that does not fit the nine digits is refused.
    const auto hz = frequency::parseQuickFrequency(edit->text());
    // Either failure, a parse error or a value that does not fit nineDigits, ends in the same
    // message.
    const auto digits = hz ? frequency::nineDigits(*hz) : std::nullopt;
    if (!digits) {
        dialogs::showMessage(QStringLiteral("Invalid frequency"), f);
        return;
    }
    f->setDisplayedFrequency(*digits);
    f->SendDisplayedFrequency();
}

} // namespace

void TForm1::SpeedButton80Click() { setQuickFrequency(this, Edit7); }
void TForm1::SpeedButton81Click() { setQuickFrequency(this, Edit8); }
void TForm1::SpeedButton82Click() { setQuickFrequency(this, Edit9); }

// ------------------------------------------------------------ popup menu

void TForm1::MenuItem16Click()
{
    // Copies the digit texts exactly as shown, without any format or length check.
    QApplication::clipboard()->setText(displayedFrequency());
}

void TForm1::MenuItem19Click()
{
    // Like the f1..f3 pastes, this does nothing while the port is closed.
    if (!portOpen(this))
        return;
    const QString d = displayedFrequency();
    // The split edit receives the raw nine-digit string, not a MHz text.
    if (util::isDigits(d, frequency::DigitCount))
        Edit6->setText(d);
}

namespace {

void pasteToQuick(TForm1* f, QLineEdit* edit)
{
    if (!portOpen(f))
        return;
    // If pasteMhzText gives no text, the quick edit keeps its old contents.
    if (const auto text = frequency::pasteMhzText(f->displayedFrequency()))
        edit->setText(*text);
}

} // namespace

// The item numbers do not follow the edits: MenuItem27 goes to f1 (Edit7), MenuItem26 to f2
// (Edit8), MenuItem29 to f3 (Edit9).
void TForm1::MenuItem27Click() { pasteToQuick(this, Edit7); }
void TForm1::MenuItem26Click() { pasteToQuick(this, Edit8); }
void TForm1::MenuItem29Click() { pasteToQuick(this, Edit9); }

// ------------------------------------------------------------ split edit

void TForm1::Edit6DblClick() { MenuItem19Click(); }

// Steps the split text up by 5000 through stepSplitText. When that returns nothing, the edit is
// left as it was.
void TForm1::Label32Click()
{
    // Only the PTT handlers use the split frequency: nothing is sent here.
    if (const auto text = frequency::stepSplitText(Edit6->text(), 5000))
        Edit6->setText(*text);
}

// Same as Label32Click, but it steps down by 5000.
void TForm1::Label36Click()
{
    if (const auto text = frequency::stepSplitText(Edit6->text(), -5000))
        Edit6->setText(*text);
}

// ------------------------------------------------------------------ wiring

void TForm1::setupFrequencyControls()
{
    // The table copies the control pointers at the moment this runs, so buildForm1Controls must
    // have run first. Otherwise the pointers are still nullptr and the buttons never get
    // connected.
    const struct {
        SpeedButton* button;
        void (TForm1::*handler)();
    } steps[] = {
        {SpeedButton3, &TForm1::SpeedButton3Click},   {SpeedButton5, &TForm1::SpeedButton5Click},
        {SpeedButton7, &TForm1::SpeedButton7Click},   {SpeedButton8, &TForm1::SpeedButton8Click},
        {SpeedButton9, &TForm1::SpeedButton9Click},   {SpeedButton10, &TForm1::SpeedButton10Click},
        {SpeedButton11, &TForm1::SpeedButton11Click}, {SpeedButton12, &TForm1::SpeedButton12Click},
        {SpeedButton13, &TForm1::SpeedButton13Click}, {SpeedButton4, &TForm1::SpeedButton4Click},
        {SpeedButton14, &TForm1::SpeedButton14Click}, {SpeedButton15, &TForm1::SpeedButton15Click},
        {SpeedButton16, &TForm1::SpeedButton16Click}, {SpeedButton17, &TForm1::SpeedButton17Click},
        {SpeedButton18, &TForm1::SpeedButton18Click}, {SpeedButton19, &TForm1::SpeedButton19Click},
        {SpeedButton20, &TForm1::SpeedButton20Click}, {SpeedButton21, &TForm1::SpeedButton21Click},
        {SpeedButton80, &TForm1::SpeedButton80Click}, {SpeedButton81, &TForm1::SpeedButton81Click},
        {SpeedButton82, &TForm1::SpeedButton82Click},
    };
    // clicked carries a bool that the no-argument handlers ignore, which Qt's connect allows.
    for (const auto& s : steps)
        connect(s.button, &QAbstractButton::clicked, this, s.handler);

    const struct {
        DigitEdit* digit;
        void (TForm1::*up)();
        void (TForm1::*down)();
    } wheels[] = {
        {SpinEdit19, &TForm1::SpinEdit19MouseWheelUp, &TForm1::SpinEdit19MouseWheelDown},
        {SpinEdit2, &TForm1::SpinEdit2MouseWheelUp, &TForm1::SpinEdit2MouseWheelDown},
        {SpinEdit1, &TForm1::SpinEdit1MouseWheelUp, &TForm1::SpinEdit1MouseWheelDown},
        {SpinEdit4, &TForm1::SpinEdit4MouseWheelUp, &TForm1::SpinEdit4MouseWheelDown},
        {SpinEdit5, &TForm1::SpinEdit5MouseWheelUp, &TForm1::SpinEdit5MouseWheelDown},
        {SpinEdit6, &TForm1::SpinEdit6MouseWheelUp, &TForm1::SpinEdit6MouseWheelDown},
        {SpinEdit7, &TForm1::SpinEdit7MouseWheelUp, &TForm1::SpinEdit7MouseWheelDown},
        {SpinEdit3, &TForm1::SpinEdit3MouseWheelUp, &TForm1::SpinEdit3MouseWheelDown},
        {SpinEdit15, &TForm1::SpinEdit15MouseWheelUp, &TForm1::SpinEdit15MouseWheelDown},
    };
    for (const auto& w : wheels) {
        connect(w.digit, &DigitEdit::wheelUp, this, w.up);
        connect(w.digit, &DigitEdit::wheelDown, this, w.down);
    }

    // The menu is a child of the form and is shared by all ten clickable digit controls.
    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    // Creates the action, gives it an objectName that matches the member it is stored in, and
    // connects its triggered signal to the handler.
    auto item = [this](const char* name, const QString& caption, void (TForm1::*handler)()) {
        QAction* a = PopupMenu4->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    MenuItem16 = item("MenuItem16", QStringLiteral("Copy to clipboard"), &TForm1::MenuItem16Click);
    PopupMenu4->addSeparator();
    MenuItem19 = item("MenuItem19", QStringLiteral("Paste to split edit"), &TForm1::MenuItem19Click);
    PopupMenu4->addSeparator();
    MenuItem27 = item("MenuItem27", QStringLiteral("Paste to f1 edit"), &TForm1::MenuItem27Click);
    MenuItem26 = item("MenuItem26", QStringLiteral("Paste to f2 edit"), &TForm1::MenuItem26Click);
    MenuItem29 = item("MenuItem29", QStringLiteral("Paste to f3 edit"), &TForm1::MenuItem29Click);

    // SpinEdit18 is added here, so a right click or click on it opens the same menu and takes the
    // focus away. It still gets no wheel steps.
    QList<DigitEdit*> clickable = frequencyDigits();
    clickable << SpinEdit18;
    for (DigitEdit* d : clickable) {
        d->setContextMenuPolicy(Qt::CustomContextMenu);
        // pos arrives in the clicked widget's coordinates and is mapped to screen coordinates, so
        // the menu opens under the cursor.
        connect(d, &QWidget::customContextMenuRequested, this,
                [this, d](const QPoint& pos) { PopupMenu4->popup(d->mapToGlobal(pos)); });
        // This connect compiles only because DigitEdit derives from Label, whose clicked signal is
        // used here.
        connect(d, &Label::clicked, this, &TForm1::SpinEditClick);
    }

    const struct {
        QLineEdit* edit;
        void (TForm1::*change)();
        void (TForm1::*enter)();
    } quick[] = {
        {Edit7, &TForm1::Edit7Change, &TForm1::Edit7KeyPress},
        {Edit8, &TForm1::Edit8Change, &TForm1::Edit8KeyPress},
        {Edit9, &TForm1::Edit9Change, &TForm1::Edit9KeyPress},
    };
    for (const auto& q : quick) {
        connect(q.edit, &QLineEdit::textChanged, this, q.change);
        connect(q.edit, &QLineEdit::returnPressed, this, q.enter);
    }

    // The filter is parented to Edit6, so it is deleted with the edit. The lambda captures the
    // form, and the edit is created as a descendant of the form.
    Edit6->installEventFilter(new DoubleClickFilter(Edit6, [this] { Edit6DblClick(); }));
    // Label32 and Label36 step the split edit up and down. They only change its text; nothing is
    // sent to the radio.
    connect(Label32, &Label::clicked, this, &TForm1::Label32Click);
    connect(Label36, &Label::clicked, this, &TForm1::Label36Click);
}
