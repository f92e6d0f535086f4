/*
 * A fixed-size "Info/Update" dialog whose constructor places every widget at absolute coordinates,
 * fills only the static texts, and binds each click or toggle to a member handler through
 * bindGuarded. FormShow runs on every show: it sets the remaining texts, recolours the link labels
 * for the dark theme and copies the update-check switch from the main window. The only state
 * shared with the rest of the program is Form1->SkipVersionCheck, which the check box reads on
 * show and writes on each change. Clicks in the changelog and every show move the focus to
 * Button1, which sits outside the visible area.
 */
#include "app/info_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/app_links.h"
#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/theme.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/menu_item.h"
#include "widgets/place.h"
#include "widgets/speed_button.h"
#include "widgets/theme_boxes.h"

// Starts null; nothing in this file assigns it.
TForm7* Form7 = nullptr;

namespace {

const char* const AboutText =
    "Corvane was made for the Yaesu FT-991 and FT-991A transceivers by the Corvane developers.\n\n"
    "It controls the radio from a computer by CAT commands, and reads, edits and saves "
    "memory channels and menu settings.\n\n"
    "Corvane is free and shows no advertising. It comes without any warranty.\n\n"
    "Thanks to its testers. If you find it useful, please support it.";

// Shown read-only in Memo1, converted with fromLatin1.
const char* const Changelog =
    "Changelog:\n"
    "3.04\n"
    "1. Front panel that follows the radio: frequency, mode, meters, switches and DSP settings.\n"
    "2. Serial connection with port watch and hand-over to digital-mode programs.\n"
    "3. Window enlargement, dark and light theme, stay on top.\n"
    "4. Receive notification by tray balloon or a small popup.\n"
    "5. Update check at start with a notice of a new version.\n"
    "\n";

// A small mug of beer, drawn here rather than shipped as a file.
QImage beerPicture()
{
    // 28 x 28 to match the size Image1 is placed at; the transparent fill leaves everything
    // outside the drawing showing the dialog's background.
    QImage img(28, 28, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 80, 20), 1.5));
    p.setBrush(QColor(240, 176, 40));
    p.drawRoundedRect(QRectF(4, 9, 15, 16), 2, 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(120, 80, 20), 2));
    // Angles are in sixteenths of a degree: the arc starts at -90° (six o'clock) and sweeps 180°
    // counter-clockwise, so it draws the right half-circle as the handle.
    p.drawArc(QRectF(15, 12, 9, 9), -90 * 16, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Three white circles of radius 3.5 overlap the mug's top edge at y = 9 (they reach from y = 3
    // to y = 11.5) to form the foam.
    for (const QPointF c : {QPointF(7, 8), QPointF(11.5, 6.5), QPointF(16, 8)})
        p.drawEllipse(c, 3.5, 3.5);
    return img;
}

// The caller binds the click; this helper only gives the label a fixed height of 18, an underlined
// font and a pointing-hand cursor.
Label* linkLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w)
{
    Label* l = place(new Label(text, parent), name, x, y, w, 18);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

TForm7::TForm7(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Info/Update"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // Widgets are laid out for this size: x = 10 plus width 344 leaves a 10-pixel margin on each
    // side.
    setFixedSize(364, 420);

    Label1 = place(new Label(this), "Label1", 10, 6, 344, 124);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);

    // Created without text; FormShow fills Label7, Label6 and Label2 on each show.
    Label7 = linkLabel(this, "Label7", QString(), 10, 138, 110);
    Image1 = place(new ImageBox(this), "Image1", 124, 132, 28, 28);
    Image1->setImage(beerPicture());
    Image1->setCursor(Qt::PointingHandCursor);

    Label6 = place(new Label(this), "Label6", 10, 164, 344, 18);
    Label2 = linkLabel(this, "Label2", QString(), 10, 182, 344);
    Label3 = place(new Label(QStringLiteral("Links to the latest version:"), this), "Label3", 10, 206, 344, 18);
    Label4 = linkLabel(this, "Label4", QString::fromLatin1(links::DownloadCaption1), 10, 224, 160);
    Label5 = linkLabel(this, "Label5", QString::fromLatin1(links::DownloadCaption2), 184, 224, 160);

    Memo1 = place(new QPlainTextEdit(QString::fromLatin1(Changelog), this), "Memo1", 10, 248, 344, 98);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setContextMenuPolicy(Qt::NoContextMenu);
    // Watched through the viewport, which is the widget that receives the mouse events; each
    // release calls Memo1Click.
    Memo1->viewport()->installEventFilter(this);

    Check_WF = place(new ThemeCheckBox(this), "Check_WF", 10, 358, 20, 20);
    Check_WF->setChecked(true);
    Label8 = place(new Label(QStringLiteral("Check for a new version"), this), "Label8", 32, 352, 160, 16);
    Label9 = place(new Label(QStringLiteral("when starting program."), this), "Label9", 32, 368, 160, 16);
    for (Label* l : {Label8, Label9})
        l->setCursor(Qt::PointingHandCursor);

    SpeedButton2 = place(new SpeedButton(QStringLiteral("Manuals"), this), "SpeedButton2", 196, 384, 76, 26);
    SpeedButton1 = place(new SpeedButton(QStringLiteral("Close"), this), "SpeedButton1", 278, 384, 76, 26);
    for (SpeedButton* b : {SpeedButton1, SpeedButton2})
        b->setFlat(false);
    // Placed off-screen so it can take the focus without being seen. Turning off autoDefault keeps
    // it from becoming the dialog's default button while it has the focus.
    Button1 = place(new QPushButton(this), "Button1", -100, -100, 20, 20);
    Button1->setAutoDefault(false);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem1 = menuItem(PopupMenu1, "MenuItem1", QStringLiteral("Send e-mail"));
    MenuItem2 = menuItem(PopupMenu1, "MenuItem2", QStringLiteral("Copy to clipboard"));
    // Both labels open the same menu, and both menu items act on Label2's text whichever label was
    // right-clicked.
    for (Label* l : {Label2, Label6}) {
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(l, &QWidget::customContextMenuRequested, this,
                [this, l](const QPoint& pos) { PopupMenu1->popup(l->mapToGlobal(pos)); });
    }

    bindGuarded(this, SpeedButton1, &SpeedButton::clicked, &TForm7::SpeedButton1Click);
    bindGuarded(this, SpeedButton2, &SpeedButton::clicked, &TForm7::SpeedButton2Click);
    bindGuarded(this, Check_WF, &QCheckBox::toggled, &TForm7::Check_WFChange);
    bindGuarded(this, Label8, &Label::clicked, &TForm7::Label8Click);
    bindGuarded(this, Label9, &Label::clicked, &TForm7::Label9Click);
    bindGuarded(this, Label2, &Label::clicked, &TForm7::Label2Click);
    bindGuarded(this, MenuItem1, &QAction::triggered, &TForm7::MenuItem1Click);
    bindGuarded(this, MenuItem2, &QAction::triggered, &TForm7::MenuItem2Click);
    bindGuarded(this, Label4, &Label::clicked, &TForm7::Label4Click);
    bindGuarded(this, Label5, &Label::clicked, &TForm7::Label5Click);
    bindGuarded(this, Label7, &Label::clicked, &TForm7::Label7Click);
    // A click on the picture does the same as a click on its label.
    bindGuarded(this, Image1, &ImageBox::clicked, &TForm7::Label7Click);
    bindGuarded(this, Label3, &Label::clicked, &TForm7::Label3Click);
}

