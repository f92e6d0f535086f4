// Window enlargement, the tool windows' zoom, the theme switch and stay on top.

#include "app/zoom.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QWidget>
#include <algorithm>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/theme.h"
#include "app/util.h"
#include "platform/settings_store.h"
#include "widgets/fluent_slider.h"

namespace zoom {

// Searched by key through rowOf. A key not listed gives a factor of 1.6 and a least screen width
// of 0 from the functions below.
const std::array<WidthRow, 5> WidthTable = {{
    {1280, 1280, 1.5238},
    {1340, 1344, 1.6},
    {1510, 1512, 1.79976},
    {1680, 1600, 1.907},
    {1920, 1920, 2.28844},
}};

namespace {

// A linear search by key that returns null when the key is absent.
const WidthRow* rowOf(int key)
{
    for (const WidthRow& r : WidthTable)
        if (r.key == key)
            return &r;
    return nullptr;
}

// When above zero, this replaces the real screen width in screenWidth. setScreenWidthOverride
// clamps negative values to 0, which turns it off.
int g_screenWidthOverride = 0;

constexpr int MaxSize = QWIDGETSIZE_MAX;

// One control's part of a window's design state.
struct ControlState
{
    // A QPointer, so a control deleted while its window is zoomed is skipped on restore instead of
    // being touched.
    QPointer<QWidget> widget;
    // A control placed by its parent's layout gets no geometry from the zoom or the restore. Only
    // its limits and font change, and the layout places it.
    bool placedByLayout = false;
    QRect geometry;
    QSize minimum;
    QSize maximum;
    // Qt reports a pixel-sized font with a point size of -1. fontSize then holds the pixel size.
    bool pointSized = true;
    double fontSize = 0;
    // -1 marks a control that is not a FluentSlider, so restore leaves thumbs alone.
    int thumbRadius = -1;
};

struct WindowState
{
    // Kept so that restore can move the window back by dividing its position by the same factor.
    double factor = 1.0;
    // Set only for windows zoomed through DialogZoom. restoreZoomedDialogs restores just those.
    bool dialog = false;
    QMetaObject::Connection forget; // drops the entry when the window goes
    QList<ControlState> controls; // the window first, then its controls in tree order
};

// A window has an entry from its zoom until its restore or destruction. The entry holds the design
// state captured just before zooming.
QHash<const QWidget*, WindowState>& registry()
{
    static QHash<const QWidget*, WindowState> windows;
    return windows;
}

// Recurses into nested layouts, so a widget inside a sub-layout still counts as placed by the
// parent's layout.
bool layoutHolds(const QLayout* layout, const QWidget* w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        if (item->layout() && layoutHolds(item->layout(), w))
            return true;
    }
    return false;
}

bool placedByLayout(const QWidget* w)
{
    const QWidget* p = w->parentWidget();
    return p && p->layout() && layoutHolds(p->layout(), w);
}

// Inner parts of Qt's compound widgets belong to their owner, which places
// them itself.
bool isInnerPart(const QWidget* w)
{
    const QWidget* p = w->parentWidget();
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
    return qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
        || qobject_cast<const QComboBox*>(p) || qobject_cast<const QLineEdit*>(p)
        || qobject_cast<const QTabBar*>(p);
}

// Inner parts that hold the program's own controls: a scroll area's content
// and a tab widget's pages.
bool holdsOwnControls(const QWidget* inner)
{
    const QString name = inner->objectName();
    if (name == QLatin1String("qt_tabwidget_stackedwidget"))
        return true;
    return name == QLatin1String("qt_scrollarea_viewport") && qobject_cast<const QScrollArea*>(inner->parentWidget());
}

// Child top-level windows such as owned dialogs are skipped, because they are zoomed on their own.
// Inner parts are never targets, but a scroll area's viewport or a tab widget's page stack is
// walked through to reach the program's controls inside.
void collectControls(QWidget* parent, QList<QWidget*>& out)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        if (isInnerPart(w)) {
            if (holdsOwnControls(w))
                collectControls(w, out);
            continue;
        }
        out << w;
        collectControls(w, out);
    }
}

