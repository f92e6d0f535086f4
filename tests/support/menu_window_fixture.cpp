/*
 * Drives the TRX Menu window against the simulator. MenuWindowFixture adds to SimFixture a window
 * finder that sees no digital-mode window, a no-op program exit for its lifetime, and a temporary
 * folder for menu files. The menuwindow helpers act on Form5's grid, snapshot rows and buttons,
 * and most of them dereference Form5, so they belong inside run's body.
 */
#include "support/menu_window_fixture.h"

#include "app/main_window.h"
#include "platform/window_finder.h"
#include "radio/connection.h"
#include "radio/port_handover.h"
#include "support/sim_fixture.h"
#include "tools/menu_coding.h"
#include "tools/menu_window.h"
#include "widgets/speed_button.h"

#include <QFile>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

class NoDigimode : public platform::WindowFinder
{
public:
    bool digimodeWindowVisible() override { return false; }
};

} // namespace

MenuWindowFixture::MenuWindowFixture()
{
    connection::setWindowFinder(std::make_unique<NoDigimode>());
    // A no-op exit hook means an exit the program asks for does not end the test process.
    connection::setProgramExit([](int) {});
}

MenuWindowFixture::~MenuWindowFixture()
{
    if (running())
        stop();
    connection::setWindowFinder(nullptr);
    connection::setProgramExit(nullptr);
}

bool MenuWindowFixture::startConnected(const QByteArray& model)
{
    radio.setModel(model);
    startProgram();
    // After identification, the port must also be out of the hand-over lease within 3 s, since the
    // window needs it.
    return connectAndIdentify() && QTest::qWaitFor([] { return !PortHandOver::leased(); }, 3000);
}

QString MenuWindowFixture::writeFile(const QString& name, const QByteArray& data)
{
    QFile f(m_files.filePath(name));
    // A failed open or a short write returns an empty path.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return QString();
    return f.fileName();
}

namespace menuwindow {

bool run(const std::function<void()>& body)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(10);
    // The timer fires only while the click is being handled in an event loop the window runs. ran,
    // read right after the click returns, tells whether that happened. The ran check and stop keep
    // body to a single call.
    QObject::connect(&poll, &QTimer::timeout, Form1, [&] {
        if (!Form5 || !Form5->isVisible() || ran)
            return;
        poll.stop();
        ran = true;
        body();
        if (Form5->isVisible())
            Form5->SpeedButton1Click();
    });
    poll.start();
    QTest::mouseClick(Form1->SpeedButton42, Qt::LeftButton);
    return ran;
}

void whenLogged(SimFixture& fx, const QByteArray& command, int from, std::function<void()> action)
{
    fx.whenLogged(Form1, command, from, std::move(action));
}

bool idle()
{
    return !Form5->busy() && !Form5->Menu_timer->isActive() && !Form5->Zapis_TRX->isActive()
           && Form5->SpeedButton2->isEnabled();
}

bool readAll()
{
    Form5->SpeedButton2Click();
    return QTest::qWaitFor([] { return idle(); }, 30000);
}

QString shown(int item)
{
    // Items count from 1 and rows from 0. Column 3 holds the shown value and column 4 the stored
    // answer; value() gives an empty string out of range.
    return Form5->MenuSnapshot.value(item - 1).value(3);
}

QString stored(int item)
{
    return Form5->MenuSnapshot.value(item - 1).value(4);
}

void seed(int item, const QString& answer)
{
    // Unlike shown and stored, indexing with [] needs the row and its columns to exist. The shown
    // text is decoded from the answer, and Edit2Change lets the window react.
    QStringList& row = Form5->MenuSnapshot[item - 1];
    row[4] = answer;
    row[3] = menu::DecodeMenuAnswer(Form1->RadioId, item, row[2], answer, row[3]);
    Form5->Edit2Change();
}

void select(int item)
{
    const QString number = menu::itemText(item);
    // Every row whose first column matches becomes current in turn, so the last match wins.
    for (int r = 0; r < Form5->StringGrid1->rowCount(); ++r)
        if (Form5->StringGrid1->item(r, 0)->text() == number)
            Form5->StringGrid1->setCurrentCell(r, 1);
}

QList<QByteArray> commandsFrom(const SimFixture& fx, int index)
{
    return fx.radio.loggedCommands().mid(index);
}

bool panelFollowsTheRadio(SimFixture& fx)
{
    if (PortHandOver::leased())
        return false;
    // The port is back once parsing is on and Listen is running. Then a frequency set in the
    // simulator must show as the nine-digit 007074000 within 5 s.
    if (!QTest::qWaitFor([] { return Form1->RxParsingEnabled == 1 && Form1->Listen->isActive(); }, 3000))
        return false;
    fx.radio.withState([](radiosim::RadioState& s) { s.vfoA.frequency = 7074000; });
    return QTest::qWaitFor([] { return Form1->displayedFrequency() == QLatin1String("007074000"); }, 5000);
}

} // namespace menuwindow