void TForm7::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guarded([this] { FormShow(); });
}

bool TForm7::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonRelease)
        guarded([this] { Memo1Click(); });
    return QDialog::eventFilter(watched, event);
}

void TForm7::FormShow()
{
    Label1->setText(QString::fromLatin1(AboutText));
    Label7->setText(QStringLiteral("Buy me a beer"));
    Label6->setText(QStringLiteral("Comments and suggestions write to:"));
    Label2->setText(QString::fromLatin1(links::ContactEmail));
    // Only these six labels are recoloured, and only when DarkTheme is 1; without a main window
    // the labels keep their colours.
    if (Form1 && Form1->DarkTheme == 1)
        for (Label* l : {Label2, Label3, Label4, Label5, Label8, Label9})
            l->setFontColour(theme::darkLabelColour());
    if (Form1)
        Check_WF->setChecked(Form1->SkipVersionCheck == 0);
    Button1->setFocus();
}

void TForm7::SpeedButton1Click()
{
    close();
}

QString TForm7::manualsFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Manuals"));
}

void TForm7::SpeedButton2Click()
{
    const QString folder = manualsFolder();
    // False both when the folder is missing and when the path names a file.
    if (QFileInfo(folder).isDir())
        dialogs::openUrl(QUrl::fromLocalFile(folder));
    else
        dialogs::showMessage(QStringLiteral("No manuals available."), this);
}

void TForm7::Check_WFChange()
{
    if (Form1)
        Form1->SkipVersionCheck = Check_WF->isChecked() ? 0 : 1;
}

void TForm7::Label8Click()
{
    // toggle() already emits toggled, which is bound to Check_WFChange. The explicit call then
    // stores the same value a second time.
    Check_WF->toggle();
    Check_WFChange();
}

void TForm7::Label9Click()
{
    Label8Click();
}

void TForm7::Label2Click()
{
    // The label's text as shown becomes the mailto target, for example "x@y" gives "mailto:x@y".
    dialogs::openUrl(QUrl(QStringLiteral("mailto:") + Label2->text()));
}

void TForm7::MenuItem1Click()
{
    Label2Click();
}

void TForm7::MenuItem2Click()
{
    // Copies the label's text unchanged, with no "mailto:" prefix.
    QGuiApplication::clipboard()->setText(Label2->text());
}

void TForm7::Label4Click()
{
    dialogs::openUrl(QUrl(QString::fromLatin1(links::DownloadUrl1)));
}

void TForm7::Label5Click()
{
    dialogs::openUrl(QUrl(QString::fromLatin1(links::DownloadUrl2)));
}

void TForm7::Label7Click()
{
    dialogs::openUrl(QUrl(QString::fromLatin1(links::DonationUrl)));
}

void TForm7::Memo1Click()
{
    // Moves the focus out of the read-only changelog after each click inside it.
    Button1->setFocus();
}
