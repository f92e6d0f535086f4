// The "TX Equalizer" window against the simulated radio: what it reads when
// it opens, what every change writes, presets and preset files, the close,
// late answers and a pulled cable; and its layout and exports.

#include "app/forms.h"
#include "app/zoom.h"
#include "platform/window_finder.h"
#include "radio/connection.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"
#include "support/pixels.h"
#include "support/program_writes.h"
#include "support/sim_fixture.h"
#include "tools/eq_chart.h"
#include "tools/equalizer_window.h"
#include "widgets/fluent_slider.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/speed_button.h"
#include "widgets/theme_boxes.h"
#include "app/util.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <functional>

Q_DECLARE_METATYPE(radiosim::FaultRule)

namespace {

class NoDigimode : public platform::WindowFinder
{
public:
    bool digimodeWindowVisible() override { return false; }
};

// The program against the simulated radio, with no digital-mode program on
// the desktop and no exit of the test process.
class EqFixture : public SimFixture
{
public:
    EqFixture()
    {
        connection::setWindowFinder(std::make_unique<NoDigimode>());
        connection::setProgramExit([](int) {});
    }
    ~EqFixture()
    {
        if (running())
            stop();
        connection::setWindowFinder(nullptr);
        connection::setProgramExit(nullptr);
    }

    // Both equalizer sets, the SSB width and the switches, all distinct.
    void presetRadio(int processor)
    {
        radio.withState([processor](radiosim::RadioState& s) {
            const char* values[] = {"03", "-05", "01", "02", "+03", "05", "00", "+10", "10",  // Equalizer
                                    "07", "+08", "02", "09", "-20", "10", "18", "+00", "03"}; // Proc Equalizer
            for (int i = 0; i < 18; ++i)
                s.menu[119 + i] = values[i];
            s.menu[110] = "1";
            s.micGain = 42;
            s.processorLevel = 77;
            s.processor = processor;
            s.micEq = 1;
        });
    }

    bool startConnected()
    {
        startProgram();
        return connectAndIdentify() && QTest::qWaitFor([] { return !PortHandOver::leased(); }, 3000);
    }

    QList<QByteArray> commandsFrom(int index) const { return radio.loggedCommands().mid(index); }
    int logSize() const { return int(radio.log().size()); }
    QByteArray menu(int item) const { return radio.state().menu.at(item); }

    QTemporaryDir files;
};

bool loaded() { return Form9 && Form9->EqValuesLoaded == 1 && !Form9->busy(); }

// Presses "TX Equalizer" and runs body once `ready` holds; closes the window
// afterwards whatever body did. False when body never ran.
bool runEqualizer(const std::function<void()>& body, const std::function<bool()>& ready = loaded)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, Form1, [&] {
        if (ran || !Form9 || !Form9->isVisible() || !ready())
            return;
        poll.stop();
        ran = true;
        body();
        if (Form9->isVisible())
            Form9->SpeedButton1Click();
    });
    // A window that never becomes ready is closed after a while.
    QTimer::singleShot(20000, Form1, [] {
        if (Form9 && Form9->isVisible())
            Form9->SpeedButton1Click();
    });
    poll.start();
    QTest::mouseClick(Form1->SpeedButton54, Qt::LeftButton);
    return ran;
}

// Runs action once, from inside whatever wait is running, as soon as the
// radio has logged `command` (after log entry `from`).
void whenLogged(EqFixture& fx, const QByteArray& command, int from, std::function<void()> action)
{
    fx.whenLogged(Form1, command, from, std::move(action));
}

QList<QByteArray> reads(int first, int last)
{
    QList<QByteArray> l;
    for (int item = first; item <= last; ++item)
        l << QByteArray("EX") + QByteArray::number(item) + ';';
    return l;
}

// The commands from the first `first` on, up to (not including) `until`.
QList<QByteArray> slice(const QList<QByteArray>& log, const QByteArray& first, const QByteArray& until)
{
    const qsizetype from = log.indexOf(first);
    if (from < 0)
        return {};
    const qsizetype to = log.indexOf(until, from + 1);
    return log.mid(from, to < 0 ? -1 : to - from);
}

bool pollRuns()
{
    return Form1->Listen->isActive() && Form1->RxParsingEnabled == 1 && !PortHandOver::leased();
}

