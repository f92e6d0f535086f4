// The main window's controls at their design places. Positions are given in
// window coordinates of the 840-pixel design; a control inside a container
// panel is placed by the same window coordinates (see place()), so the
// numbers below read as one map of the front panel:
//
//   y   0..102  frequency digits with their step buttons | channel name,
//               quick frequencies, shift and tone | RF GAIN, RX VOLUME, TX POWER
//   y 102..145  S-meter with its scales              | Semi-REV
//   y 150..250  mode row, band block                 | PTT, Rx/Tx, TOT, meters
//   y 254..280  VFO / MEMORY / scan row              | TX Equalizer, power
//   y 287..345  mini spectrum                        | receiver switches
//   y 350..447  split edit | DSP sliders over their pictures | tuner
//   y 452..476  tool openers, audio, recording, connect
//
// The memory view (hidden at start) covers y 145..447 when it is switched on.

#include "panel/form1_controls.h"

#include "app/util.h"
#include "radio/tone_tables.h"

#include <QFont>
#include <QRegularExpressionValidator>
#include <QWidget>

namespace {

// Design colours ($BBGGRR).
constexpr std::uint32_t DigitColour = 0x9E5A00;  // normal frequency colour
// Fill of the first S-meter bar and of the main bar of each of the four transmit meters.
constexpr std::uint32_t BarNormal = 0xE2A366;
// Fill of the second S-meter bar and of the short extra bars beside SWR and VDD.
constexpr std::uint32_t BarWarning = 0x4040FF;
// Text colour of every ▲ and ▼ step button over the nine frequency digits.
constexpr std::uint32_t StepGrey = 0x808080;

// Family for every pixelFont call and for the memory lists' point-sized font. The form's own base
// font is 11 pixels of it.
const QString FontFamily = QStringLiteral("DejaVu Sans");

// Sizes are in pixels, like every geometry in this file, so captions keep their fit to the
// fixed-size controls. The memory lists are the one place that uses a point size instead.
QFont pixelFont(int px, bool bold = false, const QString& family = FontFamily)
{
    QFont f(family);
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Qt parent ownership deletes the widget with its parent, so none of these widgets needs deleting
// by hand. Every caller passes a name equal to the member it fills, except the few unnamed
// captions, which are renamed right after.
template <class T>
T* make(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Geometry in window coordinates, whatever the parent.
void place(QWidget* form, QWidget* w, int x, int y, int width, int height)
{
    // Converts the design's window coordinates into the parent's local ones. For example, Panel2
    // sits at x 384, so Label30 at window x 386 gets local x 2. mapTo adds up all ancestors, so
    // the DTMF keys inside Panel12 inside Panel11 work too. It reads the parent's current
    // geometry, so a container must be placed before any of its children.
    QPoint origin(0, 0);
    if (QWidget* p = w->parentWidget(); p && p != form)
        origin = p->mapTo(form, QPoint(0, 0));
    w->setGeometry(x - origin.x(), y - origin.y(), width, height);
}

// The pattern also accepts an empty string, so a field can be cleared while typing. The validator
// is parented to the edit and dies with it.
QValidator* digitsOnly(QObject* owner)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), owner);
}

} // namespace

// Stringizing the member gives the object name, so for these widgets the object name always equals
// the member name.
#define MAKE(Type, member, parent) (member = make<Type>((parent), #member))

