// Who may stop and restart the poll, against the simulated radio: after a
// pulled cable the poll must be running again once the port is back, however
// the panel was used meanwhile; while a tool holds the port nothing on the
// panel writes or restarts the poll.

#include "app/forms.h"
#include "panel/tone_dialog.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"
#include "support/sim_fixture.h"
#include "widgets/fluent_slider.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace {

// Each row uses the panel at a different moment around the pull: after the port has closed, right
// after the pull, in a wait that outlasts the port, or inside the band delay.
enum class UseWhileUnplugged { SliderClickedWhileOut, StepRightAfterPull, SemiRevRightAfterPull, BandDelayCutByPull };

std::array<FluentSlider*, 9> sliders()
{
    return {Form1->BCFluentSlider1, Form1->BCFluentSlider2, Form1->BCFluentSlider3, Form1->Cont1a, Form1->Cont1,
            Form1->Cont2,           Form1->Cont3,           Form1->Cont4,           Form1->Cont6};
}

} // namespace

// Declaring the metatype lets the enum be a QTest data column.
Q_DECLARE_METATYPE(UseWhileUnplugged)

class TestPollOwnership : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;

    // The current log length, used as the start index for later searches, so only commands logged
    // after it count.
    int mark() const { return int(fx->radio.log().size()); }

    // Sets the buttons with setOn instead of clicks, so no handler runs and nothing is sent; the
    // handlers that run later find this state and 145.600 MHz on the display.
    static void showMemoryChannelWithMinusShift()
    {
        Form1->Button2->setOn(true);
        Form1->Button6->setOn(false);
        Form1->SpeedButton27->setOn(false);
        Form1->SpeedButton28->setOn(true);
        Form1->SpeedButton29->setOn(false);
        Form1->SpeedButton36->setOn(false);
        Form1->setDisplayedFrequency(QStringLiteral("145600000"));
    }