// The control itself first, then its controls in tree order.
QList<QWidget*> zoomTargets(QWidget* control)
{
    QList<QWidget*> all{control};
    collectControls(control, all);
    return all;
}

ControlState captureState(QWidget* w)
{
    ControlState s;
    s.widget = w;
    s.placedByLayout = !w->isWindow() && placedByLayout(w);
    // A window stores pos(), the same coordinates move() takes, so restore can put it back where
    // it was. Child controls store their geometry in the parent's coordinates.
    s.geometry = w->isWindow() ? QRect(w->pos(), w->size()) : w->geometry();
    s.minimum = w->minimumSize();
    s.maximum = w->maximumSize();
    const QFont f = w->font();
    s.pointSized = f.pointSizeF() > 0;
    s.fontSize = s.pointSized ? f.pointSizeF() : f.pixelSize();
    if (auto* slider = qobject_cast<FluentSlider*>(w))
        s.thumbRadius = slider->thumbRadius();
    return s;
}

// Gives the control the font size unless it has it already (inherited from
// its container, whose font has been changed before it).
void setFontSize(QWidget* w, bool pointSized, double size)
{
    // Pixel sizes are compared as whole numbers. Skipping an equal size avoids giving a control an
    // explicit font that it would otherwise inherit.
    QFont f = w->font();
    if (pointSized) {
        if (f.pointSizeF() == size)
            return;
        f.setPointSizeF(size);
    } else {
        if (f.pixelSize() == int(size))
            return;
        f.setPixelSize(std::max(1, int(size)));
    }
    w->setFont(f);
}

int scaledLimit(int v, double f, int unlimited)
{
    // 0 and the no-limit value stay as they are. A limit of 100 at factor 1.6 becomes 160.
    if (v <= 0 || v >= unlimited)
        return v;
    return std::max(0, util::nearestInt(v * f));
}

// Size limits that follow the new size: a fixed size stays fixed at the new
// size, other limits scale and give way where the new size needs it.
void applyLimits(QWidget* w, const QSize& min, const QSize& max, const QSize& size, double f)
{
    // With no limits set at all, the control's own limits are left untouched.
    if (min == QSize(0, 0) && max == QSize(MaxSize, MaxSize))
        return;
    // Equal min and max mean a fixed dimension, which is pinned to the new size. A fixed 388x191
    // at factor 1.6 becomes a fixed 621x306.
    int minW = min.width() == max.width() ? size.width() : scaledLimit(min.width(), f, MaxSize);
    int maxW = min.width() == max.width() ? size.width() : scaledLimit(max.width(), f, MaxSize);
    int minH = min.height() == max.height() ? size.height() : scaledLimit(min.height(), f, MaxSize);
    int maxH = min.height() == max.height() ? size.height() : scaledLimit(max.height(), f, MaxSize);
    // Clamped so the new size always lies within the limits. Otherwise Qt would cut the following
    // resize or setGeometry short.
    minW = std::min(minW, size.width());
    minH = std::min(minH, size.height());
    maxW = std::max(maxW, size.width());
    maxH = std::max(maxH, size.height());
    w->setMinimumSize(minW, minH);
    w->setMaximumSize(maxW, maxH);
}

bool isPlaced(const QWidget* window)
{
    // A window that was never shown or moved has no position of its own yet. Moving or clamping it
    // would override where the window manager would place it.
    return window->isVisible() || window->testAttribute(Qt::WA_Moved);
}

// Moves the window so that its frame lies inside the available area of its
// screen (its top-left corner first when it is larger than the area).
void keepOnScreen(QWidget* window)
{
    if (!isPlaced(window))
        return;
    QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    // With an available x of 0 and width 1920, a 300-wide frame at x 1800 moves to min(1800, 1620)
    // = 1620. A frame wider than the area ends at avail.x through the outer max.
    int x = std::max(std::min(frame.x(), avail.x() + avail.width() - frame.width()), avail.x());
    int y = std::max(std::min(frame.y(), avail.y() + avail.height() - frame.height()), avail.y());
    if (x != frame.x() || y != frame.y())
        window->move(x, y);
}

