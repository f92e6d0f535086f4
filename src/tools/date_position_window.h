#pragma once
// TForm6, the "Date-Time-CallSign-Position" window: the computer's clock, time
// zone, the station call sign and position, written to the radio and read back.
// Date, time and zone go out as CAT commands; call sign and position are bytes
// of the radio's memory (SPR/SPW, USB port only). The position comes from a
// click on the map, from the computer's internet address, or from the radio.
//
// The window owns the port while it is shown (PortToolWindow): one radio
// sequence runs at a time, and one whose window was closed stops at its
// next step without writing again.

#include "tools/port_tool_window.h"
#include "tools/position_logic.h"

class Label;
class MapView;
class QLineEdit;
class QPainter;
class QPushButton;
class QTimer;
class RadioPort;
class SpeedButton;

class TForm6 : public PortToolWindow
{
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

    // Handlers.
    static constexpr const char* CallSignNotRead = "Could not read the call sign from the radio.";
    static constexpr const char* PositionNotRead = "Could not read the position from the radio.";
    static constexpr const char* NoCallSignToSave = "No call sign to save: type one first.";

    void FormShow() override;
    void FormClose() override;
    void Time_TimerTimer();
    void SpeedButton1Click(); // "Close"
    void SpeedButton2Click(); // "Save Date/Time to radio"
    void SpeedButton3Click(); // "Save CallSign to radio"
    void SpeedButton4Click(); // "Save position to radio"
    void SpeedButton5Click(); // "Position from radio"
    void BitBtn1Click();      // map zoom in
    void BitBtn2Click();      // map zoom out
    void BitBtn3Click();      // locate by internet address
    void MapView1MouseDown(Qt::MouseButton button, QPoint at);
    void MapView1MouseUp(Qt::MouseButton button, QPoint at);
    void MapView1Change();
    void MapView1DrawGpsPoint(QPainter& painter, QPoint at);
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();

    void LocateByIpAddress();
    void CenterMapOnPosition();
    void AppendCallSignPair(const QByteArray& reply);
    // Where the pin goes after locating and after a read from the radio.
    QPoint pinPoint() const;

    // The geolocation service: CORVANE_GEOLOCATION_URL when set (empty:
    // none), else a public service whose JSON reply carries "loc".
    static QString geolocationUrl();
    static constexpr int GeolocationTimeoutMs = 5000;
    // What a press of "◉" that found no position says (%1: the service's host).
    static constexpr const char* NoLocationService =
        "No location service is set: CORVANE_GEOLOCATION_URL names no web address.";
    static constexpr const char* LocationNotAnswered =
        "Could not locate by internet address: no answer from %1.";
    static constexpr const char* LocationNotInAnswer =
        "Could not locate by internet address: the answer from %1 holds no position.";

    // Controls.
    Label* Label1 = nullptr;
    Label* Label2 = nullptr;
    Label* Label3 = nullptr;
    Label* Label4 = nullptr; // time zone
    Label* Label5 = nullptr; // time
    Label* Label6 = nullptr; // date
    Label* Label7 = nullptr; // "CallSign"
    Label* Label8 = nullptr; // "Latitude"
    Label* Label9 = nullptr; // "Longitude"
    QLineEdit* Edit1 = nullptr; // call sign
    QLineEdit* Edit2 = nullptr; // latitude
    QLineEdit* Edit3 = nullptr; // longitude
    SpeedButton* SpeedButton1 = nullptr;
    SpeedButton* SpeedButton2 = nullptr;
    SpeedButton* SpeedButton3 = nullptr;
    SpeedButton* SpeedButton4 = nullptr;
    SpeedButton* SpeedButton5 = nullptr;
    MapView* MapView1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* Button1 = nullptr;
    QTimer* Time_Timer = nullptr;

    // Kept for the whole run.
    position::StationPosition StationPosition;
    int MapFirstShow = 1;
    int MapClickPending = 0;

private:
    // Colours of the saved state and the edit fields' normal colour.
    QColor savedColour() const;
    QColor editColour() const;
    void setEditColour(QLineEdit* edit, const QColor& colour);
    void showPosition();
    void pinAtPinPoint();
    // Steps the zoom up to 16 one level at a time with a short wait after
    // each; false when the window closed meanwhile.
    bool zoomUpTo16(Sequence& seq);
    // One byte pair written, or the error's message shown and false.
    bool writePair(int address, quint8 data, quint8 next);
    void reportWriteError(const QString& message);
    enum class Located { Found, NoService, NoAnswer, NoPosition };
    // No answer also when the window closed meanwhile (seq no longer alive).
    Located locate(Sequence& seq);
    // One memory read's own reply (see AskRadio), or nothing.
    QByteArray readMemory(Sequence& seq, int address);
    // Reads the pairs at `addresses` in turn into `replies`, and stops at
    // the first that gets no reply of its own (Missing), or when the
    // window's sequence or the port has ended (Ended).
    enum class MemoryRead { Whole, Missing, Ended };
    MemoryRead readPairs(Sequence& seq, const QList<int>& addresses, QList<QByteArray>& replies);

    // Whether the call sign field holds what the radio holds or what the
    // user typed: only then may it be written to the radio.
    bool m_callSignKnown = false;
};

extern TForm6* Form6;
