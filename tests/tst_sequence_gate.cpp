// The gate that lets one radio sequence run at a time in a window: what it
// disables and gives back, the focus, and what waits for its end.

#include "radio/sequence_gate.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestSequenceGate : public QObject
{
    Q_OBJECT

private slots:
    void controlsComeBackAsTheWindowWants()
    {
        QWidget window;
        auto* read = new QPushButton(&window);
        auto* write = new QPushButton(&window);
        auto* slider = new QPushButton(&window);
        auto* never = new QPushButton(&window);
        never->setEnabled(false);
        SequenceGate gate;
        gate.guard({read, write, slider, never});

        SequenceGate::Hold hold = gate.start({slider});
        QVERIFY(hold && gate.running());
        QVERIFY(!read->isEnabled() && !write->isEnabled() && !never->isEnabled());
        QVERIFY(slider->isEnabled());
        // A second sequence is refused while one runs.
        QVERIFY(!gate.start());
        // The window's own wish for a control applies at the end.
        gate.setEnabled(write, false);
        QVERIFY(!gate.enabledWanted(write));
        QVERIFY(gate.enabledWanted(read));
        hold.release();
        QVERIFY(!gate.running());
        QVERIFY(read->isEnabled() && !write->isEnabled() && !never->isEnabled() && slider->isEnabled());
        // A released hold does nothing more, and the gate is free again.
        hold.release();
        QVERIFY(gate.start());
        QVERIFY(!gate.running());
        gate.setEnabled(write, true);
        QVERIFY(write->isEnabled());
    }

    void typingGoesOnWhereItWas()
    {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        auto* third = new QLineEdit(&window);
        third->move(0, 80);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        SequenceGate gate;
        gate.guard({edit});
        {
            const SequenceGate::Hold hold = gate.start();
            QVERIFY(!edit->hasFocus());
        }
        QVERIFY(edit->hasFocus());
        // Focus the sequence moved elsewhere on purpose stays there.
        {
            const SequenceGate::Hold hold = gate.start();
            third->setFocus();
        }
        QVERIFY(third->hasFocus());
    }

    void whatWaitsRunsAfterTheEnd()
    {
        SequenceGate gate;
        QStringList ran;
        gate.whenFree([&] { ran << QStringLiteral("at once"); });
        QCOMPARE(ran, QStringList{"at once"});
        {
            const SequenceGate::Hold hold = gate.start();
            gate.whenFree([&] {
                ran << QStringLiteral("first");
                // It runs a sequence of its own; the next waits for its end.
                const SequenceGate::Hold own = gate.start();
                QVERIFY(own);
                gate.whenFree([&] { ran << QStringLiteral("after first"); });
            });
            gate.whenFree([&] { ran << QStringLiteral("second"); });
            QCOMPARE(ran.size(), 1);
        }
        QCOMPARE(ran, (QStringList{"at once", "first", "after first", "second"}));
        QVERIFY(!gate.running());
    }
};

QTEST_MAIN(TestSequenceGate)
#include "tst_sequence_gate.moc"