void zoomWindowPosition(QWidget* window, double f)
{
    // Scales the position about the screen origin. restoreWindow undoes it with 1/factor.
    if (isPlaced(window))
        window->move(util::nearestInt(window->x() * f), util::nearestInt(window->y() * f));
}

} // namespace

double enlargeFactor(int scaledWidth)
{
    const WidthRow* r = rowOf(scaledWidth);
    return r ? r->factor : 1.6;
}

int leastScreenWidth(int scaledWidth)
{
    const WidthRow* r = rowOf(scaledWidth);
    return r ? r->leastScreenWidth : 0;
}

QRect scaledRect(const QRect& r, int boundW, int boundH, double f)
{
    // Each edge and size is rounded separately. For rect (10,20,100,30) at factor 1.6 with boundW
    // 150, left is 16 and width 160, and since 176 > 150 the width drops to 134.
    const int left = util::nearestInt(r.x() * f);
    const int top = util::nearestInt(r.y() * f);
    int width = util::nearestInt(r.width() * f);
    int height = util::nearestInt(r.height() * f);
    if (left + width > boundW)
        width = boundW - left;
    if (top + height > boundH)
        height = boundH - top;
    // A control starting beyond the bound gets a width or height of 0 rather than a negative one.
    return QRect(left, top, std::max(0, width), std::max(0, height));
}

int scaledFontSize(double size, double f)
{
    // 9 points at factor 1.6 is 14.4, which rounds to 14. The result is never below 1.
    return std::max(1, util::nearestInt(size * f));
}

int screenWidth(const QWidget* window)
{
    if (g_screenWidthOverride > 0)
        return g_screenWidthOverride;
    // Uses the override when one is set, then the window's screen, then the primary screen when
    // there is no window. It gives 0 when there is no screen at all.
    QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

void setScreenWidthOverride(int px)
{
    g_screenWidthOverride = std::max(0, px);
}

namespace {

bool zoomWindowAs(QWidget* window, double f, const std::function<void()>& beforeZoom, bool dialog)
{
    // A window that is already registered is not zoomed again, so a repeated DialogZoom returns
    // false and changes nothing.
    if (!window || registry().contains(window))
        return false;
    WindowState state;
    state.factor = f;
    state.dialog = dialog;
    // The design state is captured before beforeZoom runs. beforeZoom's changes are therefore
    // scaled by ZoomForm but undone by restore.
    for (QWidget* w : zoomTargets(window))
        state.controls << captureState(w);
    // Drops the entry when the window is destroyed, so a later widget at the same address is not
    // taken as zoomed.
    state.forget = QObject::connect(window, &QObject::destroyed, [window] { registry().remove(window); });
    registry().insert(window, state);
    if (beforeZoom)
        beforeZoom();
    ZoomForm(window, f);
    return true;
}

} // namespace

bool zoomWindow(QWidget* window, double f, const std::function<void()>& beforeZoom)
{
    return zoomWindowAs(window, f, beforeZoom, false);
}

bool isZoomed(const QWidget* window)
{
    return window && registry().contains(window);
}

void restoreWindow(QWidget* window)
{
    if (!window || !registry().contains(window))
        return;
    // The entry is removed before anything changes, and its destroyed connection is cut, since the
    // lambda would otherwise try to remove it again later.
    const WindowState state = registry().take(window);
    QObject::disconnect(state.forget);
    // Containers first: a control that inherits its font then has its design
    // size already when it comes.
    for (const ControlState& s : state.controls) {
        QWidget* w = s.widget.data();
        if (!w)
            continue;
        if (w == window) {
            // The limits are restored before the resize, so the design size is allowed again.
            w->setMinimumSize(s.minimum);
            w->setMaximumSize(s.maximum);
            w->resize(s.geometry.size());
            // A window that was never placed is not moved. keepOnScreen then pulls a restored
            // position back inside its screen.
            zoomWindowPosition(w, 1.0 / state.factor);
            keepOnScreen(w);
        } else {
            // Limits first, so that a fixed size can shrink.
            const bool limited = w->minimumSize() != s.minimum || w->maximumSize() != s.maximum;
            if (limited) {
                w->setMinimumSize(QSize(0, 0));
                w->setMaximumSize(QSize(MaxSize, MaxSize));
            }
            if (!s.placedByLayout)
                w->setGeometry(s.geometry);
            if (limited) {
                w->setMinimumSize(s.minimum);
                w->setMaximumSize(s.maximum);
            }
        }
        // This runs in capture order, containers first. A child that inherits its font therefore
        // usually matches already, and setFontSize leaves it alone.
        setFontSize(w, s.pointSized, s.fontSize);
        if (auto* slider = qobject_cast<FluentSlider*>(w); slider && s.thumbRadius >= 0)
            slider->setThumbRadius(s.thumbRadius);
    }
}

void restoreZoomedDialogs()
{
    // The list is gathered first because restoreWindow takes entries out of the same hash.
    QList<QWidget*> dialogs;
    for (auto it = registry().cbegin(); it != registry().cend(); ++it)
        if (it.value().dialog)
            dialogs << const_cast<QWidget*>(it.key());
    for (QWidget* d : dialogs)
        restoreWindow(d);
}

} // namespace zoom

