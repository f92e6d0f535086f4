#pragma once
// TForm11, the "C4FM" window: DN or VW and AMS, two options of the C4FM digital
// mode that only the radio's memory holds (one byte at $0151). While it shows,
// it keeps the port and reads that byte every 150 ms; the receive handler cuts
// the replies into SprReply (C4fmWindowOpen). A press reads the byte afresh,
// on its own, and writes it back with its own bit changed; the next refresh
// shows what the radio took.

#include "tools/c4fm_flags.h"
#include "tools/port_tool_window.h"

class Label;
class QTimer;
class SpeedButton;

class TForm11 : public PortToolWindow
{
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);

    static constexpr const char* SettingsNotRead = "Could not read the C4FM settings from the radio.";

    void FormShow() override;
    void FormClose() override;
    void Timer1Timer();
    void SpeedButton26Click(); // "DN"
    void SpeedButton27Click(); // "VW"
    void SpeedButton28Click(); // "AMS"
    void SpeedButton1Click();  // "Close"

    SpeedButton* SpeedButton26 = nullptr;
    SpeedButton* SpeedButton27 = nullptr;
    SpeedButton* SpeedButton28 = nullptr;
    SpeedButton* SpeedButton1 = nullptr;
    Label* Label3 = nullptr;
    Label* Label4 = nullptr;
    Label* Label5 = nullptr;
    Label* Label6 = nullptr;
    Label* Label7 = nullptr;
    Label* Label8 = nullptr;
    QTimer* Timer1 = nullptr;

private:
    // The port while a known radio is on it; else null.
    RadioPort* radioPort() const;
    void press(c4fm::Button button, SpeedButton* shown);
};

extern TForm11* Form11;