// Later siblings stack above earlier ones. The hidden overlays are made after the controls they
// cover: Panel11 over the band block, Panel33 over the digits, and Panel32 and the lists over the
// lower rows. This means the order of the sections matters as well as their coordinates.
void Form1Controls::buildForm1Controls(QWidget* form)
{
    // Every child that is not given its own font inherits this 11-pixel one.
    form->setFont(pixelFont(11));
    // The form cannot be resized, so all coordinates below stay valid. Anything placed at
    // DesignWidth or beyond lies outside the visible client area.
    form->setFixedSize(DesignWidth, DesignHeight);

    // Returns the member it filled so a call can be chained. The default is a raised button; true
    // gives the flat look used for the small arrow buttons.
    auto button = [&](SpeedButton*& member, const char* name, QWidget* parent, const QString& caption,
                      int x, int y, int w, int h, bool flat = false) {
        member = make<SpeedButton>(parent, name);
        member->setText(caption);
        member->setFlat(flat);
        place(form, member, x, y, w, h);
        return member;
    };
    // The default alignment is left and vertically centred. Pass centred, or an explicit right
    // alignment, for value and tick labels.
    auto label = [&](Label*& member, const char* name, QWidget* parent, const QString& caption,
                     int x, int y, int w, int h, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        member = make<Label>(parent, name);
        member->setText(caption);
        member->setAlignment(align);
        place(form, member, x, y, w, h);
        return member;
    };
    auto panel = [&](Panel*& member, const char* name, QWidget* parent, int x, int y, int w, int h) {
        member = make<Panel>(parent, name);
        place(form, member, x, y, w, h);
        return member;
    };
    // Shared by the value labels, arrows and tick labels that must sit centred in their cells.
    auto centred = Qt::AlignCenter;
    // Given to every slider value label. The wheel over a label steps its control, since
    // setupDspSliders connects Label::mouseWheel to dspWheel.
    const QString wheelHint = QStringLiteral("Use the mouse wheel to change the value.");

    // ---------------------------------------------------------------- digits
    panel(Panel9, "Panel9", form, 0, 0, 382, 102);
    {
        // Each cell pairs a digit with its step buttons. The pointer-to-member fields let one
        // table both create a widget and store it in its member.
        struct Cell {
            DigitEdit** digit;
            const char* name;
            int x, w;
            SpeedButton** up;
            const char* upName;
            SpeedButton** down;
            const char* downName;
        };
        // Listed left to right; x and w are window coordinates. The first six are the large
        // digits, the last three the small ones, and frequencyDigits returns the same order.
        const Cell cells[9] = {
            {&SpinEdit19, "SpinEdit19", 6, 40, &SpeedButton3, "SpeedButton3", &SpeedButton4, "SpeedButton4"},
            {&SpinEdit2, "SpinEdit2", 49, 40, &SpeedButton5, "SpeedButton5", &SpeedButton14, "SpeedButton14"},
            {&SpinEdit1, "SpinEdit1", 92, 40, &SpeedButton7, "SpeedButton7", &SpeedButton15, "SpeedButton15"},
            {&SpinEdit4, "SpinEdit4", 144, 40, &SpeedButton8, "SpeedButton8", &SpeedButton16, "SpeedButton16"},
            {&SpinEdit5, "SpinEdit5", 187, 40, &SpeedButton9, "SpeedButton9", &SpeedButton17, "SpeedButton17"},
            {&SpinEdit6, "SpinEdit6", 230, 40, &SpeedButton10, "SpeedButton10", &SpeedButton18, "SpeedButton18"},
            {&SpinEdit7, "SpinEdit7", 283, 24, &SpeedButton11, "SpeedButton11", &SpeedButton19, "SpeedButton19"},
            {&SpinEdit3, "SpinEdit3", 309, 24, &SpeedButton12, "SpeedButton12", &SpeedButton20, "SpeedButton20"},
            {&SpinEdit15, "SpinEdit15", 335, 24, &SpeedButton13, "SpeedButton13", &SpeedButton21, "SpeedButton21"},
        };
        for (int i = 0; i < 9; ++i) {
            const Cell& c = cells[i];
            // Large digits are 56 pixels in a 52-high box at y 25, and small ones 40 pixels in a
            // 44-high box at y 33. Both therefore end at y 77 (25+52 and 33+44), so the baselines
            // of all nine line up.
            const bool big = i < 6;
            DigitEdit* d = make<DigitEdit>(Panel9, c.name);
            *c.digit = d;
            d->setDigitPixelSize(big ? 56 : 40);
            d->setFontColour(util::bgr(DigitColour));
            if (big)
                place(form, d, c.x, 25, c.w, 52);
            else
                place(form, d, c.x, 33, c.w, 44);
            // Centres a 20-pixel button over its digit. For example, x 6 and w 40 give 6 + 10 =
            // 16, while a small digit at 283 with w 24 gives 285.
            const int bx = c.x + (c.w - 20) / 2;
            // ▲ at y 3 to 23 and ▼ at y 79 to 99 sit just outside the digit band 25 to 77.
            button(*c.up, c.upName, Panel9, QStringLiteral("▲"), bx, 3, 20, 20, true);
            button(*c.down, c.downName, Panel9, QStringLiteral("▼"), bx, 79, 20, 20, true);
            for (SpeedButton* b : {*c.up, *c.down}) {
                b->setFontColour(util::bgr(StepGrey));
                b->setFont(pixelFont(10));
            }
        }
        // Separators between the digits (top 25, height 52 at design size).
        struct Sep { Panel** p; const char* name; int x; };
        // Each separator fills the gap between two digits. SpinEdit19 ends at 46 and SpinEdit2
        // starts at 49, so Panel28 is 3 wide. Among the small digits, 283 + 24 = 307 leaves 2
        // pixels before 309, hence the width test on x >= 307.
        const Sep seps[8] = {{&Panel28, "Panel28", 46}, {&Panel20, "Panel20", 89},
                             {&Panel21, "Panel21", 132}, {&Panel22, "Panel22", 184},
                             {&Panel23, "Panel23", 227}, {&Panel24, "Panel24", 270},
                             {&Panel25, "Panel25", 307}, {&Panel26, "Panel26", 333}};
        for (const Sep& s : seps)
            panel(*s.p, s.name, Panel9, s.x, 25, s.x >= 307 ? 2 : 3, 52);
        // It sits in the gap after SpinEdit1 (92 to 132) and Panel21 (132 to 135), before
        // SpinEdit4 at 144, and takes the digits' colour.
        panel(Panel27, "Panel27", Panel9, 136, 68, 6, 6); // decimal point
        Panel27->setColour(util::bgr(DigitColour));
        // Fills part of the gap between SpinEdit6, which ends at 270, and the first small digit at
        // 283.
        panel(Panel35, "Panel35", Panel9, 279, 33, 4, 15);
        // Not one of the nine frequency digits and left out of frequencyDigits. It fills 359 to
        // 375, just right of SpinEdit15 (335 to 359).
        SpinEdit18 = make<DigitEdit>(Panel9, "SpinEdit18");
        SpinEdit18->setText(QString());
        SpinEdit18->setColour(Qt::white);
        place(form, SpinEdit18, 359, 25, 16, 52);
    }

    // --------------------------------------------------------------- S-meter
    panel(Panel29, "Panel29", form, 0, 102, 412, 42);
    // The S-meter is two bars with back-to-back ranges, 35 to 130 and 131 to 240. Each starts at
    // its minimum, so both show empty until a value arrives. The second bar starts at x 223, four
    // pixels before the first ends at 227.
    MAKE(BarMeter, BGRAFlashProgressBar1, Panel29);
    place(form, BGRAFlashProgressBar1, 42, 114, 185, 12);
    BGRAFlashProgressBar1->setRange(35, 130);
    BGRAFlashProgressBar1->setValue(35);
    BGRAFlashProgressBar1->setBarColour(util::bgr(BarNormal));
    MAKE(BarMeter, BGRAFlashProgressBar2, Panel29);
    place(form, BGRAFlashProgressBar2, 223, 114, 178, 12);
    BGRAFlashProgressBar2->setRange(131, 240);
    BGRAFlashProgressBar2->setValue(131);
    BGRAFlashProgressBar2->setBarColour(util::bgr(BarWarning));
    for (BarMeter* b : {BGRAFlashProgressBar1, BGRAFlashProgressBar2}) {
        b->setToolTip(QStringLiteral("Click to turn on/off the peak hold."));
        b->setCursor(Qt::PointingHandCursor);
    }
    // The tick texts are spaced with blanks to fall under the bar marks at 9 pixels. A different
    // font, size or label width moves them off the marks.
    label(Label10, "Label10", Panel29, QStringLiteral("0    1     2    3     4    5    6    7     8     9"),
          42, 127, 181, 13);
    label(Label14, "Label14", Panel29, QStringLiteral("   +20dB         +40dB         +60dB"), 227, 127, 174, 13);
    for (Label* l : {Label10, Label14})
        l->setFont(pixelFont(9));

    // ------------------------------------- channel name, quick freqs, shift, tone
    panel(Panel2, "Panel2", form, 384, 0, 252, 102);
    label(Label30, "Label30", Panel2, QStringLiteral(" "), 386, 4, 196, 24);
    Label30->setFont(pixelFont(16, true));
    label(Label72, "Label72", Panel2, QStringLiteral("⯈"), 584, 4, 22, 24, centred);
    Label72->setFont(pixelFont(16));
    Label72->setCursor(Qt::PointingHandCursor);
    {
        // Three quick-frequency groups, each 84 pixels apart (x0 = 384, 468, 552). In each, the
        // mark, the 44-wide edit at x0+12 and the 26-wide Set button at x0+57 end at x0+83, one
        // pixel short of the next group.
        QLineEdit** edits[3] = {&Edit7, &Edit8, &Edit9};
        const char* editNames[3] = {"Edit7", "Edit8", "Edit9"};
        SpeedButton** sets[3] = {&SpeedButton80, &SpeedButton81, &SpeedButton82};
        const char* setNames[3] = {"SpeedButton80", "SpeedButton81", "SpeedButton82"};
        const QString marks[3] = {QStringLiteral("f₁"), QStringLiteral("f₂"), QStringLiteral("f₃")};
        for (int k = 0; k < 3; ++k) {
            const int x0 = 384 + 84 * k;
            Label* mark = nullptr;
            // These marks are not kept in members. label() is handed an empty name and the object
            // name LabelF1 to LabelF3 is set afterwards.
            label(mark, "", Panel2, marks[k], x0, 33, 12, 16);
            mark->setObjectName(QStringLiteral("LabelF%1").arg(k + 1));
            *edits[k] = make<QLineEdit>(Panel2, editNames[k]);
            QLineEdit* e = *edits[k];
            // There is no validator, because the tooltip allows a period or a comma as the
            // separator. Ten characters is the only limit on what is typed.
            e->setText(QStringLiteral("145.0"));
            e->setMaxLength(10);
            e->setAlignment(Qt::AlignCenter);
            e->setToolTip(QStringLiteral("Enter the frequency in MHz. Use a period or comma as the separator."));
            e->setContextMenuPolicy(Qt::NoContextMenu);
            place(form, e, x0 + 12, 30, 44, 22);
            button(*sets[k], setNames[k], Panel2, QStringLiteral("Set"), x0 + 57, 30, 26, 22);
        }
    }
    button(SpeedButton27, "SpeedButton27", Panel2, QStringLiteral("Simplex"), 384, 56, 62, 22);
    button(SpeedButton28, "SpeedButton28", Panel2, QStringLiteral("Minus"), 448, 56, 52, 22);
    button(SpeedButton29, "SpeedButton29", Panel2, QStringLiteral("Plus"), 502, 56, 48, 22);
    button(SpeedButton1, "SpeedButton1", Panel2, QStringLiteral("ENC OFF"), 384, 79, 66, 22);
    label(Label15, "Label15", Panel2, QStringLiteral("     "), 454, 82, 64, 16, centred);
    label(Label16, "Label16", Panel2, QString(), 520, 82, 40, 16);
    // The list is spelled out as QWidget* because a braced list of SpeedButton* and Label* could
    // not deduce one element type.
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, Label15, Label16})
        w->setToolTip(QStringLiteral("Click to change encoder settings."));
    Label15->setCursor(Qt::PointingHandCursor);
    Label16->setCursor(Qt::PointingHandCursor);
    button(SpeedButton36, "SpeedButton36", form, QStringLiteral("Semi-REV"), 416, 110, 70, 22);
    button(SpeedButton40, "SpeedButton40", form, QStringLiteral("S"), 488, 110, 22, 22);
    SpeedButton40->setToolTip(QStringLiteral("Click to change the offset settings for the Semi-REV function."));

    // ------------------------------------------------------ main sliders
    {
        // One row of the top-right slider block: caption, ◀, value label, ▶ and the slider under
        // them.
        struct Group {
            Label** caption; const char* captionName; const char* text;
            SpeedButton** down; const char* downName;
            Label** value; const char* valueName; const char* valueText;
            SpeedButton** up; const char* upName;
            FluentSlider** slider; const char* sliderName; int min, max, pos;
        };
        // RF GAIN and RX VOLUME run 0 to 255 from 128, and TX POWER runs 5 to 100 from 52. Each
        // value label starts with the same number as its slider. partsOf in the slider code pairs
        // these same sliders, labels and buttons.
        const Group groups[3] = {
            {&Label27, "Label27", "RF GAIN", &SpeedButton76, "SpeedButton76", &Label1, "Label1", "128",
             &SpeedButton77, "SpeedButton77", &BCFluentSlider1, "BCFluentSlider1", 0, 255, 128},
            {&Label28, "Label28", "RX VOLUME", &SpeedButton74, "SpeedButton74", &Label11, "Label11", "128",
             &SpeedButton75, "SpeedButton75", &BCFluentSlider2, "BCFluentSlider2", 0, 255, 128},
            {&Label13, "Label13", "TX POWER", &SpeedButton78, "SpeedButton78", &Label12, "Label12", "52",
             &SpeedButton79, "SpeedButton79", &BCFluentSlider3, "BCFluentSlider3", 5, 100, 52},
        };
        for (int g = 0; g < 3; ++g) {
            const Group& s = groups[g];
            // Rows at y 24, 64 and 104. The slider sits 20 below the caption and is 18 high, so
            // the last one ends at 142, just above the mode row.
            const int y0 = 24 + 40 * g;
            label(*s.caption, s.captionName, form, QLatin1String(s.text), 644, y0 + 2, 84, 16);
            (*s.caption)->setFont(pixelFont(10, true));
            button(*s.down, s.downName, form, QStringLiteral("◀"), 730, y0, 20, 20, true);
            label(*s.value, s.valueName, form, QLatin1String(s.valueText), 751, y0 + 2, 38, 16, centred);
            (*s.value)->setToolTip(wheelHint);
            button(*s.up, s.upName, form, QStringLiteral("▶"), 790, y0, 20, 20, true);
            *s.slider = make<FluentSlider>(form, s.sliderName);
            (*s.slider)->setRange(s.min, s.max);
            (*s.slider)->setValue(s.pos);
            place(form, *s.slider, 644, y0 + 20, 168, 18);
        }
        // Hidden, but dspStep reads it as the upper bound for TX POWER steps. Its text must stay a
        // whole number, or a TX POWER step throws and, on ◀, shows the error box.
        label(Label39, "Label39", form, QStringLiteral("100"), 700, 4, 24, 16);
        Label39->hide();
    }

    // ------------------------------------------------------- menu sign
    label(Label53, "Label53", form, QStringLiteral("-"), 816, 3, 20, 8, centred);
    label(Label54, "Label54", form, QStringLiteral("-"), 816, 11, 20, 8, centred);
    // From y -18 to -1 this label lies wholly above the window's top edge, so at this geometry
    // none of it shows.
    label(Label55, "Label55", form, QStringLiteral("-"), 816, -18, 20, 17, Qt::AlignHCenter | Qt::AlignBottom);
    for (Label* l : {Label53, Label54, Label55}) {
        l->setFont(pixelFont(16, true));
        l->setCursor(Qt::PointingHandCursor);
    }

    // ---------------------------------------------------------- mode row
    {
        // The array order is the on-screen order left to right, not the numeric order of the
        // names, and modeButtons returns the same list. widthGroup and WidthText treat
        // SpeedButton2 and 6 as SSB, and 23, 60, 61 and 24 as the CW and data group.
        SpeedButton** modes[10] = {&SpeedButton2, &SpeedButton6, &SpeedButton22, &SpeedButton23, &SpeedButton60,
                                   &SpeedButton61, &SpeedButton24, &SpeedButton83, &SpeedButton25, &SpeedButton26};
        const char* names[10] = {"SpeedButton2", "SpeedButton6", "SpeedButton22", "SpeedButton23", "SpeedButton60",
                                 "SpeedButton61", "SpeedButton24", "SpeedButton83", "SpeedButton25", "SpeedButton26"};
        const char* captions[10] = {"LSB", "USB", "AM", "CW-L", "CW-U", "D-LSB", "D-USB", "D-FM", "FM", "C4FM"};
        // 43-pixel pitch with 42-pixel buttons leaves a one-pixel gap. The tenth button ends at 8
        // + 387 + 42 = 437.
        for (int i = 0; i < 10; ++i)
            button(*modes[i], names[i], form, QLatin1String(captions[i]), 8 + 43 * i, 150, 42, 24);
    }

    // ------------------------------------------------- band block and keypad
    panel(Panel5, "Panel5", form, 8, 178, 426, 68);
    Panel5->setBevel(true);
    label(Label5, "Label5", Panel5, QStringLiteral("Band"), 12, 179, 60, 14);
    label(Label74, "Label74", Panel5, QStringLiteral("▶ DTMF"), 364, 179, 66, 14, Qt::AlignRight | Qt::AlignVCenter);
    Label74->setCursor(Qt::PointingHandCursor);
    {
        // Two rows of eight in row-major order, at x = 11 + 52 * (i % 8) and y 194 or 220.
        // bandButtons returns this same order.
        SpeedButton** bands[16] = {&B_160m, &B_80m, &B_60m, &B_40m, &B_30m, &B_20m, &B_17m, &B_MW,
                                   &B_15m, &B_12m, &B_11m, &B_10m, &B_6m, &B_2m, &B_70cm, &B_AIR};
        const char* names[16] = {"B_160m", "B_80m", "B_60m", "B_40m", "B_30m", "B_20m", "B_17m", "B_MW",
                                 "B_15m", "B_12m", "B_11m", "B_10m", "B_6m", "B_2m", "B_70cm", "B_AIR"};
        const char* captions[16] = {"160m", "80m", "60m", "40m", "30m", "20m", "17m", "MW",
                                    "15m", "12m", "11m", "10m", "6m", "2m", "70cm", "AIR"};
        for (int i = 0; i < 16; ++i)
            button(*bands[i], names[i], Panel5, QLatin1String(captions[i]), 11 + 52 * (i % 8),
                   i < 8 ? 194 : 220, 50, 24);
    }
    // It has the same rectangle as Panel5 and is created after it, so when shown it covers the
    // band block. Auto-fill paints its background so Panel5's buttons do not show through. It is
    // hidden further down, so the band block is what shows at start.
    panel(Panel11, "Panel11", form, 8, 178, 426, 68);
    Panel11->setBevel(true);
    Panel11->setAutoFillBackground(true);
    label(Label75, "Label75", Panel11, QStringLiteral("DTMF"), 12, 179, 60, 14);
    label(Label73, "Label73", Panel11, QStringLiteral("▶ BAND"), 364, 179, 66, 14, Qt::AlignRight | Qt::AlignVCenter);
    Label73->setCursor(Qt::PointingHandCursor);
    // Row panels inside Panel11. place maps through both levels, so the keys still take plain
    // window coordinates.
    panel(Panel12, "Panel12", Panel11, 8, 194, 426, 24);
    panel(Panel13, "Panel13", Panel11, 8, 220, 426, 24);
    {
        SpeedButton** keys[16] = {&B_160m1, &B_80m1, &B_60m1, &B_40m1, &B_30m1, &B_20m1, &B_17m1, &B_MW1,
                                  &B_15m1, &B_12m1, &B_11m1, &B_10m1, &B_6m1, &B_2m1, &B_70cm1, &B_AIR1};
        const char* names[16] = {"B_160m1", "B_80m1", "B_60m1", "B_40m1", "B_30m1", "B_20m1", "B_17m1", "B_MW1",
                                 "B_15m1", "B_12m1", "B_11m1", "B_10m1", "B_6m1", "B_2m1", "B_70cm1", "B_AIR1"};
        // The member names follow the band button at the same grid place, while the captions are
        // keypad symbols in two rows: 1 2 3 4 5 * A B, then 6 7 8 9 0 # C D.
        const char* captions[16] = {"1", "2", "3", "4", "5", "*", "A", "B", "6", "7", "8", "9", "0", "#", "C", "D"};
        for (int i = 0; i < 16; ++i)
            button(*keys[i], names[i], i < 8 ? Panel12 : Panel13, QLatin1String(captions[i]),
                   11 + 52 * (i % 8), i < 8 ? 194 : 220, 50, 24);
    }
    Panel11->hide();

    // ------------------------------------------------- VFO / memory / scan row
    button(Button6, "Button6", form, QStringLiteral("VFO"), 8, 254, 62, 25);
    {
        QFont f = Button6->font();
        f.setBold(true); // the form shows VFO bold until the radio reports
        Button6->setFont(f);
    }
    button(Button2, "Button2", form, QStringLiteral("MEMORY"), 72, 254, 70, 25);
    button(Button9, "Button9", form, QStringLiteral("MR CH  ▲"), 144, 254, 72, 25);
    button(Button10, "Button10", form, QStringLiteral("MR CH  ▼"), 218, 254, 72, 25);
    button(Button7, "Button7", form, QStringLiteral("SCAN ON"), 292, 254, 70, 25);
    button(Button8, "Button8", form, QStringLiteral("SCAN OFF"), 364, 254, 72, 25);

    // ------------------------------------------------------------ transmit
    button(SpeedButton43, "SpeedButton43", form, QStringLiteral("PTT"), 444, 152, 57, 41);
    SpeedButton43->setFont(pixelFont(16, false));
    SpeedButton43->setToolTip(QStringLiteral("Use the spacebar to turn on/off  PTT."));
    label(Label6, "Label6", form, QStringLiteral("CAT"), 447, 154, 26, 11);
    label(Label2, "Label2", form, QString(), 478, 180, 21, 11, Qt::AlignRight | Qt::AlignVCenter);
    button(SpeedButton50, "SpeedButton50", form, QStringLiteral("PTT"), 505, 152, 57, 41);
    SpeedButton50->setFont(pixelFont(16, false));
    label(Label9, "Label9", form, QStringLiteral("MOX"), 508, 154, 26, 11);
    label(Label2a, "Label2a", form, QString(), 539, 180, 21, 11, Qt::AlignRight | Qt::AlignVCenter);
    for (Label* l : {Label6, Label2, Label9, Label2a}) {
        l->setFont(pixelFont(9));
        l->setCursor(Qt::PointingHandCursor);
    }
    Label2->hide();
    Label2a->hide();
    // Rx, Tx and CAT share the column at x 568, one under another, and all three start hidden.
    label(Label34, "Label34", form, QStringLiteral("Rx"), 568, 150, 40, 22, centred);
    Label34->setFont(pixelFont(18, true));
    Label34->setFontColour(QColor(0, 150, 0));
    Label34->hide();
    label(Label8, "Label8", form, QStringLiteral("Tx"), 568, 173, 40, 22, centred);
    Label8->setFont(pixelFont(18, true));
    Label8->setFontColour(util::bgr(0x0000FF));
    Label8->hide();
    label(Label33, "Label33", form, QStringLiteral("CAT"), 568, 197, 40, 14, centred);
    Label33->hide();
    label(Label29, "Label29", form, QStringLiteral("TOT"), 444, 202, 28, 16);
    // The time-out field starts at 60 and takes up to four digits only.
    MAKE(QLineEdit, Edit3, form);
    Edit3->setText(QStringLiteral("60"));
    Edit3->setAlignment(Qt::AlignCenter);
    Edit3->setMaxLength(4);
    Edit3->setValidator(digitsOnly(Edit3));
    place(form, Edit3, 474, 199, 40, 22);
    button(SpeedButton54, "SpeedButton54", form, QStringLiteral("TX Equalizer"), 444, 226, 100, 22);

    // --------------------------------------------------- transmit meters
    panel(Panel36, "Panel36", form, 612, 148, 224, 104);
    {
        // One transmit meter row. extra is an optional short bar right of the main one; its null
        // is tested before use.
        struct Meter {
            BarMeter** bar; const char* barName; int min, max;
            BarMeter** extra; const char* extraName; int extraMin, extraMax;
            const char* caption; Label** scale; const char* scaleName; const char* scaleText;
        };
        // The SWR scale has no member of its own. The table still needs somewhere to write it, so
        // it lands in this local and is named LabelSwrScale.
        Label* swrScale = nullptr;
        const Meter meters[4] = {
            {&POW_1, "POW_1", 22, 210, nullptr, nullptr, 0, 0, "PO", &Label21, "Label21",
             "0       10    20  30  40  50    75   100"},
            {&ALC_1, "ALC_1", 0, 78, nullptr, nullptr, 0, 0, "ALC", &Label23, "Label23",
             "0       25      50      75      100"},
            {&SWR_1, "SWR_1", 0, 200, &SWR_2, "SWR_2", 0, 200, "SWR", &swrScale, "LabelSwrScale",
             "1          1.5          2          3"},
            {&VDD_1, "VDD_1", 140, 223, &VDD_2, "VDD_2", 140, 223, "VDD", &Label25, "Label25",
             "10     11     12     13     14"},
        };
        for (int i = 0; i < 4; ++i) {
            const Meter& m = meters[i];
            // Rows at y 150, 175, 200 and 225. Each scale label sits 10 below its bar and is 12
            // high, so the last ends at 247, inside Panel36 (148 to 252).
            const int y = 150 + 25 * i;
            Label* caption = nullptr;
            label(caption, "", Panel36, QLatin1String(m.caption), 616, y - 1, 32, 12);
            // For example, the PO row's caption is named "LabelPOCaption".
            caption->setObjectName(QStringLiteral("Label%1Caption").arg(QLatin1String(m.caption)));
            caption->setFont(pixelFont(9, true));
            *m.bar = make<BarMeter>(Panel36, m.barName);
            (*m.bar)->setRange(m.min, m.max);
            (*m.bar)->setValue(m.min);
            (*m.bar)->setBarColour(util::bgr(BarNormal));
            // The main bar spans 650 to 800 and the extra bar 802 to 832, leaving a two-pixel gap.
            place(form, *m.bar, 650, y, 150, 10);
            if (m.extra) {
                *m.extra = make<BarMeter>(Panel36, m.extraName);
                (*m.extra)->setRange(m.extraMin, m.extraMax);
                (*m.extra)->setValue(m.extraMin);
                (*m.extra)->setBarColour(util::bgr(BarWarning));
                place(form, *m.extra, 802, y, 30, 10);
            }
            label(*m.scale, m.scaleName, Panel36, QLatin1String(m.scaleText), 650, y + 10, 184, 12);
            (*m.scale)->setFont(pixelFont(8));
        }
        // The supply bars show their hint only while connected.
        VDD_1->setHintsEnabled(false);
        VDD_2->setHintsEnabled(false);
    }

    // -------------------------------------------------- power and switches
    button(Button1, "Button1", form, QStringLiteral("TRX On/Off"), 661, 255, 75, 25);
    label(Label7, "Label7", form, QStringLiteral("Function"), 196, 291, 76, 16, Qt::AlignRight | Qt::AlignVCenter);
    {
        struct Sw { SpeedButton** b; const char* name; const char* caption; int x, y, w; };
        const Sw sw[11] = {
            {&Button11, "Button11", "NARROW", 279, 287, 75}, {&Button12, "Button12", "WIDE", 279, 319, 75},
            {&Button20, "Button20", "NB", 366, 287, 37},     {&Button19, "Button19", "DNF", 404, 287, 37},
            {&Button16, "Button16", "NOTCH", 366, 319, 75},  {&Button13, "Button13", "ATT", 454, 287, 37},
            {&Button14, "Button14", "IPO", 492, 287, 37},    {&Button21, "Button21", "CONTOUR", 454, 319, 75},
            {&Button18, "Button18", "AGC-AUTO", 541, 287, 74}, {&Button3, "Button3", "DNR", 541, 319, 74},
            {&Button15, "Button15", "LOCK", 746, 287, 76},
        };
        // All eleven switches are 25 high. The rows at y 287 and 319 leave a 7-pixel gap between
        // them.
        for (const Sw& s : sw)
            button(*s.b, s.name, form, QLatin1String(s.caption), s.x, s.y, s.w, 25);
    }

    // ------------------------------------------------------- mini spectrum
    MAKE(ImageBox, Image1, form);
    place(form, Image1, 8, 287, 160, 60);
    Image1->setStretch(false);
    Image1->hide();
    MAKE(ImageBox, Image8, form);
    place(form, Image8, 8, 287, 160, 60);
    Image8->setToolTip(QStringLiteral("Double click to enlarge."));
    Image8->setHintsEnabled(false);
    // Created after Image8, so both small buttons lie over the picture. Both are disabled at
    // start.
    button(SpeedButton56, "SpeedButton56", form, QStringLiteral("▶"), 10, 289, 16, 14, true);
    button(SpeedButton55, "SpeedButton55", form, QStringLiteral("CTC"), 134, 289, 32, 14, true);
    for (SpeedButton* b : {SpeedButton55, SpeedButton56}) {
        b->setFont(pixelFont(9));
        b->setEnabled(false);
    }
    {
        Label** ticks[5] = {&Label57, &Label60, &Label61, &Label62, &Label63};
        const char* names[5] = {"Label57", "Label60", "Label61", "Label62", "Label63"};
        const char* texts[5] = {"0", "1k", "2k", "3k", "4k"};
        // Tick x places along the 160-pixel spectrum, at y 334 on its lower edge (287 + 60 = 347).
        const int xs[5] = {10, 41, 81, 121, 150};
        for (int i = 0; i < 5; ++i) {
            label(*ticks[i], names[i], form, QLatin1String(texts[i]), xs[i], 334, 16, 11);
            (*ticks[i])->setFont(pixelFont(8));
        }
    }
    label(Label68, "Label68", form, QString(), 172, 313, 46, 14);
    label(Label59, "Label59", form, QString(), 218, 313, 34, 14, Qt::AlignRight | Qt::AlignVCenter);
    label(Label69, "Label69", form, QString(), 253, 313, 18, 14);
    label(Label58, "Label58", form, QString(), 172, 331, 100, 14);

    // ---------------------------------------------------------- DSP sliders
    panel(Panel4, "Panel4", form, 103, 422, 521, 25);
    {
        struct Column {
            int off;
            Label** caption; const char* captionName; const char* captionText;
            SpeedButton** down; const char* downName;
            Label** value; const char* valueName; const char* valueText;
            SpeedButton** up; const char* upName;
            FluentSlider** slider; const char* sliderName; int min, max, pos;
            ImageBox** image; const char* imageName;
        };
        // The offsets give column x = 103 + off. SHIFT runs -120 to 120 and is sent as ten times
        // the position, which matches the -1200 to 1200 Hz span of shiftMarkX. NOTCH and CONTOUR
        // run 1 to 320, and the NOTCH label shows ten times the position, so it starts at "10".
        // WIDTH runs 9 to 21 and shows "-" until WidthText fills it. Table order here is the
        // left-to-right screen order.
        const Column cols[6] = {
            {0, &Label50, "Label50", "SQUELCH", &SpeedButton62, "SpeedButton62", &Label49, "Label49", "0",
             &SpeedButton63, "SpeedButton63", &Cont6, "Cont6", 0, 100, 0, &Image2, "Image2"},
            {89, &Label40, "Label40", "SHIFT", &SpeedButton65, "SpeedButton65", &Label38, "Label38", "0",
             &SpeedButton64, "SpeedButton64", &Cont3, "Cont3", -120, 120, 0, &Image3, "Image3"},
            {177, &Label41, "Label41", "WIDTH", &SpeedButton67, "SpeedButton67", &Label43, "Label43", "-",
             &SpeedButton66, "SpeedButton66", &Cont4, "Cont4", 9, 21, 9, &Image4, "Image4"},
            {265, &Label46, "Label46", "NOTCH", &SpeedButton73, "SpeedButton73", &Label35, "Label35", "10",
             &SpeedButton72, "SpeedButton72", &Cont1a, "Cont1a", 1, 320, 1, &Image5, "Image5"},
            {352, &Label45, "Label45", "CONTOUR", &SpeedButton69, "SpeedButton69", &Label31, "Label31", "10",
             &SpeedButton68, "SpeedButton68", &Cont1, "Cont1", 1, 320, 1, &Image6, "Image6"},
            {440, &Label44, "Label44", "DNR", &SpeedButton71, "SpeedButton71", &Label37, "Label37", "1",
             &SpeedButton70, "SpeedButton70", &Cont2, "Cont2", 1, 15, 1, &Image7, "Image7"},
        };
        for (const Column& c : cols) {
            // Within a column, ◀ is at x, the value label at x+21 (32 wide) and ▶ at x+54 (20
            // wide), ending at x+74. The slider fills 392 to 416 and the picture 422 to 447.
            const int x = 103 + c.off;
            label(*c.caption, c.captionName, form, QLatin1String(c.captionText), x, 350, 74, 14, centred);
            (*c.caption)->setFont(pixelFont(10, true));
            button(*c.down, c.downName, form, QStringLiteral("◀"), x, 366, 20, 20, true);
            label(*c.value, c.valueName, form, QLatin1String(c.valueText), x + 21, 368, 32, 16, centred);
            (*c.value)->setToolTip(wheelHint);
            button(*c.up, c.upName, form, QStringLiteral("▶"), x + 54, 366, 20, 20, true);
            *c.slider = make<FluentSlider>(form, c.sliderName);
            (*c.slider)->setRange(c.min, c.max);
            (*c.slider)->setValue(c.pos);
            place(form, *c.slider, x, 392, 74, 24);
            *c.image = make<ImageBox>(Panel4, c.imageName);
            place(form, *c.image, x, 422, 74, 25);
        }
        // The radio's width index, kept beside the bandwidth text.
        label(Label42, "Label42", form, QStringLiteral("9"), 103 + 177 + 21, 368, 32, 16, centred);
        Label42->hide();
    }

    // ------------------------------------------------------ split edit
    button(SpeedButton49, "SpeedButton49", form, QStringLiteral("Split"), 8, 352, 60, 22);
    SpeedButton49->setToolTip(QStringLiteral("Split works for CAT PTT and MOX PTT."));
    label(Label56, "Label56", form, QStringLiteral("Tx frequency"), 8, 380, 90, 14);
    MAKE(QLineEdit, Edit6, form);
    // Nine digits at most, digits only, starting as all zeros.
    Edit6->setText(QStringLiteral("000000000"));
    Edit6->setMaxLength(9);
    Edit6->setValidator(digitsOnly(Edit6));
    Edit6->setToolTip(QStringLiteral("Double click to load the current frequency."));
    Edit6->setContextMenuPolicy(Qt::NoContextMenu);
    place(form, Edit6, 8, 396, 90, 22);
    // Both labels are hidden at start and show a pointing hand when shown.
    label(Label36, "Label36", form, QStringLiteral("-5k"), 8, 422, 40, 16, centred);
    label(Label32, "Label32", form, QStringLiteral("+5k"), 58, 422, 40, 16, centred);
    for (Label* l : {Label32, Label36}) {
        l->setCursor(Qt::PointingHandCursor);
        l->hide();
    }

    // ----------------------------------------------------------------- tuner
    panel(Panel34, "Panel34", form, 632, 350, 204, 50);
    label(Label4, "Label4", Panel34, QStringLiteral("Tuner"), 636, 351, 60, 16);
    Label4->setFont(pixelFont(10, true));
    {
        // Five 38-pixel selectors at a 40-pixel pitch from x 636, all inside Panel34.
        SpeedButton** sel[5] = {&SpeedButton44, &SpeedButton45, &SpeedButton46, &SpeedButton47, &SpeedButton48};
        const char* names[5] = {"SpeedButton44", "SpeedButton45", "SpeedButton46", "SpeedButton47", "SpeedButton48"};
        const char* captions[5] = {"Off", "Int", "Ext", "Atas", "Lamp"};
        for (int i = 0; i < 5; ++i)
            button(*sel[i], names[i], Panel34, QLatin1String(captions[i]), 636 + 40 * i, 370, 38, 24);
    }
    button(SpeedButton30, "SpeedButton30", form, QStringLiteral("OnOff"), 636, 406, 60, 24);
    button(SpeedButton35, "SpeedButton35", form, QStringLiteral("Tune"), 700, 406, 60, 24);

    // ----------------------------------------------------- bottom tool row
    button(SpeedButton39, "SpeedButton39", form, QStringLiteral("MR channels"), 8, 452, 90, 24);
    button(SpeedButton42, "SpeedButton42", form, QStringLiteral("TRX Menu"), 100, 452, 76, 24);
    label(Label83, "Label83", form, QStringLiteral("SWR ⯈"), 180, 456, 62, 16, centred);
    Label83->setCursor(Qt::PointingHandCursor);
    button(SpeedButton38, "SpeedButton38", form, QStringLiteral("Audio"), 250, 452, 56, 24);
    button(SpeedButton57, "SpeedButton57", form, QStringLiteral("🔈"), 308, 452, 34, 24);
    // Range 0 to 75 from 37, and Label64 starts with the matching "37%". The slider starts
    // disabled.
    MAKE(FluentSlider, Cont5, form);
    Cont5->setRange(0, 75);
    Cont5->setValue(37);
    Cont5->setEnabled(false);
    Cont5->setToolTip(QStringLiteral("Volume"));
    place(form, Cont5, 346, 455, 108, 18);
    label(Label64, "Label64", form, QStringLiteral("37%"), 456, 456, 36, 16);
    button(SpeedButton58, "SpeedButton58", form, QStringLiteral("REC"), 500, 452, 44, 24);
    label(Label70, "Label70", form, QStringLiteral("⬤"), 546, 455, 16, 18, centred);
    Label70->setFontColour(QColor(255, 0, 0));
    Label70->setCursor(Qt::PointingHandCursor);
    Label70->hide();
    label(Label67, "Label67", form, QStringLiteral("Recording"), 564, 456, 64, 16);
    button(SpeedButton59, "SpeedButton59", form, QStringLiteral("Show"), 630, 452, 50, 24);
    label(Label84, "Label84", form, QStringLiteral("Game :)"), 684, 456, 56, 16, centred);
    Label84->setCursor(Qt::PointingHandCursor);
    Label84->hide();
    // Connect and Disconnect share one rectangle. Connect starts disabled and Disconnect hidden.
    MAKE(QPushButton, Button5, form);
    Button5->setText(QStringLiteral("Connect"));
    Button5->setEnabled(false);
    place(form, Button5, 746, 452, 86, 24);
    MAKE(QPushButton, Button4, form);
    Button4->setText(QStringLiteral("Disconnect"));
    place(form, Button4, 746, 452, 86, 24);
    Button4->hide();
    for (QPushButton* b : {Button5, Button4})
        b->setFocusPolicy(Qt::NoFocus);

    // Handlers without a visible button of their own.
    button(SpeedButton31, "SpeedButton31", form, QStringLiteral("Memory"), 8, 452, 90, 24);
    button(SpeedButton33, "SpeedButton33", form, QStringLiteral("Audio config"), 250, 452, 56, 24);
    button(SpeedButton37, "SpeedButton37", form, QStringLiteral("1.5"), 816, 30, 20, 20);
    button(SpeedButton41, "SpeedButton41", form, QStringLiteral("1"), 816, 30, 20, 20);
    SpeedButton41->setEnabled(false);
    for (SpeedButton* b : {SpeedButton31, SpeedButton33, SpeedButton37, SpeedButton41})
        b->hide();

    // -------------------------------- outside the visible client area
    MAKE(QLineEdit, Edit1, form);
    // x DesignWidth + 40 is beyond the fixed window width, so these widgets exist and are shown
    // but never appear on screen.
    place(form, Edit1, DesignWidth + 40, 10, 80, 22);
    MAKE(QListWidget, ListBox1, form);
    place(form, ListBox1, DesignWidth + 40, 40, 80, 60);
    ListBox1->setSortingEnabled(false);
    MAKE(QPushButton, BitBtn3, form);
    BitBtn3->setText(QStringLiteral("BR"));
    place(form, BitBtn3, DesignWidth + 40, 110, 40, 24);
    MAKE(QPushButton, Button17, form);
    place(form, Button17, DesignWidth + 40, 140, 20, 20);
    Button17->setFocusPolicy(Qt::StrongFocus);

    // --------------------------------------------------- scan/tuner overlay
    panel(Panel33, "Panel33", form, 2, 2, 632, 98);
    Panel33->setColour(Qt::white);
    Panel33->setFont(pixelFont(40, true));
    Panel33->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label(Label51, "Label51", Panel33, QStringLiteral("Last Channel"), 12, 76, 110, 18);
    label(Label48, "Label48", Panel33, QString(), 126, 76, 220, 18);
    for (Label* l : {Label51, Label48})
        l->setFont(pixelFont(13, true));
    Panel33->hide();

    // S-meter peak marker: above the bars, 2 x 8 pixels, hidden at design.
    panel(Panel10, "Panel10", form, 44, 116, 2, 8);
    // x 44 is two pixels right of the first S-meter bar's start at 42.
    Panel10->hide();

    // ---------------------------------------------------------- memory view
    MAKE(QListWidget, ListBox4, form);
    place(form, ListBox4, DesignWidth + 40, 200, 80, 60);
    ListBox4->hide();
    {
        // Five columns at x = 8 + 148c, each a 30-wide number list with its name list beside it.
        // The numbers 20c + 1 to 20c + 20 give 1 to 20 for column 0 and 81 to 100 for column 4,
        // matching columnBase in memview.
        QListWidget** numbers[5] = {&ListBox1_20, &ListBox21_40, &ListBox41_60, &ListBox61_80, &ListBox81_100};
        const char* numberNames[5] = {"ListBox1_20", "ListBox21_40", "ListBox41_60", "ListBox61_80", "ListBox81_100"};
        QListWidget** names[5] = {&ListBox1_20a, &ListBox21_40a, &ListBox41_60a, &ListBox61_80a, &ListBox81_100a};
        const char* nameNames[5] = {"ListBox1_20a", "ListBox21_40a", "ListBox41_60a", "ListBox61_80a",
                                    "ListBox81_100a"};
        QFont listFont(FontFamily);
        // A point size, unlike the pixel fonts elsewhere, so the list rows follow the screen's
        // DPI.
        listFont.setPointSize(8);
        for (int c = 0; c < 5; ++c) {
            const int x = 8 + 148 * c;
            // The name lists span x+30 to x+148 and so abut the next column. The last starts at 8
            // + 592 + 30 = 630, and 120 wide brings it to 750, Panel30's left edge.
            const int listWidth = c == 4 ? 120 : 118; // the last one reaches Panel30
            QListWidget* num = make<QListWidget>(form, numberNames[c]);
            *numbers[c] = num;
            num->setFont(listFont);
            // Right-to-left layout puts the channel numbers flush right, next to their names.
            num->setLayoutDirection(Qt::RightToLeft);
            num->setUniformItemSizes(true);
            num->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            num->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            for (int i = 1; i <= 20; ++i)
                num->addItem(QString::number(20 * c + i));
            // The number columns are disabled, so a click selects nothing in them. Only the name
            // lists take selections.
            num->setEnabled(false);
            // 148 + 264 = 412, where Panel32's editor row starts.
            place(form, num, x, 148, 30, 264);
            num->hide();

            QListWidget* list = make<QListWidget>(form, nameNames[c]);
            *names[c] = list;
            list->setFont(listFont);
            list->setUniformItemSizes(true);
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            list->setToolTip(QStringLiteral("Double click to set channel"));
            // The default menu is replaced by the customContextMenuRequested signal, which the
            // list's owner must connect.
            list->setContextMenuPolicy(Qt::CustomContextMenu);
            place(form, list, x + 30, 148, listWidth, 264);
            list->hide();
        }
    }

    // The channel editor row, 8 to 750 by 412 to 447, shown only with the memory view.
    panel(Panel32, "Panel32", form, 8, 412, 742, 35);
    Panel32->setBevel(true);
    Panel32->setAutoFillBackground(true);
    // SpeedButton32 and the three hidden buttons below share x 10, y 421. All are hidden, so only
    // the edit and combos show from x 84 on.
    button(SpeedButton32, "SpeedButton32", Panel32, QStringLiteral("Read all"), 10, 421, 70, 25);
    SpeedButton32->setToolTip(QStringLiteral("Read all memory channels from radio"));
    SpeedButton32->setEnabled(false);
    SpeedButton32->hide();
    MAKE(QLineEdit, Edit4, Panel32);
    Edit4->setText(QStringLiteral("432575000"));
    Edit4->setMaxLength(9);
    Edit4->setValidator(digitsOnly(Edit4));
    Edit4->setToolTip(QStringLiteral("Double click to load the current frequency."));
    place(form, Edit4, 84, 422, 80, 22);
    MAKE(QComboBox, ComboBox1, Panel32);
    ComboBox1->addItems({QStringLiteral("Simplex"), QStringLiteral("+ Shift"), QStringLiteral("- Shift")});
    ComboBox1->setCurrentIndex(0);
    place(form, ComboBox1, 168, 422, 80, 22);
    MAKE(QComboBox, ComboBox2, Panel32);
    ComboBox2->addItems({QStringLiteral("LSB"), QStringLiteral("USB"), QStringLiteral("CW"), QStringLiteral("FM"),
                         QStringLiteral("AM"), QStringLiteral("C4FM"), QStringLiteral("FM-N"), QStringLiteral("AM-N")});
    // Index 5 is "C4FM".
    ComboBox2->setCurrentIndex(5);
    place(form, ComboBox2, 252, 422, 70, 22);
    MAKE(QComboBox, ComboBox3, Panel32);
    ComboBox3->addItems({QStringLiteral("ENC OFF"), QStringLiteral("CTC Tx/Rx"), QStringLiteral("CTC Tx"),
                         QStringLiteral("DCS Tx/Rx"), QStringLiteral("DCS Tx")});
    // "CTC Tx/Rx" is preselected, while the tone box starts with no selection (-1).
    ComboBox3->setCurrentIndex(1);
    place(form, ComboBox3, 326, 422, 86, 22);
    MAKE(QComboBox, ComboBox4, Panel32);
    ComboBox4->addItems(tones::ctcssValues());
    ComboBox4->setCurrentIndex(-1);
    place(form, ComboBox4, 416, 422, 66, 22);
    MAKE(QLineEdit, Edit5, Panel32);
    Edit5->setMaxLength(12);
    Edit5->setText(QStringLiteral("Repeater"));
    place(form, Edit5, 486, 422, 96, 22);
    MAKE(ThemeCheckBox, CheckBox1, Panel32);
    CheckBox1->setText(QStringLiteral("SKIP"));
    place(form, CheckBox1, 586, 424, 56, 18);
    button(SpeedButton34, "SpeedButton34", Panel32, QStringLiteral("Save selected"), 646, 421, 100, 25);
    SpeedButton34->setToolTip(QStringLiteral("Save selected memory channel to radio"));
    button(SpeedButton51, "SpeedButton51", Panel32, QStringLiteral("Save"), 10, 421, 20, 20);
    button(SpeedButton52, "SpeedButton52", Panel32, QStringLiteral("Read"), 10, 421, 20, 20);
    button(SpeedButton53, "SpeedButton53", Panel32, QStringLiteral("Save"), 10, 421, 20, 20);
    for (SpeedButton* b : {SpeedButton51, SpeedButton52, SpeedButton53})
        b->hide();
    Panel32->hide();

    // Under the lists, over the top strip of the editor row.
    MAKE(QProgressBar, Memory_progress, form);
    Memory_progress->setRange(0, 100);
    Memory_progress->setValue(0);
    Memory_progress->setTextVisible(false);
    // Made after Panel32 and over its top strip (413 to 419), so the bar stacks above the editor
    // row.
    place(form, Memory_progress, 8, 413, 736, 6);
    Memory_progress->hide();

    // Panel30 is sized for the memory view (top 145, height 302) when that is
    // switched on; its children are laid out for that size.
    panel(Panel30, "Panel30", form, 750, 145, 86, 302);
    Panel30->setBevel(true);
    Panel30->setAutoFillBackground(true);
    // These children are placed while Panel30 still has its tall geometry, so their local
    // positions fit that size. Placing them after the shrink below would map them against y 422
    // instead.
    button(SpeedButton52a, "SpeedButton52a", Panel30, QStringLiteral("Read\rfile"), 755, 150, 76, 36);
    button(SpeedButton51a, "SpeedButton51a", Panel30, QStringLiteral("Save\rfile"), 755, 190, 76, 36);
    button(SpeedButton53a, "SpeedButton53a", Panel30, QStringLiteral("Save\rto Trx"), 755, 230, 76, 36);
    SpeedButton53a->setEnabled(false);
    SpeedButton51a->setToolTip(QStringLiteral("Save all memory channels to file"));
    SpeedButton52a->setToolTip(QStringLiteral("Read all memory channels from a file"));
    SpeedButton53a->setToolTip(QStringLiteral("Save all memory channels to radio"));
    button(SpeedButton51a4, "SpeedButton51a4", Panel30, QStringLiteral("Cut"), 755, 290, 76, 24);
    button(SpeedButton51a1, "SpeedButton51a1", Panel30, QStringLiteral("Copy"), 755, 318, 76, 24);
    button(SpeedButton51a2, "SpeedButton51a2", Panel30, QStringLiteral("Paste"), 755, 346, 76, 24);
    button(SpeedButton51a3, "SpeedButton51a3", Panel30, QStringLiteral("Delete"), 755, 374, 76, 24);
    // With the view off the panel rests at the bottom edge, hidden.
    Panel30->setGeometry(750, 422, 86, 25);
    Panel30->hide();
}

