/*
 * Shows the Audio config dialog, which lists the sound server's recording and playback devices and
 * lets the user pick the DTMF output. The controls sit at fixed design coordinates. Each showing
 * empties the visible lists and starts a background read, and a 2-second timer repeats the read
 * while the dialog is shown. m_reading keeps reads from overlapping. When a read returns,
 * devicesRead fills the visible lists if they are owed. Otherwise it fills the hidden lists and
 * copies into the visible ones only those that differ. The Set buttons change the server's default
 * source or sink in the background and then read again.
 */
#include "audio/audio_config_window.h"

#include <QListWidget>
#include <QTimer>

#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/theme.h"
#include "audio/audio_devices.h"
#include "platform/sound_server.h"
#include "radio/delay.h"
#include "widgets/label.h"
#include "widgets/place.h"
#include "widgets/speed_button.h"

TForm3* Form3 = nullptr;

namespace {

// Texts of all entries in row order. These are used to compare a fresh list with a shown one and
// to pass ListBox6's entries to chooseDtmfEntry.
QStringList entries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// An empty list is left with no current row.
void selectFirst(QListWidget* list)
{
    if (list->count() > 0)
        list->setCurrentRow(0);
}

// The entry of the device in use is drawn bold and says what it is.
void markInUse(QListWidget* list, const QString& inUse, const QString& hint)
{
    // Every entry is rewritten, so a bold mark left from an earlier default is cleared. An empty
    // inUse marks nothing. The font is copied from the list, so only the weight differs between
    // entries.
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const bool used = !inUse.isEmpty() && item->text() == inUse;
        QFont f = list->font();
        f.setBold(used);
        item->setFont(f);
        item->setToolTip(used ? hint : QString());
    }
}

// The device in use is the one shown selected, the first when none is.
void selectInUse(QListWidget* list, const QString& inUse)
{
    // An empty inUse skips the search and falls back to row 0. With duplicate texts, the first
    // exact match wins.
    const QList<QListWidgetItem*> found = inUse.isEmpty() ? QList<QListWidgetItem*>()
                                                          : list->findItems(inUse, Qt::MatchExactly);
    if (found.isEmpty())
        selectFirst(list);
    else
        list->setCurrentItem(found.first());
}

const QString InputInUse = QStringLiteral("In use: the sound system's default recording device");
const QString OutputInUse = QStringLiteral("In use: the sound system's default playback device");

// Empty when there is no current item or the user has deselected it. SpeedButton8Click treats
// empty as "do nothing".
QString selectedText(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

SpeedButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint, int x, int y,
                    int width)
{
    // Every button is 26 pixels high. setFlat(false) draws it raised.
    auto* b = place(new SpeedButton(caption, parent), name, x, y, width, 26);
    b->setFlat(false);
    b->setToolTip(hint);
    return b;
}

QListWidget* deviceList(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    auto* l = place(new QListWidget(parent), name, x, y, width, height);
    l->setToolTip(QStringLiteral("Double click to set device"));
    return l;
}

} // namespace