private slots:
    // Each test gets a fresh simulator and program. The waits make sure the program knows its
    // connection, holds no lease and has enabled Cont6 before the panel is used.
    void init()
    {
        fx = std::make_unique<SimFixture>();
        fx->startProgram();
        QVERIFY(fx->connectAndIdentify());
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->ConnectionType.isEmpty() && !PortHandOver::leased(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Cont6->isEnabled(), 4000);
    }

    // Dropping the fixture here keeps one row's radio state out of the next row.
    void cleanup() { fx.reset(); }

    void pollResumesAfterTheCableIsBack_data()
    {
        QTest::addColumn<UseWhileUnplugged>("use");
        QTest::newRow("slider clicked while the cable is out") << UseWhileUnplugged::SliderClickedWhileOut;
        QTest::newRow("step pressed right after the pull") << UseWhileUnplugged::StepRightAfterPull;
        QTest::newRow("Semi-REV, whose wait outlives the port") << UseWhileUnplugged::SemiRevRightAfterPull;
        QTest::newRow("band press, pull inside the band delay") << UseWhileUnplugged::BandDelayCutByPull;
    }
    void pollResumesAfterTheCableIsBack()
    {
        QFETCH(UseWhileUnplugged, use);
        switch (use) {
        // The pull is seen first, then the slider gets its full press, move, click and release.
        // The value toggles between 50 and 51, so setValue is always a real change.
        case UseWhileUnplugged::SliderClickedWhileOut: {
            fx->radio.pullCable();
            QTRY_VERIFY_WITH_TIMEOUT(!Form1->Comport2a->isOpen(), 3000);
            FluentSlider* s = Form1->Cont6;
            emit s->sliderPressed();
            s->setValue(s->value() == 50 ? 51 : 50);
            emit s->clicked();
            emit s->mouseUp();
            break;
        }
        // The step is pressed with no wait after the pull, so its handler may still find the port
        // open.
        case UseWhileUnplugged::StepRightAfterPull:
            Form1->Label49->setText(QStringLiteral("40"));
            fx->radio.pullCable();
            Form1->SpeedButton63Click();
            break;
        case UseWhileUnplugged::SemiRevRightAfterPull:
            showMemoryChannelWithMinusShift();
            fx->radio.pullCable();
            Form1->SpeedButton36Click();
            break;
        // The band press starts Band_read_delay; the pull comes while that timer runs, and the
        // test waits until the timer has stopped.
        case UseWhileUnplugged::BandDelayCutByPull:
            Form1->B_20mClick();
            QVERIFY(Form1->Band_read_delay->isActive());
            fx->radio.pullCable();
            QTRY_VERIFY_WITH_TIMEOUT(!Form1->Band_read_delay->isActive(), 2000);
            break;
        }
        // Every row ends at the same point: port closed, and the Listen timer active although
        // nothing can be written.
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Comport2a->isOpen(), 3000);
        // While the port is away the poll keeps ticking, writing nothing.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Listen->isActive(), 2000);

        QVERIFY(!fx->radio.plugCable().isEmpty());
        // The mark is taken before the port reopens, so the "EX141;" found afterwards is the poll
        // writing again after the reconnect.
        const int from = mark();
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Comport2a->isOpen(), 6000);
        QVERIFY(fx->waitForCommand("EX141;", from, 3000) >= 0);
    }

    void leaseHeldWhileThePanelIsUsed()
    {
        Form2->show();
        QStringList restarted;
        // Runs one panel action and records its name if Listen is active afterwards; with the
        // lease held, any such name is a restart by the panel.
        const auto use = [&](const QString& what, const std::function<void()>& action) {
            action();
            if (Form1->Listen->isActive())
                restarted << what;
        };
        PortHandOver::Options quick;
        // A zero wait makes the lease take the port at once.
        quick.waitMs = 0;
        PortHandOver lease(quick);
        QVERIFY(lease.ready());
        const int from = mark();

        // Six events per slider; "moved" swaps minimum and maximum so the value always changes.
        for (FluentSlider* s : sliders()) {
            const QString name = s->objectName();
            use(name + " pressed", [s] { emit s->sliderPressed(); });
            use(name + " moved", [s] { s->setValue(s->value() == s->minimum() ? s->maximum() : s->minimum()); });
            use(name + " clicked", [s] { emit s->clicked(); });
            use(name + " wheel", [s] { emit s->mouseWheel(120); });
            use(name + " released", [s] { emit s->mouseUp(); });
            use(name + " left", [s] { emit s->mouseLeave(); });
        }
        for (Label* l : {Form1->Label1, Form1->Label11, Form1->Label12, Form1->Label35, Form1->Label31,
                         Form1->Label37, Form1->Label38, Form1->Label43, Form1->Label49})
            l->setEnabled(true);
        for (const char* step : {"SpeedButton76", "SpeedButton77", "SpeedButton74", "SpeedButton75", "SpeedButton78",
                                 "SpeedButton79", "SpeedButton73", "SpeedButton72", "SpeedButton69", "SpeedButton68",
                                 "SpeedButton71", "SpeedButton70", "SpeedButton65", "SpeedButton64", "SpeedButton67",
                                 "SpeedButton66", "SpeedButton62", "SpeedButton63"}) {
            // Step buttons are looked up by object name; QVERIFY fails the test if one is absent.
            auto* b = Form1->findChild<SpeedButton*>(QLatin1String(step));
            QVERIFY(b);
            use(QLatin1String(step), [b] { b->click(); });
        }
        // Handlers called through member pointers on Form1, in this order.
        void (TForm1::*const switches[])() = {
            &TForm1::Button21Click, &TForm1::Button11Click, &TForm1::Button12Click, &TForm1::Button13Click,
            &TForm1::Button14Click, &TForm1::Button15Click, &TForm1::Button16Click, &TForm1::Button19Click,
            &TForm1::Button3Click,  &TForm1::Button20Click, &TForm1::Button18Click,
            // shift and Semi-REV
            &TForm1::SpeedButton27Click, &TForm1::SpeedButton28Click, &TForm1::SpeedButton29Click,
            &TForm1::SpeedButton36Click,
        };
        showMemoryChannelWithMinusShift();
        int n = 0;
        for (const auto handler : switches)
            use(QStringLiteral("switch %1").arg(n++), [handler] { (Form1->*handler)(); });

        // The tone dialog, by mouse and by keys.
        for (QListWidget* list : {static_cast<QListWidget*>(Form2->ListBox1), static_cast<QListWidget*>(Form2->ListBox2)}) {
            QListWidgetItem* item = list->item(3);
            use(list->objectName() + " click", [list, item] {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            });
            use(list->objectName() + " key", [list] { QTest::keyClick(list, Qt::Key_Down); });
        }
        for (SpeedButton* b : {Form2->SpeedButton1, Form2->SpeedButton2, Form2->SpeedButton3, Form2->SpeedButton4,
                               Form2->SpeedButton5, Form2->SpeedButton6})
            use(b->objectName() + " (tone dialog)", [b] { b->click(); });
        Form2->hide();

        QCOMPARE(restarted, QStringList{});
        // The lease's own exchange marks the end: nothing before it but itself.
        lease.exchange("ID;", 50, queryAnswerArriving);
        const int marker = fx->waitForCommand("ID;", from);
        QVERIFY(marker >= 0);
        QCOMPARE(fx->radio.loggedCommands().mid(from, marker - from), QList<QByteArray>{});
        QVERIFY(!Form1->SpeedButton36->isOn());

        // Giving the lease back restarts the poll at once (checked without waiting), and "EX141;"
        // must follow the lease's "ID;".
        lease.giveBack();
        QVERIFY(Form1->Listen->isActive());
        QVERIFY(fx->waitForCommand("EX141;", marker + 1) >= 0);
    }
};

QTEST_MAIN(TestPollOwnership)
#include "tst_poll_ownership.moc"
