/*
 * Runs the meteor game in a frameless dialog. Each showing not caused by the window system sets
 * the pictures once, starts a new game and starts Timer1. Each tick advances Game, draws one frame
 * into the back buffer Frame and swaps it into Image1's canvas. A hit stops the timer and shows
 * the game-over labels, and their visibility also blocks keys and double-clicks until Label79
 * restarts the game. Closing sets Closing and drops Frame, and either makes a later tick stop the
 * timer; FormShow undoes both.
 */
#include "app/game_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "app/game_pictures.h"
#include "app/guarded.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/place.h"

// Null until formOnDemand first creates the window, and null again once destroyAllForms runs.
TForm14* Form14 = nullptr;

namespace {

Label* gameLabel(QWidget* parent, const char* name, const QString& text, int pixelSize, const QColor& colour,
                 bool bold = false)
{
    auto* l = new Label(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    l->setFontColour(colour);
    // Sized to its text here, so the constructor can place labels from their width() and height().
    l->adjustSize();
    return l;
}

// The picture itself comes with the first showing (see setPictures).
ImageBox* picture(QWidget* parent, const char* name, int width, int height, bool visible)
{
    ImageBox* box = place(new ImageBox(parent), name, 0, 0, width, height);
    box->setVisible(visible);
    return box;
}

} // namespace

TForm14::TForm14(QWidget* parent, game::Random random) : QDialog(parent), Game(std::move(random))
{
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral(":)"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(game::FieldWidth, game::FieldHeight);
    // Strong focus lets the arrow keys and space reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);

    BackgroundImage = picture(this, "BackgroundImage", game::FieldWidth, game::FieldHeight, true);
    Image1 = picture(this, "Image1", game::FieldWidth, game::FieldHeight, true);
    Image1->setStretch(false);
    // The filter catches Image1's raw press, move and release for dragging the ship.
    Image1->installEventFilter(this);
    Image2 = picture(this, "Image2", game::MeteorSize, game::MeteorSize, false);
    Image3 = picture(this, "Image3", game::ShipWidth, game::ShipHeight, false);
    Image4 = picture(this, "Image4", game::ShipWidth, game::ShipHeight, false);

    Label75 = gameLabel(this, "Label75", QStringLiteral("Missed meteors: 0"), 16, QColor(230, 230, 240));
    Label75->move(12, 10);
    Label76 = gameLabel(this, "Label76", QStringLiteral("Close"), 18, QColor(235, 40, 40), true);
    Label76->setCursor(Qt::PointingHandCursor);
    Label76->move(width() - Label76->width() - 20, 10);
    Label77 = gameLabel(this, "Label77", QStringLiteral("The spacebar or a double-click toggles pause on/off."), 13,
                        QColor(190, 190, 205));
    Label77->move(12, height() - Label77->height() - 6);
    Label78 = gameLabel(this, "Label78", QStringLiteral("Game over"), 56, QColor(235, 40, 40), true);
    Label78->hide();
    Label79 = gameLabel(this, "Label79", QStringLiteral("Click to start again"), 22, QColor(240, 240, 250));
    QFont underlined = Label79->font();
    underlined.setUnderline(true);
    Label79->setFont(underlined);
    Label79->setCursor(Qt::PointingHandCursor);
    Label79->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(game::TickMs);

    bindGuarded(this, Timer1, &QTimer::timeout, &TForm14::Timer1Timer);
    bindGuarded(this, Image1, &ImageBox::doubleClicked, &TForm14::Image1DblClick);
    bindGuarded(this, Image1, &ImageBox::clicked, &TForm14::Image1Click);
    bindGuarded(this, Label76, &Label::clicked, &TForm14::Label76Click);
    bindGuarded(this, Label79, &Label::clicked, &TForm14::Label79Click);
    FormCreate();
}

void TForm14::FormCreate()
{
    Game.missed = 0;
    Game.meteors.clear();
}

bool TForm14::gameOverShown() const
{
    // isHidden reflects only Label78's own hide/show, so the game-over state survives while the
    // whole window is hidden.
    return !Label78->isHidden();
}

void TForm14::UpdateMissedLabel()
{
    Label75->setText(QStringLiteral("Missed meteors: ") + QString::number(Game.missed));
    Label75->adjustSize();
}

void TForm14::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window system showing it again (another desktop and back) is no
    // new game.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TForm14::setPictures()
{
    // Drawn when the game is first opened: most sessions never open it,
    // and the field alone takes three megabytes.
    if (PicturesSet)
        return;
    // The pictures come from pictures(), which draws them only once, shared with Timer1Timer and
    // FormClose.
    PicturesSet = true;
    const game::Pictures& pics = game::pictures();
    BackgroundImage->setImage(pics.background);
    Image1->setImage(pics.background);
    Image2->setImage(pics.meteor);
    Image3->setImage(pics.ship);
    Image4->setImage(pics.hitShip);
}

void TForm14::FormShow()
{
    setPictures();
    // Cleared so that ticks run again after an earlier close.
    Closing = false;
    Game.start();
    UpdateMissedLabel();
    Label78->hide();
    Label79->hide();
    Label76->move(width() - Label76->width() - 20, Label76->y());
    Label77->move(Label77->x(), height() - Label77->height() - 6);
    // Fresh back buffer at the field's size; FormClose drops it.
    Frame = QImage(Image1->size(), QImage::Format_RGB32);
    Timer1->start();
    setFocus();
}

void TForm14::Timer1Timer()
{
    // One tick runs whole: nothing inside it gives way to other events, so
    // a close or a new game never lands in the middle of it.
    if (Closing || Frame.isNull() || Game.phase() != game::Phase::Running) {
        Timer1->stop();
        return;
    }
    // The label is rebuilt only when the missed count changed during this tick.
    const int missedBefore = Game.missed;
    const bool hit = Game.tick();
    if (Game.missed != missedBefore)
        UpdateMissedLabel();
    {
        // The painter lives in its own scope, so painting has ended before Frame is swapped away.
        QPainter p(&Frame);
        game::drawFrame(p, Game, game::pictures(), hit);
    }
    // The field takes the new frame; the old one is drawn over next tick.
    std::swap(Frame, Image1->canvas());
    // After the swap Frame holds the old canvas; if its size differs from the new canvas, it is
    // replaced so the next tick draws at the canvas size. The first swap hands Frame the shared
    // background copy, and QImage detaches on the next paint, so pictures() is left untouched.
    if (Frame.size() != Image1->canvas().size())
        Frame = QImage(Image1->canvas().size(), QImage::Format_RGB32);
    Image1->update();
    if (!hit)
        return;
    Timer1->stop();
    // Centred across the window; "Game over" ends 10 px above the middle and the restart link sits
    // 5 px below it.
    Label78->move((width() - Label78->width()) / 2, height() / 2 - Label78->height() - 10);
    Label79->move((width() - Label79->width()) / 2, Label78->y() + Label78->height() + 5);
    Label78->show();
    Label79->show();
    // Raised so the repainting field does not cover them.
    Label78->raise();
    Label79->raise();
}

void TForm14::FormKeyDown(int& key)
{
    // While "Game over" shows, only a click on Label79 does anything.
    if (gameOverShown())
        return;
    switch (key) {
    case Qt::Key_Space:
        Image1DblClick();
        // A zero key tells keyPressEvent that the key was used.
        key = 0;
        break;
    case Qt::Key_Left:
        Game.moveLeft();
        key = 0;
        break;
    case Qt::Key_Right:
        Game.moveRight();
        key = 0;
        break;
    default:
        break;
    }
}

void TForm14::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    guarded([&] { FormKeyDown(key); });
    if (key == 0) {
        event->accept();
        return;
    }
    // Unused keys go to QDialog, where Escape rejects the dialog and so runs done.
    QDialog::keyPressEvent(event);
}

void TForm14::Image1DblClick()
{
    if (gameOverShown() || Closing)
        return;
    Game.togglePause();
    if (Game.phase() == game::Phase::Running) {
        Label75->setText(SavedLabelText);
        Label75->adjustSize();
        Timer1->start();
    } else {
        Timer1->stop();
        // Saved before it is overwritten, so that resuming shows the count again.
        SavedLabelText = Label75->text();
        Label75->setText(QStringLiteral("Paused"));
        Label75->adjustSize();
    }
}

bool TForm14::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            guarded([&] { Image1MouseDown(button); });
            break;
        }
        case QEvent::MouseMove: {
            const int x = int(static_cast<QMouseEvent*>(event)->position().x());
            guarded([&] { Image1MouseMove(x); });
            break;
        }
        case QEvent::MouseButtonRelease:
            guarded([&] { Image1MouseUp(); });
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so Image1 still gets the events and emits its click signals.
    return QDialog::eventFilter(watched, event);
}