// Clips each control placed by coordinates against boundW x boundH. A window target is resized
// instead, and a layout-placed one gets only limits and a font.
void ZoomControls(QWidget* control, int boundW, int boundH, double f)
{
    if (!control)
        return;
    // Read every design size before anything changes: a control that
    // inherits its font would otherwise see its container's new size.
    const QList<QWidget*> targets = zoom::zoomTargets(control);
    QList<zoom::ControlState> before;
    before.reserve(targets.size());
    for (QWidget* w : targets)
        before << zoom::captureState(w);

    for (const zoom::ControlState& s : before) {
        QWidget* w = s.widget.data();
        if (!w)
            continue;
        if (w->isWindow()) {
            zoom::zoomWindowPosition(w, f);
            // The new size comes from the captured design geometry, not from the current size, so
            // rounding does not build up between targets.
            const QSize size(util::nearestInt(s.geometry.width() * f), util::nearestInt(s.geometry.height() * f));
            zoom::applyLimits(w, s.minimum, s.maximum, size, f);
            w->resize(size);
        } else if (s.placedByLayout) {
            zoom::applyLimits(w, s.minimum, s.maximum,
                              QSize(util::nearestInt(s.geometry.width() * f), util::nearestInt(s.geometry.height() * f)),
                              f);
        } else {
            const QRect r = zoom::scaledRect(s.geometry, boundW, boundH, f);
            zoom::applyLimits(w, s.minimum, s.maximum, r.size(), f);
            w->setGeometry(r);
        }
        zoom::setFontSize(w, s.pointSized, zoom::scaledFontSize(s.fontSize, f));
    }
}

void ZoomForm(QWidget* form, double f)
{
    if (!form)
        return;
    // Target size from the current size. For a window form, ZoomControls resizes the form itself
    // as its first target.
    const int w = util::nearestInt(form->width() * f);
    const int h = util::nearestInt(form->height() * f);
    ZoomControls(form, w, h, f);
    // Reached only if the form's limits stopped it from reaching w x h. The limits are then
    // widened just enough and the resize is repeated.
    if (form->width() != w || form->height() != h) {
        form->setMinimumSize(std::min(form->minimumWidth(), w), std::min(form->minimumHeight(), h));
        form->setMaximumSize(std::max(form->maximumWidth(), w), std::max(form->maximumHeight(), h));
        form->resize(w, h);
    }
    if (form->isWindow())
        zoom::keepOnScreen(form);
}

bool DialogZoom(QWidget* dialog, const std::function<void()>& beforeZoom)
{
    // Dialogs are zoomed only while the main window is enlarged, and Form14 never is.
    if (!dialog || !Form1 || !Form1->Scaled || dialog == Form14)
        return false;
    // Always uses the fixed DialogFactor, whatever width the main window was enlarged to. The
    // dialog flag lets the reduce button restore it.
    return zoom::zoomWindowAs(dialog, zoom::DialogFactor, beforeZoom, true);
}

// ===================== The main window's handlers =====================

