/*
 * Runs the "Repeater offset" dialog, whose preset buttons only write fixed Hz values into the two
 * edits. Nothing reaches the main window until the dialog closes. Every close ends in done(),
 * where FormClose passes each edit through takeOffset into Form1's RepeaterOffset2m or
 * RepeaterOffset70cm. The main window's opener fills both edits from those offsets before each
 * exec, so each session starts from the stored values, and exec returns only after they have been
 * taken back.
 */
#include "panel/repeater_offset_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/theme.h"
#include "panel/repeater_tone.h"
#include "widgets/label.h"
#include "widgets/place.h"
#include "widgets/speed_button.h"

// Null until the dialog is created; the main window's opener does nothing while it is null.
TForm4* Form4 = nullptr;

namespace {

// Builds one right-aligned offset edit at row y. The validator and maximum length admit at most
// seven digits while the user types. Text put in by code, such as the opener's stored offset, is
// checked again by takeOffset on close.
QLineEdit* offsetEdit(QWidget* parent, const char* name, const QString& initial, int y)
{
    // At x 40 and 110 wide, the edit ends before the "Hz" label at x 156.
    auto* e = place(new QLineEdit(initial, parent), name, 40, y, 110, 24);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMaxLength(repeater::OffsetDigits);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), e));
    // The edits carry the main window's empty popup menu: no menu at all.
    e->setContextMenuPolicy(Qt::NoContextMenu);
    return e;
}

// An empty edit keeps the old offset; a bad one keeps it too, and says so.
void takeOffset(const QLineEdit* edit, long long& offset, const QString& band, QWidget* parent)
{
    const QString text = edit->text();
    if (text.isEmpty())
        return;
    // The parsed value is written straight into the main window's field through the reference,
    // e.g. "500000" stores 500000.
    if (const std::optional<long long> value = repeater::parseOffset(text)) {
        offset = *value;
        return;
    }
    // E.g. band "2m", text "12345678" and the kept offset 600000 all appear in the one message.
    dialogs::showError(QStringLiteral("The %1 repeater offset \"%2\" is not a number of Hz "
                                      "(at most 7 digits); the offset stays %3 Hz.")
                           .arg(band, text, QString::number(offset)),
                       parent);
}

} // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Repeater offset"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Fixed at 222 by 270: the Close button, at y 228 and 26 high, ends inside it.
    setFixedSize(222, 270);

    Label21 = place(new Label(QStringLiteral("Repeater offset."), this), "Label21", 10, 8, 202, 18);
    Label22 = place(new Label(QStringLiteral("Only for the [Semi-REV] button."), this), "Label22", 10, 26, 202, 18);

    Label17 = place(new Label(QStringLiteral("2m"), this), "Label17", 10, 54, 60, 18);
    // The opener replaces these starting texts with the stored offsets before each exec.
    Edit1 = offsetEdit(this, "Edit1", QStringLiteral("600000"), 74);
    Label20 = place(new Label(QStringLiteral("Hz"), this), "Label20", 156, 78, 30, 18);
    // Four presets per row at x 10, 60, 110 and 160, each 48 wide; the handlers, not the captions,
    // decide the value written.
    SpeedButton8 = place(new SpeedButton(QStringLiteral("0.5MHz"), this), "SpeedButton8", 10, 104, 48, 22);
    SpeedButton5 = place(new SpeedButton(QStringLiteral("0.6MHz"), this), "SpeedButton5", 60, 104, 48, 22);
    SpeedButton6 = place(new SpeedButton(QStringLiteral("0.8MHz"), this), "SpeedButton6", 110, 104, 48, 22);
    SpeedButton9 = place(new SpeedButton(QStringLiteral("1.0MHz"), this), "SpeedButton9", 160, 104, 48, 22);

    Label18 = place(new Label(QStringLiteral("70cm"), this), "Label18", 10, 136, 60, 18);
    Edit2 = offsetEdit(this, "Edit2", QStringLiteral("7600000"), 156);
    Label19 = place(new Label(QStringLiteral("Hz"), this), "Label19", 156, 160, 30, 18);
    SpeedButton3 = place(new SpeedButton(QStringLiteral("5.0MHz"), this), "SpeedButton3", 10, 186, 48, 22);
    SpeedButton2 = place(new SpeedButton(QStringLiteral("7.6MHz"), this), "SpeedButton2", 60, 186, 48, 22);
    SpeedButton7 = place(new SpeedButton(QStringLiteral("1.2MHz"), this), "SpeedButton7", 110, 186, 48, 22);
    SpeedButton4 = place(new SpeedButton(QStringLiteral("1.6MHz"), this), "SpeedButton4", 160, 186, 48, 22);

    SpeedButton1 = place(new SpeedButton(QStringLiteral("Close"), this), "SpeedButton1", 71, 228, 80, 26);
    SpeedButton1->setFlat(false);
    // Placed at -100, -100, so it lies outside the dialog and is never seen.
    Button1 = place(new QPushButton(this), "Button1", -100, -100, 20, 20);
    // With auto-default off, Enter does not press this button even while it holds the focus.
    Button1->setAutoDefault(false);

    // Each click runs through guardedSlot, the same guard the show and close hooks use.
    const auto bind = [this](SpeedButton* sender, void (TForm4::*handler)()) {
        connect(sender, &SpeedButton::clicked, this, guardedSlot([this, handler] { (this->*handler)(); }));
    };
    bind(SpeedButton1, &TForm4::SpeedButton1Click);
    bind(SpeedButton2, &TForm4::SpeedButton2Click);
    bind(SpeedButton3, &TForm4::SpeedButton3Click);
    bind(SpeedButton4, &TForm4::SpeedButton4Click);
    bind(SpeedButton5, &TForm4::SpeedButton5Click);
    bind(SpeedButton6, &TForm4::SpeedButton6Click);
    bind(SpeedButton7, &TForm4::SpeedButton7Click);
    bind(SpeedButton8, &TForm4::SpeedButton8Click);
    bind(SpeedButton9, &TForm4::SpeedButton9Click);
}

