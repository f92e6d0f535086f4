// The main window's controls: every one exists under its name with the right
// kind, the visible ones lie inside the 840-pixel design and do not cover
// each other except where one is meant to lie on another.

#include "panel/form1_controls.h"

#include <QDir>
#include <QSet>
#include <QTest>
#include <QWidget>

namespace {

// One row of the control table: the object name a control must carry and a class name that
// QObject::inherits must accept for it, so a subclass of the listed class also passes.
struct Expected {
    const char* name;
    const char* className;
};

// Each name here must appear exactly once in the table and exactly once among all descendants of
// the form. The listed order only decides which duplicate is reported first.
const Expected Controls[] = {
    {"SpinEdit19", "DigitEdit"}, {"SpinEdit2", "DigitEdit"}, {"SpinEdit1", "DigitEdit"},
    {"SpinEdit4", "DigitEdit"}, {"SpinEdit5", "DigitEdit"}, {"SpinEdit6", "DigitEdit"},
    {"SpinEdit7", "DigitEdit"}, {"SpinEdit3", "DigitEdit"}, {"SpinEdit15", "DigitEdit"},
    {"SpinEdit18", "DigitEdit"}, {"SpeedButton3", "SpeedButton"}, {"SpeedButton5", "SpeedButton"},
    {"SpeedButton7", "SpeedButton"}, {"SpeedButton8", "SpeedButton"}, {"SpeedButton9", "SpeedButton"},
    {"SpeedButton10", "SpeedButton"}, {"SpeedButton11", "SpeedButton"},
    {"SpeedButton12", "SpeedButton"}, {"SpeedButton13", "SpeedButton"},
    {"SpeedButton4", "SpeedButton"}, {"SpeedButton14", "SpeedButton"},
    {"SpeedButton15", "SpeedButton"}, {"SpeedButton16", "SpeedButton"},
    {"SpeedButton17", "SpeedButton"}, {"SpeedButton18", "SpeedButton"},
    {"SpeedButton19", "SpeedButton"}, {"SpeedButton20", "SpeedButton"},
    {"SpeedButton21", "SpeedButton"}, {"Panel27", "Panel"}, {"Panel28", "Panel"}, {"Panel20", "Panel"},
    {"Panel21", "Panel"}, {"Panel22", "Panel"}, {"Panel23", "Panel"}, {"Panel24", "Panel"},
    {"Panel25", "Panel"}, {"Panel26", "Panel"}, {"Panel35", "Panel"}, {"Label30", "Label"},
    {"Label72", "Label"}, {"Panel33", "Panel"}, {"Label48", "Label"}, {"Label51", "Label"},
    {"BGRAFlashProgressBar1", "BarMeter"}, {"BGRAFlashProgressBar2", "BarMeter"}, {"Panel10", "Panel"},
    {"Label10", "Label"}, {"Label14", "Label"}, {"POW_1", "BarMeter"}, {"ALC_1", "BarMeter"},
    {"SWR_1", "BarMeter"}, {"SWR_2", "BarMeter"}, {"VDD_1", "BarMeter"}, {"VDD_2", "BarMeter"},
    {"Label21", "Label"}, {"Label23", "Label"}, {"Label25", "Label"}, {"Label34", "Label"},
    {"Label8", "Label"}, {"Label33", "Label"}, {"Edit7", "QLineEdit"}, {"Edit8", "QLineEdit"},
    {"Edit9", "QLineEdit"}, {"SpeedButton80", "SpeedButton"}, {"SpeedButton81", "SpeedButton"},
    {"SpeedButton82", "SpeedButton"}, {"Panel2", "Panel"}, {"SpeedButton27", "SpeedButton"},
    {"SpeedButton28", "SpeedButton"}, {"SpeedButton29", "SpeedButton"},
    {"SpeedButton1", "SpeedButton"}, {"SpeedButton36", "SpeedButton"},
    {"SpeedButton40", "SpeedButton"}, {"Label15", "Label"}, {"Label16", "Label"},
    {"BCFluentSlider1", "FluentSlider"}, {"BCFluentSlider2", "FluentSlider"},
    {"BCFluentSlider3", "FluentSlider"}, {"Label27", "Label"}, {"Label28", "Label"},
    {"Label13", "Label"}, {"Label1", "Label"}, {"Label11", "Label"}, {"Label12", "Label"},
    {"Label39", "Label"}, {"SpeedButton76", "SpeedButton"}, {"SpeedButton77", "SpeedButton"},
    {"SpeedButton74", "SpeedButton"}, {"SpeedButton75", "SpeedButton"},
    {"SpeedButton78", "SpeedButton"}, {"SpeedButton79", "SpeedButton"},
    {"SpeedButton2", "SpeedButton"}, {"SpeedButton6", "SpeedButton"}, {"SpeedButton22", "SpeedButton"},
    {"SpeedButton23", "SpeedButton"}, {"SpeedButton60", "SpeedButton"},
    {"SpeedButton61", "SpeedButton"}, {"SpeedButton24", "SpeedButton"},
    {"SpeedButton83", "SpeedButton"}, {"SpeedButton25", "SpeedButton"},
    {"SpeedButton26", "SpeedButton"}, {"Panel5", "Panel"}, {"Label5", "Label"}, {"Label74", "Label"},
    {"B_160m", "SpeedButton"}, {"B_80m", "SpeedButton"}, {"B_60m", "SpeedButton"},
    {"B_40m", "SpeedButton"}, {"B_30m", "SpeedButton"}, {"B_20m", "SpeedButton"},
    {"B_17m", "SpeedButton"}, {"B_MW", "SpeedButton"}, {"B_15m", "SpeedButton"},
    {"B_12m", "SpeedButton"}, {"B_11m", "SpeedButton"}, {"B_10m", "SpeedButton"},
    {"B_6m", "SpeedButton"}, {"B_2m", "SpeedButton"}, {"B_70cm", "SpeedButton"},
    {"B_AIR", "SpeedButton"}, {"Panel11", "Panel"}, {"Panel12", "Panel"}, {"Panel13", "Panel"},
    {"Label75", "Label"}, {"Label73", "Label"}, {"B_160m1", "SpeedButton"}, {"B_80m1", "SpeedButton"},
    {"B_60m1", "SpeedButton"}, {"B_40m1", "SpeedButton"}, {"B_30m1", "SpeedButton"},
    {"B_20m1", "SpeedButton"}, {"B_17m1", "SpeedButton"}, {"B_MW1", "SpeedButton"},
    {"B_15m1", "SpeedButton"}, {"B_12m1", "SpeedButton"}, {"B_11m1", "SpeedButton"},
    {"B_10m1", "SpeedButton"}, {"B_6m1", "SpeedButton"}, {"B_2m1", "SpeedButton"},
    {"B_70cm1", "SpeedButton"}, {"B_AIR1", "SpeedButton"}, {"Button6", "SpeedButton"},
    {"Button2", "SpeedButton"}, {"Button9", "SpeedButton"}, {"Button10", "SpeedButton"},
    {"Button7", "SpeedButton"}, {"Button8", "SpeedButton"}, {"Button1", "SpeedButton"},
    {"Button11", "SpeedButton"}, {"Button12", "SpeedButton"}, {"Button20", "SpeedButton"},
    {"Button19", "SpeedButton"}, {"Button16", "SpeedButton"}, {"Button13", "SpeedButton"},
    {"Button14", "SpeedButton"}, {"Button21", "SpeedButton"}, {"Button18", "SpeedButton"},
    {"Button3", "SpeedButton"}, {"Button15", "SpeedButton"}, {"Label7", "Label"},
    {"Cont6", "FluentSlider"}, {"Cont3", "FluentSlider"}, {"Cont4", "FluentSlider"},
    {"Cont1a", "FluentSlider"}, {"Cont1", "FluentSlider"}, {"Cont2", "FluentSlider"},
    {"Label50", "Label"}, {"Label40", "Label"}, {"Label41", "Label"}, {"Label46", "Label"},
    {"Label45", "Label"}, {"Label44", "Label"}, {"Label49", "Label"}, {"Label38", "Label"},
    {"Label43", "Label"}, {"Label42", "Label"}, {"Label35", "Label"}, {"Label31", "Label"},
    {"Label37", "Label"}, {"SpeedButton62", "SpeedButton"}, {"SpeedButton63", "SpeedButton"},
    {"SpeedButton65", "SpeedButton"}, {"SpeedButton64", "SpeedButton"},
    {"SpeedButton67", "SpeedButton"}, {"SpeedButton66", "SpeedButton"},
    {"SpeedButton73", "SpeedButton"}, {"SpeedButton72", "SpeedButton"},
    {"SpeedButton69", "SpeedButton"}, {"SpeedButton68", "SpeedButton"},
    {"SpeedButton71", "SpeedButton"}, {"SpeedButton70", "SpeedButton"}, {"Panel4", "Panel"},
    {"Image2", "ImageBox"}, {"Image3", "ImageBox"}, {"Image4", "ImageBox"}, {"Image5", "ImageBox"},
    {"Image6", "ImageBox"}, {"Image7", "ImageBox"}, {"SpeedButton43", "SpeedButton"},
    {"SpeedButton50", "SpeedButton"}, {"SpeedButton49", "SpeedButton"}, {"Label6", "Label"},
    {"Label2", "Label"}, {"Label9", "Label"}, {"Label2a", "Label"}, {"Label29", "Label"},
    {"Label56", "Label"}, {"Label32", "Label"}, {"Label36", "Label"}, {"Edit3", "QLineEdit"},
    {"Edit6", "QLineEdit"}, {"SpeedButton30", "SpeedButton"}, {"SpeedButton35", "SpeedButton"},
    {"Panel34", "Panel"}, {"Label4", "Label"}, {"SpeedButton44", "SpeedButton"},
    {"SpeedButton45", "SpeedButton"}, {"SpeedButton46", "SpeedButton"},
    {"SpeedButton47", "SpeedButton"}, {"SpeedButton48", "SpeedButton"}, {"Image1", "ImageBox"},
    {"Image8", "ImageBox"}, {"SpeedButton55", "SpeedButton"}, {"SpeedButton56", "SpeedButton"},
    {"Label68", "Label"}, {"Label59", "Label"}, {"Label69", "Label"}, {"Label57", "Label"},
    {"Label58", "Label"}, {"Label60", "Label"}, {"Label61", "Label"}, {"Label62", "Label"},
    {"Label63", "Label"}, {"SpeedButton38", "SpeedButton"}, {"SpeedButton57", "SpeedButton"},
    {"SpeedButton58", "SpeedButton"}, {"SpeedButton59", "SpeedButton"},
    {"SpeedButton33", "SpeedButton"}, {"Cont5", "FluentSlider"}, {"Label64", "Label"},
    {"Label70", "Label"}, {"Label67", "Label"}, {"SpeedButton39", "SpeedButton"},
    {"SpeedButton31", "SpeedButton"}, {"SpeedButton42", "SpeedButton"},
    {"SpeedButton54", "SpeedButton"}, {"SpeedButton37", "SpeedButton"},
    {"SpeedButton41", "SpeedButton"}, {"Label83", "Label"}, {"Label84", "Label"}, {"Label53", "Label"},
    {"Label54", "Label"}, {"Label55", "Label"}, {"Button5", "QPushButton"}, {"Button4", "QPushButton"},
    {"Button17", "QPushButton"}, {"BitBtn3", "QPushButton"}, {"Edit1", "QLineEdit"},
    {"ListBox1", "QListWidget"}, {"ListBox4", "QListWidget"}, {"ListBox1_20", "QListWidget"},
    {"ListBox21_40", "QListWidget"}, {"ListBox41_60", "QListWidget"}, {"ListBox61_80", "QListWidget"},
    {"ListBox81_100", "QListWidget"}, {"ListBox1_20a", "QListWidget"},
    {"ListBox21_40a", "QListWidget"}, {"ListBox41_60a", "QListWidget"},
    {"ListBox61_80a", "QListWidget"}, {"ListBox81_100a", "QListWidget"},
    {"Memory_progress", "QProgressBar"}, {"Panel32", "Panel"}, {"SpeedButton32", "SpeedButton"},
    {"SpeedButton34", "SpeedButton"}, {"SpeedButton51", "SpeedButton"},
    {"SpeedButton52", "SpeedButton"}, {"SpeedButton53", "SpeedButton"}, {"Edit4", "QLineEdit"},
    {"Edit5", "QLineEdit"}, {"ComboBox1", "QComboBox"}, {"ComboBox2", "QComboBox"},
    {"ComboBox3", "QComboBox"}, {"ComboBox4", "QComboBox"}, {"CheckBox1", "ThemeCheckBox"},
    {"Panel30", "Panel"}, {"SpeedButton52a", "SpeedButton"}, {"SpeedButton51a", "SpeedButton"},
    {"SpeedButton53a", "SpeedButton"}, {"SpeedButton51a4", "SpeedButton"},
    {"SpeedButton51a1", "SpeedButton"}, {"SpeedButton51a2", "SpeedButton"},
    {"SpeedButton51a3", "SpeedButton"},
};

// Controls that lie on another one on purpose.
const QSet<QSet<QString>> IntendedOverlaps = {
    {"Button4", "Button5"},
    // The two S-meter bars meet with a small overlap, as designed.
    {"BGRAFlashProgressBar1", "BGRAFlashProgressBar2"},
    // Labels lying on the PTT buttons take the buttons' clicks.
    {"SpeedButton43", "Label6"}, {"SpeedButton43", "Label2"},
    {"SpeedButton50", "Label9"}, {"SpeedButton50", "Label2a"},
    // The spectrum picture carries two tiny buttons and its frequency marks.
    {"Image8", "SpeedButton55"}, {"Image8", "SpeedButton56"}, {"Image8", "Label57"},
    {"Image8", "Label60"}, {"Image8", "Label61"}, {"Image8", "Label62"}, {"Image8", "Label63"},
};

// These controls are placed wholly off the design rectangle. The inside test requires them not to
// touch it at all, and the overlap test leaves them out whether or not they are visible.
const QStringList OutsideClientArea = {"Edit1", "ListBox1", "BitBtn3", "Button17"};

// Every test slot makes its own Built, so no test sees geometry or visibility changed by another.
// The form member is declared first, so it is already constructed when the constructor body builds
// the controls onto it.
struct Built {
    QWidget form;
    Form1Controls controls;
    Built() { controls.buildForm1Controls(&form); }
};

// Maps the widget's own origin into form coordinates and keeps its size, so controls nested at any
// depth are compared in one coordinate system. For example, a widget at (5,3) inside a parent
// placed at (100,40) gives a rectangle starting at (105,43).
QRect rectInForm(QWidget* form, QWidget* w)
{
    return QRect(w->mapTo(form, QPoint(0, 0)), w->size());
}

// Named controls of the window (Qt's own inner widgets left out).
QList<QWidget*> namedControls(QWidget* form)
{
    QList<QWidget*> out;
    // findChildren searches recursively, so controls inside panels are included as well as direct
    // children of the form.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QString n = w->objectName();
        // Widgets without an object name are dropped too, so only controls that were given a name
        // are checked.
        if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_")))
            out.append(w);
    }
    return out;
}

