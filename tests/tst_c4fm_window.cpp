// The C4FM window against the simulated radio: the option byte shown, the
// bytes a press writes, and what happens when the window closes meanwhile.

#include "app/forms.h"
#include "radio/connection.h"
#include "radio/port_handover.h"
#include "radio/radio_memory.h"
#include "support/program_writes.h"
#include "support/sim_fixture.h"
#include "support/tool_window_runner.h"
#include "tools/c4fm_window.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

#include <QTest>
#include <QTimer>

class TestC4fmWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;

    QList<QByteArray> memoryWrites(int from) const
    {
        QList<QByteArray> out;
        const QList<QByteArray> all = fx->radio.loggedCommands();
        for (int i = from; i < all.size(); ++i)
            if (all[i].startsWith("SPW"))
                out << all[i];
        return out;
    }
    int logged() const { return int(fx->radio.loggedCommands().size()); }

    // Connected in C4FM mode, with the option bytes at $0151 and $0152.
    bool startInC4fm(quint8 d0, quint8 d1 = 0x5A,
                     radiosim::Connection connection = radiosim::Connection::Usb)
    {
        fx->radio.setConnection(connection);
        fx->radio.withState([&](radiosim::RadioState& s) {
            s.vfoA.mode = 'E';
            s.memoryImage[0x0151] = char(d0);
            s.memoryImage[0x0152] = char(d1);
        });
        fx->startProgram();
        if (!fx->connectAndIdentify())
            return false;
        return QTest::qWaitFor([] {
            return !Form1->ConnectionType.isEmpty() && !PortHandOver::leased() && Form1->SpeedButton26->isOn();
        }, 5000);
    }

    bool showsRadio(bool dn, bool vw, bool ams)
    {
        return QTest::qWaitFor([&] {
            return Form11->SpeedButton26->isOn() == dn && Form11->SpeedButton27->isOn() == vw
                   && Form11->SpeedButton28->isOn() == ams;
        }, 3000);
    }

    void whileOpen(const std::function<void()>& body)
    {
        QVERIFY(runWhileOpen(Form11, [] { Form1->Label72Click(); }, body));
    }

