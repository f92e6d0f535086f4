/*
 * Runs the modal TX Equalizer window, whose controls all sit at fixed places. Each opening takes
 * the port through a PortHandOver lease and reads the processor state, the shown set's nine items,
 * microphone gain, processor, microphone equalizer, processor level and SSB width into the
 * controls and the chart. After that, a moved slider, a band switch, a width button, a preset or a
 * preset file each send their own commands, and the close writes the two levels before giving the
 * port back. A SequenceGate runs one such sequence at a time, goesOn with m_opening ends a stale
 * one, and EqValuesLoaded keeps values just read from being written back.
 */
#include "tools/equalizer_window.h"

#include "app/dialogs.h"
#include "app/form_on_demand.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/theme.h"
#include "app/util.h"
#include "app/zoom.h"
#include "radio/delay.h"
#include "radio/poll_pause.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"
#include "tools/menu_coding.h"
#include "widgets/fluent_slider.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/menu_item.h"
#include "widgets/panel.h"
#include "widgets/place.h"
#include "widgets/speed_button.h"
#include "widgets/theme_boxes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>

// The one window; the destructor clears this pointer, which is why callers test it again after
// exec returns.
TForm9* Form9 = nullptr;

namespace {

// The name of a set's value i (in setItems order) as the window labels it.
QString setValueName(size_t i)
{
    // i = 4 gives "EQ2 level" and i = 8 gives "EQ3 bandwidth"; these names make up the list of
    // what could not be read.
    static const char* const settings[] = {"frequency", "level", "bandwidth"};
    return QStringLiteral("EQ%1 %2").arg(i / 3 + 1).arg(QLatin1String(settings[i % 3]));
}


// How long each query waits for its answer, and the pause after a level or width write.
constexpr int ExchangeWaitMs = 50;
const char* const PresetFilter = "FT991A Preset File (*.P9A *.p9a)";
const char* const InvalidPresetFile = "The preset file format is invalid.";

QColor labelColour() { return theme::lightLabelColour(); }

template <typename L = Label>
L* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h, bool bold = false)
{
    // Every label gets a 12-pixel font in the light label colour; the template lets the dB axis be
    // made by the same helper.
    auto* l = place(new L(text, parent), name, x, y, w, h);
    QFont f = l->font();
    f.setPixelSize(12);
    f.setBold(bold);
    l->setFont(f);
    l->setFontColour(labelColour());
    return l;
}

SpeedButton* button(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h)
{
    auto* b = place(new SpeedButton(caption, parent), name, x, y, w, h);
    b->setFlat(false);
    return b;
}

FluentSlider* slider(QWidget* parent, const char* name, eq::SliderRange range, int x, int y, int w)
{
    auto* s = place(new FluentSlider(parent), name, x, y, w, 30);
    s->setRange(range.min, range.max);
    // A slider starts at its maximum until a read, a preset or a file sets it.
    s->setValue(range.max);
    s->setThumbRadius(8);
    s->setTickStep(1);
    return s;
}

// Three digits, digits only, the hint, and no context menu.
QLineEdit* levelEdit(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* e = place(new QLineEdit(text, parent), name, x, y, 42, 22);
    // Only digits can be typed, so there is no sign; up to three of them, which limitEdit then
    // caps at 100.
    e->setMaxLength(3);
    e->setAlignment(Qt::AlignCenter);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setToolTip(QStringLiteral("Press ENTER to save to the radio."));
    e->setContextMenuPolicy(Qt::PreventContextMenu);
    return e;
}