namespace {

struct ScaleTexts
{
    const char* label10;
    const char* label23;
    const char* label21;
    const char* label25; // nullptr: unchanged
};

// The scale labels re-spaced for the larger font, by ScaledWidth.
ScaleTexts scaleTextsFor(int key)
{
    switch (key) {
    case 1280:
        return {"0   1    2    3    4    5    6    7    8    9", "0       25      50     75     100",
                "0      10    20  30  40  50    75  100", "10     11     12     13     14"};
    case 1510:
        return {"0    1    2    3    4    5    6    7    8    9", "0       25      50      75      100",
                "0       10    20  30  40  50    75   100", "10     11     12     13     14"};
    case 1680:
        return {"0    1     2    3     4    5    6    7    8    9", "0      25      50       75      100",
                "0       10    20  30  40  50    75   100", "10     11     12     13    14"};
    case 1920:
        return {"0   1    2    3    4    5    6    7    8   9", "0      25      50      75     100",
                "0      10    20  30  40  50   75   100", "10     11     12     13    14"};
    case 1340:
        return {"0    1     2    3     4    5    6    7    8    9", "0       25      50      75      100",
                "0       10    20  30  40  50    75   100", "10     11     12     13     14"};
    default:
        return {"0    1     2    3     4    5    6    7    8    9", "0       25      50      75      100",
                "0       10    20  30  40  50    75   100", nullptr};
    }
}

void moveBy(QWidget* w, int dx, int dy)
{
    w->move(w->x() + dx, w->y() + dy);
}

void changeFontSize(QWidget* w, int delta)
{
    QFont f = w->font();
    // A point-sized font changes in points, otherwise in pixels. Either way the size never drops
    // below 1.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(std::max(1.0, f.pointSizeF() + delta));
    else
        f.setPixelSize(std::max(1, f.pixelSize() + delta));
    w->setFont(f);
}

// A resized editable combo box selects its text; the zoom should not leave
// it highlighted. The chosen entry stays.
void clearComboSelections(const std::initializer_list<QComboBox*>& boxes)
{
    for (QComboBox* b : boxes)
        if (b && b->lineEdit())
            b->lineEdit()->deselect();
}

void setStaysOnTop(QWidget* w, bool on)
{
    // Changing the window flags hides a visible window in Qt, so the window is shown again
    // afterwards. A window already in the wanted state is left untouched.
    if (!w || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        w->show();
}

} // namespace

void TForm1::setupZoomAndTheme()
{
    connect(SpeedButton37, &QAbstractButton::clicked, this, &TForm1::SpeedButton37Click);
    connect(SpeedButton41, &QAbstractButton::clicked, this, &TForm1::SpeedButton41Click);
    connect(MenuItem18, &QAction::triggered, this, &TForm1::MenuItem18Click);
    connect(MenuItem21, &QAction::triggered, this, &TForm1::MenuItem21Click);
    connect(MenuItem22, &QAction::triggered, this, &TForm1::MenuItem22Click);
    connect(MenuItem23, &QAction::triggered, this, &TForm1::MenuItem23Click);
    connect(MenuItem24, &QAction::triggered, this, &TForm1::MenuItem24Click);
    connect(MenuItem25, &QAction::triggered, this, &TForm1::MenuItem25Click);
    connect(MenuItem12, &QAction::triggered, this, &TForm1::MenuItem12Click);
    connect(MenuItem28, &QAction::triggered, this, &TForm1::MenuItem28Click);
}

void TForm1::SpeedButton37Click()
{
    // Scaled guards against enlarging twice. SpeedButton41Click only clears it after the restore
    // is done.
    if (Scaled)
        return;
    Scaled = true;
    // The window stays mapped (hiding it would let the window manager place
    // it anew); it just does not repaint half-zoomed.
    setUpdatesEnabled(false);
    const QList<Panel*> separators{Panel28, Panel20, Panel21, Panel22, Panel23, Panel24, Panel25, Panel26};
    const QList<QWidget*> memoryLists = [this] {
        QList<QWidget*> l;
        for (QListWidget* w : memoryNameLists() + memoryNumberColumns())
            l << w;
        return l;
    }();

    // Both buttons are set to 22 px high after their design state is captured. The zoom scales
    // them from 22, and a restore returns them to their captured height.
    zoom::zoomWindow(this, zoom::enlargeFactor(ScaledWidth), [this] {
        SpeedButton32->resize(SpeedButton32->width(), 22);
        SpeedButton34->resize(SpeedButton34->width(), 22);
    });

    // Corrections for the larger fonts: the scale labels are re-spaced and a
    // few controls move by whole pixels.
    const ScaleTexts texts = scaleTextsFor(ScaledWidth);
    Label10->setText(QString::fromUtf8(texts.label10));
    Label23->setText(QString::fromUtf8(texts.label23));
    Label21->setText(QString::fromUtf8(texts.label21));
    if (texts.label25)
        Label25->setText(QString::fromUtf8(texts.label25));
    // Pixel corrections applied after the zoom for each key. For 1920 the memory lists also shrink
    // again in the loop below, so they end two steps smaller.
    switch (ScaledWidth) {
    case 1280:
        for (Panel* p : separators)
            moveBy(p, 0, 1);
        moveBy(Label55, 0, -1);
        moveBy(Edit3, 0, 2);
        break;
    case 1510:
        moveBy(Edit3, 0, 5);
        break;
    case 1680:
        for (QWidget* w : {static_cast<QWidget*>(SpinEdit3), static_cast<QWidget*>(SpinEdit7),
                           static_cast<QWidget*>(SpinEdit15)})
            moveBy(w, 0, 1);
        moveBy(Edit3, 0, 6);
        break;
    case 1920:
        moveBy(Edit3, 0, 7);
        for (QWidget* l : memoryLists)
            changeFontSize(l, -1);
        break;
    default: // 1340 and any other key
        for (QWidget* w : {static_cast<QWidget*>(SpinEdit3), static_cast<QWidget*>(SpinEdit7),
                           static_cast<QWidget*>(SpinEdit15)})
            moveBy(w, 0, -1);
        moveBy(Label55, 0, 1);
        moveBy(Panel10, 0, -1);
        moveBy(Edit3, 0, 5);
        break;
    }
    for (QWidget* l : memoryLists)
        changeFontSize(l, -1);

    // selectWindowWidth reads SpeedButton41's enabled state to tell whether the window is
    // enlarged.
    SpeedButton37->setEnabled(false);
    SpeedButton41->setEnabled(true);
    clearComboSelections({ComboBox1, ComboBox2, ComboBox3, ComboBox4});

    // Each separator grows by one pixel at its top, keeping its bottom edge.
    for (Panel* p : separators)
        p->setGeometry(p->x(), p->y() - 1, p->width(), p->height() + 1);
    Panel35->setGeometry(Panel35->x() + 1, Panel35->y(), Panel35->width(), Panel35->height() - 1);
    moveBy(SpinEdit18, 1, 0);
    moveBy(SpeedButton1, 0, 1);

    for (FluentSlider* s : {Cont1, Cont1a, Cont2, Cont3, Cont4, Cont5, Cont6, BCFluentSlider1, BCFluentSlider2,
                            BCFluentSlider3}) {
        // The enlarged thumb radius. captureState stored the design radius, so restoreWindow puts
        // it back.
        s->setThumbRadius(11);
        s->update();
    }
    // The spectrum is redrawn at the new size before repainting is enabled again.
    DrawEmptySpectrum();
    setUpdatesEnabled(true);
}

void TForm1::SpeedButton41Click()
{
    if (!Scaled)
        return;
    setUpdatesEnabled(false);
    // Every control returns to its design place, size, font and thumb.
    zoom::restoreWindow(this);
    zoom::restoreZoomedDialogs();

    // Label texts are not part of the captured state, so the design spacing is set here by hand.
    Label21->setText(QStringLiteral("0       10    20  30  40  50    75   100"));
    Label23->setText(QStringLiteral("0       25      50      75      100"));
    Label25->setText(QStringLiteral("10     11     12     13     14"));
    Label10->setText(QStringLiteral("0    1     2    3     4    5    6    7     8     9"));
    SpeedButton37->setEnabled(true);
    SpeedButton41->setEnabled(false);
    clearComboSelections({ComboBox1, ComboBox2, ComboBox3, ComboBox4});
    for (FluentSlider* s : {Cont1, Cont1a, Cont2, Cont3, Cont4, Cont5, Cont6, BCFluentSlider1, BCFluentSlider2,
                            BCFluentSlider3})
        s->update();
    setUpdatesEnabled(true);
    // Scaled is cleared only after the restore, so placeMemoryPanel below sees the reduced state.
    Scaled = false;
    // The memory view may have been switched while enlarged: its panel's
    // design place is the one for the view's state now.
    placeMemoryPanel();
}

void TForm1::selectWindowWidth(int scaledWidthKey)
{
    // Choosing a width also switches the update check at start off.
    SkipVersionCheck = 1;
    // Key 0 comes from MenuItem22 and only toggles the size, keeping the stored ScaledWidth.
    if (scaledWidthKey != 0) {
        // ScaledWidth is stored before the screen check, so it keeps the new key even when the
        // message appears and nothing zooms.
        ScaledWidth = scaledWidthKey;
        if (zoom::screenWidth(this) < zoom::leastScreenWidth(scaledWidthKey)) {
            dialogs::showMessage(QStringLiteral("Your screen resolution is too small."), this);
            return;
        }
    }
    // Form10 is closed before the switch.
    if (Form10 && Form10->isVisible())
        Form10->close();
    // isEnabledTo on the parent reads the button's own enabled flag, whatever state the containers
    // above the button are in.
    const bool enlarged = SpeedButton41->isEnabledTo(SpeedButton41->parentWidget());
    if (enlarged)
        SpeedButton41Click();
    else
        SpeedButton37Click();
    // The menu shows the way back from the new state: "Enlarge" after a reduce, and "Reduce" after
    // an enlarge.
    MenuItem14->setText(enlarged ? QStringLiteral("Enlarge application window")
                                 : QStringLiteral("Reduce application window"));
    MenuItem22->setVisible(!enlarged);
    for (QAction* a : {MenuItem18, MenuItem21, MenuItem23, MenuItem25, MenuItem24})
        a->setVisible(enlarged);
}

void TForm1::MenuItem18Click() { selectWindowWidth(1280); }
void TForm1::MenuItem21Click() { selectWindowWidth(1340); }
void TForm1::MenuItem22Click() { selectWindowWidth(0); }
void TForm1::MenuItem23Click() { selectWindowWidth(1510); }
void TForm1::MenuItem24Click() { selectWindowWidth(1920); }
void TForm1::MenuItem25Click() { selectWindowWidth(1680); }

void TForm1::MenuItem12Click()
{
    // The direction is read from the menu text, which 1145 flips once the setting is stored.
    const bool toDark = MenuItem12->text() == QLatin1String("Switch to Dark Theme");
    bool stored = false;
    {
        // The store is written and synced inside its own scope, so it is finished before any
        // message appears. Only a successful sync counts.
        SettingsStore s(/*create=*/false);
        s.write(QStringLiteral("Theme"), toDark ? QStringLiteral("Dark") : QStringLiteral("Light"));
        stored = s.sync();
    }
    // Nothing to restart for: the program keeps running with the old theme.
    if (!stored) {
        dialogs::showError(SettingsStore::saveFailedMessage(), this);
        return;
    }
    MenuItem12->setText(toDark ? QStringLiteral("Switch to Light Theme") : QStringLiteral("Switch to Dark Theme"));
    dialogs::showMessage(QStringLiteral("Restart the application to apply the theme change."), this);
    // The window closes after the message, so the new theme takes effect on the next start.
    close();
}

void TForm1::MenuItem28Click()
{
    // The main window and Form10 both follow the main window's current flag, so they switch
    // together.
    const bool onTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    setStaysOnTop(this, !onTop);
    setStaysOnTop(Form10, !onTop);
    MenuItem28->setText(onTop ? QStringLiteral("Enable Stay on Top") : QStringLiteral("Disable Stay on Top"));
}