// True only when a is a strict ancestor of b: the walk starts at b's parent, so a widget is never
// its own ancestor, and it stops with false when a window without a parent is reached.
bool isAncestor(QWidget* a, QWidget* b)
{
    for (QWidget* p = b->parentWidget(); p; p = p->parentWidget())
        if (p == a)
            return true;
    return false;
}

} // namespace

class TestFrontPanelLayout : public QObject {
    Q_OBJECT
private slots:
    void everyControlExistsWithItsKind();
    void visibleControlsLieInsideTheDesign();
    void visibleControlsDoNotOverlap();
    void connectAndDisconnectShareOnePlace();
    void memoryViewCoversTheLowerPanel();
    void startStateOfTheForm();
    void screenshot();
};

// Checks the form's size first, then every table row, then the frequency digits returned by
// frequencyDigits.
void TestFrontPanelLayout::everyControlExistsWithItsKind()
{
    Built b;
    QCOMPARE(b.form.size(), QSize(Form1Controls::DesignWidth, Form1Controls::DesignHeight));
    QSet<QString> seen;
    for (const Expected& e : Controls) {
        const QString name = QLatin1String(e.name);
        // A name listed twice in the table fails here, before it could be looked up a second time.
        QVERIFY2(!seen.contains(name), qPrintable(name));
        seen.insert(name);
        // A count of exactly one catches both a missing control and two widgets that share one
        // name.
        const QList<QWidget*> found = b.form.findChildren<QWidget*>(name);
        QVERIFY2(found.size() == 1, qPrintable(name + QStringLiteral(": found %1").arg(found.size())));
        // inherits goes through the meta-object system. On failure the message prints the class
        // name the meta-object reports, which shows what was built instead.
        QVERIFY2(found.first()->inherits(e.className),
                 qPrintable(name + QStringLiteral(" is a ") + found.first()->metaObject()->className()));
    }
    // The frequency digits in display order, each one character.
    const QList<DigitEdit*> digits = b.controls.frequencyDigits();
    // Nine names, from the first digit on the left to the last on the right. SpinEdit18 is in the
    // control table but not among the frequency digits.
    const char* order[9] = {"SpinEdit19", "SpinEdit2", "SpinEdit1", "SpinEdit4", "SpinEdit5",
                            "SpinEdit6", "SpinEdit7", "SpinEdit3", "SpinEdit15"};
    QCOMPARE(digits.size(), 9);
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(digits[i]->objectName(), QLatin1String(order[i]));
        QCOMPARE(digits[i]->text(), QStringLiteral("0"));
        // Each x must be strictly smaller than the next digit's x. The last digit is compared with
        // 10000, which lies beyond any position in the design, so only eight real comparisons
        // constrain the order.
        QVERIFY(digits[i]->x() < (i < 8 ? digits[i + 1]->x() : 10000));
    }
}