// Every handler is connected after all controls exist. Each one runs wrapped by guardedSlot.
TForm3::TForm3(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Audio config"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(368, 432);

    // The two "Set" buttons change what every program uses, not only this
    // one: the window says so where it is read first.
    Label23 = place(new Label(QLatin1String(InUseNote), this), "Label23", 8, 2, 352, 48);
    Label23->setWordWrap(true);
    Label17 = place(new Label(QStringLiteral("Input devices"), this), "Label17", 8, 52, 352, 18);
    ListBox1 = deviceList(this, "ListBox1", 8, 70, 352, 70);
    SpeedButton6 = button(this, "SpeedButton6", QStringLiteral("Set input device"),
                          QStringLiteral("Make the selected device the sound system's default recording device, "
                                         "for every program"),
                          8, 144, 170);
    Label18 = place(new Label(QStringLiteral("Output devices"), this), "Label18", 8, 176, 352, 18);
    ListBox5 = deviceList(this, "ListBox5", 8, 194, 352, 70);
    SpeedButton7 = button(this, "SpeedButton7", QStringLiteral("Set output device"),
                          QStringLiteral("Make the selected device the sound system's default playback device, "
                                         "for every program"),
                          8, 268, 170);
    Label19 = place(new Label(QStringLiteral("DTMF/Play output devices"), this), "Label19", 8, 300, 352, 18);
    ListBox6 = deviceList(this, "ListBox6", 8, 318, 352, 72);
    SpeedButton8 = button(this, "SpeedButton8", QStringLiteral("Set DTMF output device"),
                          QStringLiteral("Set DTMF output device"), 8, 396, 170);
    SpeedButton5 = button(this, "SpeedButton5", QStringLiteral("Close"), QString(), 280, 396, 80);

    // Kept beside the window, where nobody sees them.
    ListBox3 = place(new QListWidget(this), "ListBox3", 400, 24, 120, 80);
    ListBox4 = place(new QListWidget(this), "ListBox4", 400, 164, 120, 80);
    ListBox2 = place(new QListWidget(this), "ListBox2", 400, 304, 120, 80);
    Label20 = place(new Label(QStringLiteral("All devices"), this), "Label20", 400, 286, 120, 18);
    Label21 = place(new Label(QStringLiteral("Output devices"), this), "Label21", 400, 146, 120, 18);
    Label22 = place(new Label(QStringLiteral("Input devices"), this), "Label22", 400, 6, 120, 18);

    Timer_odswiez_liste = new QTimer(this);
    Timer_odswiez_liste->setObjectName(QStringLiteral("Timer_odswiez_liste"));
    // The timer ticks every 2 s. FormShow starts it and FormClose stops it, so refreshes happen
    // only while the dialog is shown.
    Timer_odswiez_liste->setInterval(2000);

    // Takes a member-function pointer so each signal reaches its handler through guardedSlot.
    const auto bind = [this](auto* sender, auto signal, void (TForm3::*handler)()) {
        connect(sender, signal, this, guardedSlot([this, handler] { (this->*handler)(); }));
    };
    bind(SpeedButton5, &SpeedButton::clicked, &TForm3::SpeedButton5Click);
    bind(SpeedButton6, &SpeedButton::clicked, &TForm3::SpeedButton6Click);
    bind(SpeedButton7, &SpeedButton::clicked, &TForm3::SpeedButton7Click);
    bind(SpeedButton8, &SpeedButton::clicked, &TForm3::SpeedButton8Click);
    bind(ListBox1, &QListWidget::itemDoubleClicked, &TForm3::ListBox1DblClick);
    bind(ListBox5, &QListWidget::itemDoubleClicked, &TForm3::ListBox5DblClick);
    // A single click on ListBox6 already stores the DTMF device, as the button would.
    bind(ListBox6, &QListWidget::itemClicked, &TForm3::ListBox6Click);
    bind(ListBox6, &QListWidget::itemDoubleClicked, &TForm3::ListBox6DblClick);
    bind(Timer_odswiez_liste, &QTimer::timeout, &TForm3::Timer_odswiez_listeTimer);
    FormCreate();
}

void TForm3::showEvent(QShowEvent* event)
{
    // The base show runs first, so the dialog is visible when FormShow's read starts.
    QDialog::showEvent(event);
    guarded([this] { FormShow(); });
}

void TForm3::done(int result)
{
    // Runs before QDialog::done, which accept, reject and close all reach. This stops the timer
    // before the dialog finishes closing.
    guarded([this] { FormClose(); });
    QDialog::done(result);
}

void TForm3::FormShow()
{
    ApplyLabelTheme(this);
    FillAudioDeviceLists();
    // The first timer refresh comes 2 s after the visible fill starts.
    Timer_odswiez_liste->start();
}

void TForm3::FormClose() { Timer_odswiez_liste->stop(); }

void TForm3::SpeedButton5Click() { close(); }

void TForm3::readDevices()
{
    // A refresh that falls due while a read runs is dropped. The next tick tries again.
    if (m_reading)
        return;
    m_reading = true;
    // The library file name is taken on the window thread, and only the read itself runs in the
    // background. m_reading is cleared before devicesRead, even when the window has closed
    // meanwhile.
    soundserver::inBackground<audio::DeviceLists>(
        this, [file = AudioLib::libraryFileName()] { return audio::readDeviceLists(file); },
        [this](const audio::DeviceLists& lists) {
            m_reading = false;
            guarded([&] { devicesRead(lists); });
        });
}

void TForm3::FillAudioDeviceLists()
{
    // Emptied until the read returns: what the last showing read may be gone.
    ListBox5->clear();
    ListBox6->clear();
    ListBox1->clear();
    m_visibleListsOwed = true;
    readDevices();
}

void TForm3::FillHiddenDeviceLists() { readDevices(); }

void TForm3::Timer_odswiez_listeTimer() { FillHiddenDeviceLists(); }