#undef MAKE

// Left-to-right screen order, the same as the cells table. SpinEdit18 is not part of it.
QList<DigitEdit*> Form1Controls::frequencyDigits() const
{
    return {SpinEdit19, SpinEdit2, SpinEdit1, SpinEdit4, SpinEdit5, SpinEdit6, SpinEdit7, SpinEdit3, SpinEdit15};
}

// The mode row's on-screen order, LSB to C4FM.
QList<SpeedButton*> Form1Controls::modeButtons() const
{
    return {SpeedButton2, SpeedButton6, SpeedButton22, SpeedButton23, SpeedButton60,
            SpeedButton61, SpeedButton24, SpeedButton83, SpeedButton25, SpeedButton26};
}

// Row-major order: the upper row 160m to MW, then 15m to AIR.
QList<SpeedButton*> Form1Controls::bandButtons() const
{
    return {B_160m, B_80m, B_60m, B_40m, B_30m, B_20m, B_17m, B_MW,
            B_15m, B_12m, B_11m, B_10m, B_6m, B_2m, B_70cm, B_AIR};
}

// Column order 0 to 4, the order columnOf and columnBase count in, so index c holds channels 20c +
// 1 to 20c + 20.
QList<QListWidget*> Form1Controls::memoryNameLists() const
{
    return {ListBox1_20a, ListBox21_40a, ListBox41_60a, ListBox61_80a, ListBox81_100a};
}

// The same column order as memoryNameLists, so index c of one pairs with index c of the other.
QList<QListWidget*> Form1Controls::memoryNumberColumns() const
{
    return {ListBox1_20, ListBox21_40, ListBox41_60, ListBox61_80, ListBox81_100};
}
