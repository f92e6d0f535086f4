// Channel transfers against the simulated radio on a paced line with all
// 100 channels stored: Read all at 38400 and at 4800 baud, and Save all of
// the read channels over the USB port.

#include "bench/bench.h"

#include <QElapsedTimer>

#include "app/forms.h"
#include "app/main_window.h"
#include "support/sim_fixture.h"

namespace {

// Seconds one transfer took, or -1 when it did not run to its end.
double seconds(const std::function<void()>& transfer, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    transfer();
    return done() ? clock.elapsed() / 1000.0 : -1.0;
}

bool readComplete()
{
    if (Form1->ListBox4->count() != 100)
        return false;
    for (int i = 0; i < 100; ++i)
        if (Form1->ListBox4->item(i)->text().size() != 57)
            return false;
    return true;
}

} // namespace

BENCH_SUITE(memory_transfer)
{
    for (const int baud : {38400, 4800}) {
        SimFixture fx;
        fx.radio.setBaud(baud);
        fx.radio.setPaced(true);
        fx.radio.withState([](radiosim::RadioState& s) { s.storeSampleChannels(); });
        fx.startProgram(baud == 4800 ? QStringLiteral("Last%20BaudRate=br__4800\n")
                                    : QStringLiteral("Last%20BaudRate=br_38400\n"));
        const QString name = QStringLiteral("memory_read_all_%1_s").arg(baud);
        if (!fx.connectAndIdentify(10000)) {
            bench::report(name, QStringLiteral("radio not identified"));
            continue;
        }
        bench::report(name, seconds([] { Form1->SpeedButton32Click(); }, readComplete));
        if (baud != 38400)
            continue;
        // The model just read, sent back as a loaded file would be.
        Form1->SpeedButton53a->setEnabled(true);
        bench::report(QStringLiteral("memory_save_all_usb_s"),
                      seconds([] { Form1->SpeedButton53Click(); },
                              [&fx] { return fx.recorder.shown.isEmpty() && !Form1->SpeedButton53a->isEnabled(); }));
    }
}