void TForm3::devicesRead(const audio::DeviceLists& lists)
{
    // A read that returns after the window has closed is of no use; the
    // next showing reads again.
    if (!isVisible())
        return;
    m_inputInUse = lists.defaultInput;
    m_outputInUse = lists.defaultOutput;
    // std::exchange yields the old flag and clears it. Example: a showing sets it true, so the
    // first read fills the visible lists. A tick 2 s later finds it false and takes the hidden
    // branch.
    if (!std::exchange(m_visibleListsOwed, false)) {
        ListBox4->clear();
        ListBox4->addItems(lists.outputs);
        ListBox3->clear();
        ListBox3->addItems(lists.inputs);
        showChangedLists();
        // The device in use may have changed without the lists ("Set", or
        // another program): the marks follow, the selection stays.
        markInUse(ListBox1, m_inputInUse, InputInUse);
        markInUse(ListBox5, m_outputInUse, OutputInUse);
        return;
    }
    ListBox5->addItems(lists.outputs);
    ListBox6->addItems(lists.outputs);
    ListBox1->addItems(lists.inputs);
    markInUse(ListBox1, m_inputInUse, InputInUse);
    markInUse(ListBox5, m_outputInUse, OutputInUse);
    selectInUse(ListBox1, m_inputInUse);
    selectInUse(ListBox5, m_outputInUse);
    selectDtmfEntry();
    // The load failure is reported only on the visible fill. So a failing library shows one error
    // per showing, not one every tick.
    const QString failed = audio::audioLibLoadMessage(lists.load);
    if (!failed.isEmpty())
        dialogs::showError(failed, this);
}

void TForm3::showChangedLists()
{
    const QStringList inputs = entries(ListBox3);
    // Only a list that differs is rebuilt and reselected. An unchanged refresh keeps whatever the
    // user selected.
    if (inputs != entries(ListBox1)) {
        ListBox1->clear();
        ListBox1->addItems(inputs);
        selectInUse(ListBox1, m_inputInUse);
    }
    const QStringList outputs = entries(ListBox4);
    if (outputs != entries(ListBox5)) {
        ListBox5->clear();
        ListBox5->addItems(outputs);
        // ListBox6 is rebuilt from the same outputs as ListBox5. selectDtmfEntry then chooses its
        // row again.
        ListBox6->clear();
        ListBox6->addItems(outputs);
        selectInUse(ListBox5, m_outputInUse);
        selectDtmfEntry();
    }
}

void TForm3::selectDtmfEntry()
{
    // Nothing is selected or stored without Form1.
    if (!Form1)
        return;
    const audio::DtmfSelection s = audio::chooseDtmfEntry(entries(ListBox6), Form1->DtmfDeviceName,
                                                          Form1->DtmfDeviceIndex);
    // A negative row leaves ListBox6's selection and Form1's index untouched.
    if (s.row < 0)
        return;
    ListBox6->setCurrentRow(s.row);
    // The index chosen is written back, so Form1 follows the entry that was found.
    Form1->DtmfDeviceIndex = s.index;
}

void TForm3::SpeedButton8Click()
{
    if (!Form1 || selectedText(ListBox6).isEmpty())
        return;
    // The row and text stored here are what selectDtmfEntry later hands to chooseDtmfEntry.
    Form1->DtmfDeviceIndex = ListBox6->currentRow();
    Form1->DtmfDeviceName = ListBox6->currentItem()->text();
}

void TForm3::SpeedButton6Click()
{
    const auto name = soundserver::entryServerName(selectedText(ListBox1));
    // No server name, for example with nothing selected, means no change.
    if (!name)
        return;
    // The lists are read again once the server has the new default, so
    // that the mark of the device in use follows at once.
    soundserver::runInBackground([name = *name] { soundserver::setDefaultSource(name); }, this,
                                 [this] { guarded([this] { FillHiddenDeviceLists(); }); });
    // The button's handler then waits via DelayWithMessages before returning, while the set runs
    // in the background.
    DelayWithMessages(1000, ToolPumpMs);
}

void TForm3::SpeedButton7Click()
{
    const auto name = soundserver::entryServerName(selectedText(ListBox5));
    if (!name)
        return;
    // Same path as the input button but for the default sink. A double click on ListBox5 also
    // arrives here.
    soundserver::runInBackground([name = *name] { soundserver::setDefaultSink(name); }, this,
                                 [this] { guarded([this] { FillHiddenDeviceLists(); }); });
    DelayWithMessages(1000, ToolPumpMs);
}