void TForm14::Image1MouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        Game.press();
}

void TForm14::Image1MouseMove(int x)
{
    Game.dragTo(x);
}

void TForm14::Image1MouseUp()
{
    Game.release();
}

void TForm14::Label79Click()
{
    if (Closing)
        return;
    Label78->hide();
    Label79->hide();
    Game.start();
    UpdateMissedLabel();
    if (Frame.isNull())
        Frame = QImage(Image1->size(), QImage::Format_RGB32);
    Timer1->start();
}

void TForm14::Label76Click()
{
    // Set before stopping and closing, so a tick already queued returns at once.
    Closing = true;
    Timer1->stop();
    close();
}

void TForm14::done(int result)
{
    // QDialog's ways of ending all pass through done: close, Escape, accept and reject. FormClose
    // therefore runs on each of them before exec returns.
    guarded([this] { FormClose(); });
    QDialog::done(result);
}

void TForm14::FormClose()
{
    Closing = true;
    Timer1->stop();
    // Releases a drag held at closing, so it does not carry into the next game.
    Game.release();
    // An empty field for the next opening.
    if (PicturesSet)
        Image1->setImage(game::pictures().background);
    // Frees the back buffer; a tick finding it null stops.
    Frame = QImage();
    Label78->hide();
    Label79->hide();
}