void TestFrontPanelLayout::visibleControlsLieInsideTheDesign()
{
    Built b;
    const QRect design(0, 0, Form1Controls::DesignWidth, Form1Controls::DesignHeight);
    for (QWidget* w : namedControls(&b.form)) {
        const QRect r = rectInForm(&b.form, w);
        // Off-design controls are tested before the visibility check, so they are held outside the
        // design even while hidden.
        if (OutsideClientArea.contains(w->objectName())) {
            QVERIFY2(!r.intersects(design), qPrintable(w->objectName()));
            continue;
        }
        // isVisibleTo is also false for a control inside a hidden parent, so whole hidden groups
        // are skipped and only what shows with the form is checked.
        if (!w->isVisibleTo(&b.form))
            continue;
        // QRect::right() and bottom() are left + width - 1 and top + height - 1. A control ending
        // exactly at the edge passes: at x 830 with width 10, right() is 839, which is below a
        // width of 840. The top edge is checked separately so that one control can be exempt.
        QVERIFY2(r.left() >= 0 && r.right() < design.width() && r.bottom() < design.height(),
                 qPrintable(w->objectName() + QStringLiteral(" at %1,%2 %3x%4")
                                .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        // Only the corner menu sign reaches above the window's top edge.
        if (w->objectName() != QLatin1String("Label55"))
            QVERIFY2(r.top() >= 0, qPrintable(w->objectName()));
    }
    // The given places of the design.
    QCOMPARE(rectInForm(&b.form, b.controls.BGRAFlashProgressBar1), QRect(42, 114, 185, 12));
    // In form coordinates the first bar spans x 42 to 226 (42 + 185 - 1), and the second starts at
    // 223. They therefore share four columns, which is the pair listed among the intended
    // overlaps.
    QCOMPARE(rectInForm(&b.form, b.controls.BGRAFlashProgressBar2), QRect(223, 114, 178, 12));
    // This small panel lies inside the first bar's rectangle. It starts hidden, so the overlap
    // test never compares it with the bar.
    QCOMPARE(rectInForm(&b.form, b.controls.Panel10), QRect(44, 116, 2, 8));
    QCOMPARE(rectInForm(&b.form, b.controls.Button1), QRect(661, 255, 75, 25));
    QCOMPARE(rectInForm(&b.form, b.controls.Button15), QRect(746, 287, 76, 25));
    QCOMPARE(rectInForm(&b.form, b.controls.Panel4), QRect(103, 422, 521, 25));
    // Image4 sits 177 pixels right of Panel4's left edge, on the same row and with the same
    // 25-pixel height.
    QCOMPARE(rectInForm(&b.form, b.controls.Image4), QRect(103 + 177, 422, 74, 25));
    // Only the size is fixed for this picture; its position is left free.
    QCOMPARE(rectInForm(&b.form, b.controls.Image8).size(), QSize(160, 60));
    // Unlike the checks above, these use size() or geometry(), which are relative to the parent,
    // not mapped into the form.
    QCOMPARE(b.controls.SpeedButton43->size(), QSize(57, 41));
    QCOMPARE(b.controls.Panel5->size(), QSize(426, 68));
    // Both panels have the same geometry in their parent's coordinates. Panel11 starts hidden, so
    // the overlap test does not compare the two.
    QCOMPARE(b.controls.Panel11->geometry(), b.controls.Panel5->geometry());
    // Design values that the window enlargement restores.
    QCOMPARE(b.controls.Panel35->geometry().topLeft(), QPoint(279, 33));
    QCOMPARE(b.controls.Panel35->height(), 15);
    QCOMPARE(b.controls.SpinEdit18->x(), 359);
    QCOMPARE(b.controls.SpeedButton1->y(), 79);
    // A negative y puts this label partly above the form's top edge. It is the only control exempt
    // from the top-edge check above.
    QCOMPARE(b.controls.Label55->y(), -18);
    // Panel27 is not in this list, so it may have its own row and height.
    for (Panel* p : {b.controls.Panel28, b.controls.Panel20, b.controls.Panel21, b.controls.Panel22,
                     b.controls.Panel23, b.controls.Panel24, b.controls.Panel25, b.controls.Panel26}) {
        QCOMPARE(p->y(), 25);
        QCOMPARE(p->height(), 52);
    }
}

// Each unordered pair of visible named controls is compared once, because j starts after i. The
// work grows with the square of the control count.
void TestFrontPanelLayout::visibleControlsDoNotOverlap()
{
    Built b;
    QList<QWidget*> visible;
    for (QWidget* w : namedControls(&b.form))
        if (w->isVisibleTo(&b.form) && !OutsideClientArea.contains(w->objectName()))
            visible.append(w);
    for (int i = 0; i < visible.size(); ++i) {
        for (int j = i + 1; j < visible.size(); ++j) {
            QWidget* a = visible[i];
            QWidget* c = visible[j];
            // A nested control always lies within its ancestor, so parent and child pairs are
            // skipped. Siblings inside one panel are still compared with each other.
            if (isAncestor(a, c) || isAncestor(c, a))
                continue;
            // The pair is built as an unordered QSet of two names, so the lookup matches whichever
            // of the two comes first in the list.
            if (IntendedOverlaps.contains({a->objectName(), c->objectName()}))
                continue;
            const QRect ra = rectInForm(&b.form, a);
            const QRect rc = rectInForm(&b.form, c);
            // Rectangles that only meet edge to edge, with one starting at the other's right() +
            // 1, do not intersect. Neighbouring controls may therefore touch, and an empty
            // rectangle never fails.
            QVERIFY2(!ra.intersects(rc),
                     qPrintable(a->objectName() + QStringLiteral(" overlaps ") + c->objectName()));
        }
    }
}

// geometry() is relative to each parent, so equal values mean the two buttons occupy one place.
// Only the Connect button shows at start.
void TestFrontPanelLayout::connectAndDisconnectShareOnePlace()
{
    Built b;
    QCOMPARE(b.controls.Button4->geometry(), b.controls.Button5->geometry());
    QVERIFY(b.controls.Button5->isVisibleTo(&b.form));
    QVERIFY(!b.controls.Button4->isVisibleTo(&b.form));
    QCOMPARE(b.controls.Button5->text(), QStringLiteral("Connect"));
    QCOMPARE(b.controls.Button4->text(), QStringLiteral("Disconnect"));
}

void TestFrontPanelLayout::memoryViewCoversTheLowerPanel()
{
    Built b;
    Form1Controls& c = b.controls;
    // The view as the memory handlers show it at design size.
    c.Panel30->setGeometry(c.Panel30->x(), 145, c.Panel30->width(), 302);
    QList<QWidget*> view{c.Panel30, c.Panel32, c.Memory_progress};
    // Every memory name list and number column belongs to the view as well as the two panels and
    // the progress bar.
    for (QListWidget* l : c.memoryNameLists() + c.memoryNumberColumns())
        view.append(l);
    const QRect area(0, 145, Form1Controls::DesignWidth, 302);
    for (QWidget* w : view) {
        // Each part is shown before it is checked. QRect::contains with a rectangle requires the
        // whole control to lie within the area.
        w->show();
        QVERIFY2(area.contains(rectInForm(&b.form, w)), qPrintable(w->objectName()));
    }
    // For widgets, Qt keeps children() in stacking order, with raised widgets at the end. A higher
    // index among the form's direct children therefore means drawn above.
    const QObjectList order = b.form.children();
    // Climbs to the ancestor that is a direct child of the form, and returns the widget itself
    // when it already is one. Stacking is compared between these direct children.
    auto topLevel = [&](QWidget* w) {
        while (w->parentWidget() != &b.form)
            w = w->parentWidget();
        return w;
    };
    // Every visible named control that overlaps a view part and is not inside it must either
    // belong to the view or sit lower in the form's stacking order.
    for (QWidget* w : view) {
        for (QWidget* other : namedControls(&b.form)) {
            if (view.contains(other) || isAncestor(w, other) || !other->isVisibleTo(&b.form)
                || !rectInForm(&b.form, w).intersects(rectInForm(&b.form, other)))
                continue;
            // Whatever the view covers lies beneath it.
            QVERIFY2(view.contains(topLevel(other)) || order.indexOf(w) > order.indexOf(topLevel(other)),
                     qPrintable(w->objectName() + QStringLiteral(" under ") + other->objectName()));
        }
    }
    // Parts of the view must not overlap one another, with the single exception of the progress
    // bar and the editor row.
    for (int i = 0; i < view.size(); ++i)
        for (int j = i + 1; j < view.size(); ++j) {
            // The progress bar runs along the editor row's top edge.
            if (QSet<QWidget*>{view[i], view[j]} == QSet<QWidget*>{c.Memory_progress, c.Panel32})
                continue;
            QVERIFY(!rectInForm(&b.form, view[i]).intersects(rectInForm(&b.form, view[j])));
        }
    // The progress bar must come later among the form's children than Panel32, so it is drawn over
    // the row it runs along.
    QVERIFY(order.indexOf(c.Memory_progress) > order.indexOf(c.Panel32));
    // All twenty channels of a list show without scrolling.
    for (QListWidget* l : c.memoryNameLists() + c.memoryNumberColumns()) {
        // Lists are padded to twenty placeholder rows. Twenty times the first row's height hint
        // must then fit in the contents: with a 15-pixel row, at least 300 pixels are needed.
        while (l->count() < 20)
            l->addItem(QStringLiteral("CHANNEL"));
        QVERIFY2(l->contentsRect().height() >= 20 * l->sizeHintForRow(0), qPrintable(l->objectName()));
    }
    // The view is switched off again by a button it does not cover.
    for (QWidget* w : view)
        QVERIFY(!rectInForm(&b.form, w).intersects(rectInForm(&b.form, c.SpeedButton39)));
}

void TestFrontPanelLayout::startStateOfTheForm()
{
    Built b;
    // A const reference is enough because the checks below only read the controls.
    const Form1Controls& c = b.controls;
    // Hidden at design.
    for (QWidget* w : std::initializer_list<QWidget*>{
             c.Label84, c.Panel10, c.Panel33, c.Panel11, c.Label8, c.Label34, c.Label2, c.Label2a, c.Label32,
             c.Label36, c.Label39, c.Label42, c.Label70, c.Image1, c.ListBox4, c.Memory_progress, c.Panel30,
             c.Panel32, c.ListBox1_20a, c.ListBox81_100a, c.ListBox1_20, c.SpeedButton37, c.SpeedButton41})
        QVERIFY2(!w->isVisibleTo(&b.form), qPrintable(w->objectName()));
    // Slider ranges and positions of the design.
    const struct { FluentSlider* s; int min, max, value; } sliders[] = {
        {c.BCFluentSlider1, 0, 255, 128}, {c.BCFluentSlider2, 0, 255, 128}, {c.BCFluentSlider3, 5, 100, 52},
        {c.Cont1a, 1, 320, 1}, {c.Cont1, 1, 320, 1}, {c.Cont2, 1, 15, 1}, {c.Cont3, -120, 120, 0},
        {c.Cont4, 9, 21, 9}, {c.Cont6, 0, 100, 0}, {c.Cont5, 0, 75, 37}};
    // Minimum, maximum and value are compared separately, so a failure names the property that
    // differs.
    for (const auto& s : sliders) {
        QCOMPARE(s.s->minimum(), s.min);
        QCOMPARE(s.s->maximum(), s.max);
        QCOMPARE(s.s->value(), s.value);
    }
    // Texts the rest of the program starts from.
    QCOMPARE(c.Edit3->text(), QStringLiteral("60"));
    // Nine zero characters, the same count as the nine frequency digits.
    QCOMPARE(c.Edit6->text(), QStringLiteral("000000000"));
    for (QLineEdit* e : {c.Edit7, c.Edit8, c.Edit9})
        QCOMPARE(e->text(), QStringLiteral("145.0"));
    QCOMPARE(c.SpeedButton57->text(), QStringLiteral("🔈"));
    // The caption contains a carriage return between its two words, and it is compared exactly.
    QCOMPARE(c.SpeedButton51a->text(), QStringLiteral("Save\rfile"));
    QCOMPARE(c.Label39->text(), QStringLiteral("100"));
    QCOMPARE(c.ComboBox2->currentText(), QStringLiteral("C4FM"));
    // Fifty entries with no selection: currentIndex is -1 until something is chosen.
    QCOMPARE(c.ComboBox4->count(), 50);
    QCOMPARE(c.ComboBox4->currentIndex(), -1);
    // Index 19 is the twentieth row, the last of this list's twenty.
    QCOMPARE(c.ListBox81_100->item(19)->text(), QStringLiteral("100"));
    // VFO is bold from the form; it is not "on" in the toggle sense.
    QVERIFY(c.Button6->font().bold());
    // Bold text and the toggle state are separate: the button is drawn bold while isOn stays
    // false.
    QVERIFY(!c.Button6->isOn());
    // No mode button starts switched on.
    for (SpeedButton* m : c.modeButtons())
        QVERIFY(!m->isOn());
    // Captions exactly as the rest of the program compares them.
    QCOMPARE(c.Button9->text(), QStringLiteral("MR CH  ▲"));
    QCOMPARE(c.Button18->text(), QStringLiteral("AGC-AUTO"));
    QCOMPARE(c.B_70cm->text(), QStringLiteral("70cm"));
    QCOMPARE(c.B_20m1->text(), QStringLiteral("*"));
}

// grab renders the form into a pixmap without showing it. The image must have exactly the design
// size.
void TestFrontPanelLayout::screenshot()
{
    Built b;
    const QImage image = b.form.grab().toImage();
    QCOMPARE(image.size(), QSize(Form1Controls::DesignWidth, Form1Controls::DesignHeight));
    const QString path = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    // A file is written only when the environment variable holds a directory, so ordinary runs
    // leave nothing behind.
    if (!path.isEmpty())
        QVERIFY(image.save(QDir(path).filePath(QStringLiteral("front_panel.png"))));
}

QTEST_MAIN(TestFrontPanelLayout)
#include "tst_front_panel_layout.moc"