// A whole number 0..100 in an edit, nothing for an empty or other text.
std::optional<int> editValue(const QLineEdit* e)
{
    const auto v = util::parseInt(QStringView(e->text()), 0, 100);
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

// The radio's microphone gain and processor level: three digits, 0..100.
bool isLevel(const QByteArray& value) { return util::isDigits(value, 3) && value.toInt() <= 100; }

void applyRadioColours(ThemeRadioButton* button, const TForm9::ColourTheme& colours)
{
    // Only the text, active and disabled colours of the theme are used here.
    button->setFontColour(colours.text);
    QPalette p = button->palette();
    p.setColor(QPalette::Text, colours.active);
    p.setColor(QPalette::Disabled, QPalette::WindowText, colours.disabled);
    button->setPalette(p);
}

// The dB axis beside the chart: a level on every other line of its text,
// 30 dB at the top down to -30 dB at the bottom, blanks between. Each line
// is centred on its level's row of the chart. Spaced by the font's line
// height instead, the levels drift off their rows wherever that height is
// not a twelfth of the chart: at the design size by ten pixels at the
// bottom, where "-30dB" ran into the frequency axis.
class DbAxisLabel : public Label
{
public:
    using Label::Label;
    void setChart(const QWidget* chart)
    {
        // The widget whose rows the levels are lined up with; the constructor sets it once.
        m_chart = chart;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // Without a chart the text is painted as an ordinary label.
        if (!m_chart) {
            Label::paintEvent(e);
            return;
        }
        QPainter p(this);
        const QFont font = shownFont();
        const QFontMetrics fm(font);
        p.setFont(font);
        p.setPen(palette().color(foregroundRole()));
        const QRect box = textBox();
        const int align = (textFlags() & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        // The chart sits inside Panel1, not beside this label, so its top is carried through the
        // window's coordinates into this label's own.
        const int chartTop = mapFrom(window(), m_chart->mapTo(window(), QPoint(0, 0))).y();
        const QStringList lines = text().remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
        for (int k = 0; k < lines.size(); ++k) {
            if (lines[k].trimmed().isEmpty())
                continue;
            const int row = chartTop + eq::chartY(m_chart->height(), 30 - 5 * k);
            const QRect ink = fm.tightBoundingRect(lines[k]);
            // The ink's vertical middle lands on the row. Ink from -9 to 0 around the baseline
            // gives (-9 + 0) / 2 = -4, so the baseline goes 4 pixels below the row.
            const int baseline = row - (ink.top() + ink.bottom()) / 2;
            // The box starts one ascent above the baseline, so top alignment puts the text's
            // baseline exactly there.
            p.drawText(QRect(box.left(), baseline - fm.ascent(), box.width(), fm.height()), align, lines[k]);
        }
    }

private:
    const QWidget* m_chart = nullptr;
};

// The frequency axis spaces its marks with runs of blanks, counted for a
// font whose blank is about a quarter of its size. Another font's blank is
// brought to that width (the letters follow by the same few tenths of a
// pixel), so that the marks stand under their grid lines.
void fitBlanks(QLabel* l)
{
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const qreal blank = QFontMetricsF(f).horizontalAdvance(QLatin1Char(' '));
    // Example: a 13-pixel font whose blank measures 3.6 pixels gets a spacing of 3.25 - 3.6 =
    // -0.35 pixels, and that spacing applies to every character.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.25 * QFontInfo(f).pixelSize() - blank);
    l->setFont(f);
}

QString levelText(int v) { return QString::number(v) + QStringLiteral("dB"); }
// Slider value 5 is shown as "500Hz", the centre in Hz.
QString freqText(int v) { return QString::number(v * 100) + QStringLiteral("Hz"); }
QString widthText(int v) { return QStringLiteral("Q: ") + QString::number(v); }

} // namespace

TForm9::TForm9(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("TX Equalizer"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    // At 690 x 410, Button1 and Image2, placed below that height, never show.
    setFixedSize(690, 410);

    // The chart with its axes.
    auto* dbAxis = label<DbAxisLabel>(this, "Label61", QString(), 23, 8, 40, 216);
    Label61 = dbAxis;
    Label61->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QFont axis = Label61->font();
    axis.setPixelSize(13);
    Label61->setFont(axis);
    Panel1 = place(new Panel(this), "Panel1", 70, 15, 502, 190);
    Panel1->setColour(util::bgr(0x9E5A00));
    // Panel1 frames the chart with a one-pixel border: Image1 sits at (1, 1) and is two pixels
    // smaller each way.
    Image1 = place(new ImageBox(Panel1), "Image1", 1, 1, 500, 188);
    // The dB axis is lined up with Image1's rows, not with its own line height.
    dbAxis->setChart(Image1);
    Image1->setStretch(false);
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The pass-band caption; DrawEqChart moves it to the pass band's low edge.
    Label73 = label(Panel1, "Label73", QStringLiteral("SSB"), 408, 168, 40, 16);
    QFont italic = Label73->font();
    italic.setItalic(true);
    Label73->setFont(italic);
    Label73->adjustSize();
    Label62 = label(this, "Label62", frequencyAxisText(false), 62, 213, 534, 15);
    fitBlanks(Label62);

    // The sets, the switches, the two levels and the SSB widths.
    RadioButton1a = place(new ThemeRadioButton(QStringLiteral("Equalizer"), this), "RadioButton1a", 582, 12, 106, 20);
    RadioButton1a->setToolTip(QStringLiteral("Audio equalizer functioning with the processor turned off."));
    RadioButton2a =
        place(new ThemeRadioButton(QStringLiteral("Proc Equalizer"), this), "RadioButton2a", 582, 34, 106, 20);
    RadioButton2a->setToolTip(QStringLiteral("Audio equalizer functioning with the processor turned on."));
    // The "Equalizer" set is checked from the start. applyColourThemes rewrites both themes for
    // the dark look.
    RadioButton1a->setChecked(true);
    BGRAColorTheme1 = {util::bgr(0xDDA600), util::bgr(0xDDA600), util::bgr(0xDDA600),
                       util::bgr(0xDDA600), util::bgr(0xDDA600), QColor(Qt::black)};
    BGRAColorTheme2 = {util::bgr(0x00CE05), util::bgr(0x00CE05), util::bgr(0x00CE05),
                       util::bgr(0x00CE05), util::bgr(0x00CE05), QColor(Qt::black)};
    applyRadioColours(RadioButton1a, BGRAColorTheme1);
    applyRadioColours(RadioButton2a, BGRAColorTheme2);
    SpeedButton6 = button(this, "SpeedButton6", QStringLiteral("MIC-EQ"), 582, 62, 100, 22);
    SpeedButton7 = button(this, "SpeedButton7", QStringLiteral("PROC"), 582, 88, 54, 22);
    // Edit3 holds the processor level and Edit4 the microphone gain. These defaults are never
    // written, since closeWrites needs m_procLevelKnown or m_micGainKnown.
    Edit3 = levelEdit(this, "Edit3", QStringLiteral("30"), 640, 88);
    Label72 = label(this, "Label72", QStringLiteral("MIC Gain"), 582, 116, 56, 18);
    Edit4 = levelEdit(this, "Edit4", QStringLiteral("60"), 640, 114);
    Label74 = label(this, "Label74", QStringLiteral("SSB width"), 582, 236, 100, 16);
    const char* widthNames[5] = {"SpeedButton5", "SpeedButton8", "SpeedButton9", "SpeedButton10", "SpeedButton11"};
    // Button d is SSB width digit d and shows the caption of SsbWidths[d].
    for (int d = 0; d < 5; ++d)
        WidthButtons[size_t(d)] = button(this, widthNames[d], QLatin1String(eq::SsbWidths[size_t(d)].caption), 582,
                                         256 + 22 * d, 100, 20);

    // The three bands.
    Label58 = label(this, "Label58", QStringLiteral("Level"), 100, 236, 120, 16, true);
    Label59 = label(this, "Label59", QStringLiteral("Frequency"), 262, 236, 120, 16, true);
    Label60 = label(this, "Label60", QStringLiteral("Bandwidth"), 424, 236, 120, 16, true);
    const char* separatorNames[4] = {"Panel2", "Panel3", "Panel4", "Panel5"};
    for (int i = 0; i < 4; ++i) {
        Separators[size_t(i)] = place(new Panel(this), separatorNames[i], 8, 256 + 36 * i, 566, 1);
        Separators[size_t(i)]->setColour(palette().color(QPalette::Mid));
    }
    // Per band: name label, switch, level slider and text, frequency slider and text, width slider
    // and text, then the band's caption.
    const char* names[3][9] = {
        {"Label55", "SpeedButton2", "Level1", "Label63", "Freq1", "Label66", "Band1", "Label69", "EQ1"},
        {"Label56", "SpeedButton3", "Level2", "Label64", "Freq2", "Label67", "Band2", "Label70", "EQ2"},
        {"Label57", "SpeedButton4", "Level3", "Label65", "Freq3", "Label68", "Band3", "Label71", "EQ3"},
    };
    for (int k = 0; k < 3; ++k) {
        const auto i = size_t(k);
        const int y = 259 + 36 * k;
        BandNames[i] = label(this, names[k][0], QLatin1String(names[k][8]), 8, y + 6, 36, 18, true);
        OnOff[i] = button(this, names[k][1], QStringLiteral("On/Off"), 46, y + 4, 50, 22);
        Levels[i] = slider(this, names[k][2], eq::LevelRange, 100, y, 110);
        LevelTexts[i] = label(this, names[k][3], QStringLiteral("0"), 212, y + 6, 46, 18);
        // Each band's frequency slider covers only the values of its own table.
        Freqs[i] = slider(this, names[k][4], eq::FreqRanges[i], 262, y, 110);
        FreqTexts[i] = label(this, names[k][5], QStringLiteral("0"), 374, y + 6, 50, 18);
        Bands[i] = slider(this, names[k][6], eq::WidthRange, 424, y, 100);
        WidthTexts[i] = label(this, names[k][7], QStringLiteral("0"), 526, y + 6, 46, 18);
    }

    // Presets, files, progress and the close.
    ComboBox1 = place(new QComboBox(this), "ComboBox1", 8, 378, 150, 24);
    ComboBox1->setEditable(false);
    SpeedButton12 = button(this, "SpeedButton12", QStringLiteral("Read file"), 166, 378, 80, 24);
    SpeedButton13 = button(this, "SpeedButton13", QStringLiteral("Save file"), 252, 378, 80, 24);
    Korektor_progress = place(new QProgressBar(this), "Korektor_progress", 340, 383, 232, 14);
    // Nine steps, one for each item readSet reads.
    Korektor_progress->setRange(0, 9);
    Korektor_progress->setTextVisible(false);
    QPalette bar = Korektor_progress->palette();
    bar.setColor(QPalette::Highlight, util::bgr(0x9E5A00));
    Korektor_progress->setPalette(bar);
    SpeedButton1 = button(this, "SpeedButton1", QStringLiteral("Close"), 602, 378, 80, 24);

    // Below the visible area: a place for the focus, and the picture a JPG
    // export is written from.
    Button1 = place(new QPushButton(QStringLiteral("Button1"), this), "Button1", 8, 430, 75, 25);
    Button1->setAutoDefault(false);
    Image2 = place(new ImageBox(this), "Image2", 72, 472, 500, 188);
    Image2->setStretch(false);

    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    MenuItem16 = menuItem(PopupMenu4, "MenuItem16", QStringLiteral("Copy to clipboard"));
    Separator1 = PopupMenu4->addSeparator();
    Separator1->setObjectName(QStringLiteral("Separator1"));
    MenuItem1 = menuItem(PopupMenu4, "MenuItem1", QStringLiteral("Save as JPG"));

    const auto bind = [this](auto* sender, auto signal, void (TForm9::*handler)()) {
        // Each handler runs inside guardedSlot.
        connect(sender, signal, this, guardedSlot([this, handler] { (this->*handler)(); }));
    };
    bind(SpeedButton1, &SpeedButton::clicked, &TForm9::SpeedButton1Click);
    bind(SpeedButton6, &SpeedButton::clicked, &TForm9::SpeedButton6Click);
    bind(SpeedButton7, &SpeedButton::clicked, &TForm9::SpeedButton7Click);
    bind(SpeedButton12, &SpeedButton::clicked, &TForm9::SpeedButton12Click);
    bind(SpeedButton13, &SpeedButton::clicked, &TForm9::SpeedButton13Click);
    bind(RadioButton1a, &QRadioButton::toggled, &TForm9::RadioButton1aChange);
    bind(RadioButton2a, &QRadioButton::toggled, &TForm9::RadioButton2aChange);
    bind(Edit3, &QLineEdit::textChanged, &TForm9::Edit3Change);
    bind(Edit4, &QLineEdit::textChanged, &TForm9::Edit4Change);
    // activated comes only from the user's choice, so showPreset's setCurrentIndex never starts a
    // preset.
    bind(ComboBox1, &QComboBox::activated, &TForm9::ComboBox1Change);
    bind(MenuItem16, &QAction::triggered, &TForm9::MenuItem16Click);
    bind(MenuItem1, &QAction::triggered, &TForm9::MenuItem1Click);
    // textEdited comes only from typing, not from setText. A typed value thus counts as known,
    // while a read sets the flag itself.
    connect(Edit3, &QLineEdit::textEdited, this, [this] { m_procLevelKnown = true; });
    connect(Edit4, &QLineEdit::textEdited, this, [this] { m_micGainKnown = true; });
    connect(Image1, &QWidget::customContextMenuRequested, this,
            guardedSlot([this] { PopupMenu4->popup(QCursor::pos()); }));
    for (int k = 0; k < 3; ++k) {
        const auto i = size_t(k);
        for (eq::Setting setting : {eq::Setting::Frequency, eq::Setting::Level, eq::Setting::Width}) {
            // Every value change updates the slider's text. A click on a slider, or the press of a
            // switch, also turns the preset choice to "Custom".
            connect(sliderOf(k, setting), &FluentSlider::valueChanged, this,
                    guardedSlot([this, k, setting] { sliderChange(k, setting); }));
            bind(sliderOf(k, setting), &FluentSlider::clicked, &TForm9::markCustom);
        }
        bind(OnOff[i], &SpeedButton::pressed, &TForm9::markCustom);
        connect(OnOff[i], &SpeedButton::clicked, this, guardedSlot([this, k] { bandOnOff(k); }));
    }
    for (int d = 0; d < 5; ++d)
        connect(WidthButtons[size_t(d)], &SpeedButton::clicked, this, guardedSlot([this, d] { ssbWidthChoice(d); }));
    // The filter turns Enter in either edit into a write.
    for (QObject* o : std::initializer_list<QObject*>{Edit3, Edit4})
        o->installEventFilter(this);
    // Everything that talks to the radio waits for a running sequence's end.
    m_gate.guard({RadioButton1a, RadioButton2a, ComboBox1, SpeedButton12, SpeedButton6, SpeedButton7, Edit3, Edit4});
    for (size_t i = 0; i < 3; ++i)
        m_gate.guard({OnOff[i], Levels[i], Freqs[i], Bands[i]});
    for (SpeedButton* b : WidthButtons)
        m_gate.guard({b});

    FormCreate();
}

TForm9::~TForm9()
{
    if (Form9 == this)
        Form9 = nullptr;
}

void TForm9::FormCreate()
{
    // Pass band edges of 0 mean unknown, so no pass band is drawn until a width is read or chosen.
    EqValuesLoaded = 0;
    SsbPassbandLow = 0;
    SsbPassbandHigh = 0;
    ComboBox1->clear();
    // Index 0 is "Custom", so preset i sits at combo index i + 1.
    ComboBox1->addItem(QStringLiteral("Custom"));
    for (const eq::Preset& p : eq::Presets)
        ComboBox1->addItem(QLatin1String(p.name));
    showPreset(0);
}

QString TForm9::dbAxisText()
{
    // Thirteen lines, with the levels at even places to match DbAxisLabel's 30 - 5k; the lines
    // between are blanks that its painting skips.
    return QStringList{QStringLiteral("30dB"), QStringLiteral("    "), QStringLiteral("20dB"), QStringLiteral("     "),
                       QStringLiteral("10dB"), QStringLiteral("    "), QStringLiteral(" 0dB"), QStringLiteral("    "),
                       QStringLiteral("-10dB"), QStringLiteral("     "), QStringLiteral("-20dB"),
                       QStringLiteral("     "), QStringLiteral("-30dB")}
        .join(QStringLiteral("\r\n"));
}

QString TForm9::frequencyAxisText(bool enlarged)
{
    // Blank counts between the four marks, for the normal and for the enlarged chart; fitBlanks
    // fixes the blank width they assume.
    const int gaps[2][3] = {{47, 44, 46}, {44, 43, 45}};
    const int* g = gaps[enlarged ? 1 : 0];
    return QStringLiteral("10Hz") + QString(g[0], QLatin1Char(' ')) + QStringLiteral("100Hz")
           + QString(g[1], QLatin1Char(' ')) + QStringLiteral("1kHz") + QString(g[2], QLatin1Char(' '))
           + QStringLiteral("10kHz");
}

// ---------------------------------------------------------------------------
// Opening and closing

void TForm1::setupEqualizer()
{
    connect(SpeedButton54, &SpeedButton::clicked, this, guardedSlot([this] { SpeedButton54Click(); }));
}

void TForm1::SpeedButton54Click()
{
    // Nothing happens while the window is shown or the main window is closing.
    if ((Form9 && Form9->isVisible()) || closing())
        return;
    // A sequence of the last opening still ending, or another dialogue
    // holding the port: this one would start inside its waits.
    if (Form9 && Form9->busy()) {
        dialogs::showMessage(QLatin1String(PortBusyMessage), this);
        return;
    }
    if (portBusy(this))
        return;
    // Offline the window only shows presets; with the port open it takes
    // it, and a release still owed goes out when the port returns.
    if (transmitterBusy(this))
        return;
    if (!formOnDemand(Form9))
        return;
    // Scaled selects the enlarged layout.
    Form9->layoutForOpening(Scaled);
    SpeedButton54->setOn(true);
    // Centred on the main window at every opening.
    Form9->setAttribute(Qt::WA_Moved, false);
    Form9->exec();
    // exec returns after the window has closed. Form9 may be null by then, and finishClose does
    // nothing when the close has already started.
    if (Form9)
        Form9->finishClose();
}

void TForm9::layoutForOpening(bool enlarged)
{
    // The nine sliders whose thumbs grow with the enlarged layout.
    const auto sliders = {Levels[0], Levels[1], Levels[2], Freqs[0], Freqs[1], Freqs[2], Bands[0], Bands[1], Bands[2]};
    if (enlarged) {
        // Zoomed once already: a later opening keeps the enlarged layout as it is.
        if (zoom::isZoomed(this))
            return;
        // The chart sizes handed to DialogZoom are those of the enlarged layout: panel 502 x 190,
        // image 188 high, axis at 208.
        DialogZoom(this, [this] {
            Panel1->resize(502, 190);
            Image1->resize(Image1->width(), 188);
            Label62->move(Label62->x(), 208);
        });
        Image1->update();
        Panel1->resize(Panel1->width() + 1, Panel1->height() + 1);
        Label62->setText(frequencyAxisText(true));
        fitBlanks(Label62);
        for (FluentSlider* s : sliders) {
            s->setThumbRadius(11);
            s->update();
        }
        return;
    }
    // Normal layout: the chart is 181 pixels high, the frequency axis sits at 202, and the thumbs
    // are small.
    Panel1->resize(502, 183);
    Image1->resize(Image1->width(), 181);
    Label62->move(Label62->x(), 202);
    Label62->setText(frequencyAxisText(false));
    fitBlanks(Label62);
    for (FluentSlider* s : sliders) {
        s->setThumbRadius(8);
        s->update();
    }
}

void TForm9::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, as on a restore, so only the show that opens
    // the window starts a read.
    if (event->spontaneous())
        return;
    // Each opening gets a new number, so a queued start or a running sequence of an earlier
    // opening stops at its next goesOn check.
    ++m_opening;
    m_closeStarted = false;
    // The show sequence waits and talks to the radio: it runs once the
    // window is on the screen and modal, not inside the show itself.
    const int opening = m_opening;
    QTimer::singleShot(0, this, guardedSlot([this, opening] {
                           if (opening == m_opening && !m_closeStarted && isVisible())
                               FormShow();
                       }));
}

void TForm9::hideEvent(QHideEvent* event)
{
    // A hide from code starts the close writes; FormClose ignores every call after the first.
    if (!event->spontaneous())
        guarded([this] { FormClose(); });
    QDialog::hideEvent(event);
}

void TForm9::done(int result)
{
    // A second close while the first writes its values waits for it.
    if (m_closeStarted && isVisible() && Form1 && !Form1->closing())
        return;
    // FormClose runs before QDialog::done hides the window, so hideEvent's own call finds the
    // close already started.
    guarded([this] { FormClose(); });
    QDialog::done(result);
}

void TForm9::finishClose()
{
    FormClose();
}

bool TForm9::busy() const
{
    // Also busy while the close's writes are still pending and the window is up.
    return m_gate.running() || (m_closeStarted && isVisible());
}

void TForm9::SpeedButton1Click()
{
    close();
}

void TForm9::FormClose()
{
    if (m_closeStarted)
        return;
    // Set first, so mayTalk and goesOn turn false for every running sequence.
    m_closeStarted = true;
    // A close pressed inside a sequence's wait ends that sequence at its next
    // step; the close's own writes go out after it, never between one of its
    // queries and the answer.
    const QPointer<TForm9> self(this);
    // The QPointer skips the writes if the window is gone by the time the gate is free.
    m_gate.whenFree([self] {
        if (self)
            self->closeWrites();
    });
}

void TForm9::closeWrites()
{
    // The hold lasts through ResumeMainPolling, so the port goes back only after the writes.
    const SequenceGate::Hold hold = m_gate.start();
    // Only values read in this opening or typed by the user are written:
    // the edits' defaults must never overwrite the radio's settings.
    guarded([this] {
        if (!portOpen() || !modelKnown() || !m_lease || !m_lease->ready())
            return;
        // Microphone gain goes first. The processor level checks the port and lease again, since
        // the 50 ms wait may have ended them.
        if (const auto v = editValue(Edit4); v && m_micGainKnown) {
            Form1->Comport2a->writeCommand(*eq::micGainCommand(*v));
            DelayWithMessages(ExchangeWaitMs, ToolPumpMs);
        }
        if (const auto v = editValue(Edit3); v && m_procLevelKnown && portOpen() && m_lease && m_lease->ready()) {
            Form1->Comport2a->writeCommand(*eq::processorLevelCommand(*v));
            DelayWithMessages(ExchangeWaitMs, ToolPumpMs);
        }
    });
    // Runs whether or not anything was written, so the main window always gets its polling back.
    ResumeMainPolling();
}

void TForm9::ResumeMainPolling()
{
    if (!Form1)
        return;
    // With a held lease the port goes back through giveBack. Without one, parsing and polling
    // resume only when no other hand-over holds the port.
    if (m_lease && m_lease->held()) {
        m_lease->giveBack();
    } else if (!PortHandOver::leased()) {
        Form1->RxParsingEnabled = 1;
        panel::resumePoll(Form1);
    }
    // The main window's equalizer button goes off either way.
    Form1->SpeedButton54->setOn(false);
}

// ---------------------------------------------------------------------------
// The dialogue with the radio

int TForm9::checkedSet() const { return RadioButton2a->isChecked() ? 1 : 0; }

void TForm9::showSet(int set)
{
    // Signals are blocked so that checking the button starts no read. m_shownSet records the set
    // the controls hold, which differs from the checked button between a click and its read.
    const QSignalBlocker block1(RadioButton1a);
    const QSignalBlocker block2(RadioButton2a);
    // Checking one unchecks the other.
    (set == 1 ? RadioButton2a : RadioButton1a)->setChecked(true);
    m_shownSet = set;
}

bool TForm9::portOpen() const { return Form1 && panel::portOpen(Form1); }

bool TForm9::modelKnown() const { return Form1 && Form1->radioNamed(); }

bool TForm9::mayTalk() const
{
    // All four must hold: no close started, a ready lease, an open port, and the main window not
    // closing.
    return !m_closeStarted && m_lease && m_lease->ready() && portOpen() && !Form1->closing();
}

bool TForm9::goesOn(int opening) const
{
    // opening is the number captured when the sequence started; a new opening or a close makes it
    // stale.
    return opening == m_opening && !m_closeStarted && Form1 && !Form1->closing() && !delaysAborted();
}

std::function<bool()> TForm9::talking() const
{
    // The close, or the port given back, ends a wait for a late answer.
    const QPointer<const TForm9> self(this);
    // Checked again during every wait, so a late answer is no longer waited for once the window
    // closes or the lease ends; the QPointer covers a destroyed window.
    return [self] { return self && self->mayTalk(); };
}

QByteArray TForm9::exchange(const QByteArray& command)
{
    if (!mayTalk())
        return {};
    // An empty reply whenever talking is not allowed.
    return m_lease->exchange(command, ExchangeWaitMs, setAnswerArriving, talking());
}

QByteArray TForm9::readValue(const QByteArray& command, const QString& name, QStringList& unread)
{
    // Only an answer to exactly this command counts. No answer, a wrong answer or talking not
    // allowed all give an empty value, and the name is listed once.
    const QByteArray value = mayTalk() ? eq::replyValue(command, m_lease->ask(command, ExchangeWaitMs, talking()))
                                       : QByteArray();
    if (value.isEmpty() && !unread.contains(name))
        unread << name;
    return value;
}

void TForm9::tellUnread(const QStringList& unread)
{
    // One message for all names, e.g. "Could not read from the radio: EQ1 frequency, MIC Gain."
    if (!unread.isEmpty())
        dialogs::showError(QStringLiteral("Could not read from the radio: %1.").arg(unread.join(QStringLiteral(", "))),
                           this);
}


bool TForm9::write(const std::optional<QByteArray>& command)
{
    // False for a value the format cannot carry, or when talking is not allowed; true means sent,
    // not acknowledged.
    if (!command || !mayTalk())
        return false;
    Form1->Comport2a->writeCommand(*command);
    return true;
}

void TForm9::wait(int ms) { DelayWithMessages(ms, ToolPumpMs); }

void TForm9::FormShow()
{
    const int opening = m_opening;
    const SequenceGate::Hold hold = m_gate.start();
    if (!hold)
        return;
    // Any lease from an earlier opening is dropped before a new one is taken.
    m_lease.reset();
    m_micGainKnown = false;
    m_procLevelKnown = false;
    // Only -1..19 is a combo index; -1 shows no selection.
    if (Form1 && Form1->EqPresetIndex >= -1 && Form1->EqPresetIndex <= 19)
        showPreset(Form1->EqPresetIndex);
    Korektor_progress->hide();
    Label61->setText(dbAxisText());
    fillValueLabels();
    EqValuesLoaded = 0;
    // Offline the window shows only the preset and the values the controls already hold.
    if (!portOpen())
        return;

    PortHandOver::Options options;
    // The hand-over may wait up to 500 ms for the port.
    options.waitMs = 500;
    options.pumpIntervalMs = ToolPumpMs;
    auto lease = std::make_unique<PortHandOver>(options);
    if (!goesOn(opening))
        return; // the lease gives the port back as it goes
    m_lease = std::move(lease);
    // Without a ready lease or a known model nothing is read, and the controls keep their values.
    if (!m_lease->ready() || !modelKnown())
        return;

    // The level fields show only what this opening reads.
    Edit3->clear();
    Edit4->clear();
    QStringList unread;
    const QByteArray processor = readValue("PR0;", QStringLiteral("PROC"), unread);
    if (!goesOn(opening))
        return;
    // The shown set follows the processor; a switch reads the newly shown
    // set once before the rest (which reads it again).
    const int set = processor == "00" ? 0 : processor == "01" ? 1 : shownSet();
    if (set != shownSet() && readSet(opening, set, unread) == SetRead::Ended)
        return;

    // The values list follows this order: 0..8 the set's items, 9 MIC Gain, 10 PROC, 11 MIC-EQ, 12
    // PROC level, 13 SSB width.
    QList<std::pair<QByteArray, QString>> commands;
    const std::array<int, 9> items = eq::setItems(shownSet());
    for (size_t i = 0; i < items.size(); ++i)
        commands.append({menu::readCommand(items[i]), setValueName(i)});
    commands.append({{"MG;", QStringLiteral("MIC Gain")},
                     {"PR0;", QStringLiteral("PROC")},
                     {"PR1;", QStringLiteral("MIC-EQ")},
                     {"PL;", QStringLiteral("PROC level")},
                     {menu::readCommand(eq::SsbWidthItem), QStringLiteral("SSB width")}});
    QList<QByteArray> values;
    for (const auto& [command, name] : commands) {
        values << readValue(command, name, unread);
        // A close or a new opening stops here, before any control changes.
        if (!goesOn(opening))
            return;
    }

    // The values just read go to the controls, not back to the radio.
    EqValuesLoaded = 0;
    std::array<QByteArray, 9> bandValues;
    for (size_t i = 0; i < bandValues.size(); ++i)
        bandValues[i] = values[qsizetype(i)];
    decodeBands(bandValues);
    // Three digits up to 100, e.g. "050". Anything else leaves the edit empty and its flag off, so
    // the close will not write it.
    if (isLevel(values[9])) {
        Edit4->setText(QString::fromLatin1(values[9]));
        m_micGainKnown = true;
    }
    if (values[10] == "00" || values[10] == "01")
        SpeedButton7->setOn(values[10] == "01");
    // The MIC-EQ answer is "10" for off and "11" for on.
    if (values[11] == "10" || values[11] == "11")
        SpeedButton6->setOn(values[11] == "11");
    if (isLevel(values[12])) {
        Edit3->setText(QString::fromLatin1(values[12]));
        m_procLevelKnown = true;
    }
    // One digit 0..4, the index into SsbWidths.
    if (values[13].size() == 1 && util::isDigits(values[13], 1) && values[13].toInt() < 5)
        selectSsbWidth(values[13].toInt());

    guarded([this] { DrawEqChart(); });
    // From here on, a slider change is the user's and is written.
    EqValuesLoaded = 1;
    applyColourThemes();
    Button1->setFocus();
    tellUnread(unread);
}

TForm9::SetRead TForm9::readSet(int opening, int set, QStringList& unread)
{
    // Kept so that an unusable read can put back both the set and the loaded flag.
    const int setBefore = shownSet();
    const int loadedBefore = EqValuesLoaded;
    showSet(set);
    EqValuesLoaded = 0;
    Korektor_progress->show();
    // The progress bar hides and resets on every exit, Ended included.
    const auto hideProgress = qScopeGuard([this] {
        Korektor_progress->hide();
        Korektor_progress->setValue(0);
    });
    const std::array<int, 9> items = eq::setItems(set);
    std::array<QByteArray, 9> values;
    QStringList missing;
    for (size_t i = 0; i < items.size(); ++i) {
        Korektor_progress->setValue(int(i) + 1);
        values[i] = readValue(menu::readCommand(items[i]), setValueName(i), missing);
        if (!goesOn(opening))
            return SetRead::Ended;
    }
    // The names of this set are merged into the caller's list without repeats.
    for (const QString& name : missing)
        if (!unread.contains(name))
            unread << name;
    // Part of one set beside the rest of the other would show values the
    // radio does not hold under the set's button (and a later change would
    // write them back): the set shown before stays.
    if (!eq::wholeSet(values)) {
        showSet(setBefore);
        EqValuesLoaded = loadedBefore;
        // Every item answered, yet the set was unusable: the set's name is reported instead of an
        // item's.
        if (missing.isEmpty())
            unread << (set == 1 ? QStringLiteral("Proc Equalizer") : QStringLiteral("Equalizer"));
        return SetRead::NotWhole;
    }
    // Decoded only when whole, then drawn and marked loaded.
    decodeBands(values);
    DrawEqChart();
    EqValuesLoaded = 1;
    Button1->setFocus();
    return SetRead::Whole;
}

void TForm9::ReadEqFromRadio()
{
    // Taken before the gate, since the click has already checked the wanted button.
    const int wanted = checkedSet();
    SequenceGate::Hold hold = m_gate.start();
    // Refused (another sequence runs) or nothing to read from: the button
    // goes back to the set the controls show.
    if (!hold || !mayTalk() || !modelKnown()) {
        // Re-checks the button of the set the controls hold, with signals blocked.
        showSet(shownSet());
        return;
    }
    QStringList unread;
    // An ended read says nothing, since its opening is over.
    if (readSet(m_opening, wanted, unread) != SetRead::Ended)
        tellUnread(unread);
}

void TForm9::decodeBands(const std::array<QByteArray, 9>& values)
{
    for (int k = 0; k < 3; ++k) {
        const auto i = size_t(k);
        // A value that is not a whole number, or a frequency outside the
        // band's table, leaves its control as it is.
        if (const auto v = util::parseInt(values[i * 3], INT_MIN, INT_MAX)) {
            if (const auto slider = eq::sliderValueAt(k, *v)) {
                // Position 0 is "OFF": the band goes off and its frequency slider keeps its value,
                // so switching the band on sends that frequency again.
                const bool on = *slider != 0;
                if (on)
                    Freqs[i]->setValue(*slider);
                OnOff[i]->setOn(on);
                enableBand(k, on);
            }
        }
        if (const auto v = util::parseInt(values[i * 3 + 1], INT_MIN, INT_MAX))
            Levels[i]->setValue(int(*v));
        // Widths, like levels, are set as read; unlike frequencies they are not checked against a
        // table.
        if (const auto v = util::parseInt(values[i * 3 + 2], INT_MIN, INT_MAX))
            Bands[i]->setValue(int(*v));
    }
}

void TForm9::enableBand(int band, bool on)
{
    const auto i = size_t(band);
    // The sliders are also the gate's: disabled while a sequence runs, they
    // follow the band once it has ended.
    for (QWidget* w : std::initializer_list<QWidget*>{Levels[i], Freqs[i], Bands[i], BandNames[i], LevelTexts[i],
                                                      FreqTexts[i], WidthTexts[i]})
        m_gate.setEnabled(w, on);
}

void TForm9::fillValueLabels()
{
    for (size_t i = 0; i < 3; ++i) {
        LevelTexts[i]->setText(levelText(Levels[i]->value()));
        FreqTexts[i]->setText(freqText(Freqs[i]->value()));
        WidthTexts[i]->setText(widthText(Bands[i]->value()));
    }
}

void TForm9::RadioButton1aChange()
{
    // Either button's toggle of one switch: the set is read once.
    if (checkedSet() != shownSet())
        ReadEqFromRadio();
}

void TForm9::RadioButton2aChange()
{
    if (checkedSet() != shownSet())
        ReadEqFromRadio();
}

void TForm9::sliderChange(int band, eq::Setting setting)
{
    const auto i = size_t(band);
    const int value = sliderOf(band, setting)->value();
    switch (setting) {
    case eq::Setting::Frequency: FreqTexts[i]->setText(freqText(value)); break;
    case eq::Setting::Level: LevelTexts[i]->setText(levelText(value)); break;
    case eq::Setting::Width: WidthTexts[i]->setText(widthText(value)); break;
    }
    // Values set while nothing is loaded, as during a read, are shown but never written.
    if (EqValuesLoaded != 1)
        return;
    const std::pair<int, eq::Setting> moved{band, setting};
    if (m_gate.running()) {
        // A slider dragged while the writes of another wait: written next.
        if (m_sliderWriter && !m_movedSliders.contains(moved))
            m_movedSliders.append(moved);
        // Otherwise a sequence set it from what it read or applies: the
        // value is not the user's to write back.
        return;
    }
    // The sliders stay usable, so that a drag goes on while its writes wait.
    const SequenceGate::Hold hold = m_gate.start({Levels[0], Levels[1], Levels[2], Freqs[0], Freqs[1], Freqs[2],
                                                  Bands[0], Bands[1], Bands[2]});
    // m_sliderWriter marks this loop, so only moves made during its waits are queued, each slider
    // at most once.
    m_sliderWriter = true;
    m_movedSliders = {moved};
    // Sliders moved during a write's wait join the queue. The loop ends when the queue is empty,
    // values stop being loaded or talking stops, and anything left is dropped.
    while (!m_movedSliders.isEmpty() && EqValuesLoaded == 1 && mayTalk()) {
        const auto [b, which] = m_movedSliders.takeFirst();
        writeSlider(b, which);
    }
    m_sliderWriter = false;
    m_movedSliders.clear();
}

void TForm9::writeSlider(int band, eq::Setting setting)
{
    const int value = sliderOf(band, setting)->value();
    const int item = eq::menuItem(shownSet(), band, setting);
    std::optional<QByteArray> command;
    switch (setting) {
    // The frequency goes as a table position: set 0, band 1 at slider value 9 gives item 122 and
    // position 3, so "EX12203;" is sent.
    case eq::Setting::Frequency: command = eq::frequencyCommand(item, eq::frequencyIndex(band, value)); break;
    case eq::Setting::Level: command = eq::levelCommand(item, value); break;
    case eq::Setting::Width: command = eq::widthCommand(item, value); break;
    }
    // A level or a width takes the radio a moment; a frequency does not.
    if (modelKnown() && write(command) && setting != eq::Setting::Frequency)
        wait(ExchangeWaitMs);
    // Redrawn even when nothing was written.
    DrawEqChart();
}

void TForm9::bandOnOff(int band)
{
    const SequenceGate::Hold hold = m_gate.start();
    // A refused hold changes nothing, not even the button's look.
    if (hold)
        toggleBand(band);
}

void TForm9::toggleBand(int band)
{
    if (!portOpen() || m_closeStarted)
        return;
    const auto i = size_t(band);
    const int item = eq::menuItem(shownSet(), band, eq::Setting::Frequency);
    // A plain-looking button is off, so the new state is on.
    const bool on = hasPlainStyle(OnOff[i]);
    // With the model unknown the look changes but nothing is sent.
    if (modelKnown())
        write(eq::frequencyCommand(item, on ? eq::frequencyIndex(band, Freqs[i]->value()) : 0));
    OnOff[i]->setOn(on);
    enableBand(band, on);
    DrawEqChart();
}

void TForm9::ssbWidthChoice(int digit)
{
    const SequenceGate::Hold hold = m_gate.start();
    if (hold)
        chooseSsbWidth(digit);
}

void TForm9::chooseSsbWidth(int digit)
{
    if (!portOpen() || !modelKnown() || !mayTalk())
        return;
    const auto command = eq::ssbWidthCommand(digit);
    if (!command)
        return;
    // The width shows as chosen whatever the reply.
    Form1->LastReply = exchange(*command);
    selectSsbWidth(digit);
    DrawEqChart();
}

void TForm9::selectSsbWidth(int digit)
{
    // digit must be 0..4; both callers check it.
    const eq::SsbWidth& w = eq::SsbWidths[size_t(digit)];
    // The edges between which the chart draws the pass band.
    SsbPassbandLow = w.low;
    SsbPassbandHigh = w.high;
    Label73->setText(QLatin1String(w.bandwidth));
    Label73->adjustSize();
    for (int d = 0; d < 5; ++d)
        WidthButtons[size_t(d)]->setOn(d == digit);
}

void TForm9::SpeedButton6Click()
{
    const SequenceGate::Hold hold = m_gate.start();
    if (!hold || !portOpen() || m_closeStarted)
        return;
    // The same plain-means-off rule as the band switches: "PR11;" turns the microphone equalizer
    // on and "PR10;" turns it off. The chart is redrawn because its curve colour follows this
    // state.
    const bool on = hasPlainStyle(SpeedButton6);
    SpeedButton6->setOn(on);
    Form1->LastReply = exchange(on ? "PR11;" : "PR10;");
    DrawEqChart();
}

void TForm9::SpeedButton7Click()
{
    const SequenceGate::Hold hold = m_gate.start();
    if (!hold || !portOpen() || m_closeStarted)
        return;
    // "PR01;" and "PR00;" switch the processor; the shown set and the chart stay as they are.
    const bool on = hasPlainStyle(SpeedButton7);
    SpeedButton7->setOn(on);
    Form1->LastReply = exchange(on ? "PR01;" : "PR00;");
}

void TForm9::limitEdit(QLineEdit* edit)
{
    // Example: "007" becomes "7" and "250" becomes "100". setText calls this again through
    // textChanged, and the second pass finds nothing to change; an empty text is left alone.
    const auto v = util::parseInt(QStringView(edit->text()), 0, INT_MAX);
    if (!v || edit->text().startsWith(QLatin1Char('+')))
        return;
    const QString plain = QString::number(std::min<long long>(*v, 100));
    if (plain != edit->text())
        edit->setText(plain);
    edit->setCursorPosition(int(edit->text().size()));
}

void TForm9::Edit3Change() { limitEdit(Edit3); }
void TForm9::Edit4Change() { limitEdit(Edit4); }

void TForm9::editEnter(QLineEdit* edit, bool processorLevel)
{
    // Busy, offline or model unknown: Enter does nothing.
    if (busy() || !portOpen() || !modelKnown())
        return;
    const auto v = editValue(edit);
    if (!v)
        return;
    const auto command = processorLevel ? eq::processorLevelCommand(*v) : eq::micGainCommand(*v);
    if (!command || !mayTalk())
        return;
    const SequenceGate::Hold hold = m_gate.start();
    if (!hold)
        return;
    (processorLevel ? m_procLevelKnown : m_micGainKnown) = true;
    Form1->LastReply = exchange(*command);
}

void TForm9::Edit3KeyPress() { editEnter(Edit3, true); }
void TForm9::Edit4KeyPress() { editEnter(Edit4, false); }

bool TForm9::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((watched == Edit3 || watched == Edit4) && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([&] { watched == Edit3 ? Edit3KeyPress() : Edit4KeyPress(); });
            // Consumed, so the key goes no further into the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Presets and preset files

void TForm9::showPreset(int index)
{
    ComboBox1->setCurrentIndex(index);
    // Remembered so that a refused choice can be put back.
    m_comboShown = index;
}

void TForm9::markCustom()
{
    showPreset(0);
    // The main window keeps the index for the next opening.
    if (Form1)
        Form1->EqPresetIndex = 0;
}

FluentSlider* TForm9::sliderOf(int band, eq::Setting setting) const
{
    const auto i = size_t(band);
    switch (setting) {
    case eq::Setting::Frequency: return Freqs[i];
    case eq::Setting::Level: return Levels[i];
    default: return Bands[i];
    }
}

eq::Setting TForm9::presetSetting(int index)
{
    // Preset order: the three levels, the three frequencies, the three widths.
    constexpr eq::Setting order[3] = {eq::Setting::Level, eq::Setting::Frequency, eq::Setting::Width};
    // Index 4, for example, is the frequency of band 4 % 3 = 1.
    return order[index / 3];
}

FluentSlider* TForm9::presetSlider(int index) const
{
    return sliderOf(index % 3, presetSetting(index));
}

void TForm9::ComboBox1Change()
{
    if (busy()) {
        ComboBox1->setCurrentIndex(m_comboShown);
        return;
    }
    const SequenceGate::Hold hold = m_gate.start();
    if (!hold) {
        ComboBox1->setCurrentIndex(m_comboShown);
        return;
    }
    m_comboShown = ComboBox1->currentIndex();
    const int opening = m_opening;
    // A 250 ms pause before the preset applies; a close or a new opening during it stops the
    // choice.
    wait(250);
    if (!goesOn(opening))
        return;
    const int index = ComboBox1->currentIndex();
    if (Form1)
        Form1->EqPresetIndex = index;
    // Index 0 ("Custom") is remembered but applies nothing.
    if (index < 1 || index > int(eq::Presets.size()))
        return;
    applyPreset(eq::presetValues(eq::Presets[size_t(index - 1)]), opening, false);
}

void TForm9::applyPreset(const eq::PresetValues& values, int opening, bool fromFile)
{
    for (int n = 0; n < 9; ++n) {
        FluentSlider* slider = presetSlider(n);
        const int before = slider->value();
        // A value missing from a file leaves its slider as it is.
        if (const auto v = values.numbers[size_t(n)])
            slider->setValue(*v);
        // Its handler shows the value; the write is this sequence's.
        if (slider->value() != before && EqValuesLoaded == 1)
            writeSlider(n % 3, presetSetting(n));
        if (!goesOn(opening))
            return;
    }
    for (int k = 0; k < 3; ++k) {
        // Every band state is sent, changed or not.
        applyBandState(k, values.bandsOn[size_t(k)]);
        if (!goesOn(opening))
            return;
    }
    for (int d = 0; d < 5; ++d) {
        // A file's widths replace the shown ones: every button goes off first, then each "ON" line
        // is chosen in turn, so of several the last stays selected.
        if (fromFile)
            WidthButtons[size_t(d)]->setOn(false);
        if (values.widthsOn[size_t(d)]) {
            chooseSsbWidth(d);
            if (!goesOn(opening))
                return;
        }
    }
}

void TForm9::applyBandState(int band, bool on)
{
    // The band's handler toggles the button and writes the new state, so it
    // starts from the opposite look; the radio gets the state whatever the
    // band showed before.
    const auto i = size_t(band);
    // Set to the opposite look, so that toggleBand, which turns a plain-looking button on, ends at
    // the wanted state.
    OnOff[i]->setOn(!on);
    toggleBand(band);
    if (OnOff[i]->isOn() != on) {
        // The port went away: the window still shows the chosen state.
        OnOff[i]->setOn(on);
        enableBand(band, on);
    }
}

void TForm9::SpeedButton12Click()
{
    if (busy())
        return;
    const QString path = dialogs::getOpenFileName(this, QStringLiteral("Open file"), QString(),
                                                  QLatin1String(PresetFilter));
    // Busy is checked again after the file dialog, since a sequence may have started while it was
    // open.
    if (path.isEmpty() || busy())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs::showError(QStringLiteral("The preset file could not be read: ") + file.errorString(), this);
        return;
    }
    // At most one byte past the limit is read, which is enough for readPresetFile to reject an
    // oversized file.
    const QByteArray data = file.read(eq::PresetFileMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        dialogs::showError(QStringLiteral("The preset file could not be read: ") + file.errorString(), this);
        return;
    }
    const auto values = eq::readPresetFile(data);
    if (!values) {
        dialogs::showMessage(QLatin1String(InvalidPresetFile), this);
        return;
    }
    // The gate is taken only once the file is known to be valid.
    const SequenceGate::Hold hold = m_gate.start();
    if (!hold)
        return;
    applyPreset(*values, m_opening, true);
}

void TForm9::SpeedButton13Click()
{
    const QString path = dialogs::getSaveFileName(this, QStringLiteral("Save file"), QString(),
                                                  QLatin1String(PresetFilter), QStringLiteral(".P9A"));
    if (path.isEmpty())
        return;
    std::array<int, 9> numbers{};
    // Saved in preset order through presetSlider: levels, frequencies, widths.
    for (int n = 0; n < 9; ++n)
        numbers[size_t(n)] = presetSlider(n)->value();
    std::array<bool, 3> bandsOn{};
    for (size_t i = 0; i < 3; ++i)
        bandsOn[i] = !hasPlainStyle(OnOff[i]);
    std::array<bool, 5> widthsOn{};
    for (size_t d = 0; d < 5; ++d)
        widthsOn[d] = !hasPlainStyle(WidthButtons[d]);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile file(path);
    const QByteArray data = eq::writePresetFile(numbers, bandsOn, widthsOn);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        dialogs::showError(QStringLiteral("The preset file could not be saved: ") + file.errorString(), this);
}

// ---------------------------------------------------------------------------
// Chart and exports

eq::ChartModel TForm9::chartModel() const
{
    eq::ChartModel m;
    for (size_t i = 0; i < 3; ++i)
        m.bands[i] = {Levels[i]->value(), Freqs[i]->value(), Bands[i]->value(), OnOff[i]->font().bold()};
    m.equalizerChecked = RadioButton1a->isChecked();
    m.procChecked = RadioButton2a->isChecked();
    m.micEq = SpeedButton6->isOn();
    // Edges of 0, before any width is known, mean no pass band.
    m.passLow = SsbPassbandLow;
    m.passHigh = SsbPassbandHigh;
    m.dark = Form1 && Form1->DarkTheme == 1;
    return m;
}

void TForm9::DrawEqChart()
{
    const eq::ChartModel m = chartModel();
    Image1->setImage(eq::DrawEqChart(m, Image1->width(), Image1->height()));
    if (!eq::hasPassband(m))
        return;
    // The caption goes 4 pixels right of the pass band's low edge and 2 pixels above the chart's
    // bottom; without a pass band it keeps its last place.
    Label73->setFontColour(util::bgr(0x157575));
    Label73->move(Image1->x() + eq::chartX(Image1->width(), m.passLow) + 4,
                  Image1->y() + Image1->height() - Label73->height() - 2);
}

QImage TForm9::exportPicture() const
{
    eq::ExportModel m;
    m.labelColour = Label58->fontColour().isValid() ? Label58->fontColour() : labelColour();
    m.textFont = font();
    for (size_t i = 0; i < 3; ++i)
        m.bands[i] = {!hasPlainStyle(OnOff[i]), Levels[i]->value(), Freqs[i]->value() * 100, Bands[i]->value()};
    m.captionFont = Label73->font();
    m.captionColour = Label73->fontColour().isValid() ? Label73->fontColour() : m.labelColour;
    m.caption = Label73->text();
    for (size_t d = 0; d < 5; ++d)
        m.widthsOn[d] = WidthButtons[d]->isOn();
    m.equalizerChecked = RadioButton1a->isChecked();
    QImage chart = Image1->canvas();
    // When the shown picture's size differs from the widget's, the chart is drawn again at the
    // widget's size.
    if (chart.size() != Image1->size())
        chart = eq::DrawEqChart(chartModel(), Image1->width(), Image1->height());
    return eq::annotateEqChart(chart, m);
}

void TForm9::MenuItem16Click()
{
    QApplication::clipboard()->setImage(exportPicture());
}

void TForm9::MenuItem1Click()
{
    // Image2 lies outside the visible area and only holds the picture for the save.
    Image2->setImage(exportPicture());
    dialogs::savePictureAs(this, Image2->canvas(), QStringLiteral("Equalizer.jpg"));
}

// ---------------------------------------------------------------------------
// Colours

void TForm9::applyColourThemes()
{
    const bool dark = Form1 && Form1->DarkTheme == 1;
    // The light look recolours only the separators.
    if (!dark) {
        for (Panel* p : Separators)
            p->setColour(palette().color(QPalette::Mid));
        return;
    }
    ApplyLabelTheme(this);
    Panel1->setColour(util::bgr(0xC0C0C0));
    // The dark look keeps the buttons' base colours but brightens their focused and text colours.
    BGRAColorTheme1.normal = BGRAColorTheme1.hover = BGRAColorTheme1.active = util::bgr(0xDDA600);
    BGRAColorTheme1.focused = BGRAColorTheme1.text = util::bgr(0xFFFF00);
    BGRAColorTheme2.normal = BGRAColorTheme2.hover = BGRAColorTheme2.active = util::bgr(0x00CE05);
    BGRAColorTheme2.focused = BGRAColorTheme2.text = util::bgr(0x00FF00);
    applyRadioColours(RadioButton1a, BGRAColorTheme1);
    applyRadioColours(RadioButton2a, BGRAColorTheme2);
    for (Panel* p : Separators)
        p->setColour(util::bgr(0x494949));
    Label73->setFontColour(util::bgr(0x157575));
}
