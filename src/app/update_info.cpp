// The update check at start, the new-version notice and the Info/Update
// window's openers.

#include <QAction>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/guarded.h"
#include "app/info_window.h"
#include "app/main_window.h"
#include "app/update_check.h"
#include "app/update_notice.h"
#include "app/zoom.h"
#include "widgets/label.h"

// Creates the half-second single-shot timer that opens the Info/Update window, and the UpdateCheck
// whose reply comes back to versionReplyArrived; every handler runs inside guarded. Timer_Update
// is only connected here, so it must already exist when this runs.
void TForm1::setupUpdateCheck()
{
    Timer_Info_Show = new QTimer(this);
    Timer_Info_Show->setObjectName(QStringLiteral("Timer_Info_Show"));
    Timer_Info_Show->setInterval(500);
    Timer_Info_Show->setSingleShot(true);
    VersionCheck = new UpdateCheck(this);
    VersionCheck->setObjectName(QStringLiteral("VersionCheck"));

    bindGuarded(this, Timer_Update, &QTimer::timeout, &TForm1::Timer_UpdateTimer);
    bindGuarded(this, Timer_Info_Show, &QTimer::timeout, &TForm1::Timer_Info_ShowTimer);
    bindGuarded(this, MenuItem9, &QAction::triggered, &TForm1::MenuItem9Click);
    connect(VersionCheck, &UpdateCheck::finished, this,
            [this](bool ok, const QByteArray& body) { guarded([&] { versionReplyArrived(ok, body); }); });
}

void TForm1::Timer_UpdateTimer()
{
    // Stopped first, so the check runs once even if the timer was set to repeat.
    Timer_Update->stop();
    CheckForUpdate();
}

void TForm1::CheckForUpdate()
{
    // SkipVersionCheck is set by selectWindowWidth. When endpoint() gives nothing, no request
    // starts. A false start(), because a request is still running, is ignored and the running one
    // goes on.
    if (SkipVersionCheck != 0 || closing())
        return;
    if (const auto url = update::endpoint())
        VersionCheck->start(*url);
}

void TForm1::versionReplyArrived(bool ok, const QByteArray& body)
{
    // A reply that comes once the program is closing is of no use to anyone.
    if (!ok || closing() || !Form12 || Form12->isVisible())
        return;
    const auto notice = update::evaluate(body, ProgramVersion);
    if (!notice)
        return;
    Form12->Label67->setText(QStringLiteral("New version available:"));
    Form12->Label69->setText(notice->version);
    // Zooms the notice only while the main window is enlarged, and only once while it stays
    // registered. It runs before the text is filled in, so the memo's font scaling does not touch
    // the text.
    DialogZoom(Form12);
    Form12->Memo1->setPlainText(notice->text);
    Form12->exec();
}

void TForm1::MenuItem9Click()
{
    if (!Form7 || Form7->isVisible() || closing())
        return;
    DialogZoom(Form7);
    Form7->setWindowTitle(QStringLiteral("Info/Update (v") + ProgramVersion + QStringLiteral(")"));
    Form7->exec();
}

void TForm1::Timer_Info_ShowTimer()
{
    // Started by the notice's "Go to Info/Update window" label. The 500 ms delay lets the notice's
    // exec() return before this exec() begins.
    Timer_Info_Show->stop();
    MenuItem9Click();
}