private slots:
    void init()
    {
        connection::setProgramExit([](int) {});
        fx = std::make_unique<SimFixture>();
    }

    void cleanup()
    {
        fx.reset();
        connection::setProgramExit(nullptr);
    }

    void shown_data()
    {
        QTest::addColumn<int>("d0");
        QTest::addColumn<bool>("dn");
        QTest::addColumn<bool>("vw");
        QTest::addColumn<bool>("ams");
        QTest::newRow("$40") << 0x40 << false << true << false;
        QTest::newRow("$80") << 0x80 << true << false << true;
    }

    void shown()
    {
        QFETCH(int, d0);
        QFETCH(bool, dn);
        QFETCH(bool, vw);
        QFETCH(bool, ams);
        QVERIFY(startInC4fm(quint8(d0)));
        whileOpen([&] {
            QVERIFY(PortHandOver::leased());
            QCOMPARE(Form1->C4fmWindowOpen, 1);
            QVERIFY(showsRadio(dn, vw, ams));
            // The radio changes the byte itself: the window follows.
            fx->radio.withState([](radiosim::RadioState& s) { s.memoryImage[0x0151] = char(0x00); });
            QVERIFY(showsRadio(true, false, false));
        });
        QCOMPARE(Form1->C4fmWindowOpen, 0);
        QVERIFY(!Form11->Timer1->isActive());
        QTRY_VERIFY(Form1->Listen->isActive());
        QCOMPARE(Form1->RxParsingEnabled, 1);
    }

    // A press writes the byte just read with its own bit changed and $0152
    // as read; DN or VW already on writes nothing. The refresh goes on.
    void press_data()
    {
        QTest::addColumn<int>("d0");
        QTest::addColumn<int>("button"); // 26 DN, 27 VW, 28 AMS
        QTest::addColumn<int>("written"); // -1: nothing
        QTest::newRow("AMS on") << 0x45 << 28 << 0xC5;
        QTest::newRow("AMS off") << 0xC5 << 28 << 0x45;
        QTest::newRow("VW") << 0x85 << 27 << 0xC5;
        QTest::newRow("DN") << 0xC5 << 26 << 0x85;
        QTest::newRow("DN when on") << 0x85 << 26 << -1;
        QTest::newRow("VW when on") << 0x45 << 27 << -1;
    }

    void press()
    {
        QFETCH(int, d0);
        QFETCH(int, button);
        QFETCH(int, written);
        QVERIFY(startInC4fm(quint8(d0)));
        whileOpen([&] {
            QVERIFY(showsRadio(!(d0 & 0x40), d0 & 0x40, d0 & 0x80));
            const int from = logged();
            Form11->findChild<SpeedButton*>(QStringLiteral("SpeedButton%1").arg(button))->click();
            QVERIFY(Form11->Timer1->isActive());
            if (written < 0) {
                QTest::qWait(500);
                QCOMPARE(memoryWrites(from), QList<QByteArray>());
                return;
            }
            QTRY_COMPARE(memoryWrites(from),
                         QList<QByteArray>{radiomem::memoryWriteRequest(0x0151, quint8(written), 0x5A)});
            QVERIFY(showsRadio(!(written & 0x40), written & 0x40, written & 0x80));
        });
        QCOMPARE(quint8(fx->radio.state().memoryImage.at(0x0152)), quint8(0x5A));
    }

    // Without the reply to its own read a press writes nothing, whatever an
    // earlier refresh left behind, and says so; the refresh goes on. The
    // faults strike every answer: a rule for the next read could strike a
    // refresh's read still on its way instead of the press's. That read's
    // reply is waited for first, up to the line's bound for a late answer,
    // and the press's own read on after it: 3 s is late for both.
    void noReplyNoWrite_data()
    {
        QTest::addColumn<int>("lateMs"); // 0: every answer lost
        QTest::newRow("missing") << 0;
        QTest::newRow("3 s late") << 3000;
    }
    void noReplyNoWrite()
    {
        QFETCH(int, lateMs);
        QVERIFY(startInC4fm(0x45));
        whileOpen([&] {
            QVERIFY(showsRadio(false, true, false));
            QVERIFY(radiomem::isMemoryReadReply(Form1->SprReply));
            if (lateMs > 0)
                fx->radio.setAnswerDelayMs(lateMs);
            else
                fx->radio.setDropAnswers(true);
            const int from = logged();
            QTest::mouseClick(Form11->SpeedButton28, Qt::LeftButton);
            fx->radio.setAnswerDelayMs(0);
            fx->radio.setDropAnswers(false);
            QCOMPARE(fx->recorder.shown, QStringList{TForm11::SettingsNotRead});
            QCOMPARE(memoryWrites(from), QList<QByteArray>());
            QVERIFY(Form11->Timer1->isActive());
            QCOMPARE(Form1->C4fmWindowOpen, 1);
            QVERIFY(showsRadio(false, true, false));
        });
    }

    // A refresh's reply comes late and the radio's byte changes before a
    // press: the press writes from its own read, never from the refresh's
    // late reply (which holds the byte as it was: VW on).
    void refreshReplyLateAtPress_data()
    {
        QTest::addColumn<int>("lateMs");
        QTest::newRow("600 ms") << 600;
        QTest::newRow("700 ms") << 700;
        QTest::newRow("900 ms") << 900;
    }
    void refreshReplyLateAtPress()
    {
        QFETCH(int, lateMs);
        QVERIFY(startInC4fm(0x45));
        whileOpen([&] {
            QVERIFY(showsRadio(false, true, false));
            const int from = logged();
            fx->radio.addFaultRule({"SPR", 1, radiosim::FaultRule::Action::Delay, lateMs, 1});
            QVERIFY(QTest::qWaitFor([&] { return logged() > from; }, 3000));
            fx->radio.withState([](radiosim::RadioState& s) { s.memoryImage[0x0151] = char(0x05); });
            QTest::mouseClick(Form11->SpeedButton28, Qt::LeftButton); // AMS
            QTRY_COMPARE(memoryWrites(from), QList<QByteArray>{radiomem::memoryWriteRequest(0x0151, 0x85, 0x5A)});
            QVERIFY(fx->recorder.shown.isEmpty());
            QVERIFY(showsRadio(true, false, true));
        });
    }

    // A second press inside a press's read or write (answers 60 ms late):
    // the buttons are disabled, the radio gets the first press's one write,
    // and the buttons then show the radio.
    void pressDuringPress_data()
    {
        QTest::addColumn<QByteArray>("at");
        QTest::addColumn<int>("second");
        QTest::newRow("AMS at the read") << radiomem::memoryReadRequest(0x0151) << 28;
        QTest::newRow("VW at the write") << radiomem::memoryWriteRequest(0x0151, 0, 0).left(5) << 27;
    }
    void pressDuringPress()
    {
        QFETCH(QByteArray, at);
        QFETCH(int, second);
        QVERIFY(startInC4fm(0xC5));
        whileOpen([&] {
            QVERIFY(showsRadio(false, true, true));
            fx->radio.setAnswerDelayMs(60);
            const int from = logged();
            bool enabled = true;
            bool pressed = false;
            QObject row; // a press not made ends with the row
            // Set up in the same pass as the press: the refresh's reads stop
            // with it, so the next read written is the press's own.
            whenWritten(Form1->Comport2a, &row, at, [&] {
                auto* b = Form11->findChild<SpeedButton*>(QStringLiteral("SpeedButton%1").arg(second));
                enabled = b->isEnabled();
                QTest::mouseClick(b, Qt::LeftButton);
                pressed = true;
            });
            QTest::mouseClick(Form11->SpeedButton26, Qt::LeftButton); // DN
            QVERIFY(pressed);
            QVERIFY(!enabled);
            QVERIFY(showsRadio(true, false, true));
            // Two refreshes after the press's own read: nothing else came.
            QVERIFY(QTest::qWaitFor([&] {
                return fx->radio.loggedCommands().mid(from).count(radiomem::memoryReadRequest(0x0151)) >= 3;
            }, 5000));
            QCOMPARE(memoryWrites(from), QList<QByteArray>{radiomem::memoryWriteRequest(0x0151, 0x85, 0x5A)});
        });
    }

    // Closed during a press's wait: nothing written, the refresh not
    // restarted, the port back with the poll.
    void closeDuringPress()
    {
        QVERIFY(startInC4fm(0x45));
        whileOpen([&] {
            QVERIFY(showsRadio(false, true, false));
            const int from = logged();
            QTimer::singleShot(100, Form11, [] { Form11->close(); });
            Form11->SpeedButton28->click();
            QVERIFY(!Form11->isVisible());
            QTest::qWait(300);
            QCOMPARE(memoryWrites(from), QList<QByteArray>());
            QVERIFY(!Form11->Timer1->isActive());
        });
        QCOMPARE(Form1->C4fmWindowOpen, 0);
        QTRY_VERIFY(Form1->Listen->isActive());
    }

    // Only over USB and in C4FM mode; a click on the opener elsewhere says
    // why nothing opens. In another mode since the radio came on, the
    // opener stands enabled (it is disabled only on leaving C4FM).
    void openerConditions_data()
    {
        QTest::addColumn<int>("connection");
        QTest::addColumn<char>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("RS-232, C4FM") << int(radiosim::Connection::Rs232) << 'E'
                                      << QString::fromLatin1(TForm1::C4fmNeedsUsb);
        QTest::newRow("USB, USB mode") << int(radiosim::Connection::Usb) << '2'
                                       << QString::fromLatin1(TForm1::C4fmNeedsC4fmMode);
    }
    void openerConditions()
    {
        QFETCH(int, connection);
        QFETCH(char, mode);
        QFETCH(QString, message);
        fx->radio.setConnection(radiosim::Connection(connection));
        fx->radio.withState([&](radiosim::RadioState& s) { s.vfoA.mode = mode; });
        fx->startProgram();
        QVERIFY(fx->connectAndIdentify());
        QTRY_VERIFY(!Form1->ConnectionType.isEmpty() && !PortHandOver::leased() && Form1->Label72->isEnabled()
                    && Form1->SpeedButton26->isOn() == (mode == 'E'));
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QTest::mouseClick(Form1->Label72, Qt::LeftButton);
        QCOMPARE(fx->recorder.shown, QStringList{message});
        QVERIFY(!Form11->isVisible());
        QVERIFY(!PortHandOver::leased());
    }
};

QTEST_MAIN(TestC4fmWindow)
#include "tst_c4fm_window.moc"
