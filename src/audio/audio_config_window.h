#pragma once
// TForm3, the "Audio config" window: the sound server's recording and playback
// devices, making one of them the server's default, and the choice of the
// output device for DTMF tones. It opens only with audio off (its openers
// switch audio off first) and is modal; while it is shown its lists follow
// devices that come and go, and the server's default devices, the ones in
// use (by this program and every other), stand out in bold.
//
// Asking the sound server can take seconds (a server that hangs holds each
// call for its whole bound), so the lists are read off the window thread
// and fill in when the read returns; the window stays usable meanwhile.

#include <QDialog>

class QListWidget;
class QTimer;
class Label;
class SpeedButton;
namespace audio {
struct DeviceLists;
}

class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    void FormCreate() {}
    void FormShow();
    void FormClose();
    void SpeedButton5Click();  // "Close"
    void SpeedButton6Click();  // "Set input device"
    void SpeedButton7Click();  // "Set output device"
    void SpeedButton8Click();  // "Set DTMF output device"
    void ListBox1DblClick() { SpeedButton6Click(); }
    void ListBox5DblClick() { SpeedButton7Click(); }
    void ListBox6Click() { SpeedButton8Click(); }
    void ListBox6DblClick() { SpeedButton8Click(); }
    void Timer_odswiez_listeTimer();
    // Fill the visible lists, or the hidden ones that detect a change, once
    // the read they start has returned.
    void FillAudioDeviceLists();
    void FillHiddenDeviceLists();

    static constexpr const char* InUseNote =
        "In bold: the devices in use, the sound system's defaults. \"Set input device\" and \"Set output "
        "device\" make the selected device the default for every program.";
    Label* Label23 = nullptr;           // InUseNote
    Label* Label17 = nullptr;           // "Input devices"
    QListWidget* ListBox1 = nullptr;
    SpeedButton* SpeedButton6 = nullptr;
    Label* Label18 = nullptr;           // "Output devices"
    QListWidget* ListBox5 = nullptr;
    SpeedButton* SpeedButton7 = nullptr;
    Label* Label19 = nullptr;           // "DTMF/Play output devices"
    QListWidget* ListBox6 = nullptr;
    SpeedButton* SpeedButton8 = nullptr;
    SpeedButton* SpeedButton5 = nullptr;
    // Outside the visible area.
    QListWidget* ListBox3 = nullptr;    // fresh recording devices
    QListWidget* ListBox4 = nullptr;    // fresh output devices
    QListWidget* ListBox2 = nullptr;
    Label* Label20 = nullptr;
    Label* Label21 = nullptr;
    Label* Label22 = nullptr;
    QTimer* Timer_odswiez_liste = nullptr;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Selects the DTMF entry of ListBox6 by the stored name or position.
    void selectDtmfEntry();
    // Starts a read of both device lists, unless one is still running: a
    // refresh due meanwhile is left to the next tick.
    void readDevices();
    // A read has returned: it fills the visible lists when they are owed,
    // else the hidden ones, which replace the visible ones that changed.
    void devicesRead(const audio::DeviceLists& lists);
    void showChangedLists();
    bool m_reading = false;
    bool m_visibleListsOwed = false;
    // The entries of the devices in use, as the last read found them.
    QString m_inputInUse;
    QString m_outputInUse;
};

extern TForm3* Form3;