void TForm4::showEvent(QShowEvent* event)
{
    // The base class handles the show first; the theme and focus come after.
    QDialog::showEvent(event);
    guarded([this] { FormShow(); });
}

void TForm4::FormShow()
{
    ApplyLabelTheme(this);
    Button1->setFocus();
}

void TForm4::done(int result)
{
    // Taken before QDialog::done, so the offsets are stored before exec returns to the opener.
    guarded([this] { FormClose(); });
    QDialog::done(result);
}

void TForm4::FormClose()
{
    // Without a main window there is nowhere to store the offsets, so the edits are dropped.
    if (!Form1)
        return;
    // The 2 m edit is checked first: if both are bad, the 2 m message appears before the 70 cm
    // one.
    takeOffset(Edit1, Form1->RepeaterOffset2m, QStringLiteral("2m"), this);
    takeOffset(Edit2, Form1->RepeaterOffset70cm, QStringLiteral("70cm"), this);
}

// close() also ends in done(), so the Close button stores the edits like any other close.
void TForm4::SpeedButton1Click() { close(); }

// E.g. "0.5MHz" writes 500000 Hz; the main window sees it only after the dialog closes.
void TForm4::SpeedButton8Click() { Edit1->setText(QStringLiteral("500000")); }
void TForm4::SpeedButton5Click() { Edit1->setText(QStringLiteral("600000")); }
void TForm4::SpeedButton6Click() { Edit1->setText(QStringLiteral("800000")); }
void TForm4::SpeedButton9Click() { Edit1->setText(QStringLiteral("1000000")); }
// The 70 cm presets write to Edit2: "5.0MHz" gives 5000000.
void TForm4::SpeedButton3Click() { Edit2->setText(QStringLiteral("5000000")); }
void TForm4::SpeedButton2Click() { Edit2->setText(QStringLiteral("7600000")); }
void TForm4::SpeedButton7Click() { Edit2->setText(QStringLiteral("1200000")); }
void TForm4::SpeedButton4Click() { Edit2->setText(QStringLiteral("1600000")); }