// Where a control's lines of text show, in the window: each a run of rows
// that hold pixels clearly unlike its background.
QList<QRect> inkLines(QWidget* w)
{
    const QImage look = w->grab().toImage();
    const QColor fill = w->palette().color(QPalette::Window);
    QList<QRect> lines;
    QRect line;
    for (int y = 0; y <= look.height(); ++y) {
        const QRect row = y < look.height() ? inkOf(look.copy(0, y, look.width(), 1), fill) : QRect();
        if (!row.isEmpty()) {
            line |= row.translated(0, y);
        } else if (!line.isEmpty()) {
            lines << line.translated(w->mapTo(w->window(), QPoint(0, 0)));
            line = QRect();
        }
    }
    return lines;
}

// The dB axis names the chart's levels on their rows (the middle of each
// text within a pixel of its row), so its lowest, "-30dB", ends above the
// frequency axis under the chart.
void checkAxes()
{
    const QList<QRect> levels = inkLines(Form9->Label61);
    QCOMPARE(levels.size(), 7);
    const int top = Form9->Image1->mapTo(Form9, QPoint(0, 0)).y();
    for (int k = 0; k < 7; ++k) {
        const double middle = (levels[k].top() + levels[k].bottom()) / 2.0;
        const int row = top + eq::chartY(Form9->Image1->height(), 30 - 10 * k);
        QVERIFY2(std::abs(middle - row) <= 1.0, qPrintable(QStringLiteral("level %1 dB shown at %2 for row %3")
                                                               .arg(30 - 10 * k)
                                                               .arg(middle)
                                                               .arg(row)));
    }
    const QList<QRect> frequencies = inkLines(Form9->Label62);
    QCOMPARE(frequencies.size(), 1);
    QVERIFY(levels.last().bottom() < frequencies.first().top());
}

// Whether a command the radio got sets something (a value after the item
// or the name), rather than asks.
bool isWrite(const QByteArray& c)
{
    if (c.startsWith("EX"))
        return c.size() > 6;
    if (c.startsWith("MG") || c.startsWith("PL"))
        return c.size() > 3;
    if (c.startsWith("PR"))
        return c.size() > 4;
    return false;
}

QList<QByteArray> writesIn(const QList<QByteArray>& log)
{
    QList<QByteArray> out;
    for (const QByteArray& c : log)
        if (isWrite(c))
            out << c;
    return out;
}

int menuNumber(const EqFixture& fx, int item)
{
    return int(util::parseInt(fx.menu(item), -99, 99).value_or(-999));
}

// The set's button is checked and the band controls show that set as the
// radio holds it (a band that is off keeps its frequency slider anywhere).
QString differsFromRadioSet(const EqFixture& fx, int set)
{
    if (Form9->RadioButton2a->isChecked() != (set == 1) || Form9->RadioButton1a->isChecked() != (set == 0))
        return QStringLiteral("the other set's button is checked");
    const std::array<int, 9> items = eq::setItems(set);
    for (int k = 0; k < 3; ++k) {
        const auto i = size_t(k);
        const auto freq = eq::sliderValueAt(k, menuNumber(fx, items[i * 3]));
        const bool on = freq && *freq != 0;
        if (Form9->OnOff[i]->isOn() != on || (on && Form9->Freqs[i]->value() != *freq)
            || Form9->Levels[i]->value() != menuNumber(fx, items[i * 3 + 1])
            || Form9->Bands[i]->value() != menuNumber(fx, items[i * 3 + 2]))
            return QStringLiteral("EQ%1 is not the radio's").arg(k + 1);
    }
    return {};
}

// Where a click puts a slider at `value`.
QPoint sliderPoint(const FluentSlider* s, int value)
{
    for (int x = 0; x < s->width(); ++x)
        if (s->valueAt(x) == value)
            return {x, s->height() / 2};
    return {};
}

// Presses a control of the window the way the user does; returns it.
QWidget* pressControl(const QString& what)
{
    if (what == QLatin1String("Equalizer") || what == QLatin1String("Proc Equalizer")) {
        QWidget* b = what == QLatin1String("Equalizer") ? Form9->RadioButton1a : Form9->RadioButton2a;
        QTest::mouseClick(b, Qt::LeftButton);
        return b;
    }
    if (what.startsWith(QLatin1String("Level EQ"))) {
        FluentSlider* s = Form9->Levels[size_t(what.back().digitValue() - 1)];
        QTest::mouseClick(s, Qt::LeftButton, {}, sliderPoint(s, -20));
        return s;
    }
    if (what == QLatin1String("preset")) {
        // The next preset down the list, chosen by key.
        Form9->ComboBox1->setFocus();
        QTest::keyClick(Form9->ComboBox1, Qt::Key_Down);
        return Form9->ComboBox1;
    }
    QWidget* b = what == QLatin1String("PROC")     ? Form9->SpeedButton7
                 : what == QLatin1String("MIC-EQ") ? Form9->SpeedButton6
                                                   : Form9->findChild<QWidget*>(what);
    if (b)
        QTest::mouseClick(b, Qt::LeftButton);
    return b;
}

} // namespace

class TestEqWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<EqFixture> fx;

private slots:
    void init() { fx = std::make_unique<EqFixture>(); }
    void cleanup() { fx.reset(); }

    void openingAndClosing_data()
    {
        QTest::addColumn<int>("processor");
        QTest::newRow("processor off") << 0;
        QTest::newRow("processor on") << 1;
    }
    void openingAndClosing()
    {
        QFETCH(int, processor);
        fx->presetRadio(processor);
        QVERIFY(fx->startConnected());
        const int from = fx->logSize();
        QVERIFY(!Form9); // made at its first opening
        QVERIFY(runEqualizer([&] {
            QVERIFY(!Form1->Listen->isActive());
            QVERIFY(Form1->SpeedButton54->isOn());
            QCOMPARE(Form9->RadioButton2a->isChecked(), processor == 1);
            QCOMPARE(Form9->SpeedButton7->isOn(), processor == 1);
            QVERIFY(Form9->SpeedButton6->isOn());
            QCOMPARE(Form9->Edit4->text(), QStringLiteral("42"));
            QCOMPARE(Form9->Edit3->text(), QStringLiteral("77"));
            QVERIFY(Form9->WidthButtons[1]->isOn());
            QCOMPARE(Form9->Label73->text(), QStringLiteral("Bandwidth: 100-2900Hz"));
            // The caption sits on the chart just right of the lower edge.
            QCOMPARE(Form9->Label73->x(), Form9->Image1->x() + eq::chartX(500, 100) + 4);
            QCOMPARE(Form9->Image1->canvas().size(), QSize(500, 181));
            struct Band
            {
                int freq, level, width;
                bool on;
            };
            const Band plain[3] = {{3, -5, 1, true}, {8, 3, 5, true}, {32, 10, 10, false}};
            const Band proc[3] = {{7, 8, 2, true}, {15, -20, 10, true}, {32, 0, 3, true}};
            for (size_t i = 0; i < 3; ++i) {
                const Band& b = (processor ? proc : plain)[i];
                QCOMPARE(Form9->Freqs[i]->value(), b.freq);
                QCOMPARE(Form9->Levels[i]->value(), b.level);
                QCOMPARE(Form9->Bands[i]->value(), b.width);
                QCOMPARE(Form9->OnOff[i]->isOn(), b.on);
                QCOMPARE(Form9->Levels[i]->isEnabled(), b.on);
                QCOMPARE(Form9->FreqTexts[i]->isEnabled(), b.on);
            }
            QCOMPARE(Form9->LevelTexts[0]->text(), processor ? QStringLiteral("8dB") : QStringLiteral("-5dB"));
            QCOMPARE(Form9->FreqTexts[0]->text(), processor ? QStringLiteral("700Hz") : QStringLiteral("300Hz"));
            QCOMPARE(Form9->WidthTexts[0]->text(), processor ? QStringLiteral("Q: 2") : QStringLiteral("Q: 1"));
        }));
        QVERIFY(!QTest::currentTestFailed());

        QList<QByteArray> expected{"PR0;"};
        if (processor)
            expected << reads(128, 136);
        expected << (processor ? reads(128, 136) : reads(119, 127));
        expected << "MG;" << "PR0;" << "PR1;" << "PL;" << "EX110;" << "MG042;" << "PL077;";
        QCOMPARE(slice(fx->commandsFrom(from), "PR0;", "PS;"), expected);
        QTRY_VERIFY_WITH_TIMEOUT(pollRuns(), 3000);
        QVERIFY(!Form1->SpeedButton54->isOn());
    }

    void changesAreWrittenOnlyOnceLoaded()
    {
        fx->presetRadio(0);
        QVERIFY(fx->startConnected());
        const int from = fx->logSize();
        // Moved while the read runs: nothing goes out, the read then sets it.
        whenLogged(*fx, "EX121;", from, [] {
            Form9->Levels[1]->setValue(-12);
            QVERIFY(Form9->busy());
            Form9->ComboBox1->setCurrentIndex(5);
            Form9->ComboBox1Change();
        });
        QVERIFY(runEqualizer([&] {
            QCOMPARE(Form9->Levels[1]->value(), 3);
            QCOMPARE(Form9->ComboBox1->currentIndex(), 0);
            QVERIFY(!fx->commandsFrom(from).contains("EX123-12;"));

            int at = fx->logSize();
            Form9->Bands[2]->setValue(4);
            Form9->Bands[2]->setValue(10);
            Form9->SpeedButton4Click(); // EQ3 on at 3200 Hz
            QVERIFY(Form9->Levels[2]->isEnabled());
            QCOMPARE(fx->waitForCommand("EX12518;", at), at + 2);
            QCOMPARE(fx->commandsFrom(at), (QList<QByteArray>{"EX12704;", "EX12710;", "EX12518;"}));

            // The other set: read once, then written with its own items.
            Form9->RadioButton2a->setChecked(true);
            QVERIFY(QTest::qWaitFor(loaded, 3000));
            QCOMPARE(Form9->Levels[1]->value(), -20);
            at = fx->logSize();
            Form9->Levels[1]->setValue(-5);
            Form9->Levels[1]->setValue(0);
            QVERIFY(fx->waitForCommand("EX132+00;", at) >= 0);
            QCOMPARE(fx->commandsFrom(at), (QList<QByteArray>{"EX132-05;", "EX132+00;"}));
            QCOMPARE(fx->menu(132), QByteArray("+00"));
        }));
        QVERIFY(!QTest::currentTestFailed());
    }

    void presets()
    {
        fx->presetRadio(0);
        QVERIFY(fx->startConnected());
        QVERIFY(runEqualizer([&] {
            int at = fx->logSize();
            Form9->ComboBox1->setCurrentIndex(1); // "Low-Cut"
            Form9->ComboBox1Change();
            QCOMPARE(fx->commandsFrom(at),
                     (QList<QByteArray>{"EX120-10;", "EX123+00;", "EX126+00;", "EX12201;", "EX12513;", "EX12401;",
                                        "EX12701;", "EX11903;", "EX12200;", "EX12500;", "EX1103;"}));
            QCOMPARE(Form1->EqPresetIndex, 1);
            QVERIFY(Form9->OnOff[0]->isOn() && !Form9->OnOff[1]->isOn() && !Form9->OnOff[2]->isOn());
            QVERIFY(Form9->WidthButtons[3]->isOn() && !Form9->WidthButtons[1]->isOn());
            QCOMPARE(fx->menu(110), QByteArray("3"));

            // A slider clicked by the user makes the values the user's own.
            at = fx->logSize();
            QTest::mouseClick(Form9->Levels[0], Qt::LeftButton, {}, QPoint(10, 15));
            QCOMPARE(Form9->ComboBox1->currentIndex(), 0);
            QCOMPARE(Form1->EqPresetIndex, 0);
            QVERIFY(fx->waitForCommand(*eq::levelCommand(120, Form9->Levels[0]->value()), at) >= 0);

            at = fx->logSize();
            Form9->ComboBox1->setCurrentIndex(0); // "Custom"
            Form9->ComboBox1Change();
            QTest::qWait(100);
            QCOMPARE(fx->commandsFrom(at), QList<QByteArray>());
        }));
        QVERIFY(!QTest::currentTestFailed());
    }

    void presetFiles()
    {
        fx->presetRadio(0);
        QVERIFY(fx->startConnected());
        const QString saved = fx->files.filePath(QStringLiteral("mine"));
        const auto write = [this](const QString& name, const QByteArray& data) {
            QFile f(fx->files.filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() ? f.fileName() : QString();
        };
        QVERIFY(runEqualizer([&] {
            fx->recorder.fileAnswers << saved;
            Form9->SpeedButton13Click();
            QFile file(saved + QStringLiteral(".P9A"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray data = file.readAll();
            QCOMPARE(data, QByteArray("-5\r\n3\r\n10\r\n3\r\n8\r\n32\r\n1\r\n5\r\n10\r\nON\r\nON\r\nOFF\r\n"
                                      "OFF\r\nON\r\nOFF\r\nOFF\r\nOFF\r\n"));

            Form9->Levels[0]->setValue(-20);
            Form9->ComboBox1->setCurrentIndex(4);
            int at = fx->logSize();
            fx->recorder.fileAnswers << file.fileName();
            Form9->SpeedButton12Click();
            QCOMPARE(fx->commandsFrom(at), (QList<QByteArray>{"EX120-05;", "EX11903;", "EX12202;", "EX12500;",
                                                             "EX1101;"}));
            QCOMPARE(Form9->Levels[0]->value(), -5);
            QCOMPARE(Form9->ComboBox1->currentIndex(), 4);
            QVERIFY(fx->recorder.shown.isEmpty());

            // Refused files change nothing and write nothing.
            at = fx->logSize();
            const QString refused[] = {write(QStringLiteral("long.P9A"), data + "\r\n"),
                                       write(QStringLiteral("huge.P9A"), data + QByteArray(5000, ' ')),
                                       fx->files.filePath(QStringLiteral("missing.P9A"))};
            for (const QString& path : refused) {
                fx->recorder.fileAnswers << path;
                Form9->SpeedButton12Click();
            }
            QCOMPARE(fx->recorder.shown.size(), 3);
            QCOMPARE(fx->recorder.shown[0], QStringLiteral("The preset file format is invalid."));
            QCOMPARE(fx->recorder.shown[1], QStringLiteral("The preset file format is invalid."));
            QVERIFY(fx->recorder.shown[2].startsWith(QStringLiteral("The preset file could not be read")));
            QTest::qWait(100);
            QCOMPARE(fx->commandsFrom(at), QList<QByteArray>());

            // A failed save says so and leaves the old file as it was.
            fx->recorder.fileAnswers << fx->files.filePath(QStringLiteral("no/such/folder/x.P9A"));
            Form9->SpeedButton13Click();
            QCOMPARE(fx->recorder.shown.size(), 4);
        }));
        QVERIFY(!QTest::currentTestFailed());
    }

    // Answers that come late within the read-on, whole or in parts, are
    // waited for: the values show and the close writes both levels back. A
    // microphone gain whose answer comes later or never is not shown (no
    // default in its place), is named in a message, and is not written at
    // the close; its late answer lands on no other value. 600 ms is just
    // past the read-on: a busy machine may still take that answer in time.
    void lateAndMissingAnswers_data()
    {
        using A = radiosim::FaultRule::Action;
        using radiosim::FaultRule;
        QTest::addColumn<int>("delayMs"); // every answer
        QTest::addColumn<FaultRule>("rule");
        QTest::addColumn<int>("micGainRead"); // 1 read, 0 not, -1 either
        FaultRule split{"MG", 1, A::Split, 250, 1};
        split.splitAt = 3; // "MG0", then "42;"
        FaultRule longSplit = split;
        longSplit.delayMs = 2000;
        QTest::newRow("every answer late") << 80 << FaultRule{} << 1;
        QTest::newRow("microphone gain split") << 0 << split << 1;
        QTest::newRow("microphone gain 600 ms late") << 0 << FaultRule{"MG", 1, A::Delay, 600, 1} << -1;
        QTest::newRow("microphone gain split, rest 2 s late") << 0 << longSplit << 0;
        QTest::newRow("microphone gain missing") << 0 << FaultRule{"MG", 1, A::Drop, 0, 1} << 0;
    }
    void lateAndMissingAnswers()
    {
        QFETCH(int, delayMs);
        QFETCH(radiosim::FaultRule, rule);
        QFETCH(int, micGainRead);
        fx->presetRadio(0);
        QVERIFY(fx->startConnected());
        fx->radio.setAnswerDelayMs(delayMs);
        if (!rule.prefix.isEmpty())
            fx->radio.addFaultRule(rule);
        const int from = fx->logSize();
        bool read = false;
        QVERIFY(runEqualizer([&] {
            read = Form9->Edit4->text() == QLatin1String("42");
            QVERIFY(micGainRead < 0 || read == (micGainRead == 1));
            if (read) {
                QVERIFY(fx->recorder.shown.isEmpty());
            } else {
                QCOMPARE(Form9->Edit4->text(), QString());
                QCOMPARE(fx->recorder.shown.size(), 1);
                QVERIFY2(fx->recorder.shown[0].startsWith(QLatin1String("Could not read from the radio: MIC Gain")),
                         qPrintable(fx->recorder.shown[0]));
            }
            QCOMPARE(Form9->Levels[0]->value(), -5);
            QCOMPARE(Form9->Bands[1]->value(), 5);
            QVERIFY(!Form9->OnOff[2]->isOn());
            QCOMPARE(Form9->Edit3->text(), QStringLiteral("77"));
            QCOMPARE(Form9->Label73->text(), QStringLiteral("Bandwidth: 100-2900Hz"));
            // A level changed here goes back with the other at the close.
            Form9->Edit3->setText(QStringLiteral("55"));
        }));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY_WITH_TIMEOUT(pollRuns(), 3000);
        const QList<QByteArray> log = fx->commandsFrom(from);
        QCOMPARE(log.contains("MG042;"), read);
        QVERIFY(!std::any_of(log.begin(), log.end(), [&](const QByteArray& c) {
            return c.startsWith("MG") && c != "MG;" && c != "MG042;";
        }));
        QVERIFY(log.contains("PL055;"));
        QCOMPARE(fx->radio.state().processorLevel, 55);
        QCOMPARE(fx->radio.state().micGain, 42);
    }

    // A second press inside a read or a write of the window, at two points
    // of each (once the program has written a given command, answers 60 ms
    // late):
    // it finds its control disabled, or (a slider moved while another's
    // write waits) waits its turn. Nothing is written but what the user
    // pressed, and the bands show one read of the set whose button is
    // checked.
    void pressDuringSequence_data()
    {
        QTest::addColumn<QString>("first");  // "open": the window's opening
        QTest::addColumn<QByteArray>("at");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("takenLater"); // else refused
        QTest::addColumn<QList<QByteArray>>("written");
        QTest::addColumn<int>("set");
        const QList<QByteArray> none;
        const QList<QByteArray> lowCut{"EX120-10;", "EX123+00;", "EX126+00;", "EX12201;", "EX12513;", "EX12401;",
                                       "EX12701;",  "EX11903;",  "EX12200;",  "EX12500;", "EX1103;"};
        QTest::newRow("opening, set switch at EQ1 level") << "open" << QByteArray("EX120;") << "Proc Equalizer"
                                                           << false << none << 0;
        QTest::newRow("opening, set switch at MIC gain") << "open" << QByteArray("MG;") << "Proc Equalizer" << false
                                                          << none << 0;
        QTest::newRow("set read, switch back at 150 ms") << "Proc Equalizer" << QByteArray("EX129;") << "Equalizer"
                                                          << false << none << 1;
        QTest::newRow("set read, switch back at 400 ms") << "Proc Equalizer" << QByteArray("EX131;") << "Equalizer"
                                                          << false << none << 1;
        QTest::newRow("set read, a level moved") << "Proc Equalizer" << QByteArray("EX131;") << "Level EQ2" << false
                                                  << none << 1;
        // The same changes made by code, not by a click: put back, not written.
        QTest::newRow("set read, the other set checked by code at 150 ms")
            << "Proc Equalizer" << QByteArray("EX129;") << "code: Equalizer" << false << none << 1;
        QTest::newRow("set read, the other set checked by code at 400 ms")
            << "Proc Equalizer" << QByteArray("EX131;") << "code: Equalizer" << false << none << 1;
        QTest::newRow("opening, a level set by code") << "open" << QByteArray("EX126;") << "code: Level EQ1" << false
                                                      << none << 0;
        QTest::newRow("preset, set switch at its first write") << "preset" << QByteArray("EX120-10;")
                                                                << "Proc Equalizer" << false << lowCut << 0;
        QTest::newRow("preset, SSB width at a band's write") << "preset" << QByteArray("EX12201;") << "SpeedButton5"
                                                              << false << lowCut << 0;
        QTest::newRow("SSB width, set switch") << "SpeedButton10" << QByteArray("EX1103;") << "Proc Equalizer"
                                                << false << QList<QByteArray>{"EX1103;"} << 0;
        QTest::newRow("PROC, MIC-EQ") << "PROC" << QByteArray("PR01;") << "MIC-EQ" << false
                                      << QList<QByteArray>{"PR01;"} << 0;
        QTest::newRow("level write, PROC") << "Level EQ1" << QByteArray("EX120-20;") << "PROC" << false
                                           << QList<QByteArray>{"EX120-20;"} << 0;
        QTest::newRow("level write, another level") << "Level EQ1" << QByteArray("EX120-20;") << "Level EQ2" << true
                                                    << QList<QByteArray>{"EX120-20;", "EX123-20;"} << 0;
    }
    void pressDuringSequence()
    {
        QFETCH(QString, first);
        QFETCH(QByteArray, at);
        QFETCH(QString, second);
        QFETCH(bool, takenLater);
        QFETCH(QList<QByteArray>, written);
        QFETCH(int, set);
        fx->presetRadio(0);
        QVERIFY(fx->startConnected());
        fx->radio.setAnswerDelayMs(60);
        bool pressed = false;
        bool enabled = false;
        const auto secondPress = [&] {
            if (second == QLatin1String("code: Equalizer")) {
                Form9->RadioButton1a->setChecked(true);
                pressed = true;
                return;
            }
            if (second == QLatin1String("code: Level EQ1")) {
                Form9->Levels[0]->setValue(-20);
                pressed = true;
                return;
            }
            QWidget* w = Form9->findChild<QWidget*>(second);
            if (second == QLatin1String("Equalizer"))
                w = Form9->RadioButton1a;
            else if (second == QLatin1String("Proc Equalizer"))
                w = Form9->RadioButton2a;
            else if (second.startsWith(QLatin1String("Level EQ")))
                w = Form9->Levels[size_t(second.back().digitValue() - 1)];
            else if (second == QLatin1String("PROC"))
                w = Form9->SpeedButton7;
            else if (second == QLatin1String("MIC-EQ"))
                w = Form9->SpeedButton6;
            QVERIFY(w);
            enabled = w->isEnabled();
            pressControl(second);
            pressed = true;
        };
        int from = fx->logSize();
        QObject row; // a press not made ends with the row
        if (first == QLatin1String("open"))
            whenWritten(Form1->Comport2a, &row, at, secondPress);
        QList<QByteArray> log;
        QVERIFY(runEqualizer([&] {
            if (first != QLatin1String("open")) {
                from = fx->logSize();
                whenWritten(Form1->Comport2a, &row, at, secondPress);
                pressControl(first);
                QVERIFY(QTest::qWaitFor(loaded, 5000));
            }
            QVERIFY(pressed);
            QCOMPARE(enabled, takenLater);
            // The radio has taken what was written (a busy machine may run
            // the simulator late).
            for (const QByteArray& c : written)
                QVERIFY(fx->waitForCommand(c, from) >= 0);
            const QString differs = differsFromRadioSet(*fx, set);
            QVERIFY2(differs.isEmpty(), qPrintable(differs));
        }));
        QVERIFY(!QTest::currentTestFailed());
        // Three poll frames after the close: nothing else is on its way.
        QTRY_VERIFY_WITH_TIMEOUT(pollRuns(), 3000);
        QVERIFY(fx->waitForPolls(3));
        log = fx->commandsFrom(from);
        QList<QByteArray> writes = writesIn(log);
        // The close writes back the two levels it read.
        QCOMPARE(writes.mid(writes.size() - 2), (QList<QByteArray>{"MG042;", "PL077;"}));
        QCOMPARE(writes.mid(0, writes.size() - 2), written);
        // No read ran inside another: each equalizer item was asked once.
        for (int item = 110; item <= 136; ++item) {
            const QByteArray query = "EX" + QByteArray::number(item) + ';';
            QVERIFY2(log.count(query) <= 1, query.constData());
        }
    }

    void levelEdits()
    {
        fx->presetRadio(0);
        QVERIFY(fx->startConnected());
        const int from = fx->logSize();
        QVERIFY(runEqualizer([&] {
            Form9->Edit3->clear();
            QTest::keyClicks(Form9->Edit3, QStringLiteral("150"));
            QCOMPARE(Form9->Edit3->text(), QStringLiteral("100"));
            QTest::keyClick(Form9->Edit3, Qt::Key_Return);
            QCOMPARE(fx->radio.state().processorLevel, 100);
            // Nothing to write from an empty edit, now or at the close.
            Form9->Edit4->clear();
            QTest::keyClick(Form9->Edit4, Qt::Key_Return);
            QVERIFY(Form9->isVisible());
        }));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY_WITH_TIMEOUT(pollRuns(), 3000);
        const QList<QByteArray> log = fx->commandsFrom(from);
        QCOMPARE(log.count("PL100;"), 2); // Enter, and the close
        QVERIFY(!log.contains("MG042;"));
        QCOMPARE(fx->radio.state().micGain, 42);
    }

    void cablePulledWhileOpen()
    {
        fx->presetRadio(0);
        QVERIFY(fx->startConnected());
        const int from = fx->logSize();
        whenLogged(*fx, "EX122;", from, [this] { fx->radio.pullCable(); });
        QVERIFY(runEqualizer([&] {
            QVERIFY(!Form1->Comport2a->isOpen());
            QCOMPARE(Form9->Freqs[0]->value(), 3); // read before the pull
            Form9->SpeedButton4Click();
            Form9->Levels[0]->setValue(0);
            QVERIFY(!Form9->OnOff[2]->isOn());
        }));
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!Form1->SpeedButton54->isOn());
        QVERIFY(!PortHandOver::leased());
        QVERIFY(!fx->radio.plugCable().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Comport2a->isOpen() && pollRuns(), 5000);
        fx->radio.withState([](radiosim::RadioState& s) { s.vfoA.frequency = 7074000; });
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("007074000"), 5000);
        QVERIFY(!fx->radio.loggedCommands().contains("EX120+00;"));
    }

    void closeWhileReading()
    {
        fx->presetRadio(1);
        QVERIFY(fx->startConnected());
        const int from = fx->logSize();
        whenLogged(*fx, "EX130;", from, [] { Form9->SpeedButton1Click(); });
        runEqualizer([] {}, [] { return false; });
        QVERIFY(!Form9->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(pollRuns(), 3000);
        const QList<QByteArray> log = fx->commandsFrom(from);
        // The read stops at its next step; nothing was read for the edits.
        QVERIFY(!log.contains("EX131;"));
        QVERIFY(!log.contains("MG;"));
        QCOMPARE(fx->radio.state().micGain, 42);
    }

    void layout()
    {
        QVERIFY(fx->startConnected());
        const auto opened = [] { return !Form9->Label61->text().isEmpty() && loaded(); };
        const auto thumbs = [] {
            QList<int> r;
            for (size_t i = 0; i < 3; ++i)
                r << Form9->Levels[i]->thumbRadius() << Form9->Freqs[i]->thumbRadius() << Form9->Bands[i]->thumbRadius();
            return r;
        };
        QVERIFY(runEqualizer([&] {
            QCOMPARE(Form9->Panel1->size(), QSize(502, 183));
            QCOMPARE(Form9->Image1->size(), QSize(500, 181));
            QCOMPARE(Form9->Label62->y(), 202);
            QCOMPARE(Form9->Label62->text(), TForm9::frequencyAxisText(false));
            QCOMPARE(thumbs(), QList<int>(9, 8));
            checkAxes();
        }, opened));

        zoom::setScreenWidthOverride(1920);
        Form1->SpeedButton37Click();
        for (int round = 0; round < 2; ++round) {
            QVERIFY(runEqualizer([&] {
                QCOMPARE(Form9->width(), 1104);
                QCOMPARE(Form9->Image1->size(), QSize(800, 301));
                QCOMPARE(Form9->Panel1->size(), QSize(804, 305));
                QCOMPARE(Form9->Image1->canvas().size(), QSize(800, 301));
                QCOMPARE(Form9->Label62->text(), TForm9::frequencyAxisText(true));
                QCOMPARE(thumbs(), QList<int>(9, 11));
                checkAxes();

                // The exports: a copy of the chart, annotated.
                Form9->MenuItem16Click();
                QCOMPARE(QApplication::clipboard()->image().size(), QSize(800, 301));
                const QString target = fx->files.filePath(QStringLiteral("chart"));
                fx->recorder.fileAnswers << target;
                Form9->MenuItem1Click();
                QCOMPARE(fx->recorder.fileRequests.last(), QStringLiteral("save:Equalizer.jpg"));
                QImageReader reader(target + QStringLiteral(".jpg"));
                QCOMPARE(reader.format(), QByteArray("jpeg"));
                QCOMPARE(reader.size(), QSize(800, 301));
            }, opened));
        }
        Form1->SpeedButton41Click();
        zoom::setScreenWidthOverride(0);
        QVERIFY(runEqualizer([&] {
            QCOMPARE(Form9->width(), 690);
            QCOMPARE(Form9->Image1->size(), QSize(500, 181));
            QCOMPARE(thumbs(), QList<int>(9, 8));
        }, opened));
        QVERIFY(!QTest::currentTestFailed());
    }
};

QTEST_MAIN(TestEqWindow)
#include "tst_eq_window.moc"
