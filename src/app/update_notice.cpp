/*
 * Builds the fixed-size, stay-on-top dialog that shows a newer version's number and notice text,
 * using absolutely placed widgets, and handles its show and its clicks. versionReplyArrived fills
 * Label69 and Memo1 and then calls exec(). On show, FormShow applies the dark label colour, copies
 * the main window's caption, and gives the focus to an off-screen button, so no visible control
 * starts out focused. The link label starts the main window's Timer_Info_Show and then closes the
 * dialog, so the Info/Update window opens afterwards from the event loop.
 */
#include "app/update_notice.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "app/guarded.h"
#include "app/main_window.h"
#include "app/theme.h"
#include "widgets/label.h"
#include "widgets/place.h"

// Stays null until the dialog is created; the main window tests it before each use.
TForm12* Form12 = nullptr;

TForm12::TForm12(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Corvane"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(388, 191);

    Label67 = place(new Label(QStringLiteral("New version available:"), this), "Label67", 12, 10, 170, 20);
    Label69 = place(new Label(this), "Label69", 186, 10, 190, 20);
    QFont bold = Label69->font();
    bold.setBold(true);
    Label69->setFont(bold);

    Memo1 = place(new QPlainTextEdit(this), "Memo1", 12, 36, 364, 108);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setContextMenuPolicy(Qt::NoContextMenu);

    Label68 = place(new Label(QStringLiteral("Go to Info/Update window"), this), "Label68", 12, 156, 200, 20);
    QFont underlined = Label68->font();
    underlined.setUnderline(true);
    Label68->setFont(underlined);
    Label68->setCursor(Qt::PointingHandCursor);

    Button16 = place(new QPushButton(QStringLiteral("Close"), this), "Button16", 296, 152, 80, 28);
    // Not auto-default, so Enter does not press Close merely because it has the focus.
    Button16->setAutoDefault(false);
    // Placed at -100,-100, outside the dialog's client area. It exists only to hold the focus that
    // FormShow gives it.
    Button1 = place(new QPushButton(this), "Button1", -100, -100, 20, 20);
    Button1->setAutoDefault(false);

    bindGuarded(this, Button16, &QPushButton::clicked, &TForm12::Button16Click);
    bindGuarded(this, Label68, &Label::clicked, &TForm12::Label68Click);
}

void TForm12::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs after the base class has handled the show, so the caption and focus it sets
    // are not overridden by that handling.
    guarded([this] { FormShow(); });
}

void TForm12::FormShow()
{
    // Only a DarkTheme value of exactly 1 recolours the three labels. Otherwise they keep the
    // colour they already have.
    if (Form1 && Form1->DarkTheme == 1)
        for (Label* l : {Label67, Label68, Label69})
            l->setFontColour(theme::darkLabelColour());
    if (Form1)
        setWindowTitle(Form1->windowTitle());
    Button1->setFocus();
}

void TForm12::Button16Click()
{
    close();
}

void TForm12::Label68Click()
{
    // The dialog closes first; the timer then opens the Info/Update window later from the event
    // loop.
    if (Form1)
        Form1->Timer_Info_Show->start();
    close();
}
