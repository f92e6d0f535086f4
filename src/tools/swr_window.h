#pragma once
// TForm13, the "SWR - measure" window (opened by "Measure"): keys the
// transmitter at 5 W in CW at ten points across a band or a range of the
// user's, reads the SWR meter at each and charts the smoothed curve. It owns
// the port for as long as it is open; the sweep owns the transmitter from its
// first "TX1;" until the window is restored, and releases it on every way out.

#include <QDialog>
#include <QImage>
#include <QList>
#include <QRect>

#include <array>
#include <memory>

#include "radio/sequence_gate.h"
#include "tools/swr_sweep.h"

class ImageBox;
class Label;
class Panel;
class PortHandOver;
class QAction;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class SpeedButton;

class TForm13 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm13(QWidget* parent = nullptr);
    ~TForm13() override;

    // Takes the port from the poll for the window's life; false when it is
    // not to be had (another tool holds it, or the program is closing).
    bool takePort();
    bool ownsPort() const;
    // Ends a running sweep at once: the transmitter released, the tuner
    // restored, the window restored. Nothing of the sweep is written after.
    void stopSweep();
    bool sweeping() const { return m_run != 0; }

    void FormShow();
    void FormClose();
    void Button16Click();      // "Close"
    void B_160mClick();
    void B_80mClick();
    void B_60mClick();
    void B_40mClick();
    void B_30mClick();
    void B_20mClick();
    void B_17mClick();
    void B_15mClick();
    void B_12mClick();
    void B_11mClick();
    void B_10mClick();
    void B_6mClick();
    void SpeedButton82Click(); // "Manual range"
    void SpeedButton80Click(); // "Set" f1
    void SpeedButton81Click(); // "Set" f2
    void Edit7KeyPress();      // Enter in f1
    void Edit8KeyPress();
    void B_StartClick();
    void MenuItem1Click();     // "Copy to clipboard"
    void MenuItem2Click();     // "Save as JPG"
    void Label24Click() {}
    void ClearBandButtons();
    void DrawSwrGrid();

    // The chart as drawn (for the export and the tests).
    const QImage& chart() const { return m_chart; }
    // The picture the export would write or copy.
    QImage exportPicture() const;

    int SwrBandIndex = 1;

    Panel* Panel5 = nullptr;
    std::array<SpeedButton*, swr::Bands.size()> BandButtons{};
    Panel* Panel14 = nullptr;
    SpeedButton* SpeedButton82 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    SpeedButton* SpeedButton80 = nullptr;
    SpeedButton* SpeedButton81 = nullptr;
    Label* Label_low = nullptr;
    Label* Label_high = nullptr;
    ImageBox* Image1 = nullptr;
    QProgressBar* SWR_progress = nullptr;
    Label* Label24 = nullptr;
    Label* Label6 = nullptr;
    Label* Label7 = nullptr;
    SpeedButton* B_Start = nullptr;
    QPushButton* Button16 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem1 = nullptr;
    QAction* MenuItem2 = nullptr;
    QLineEdit* Edit9 = nullptr;

    static constexpr const char* NotConnectedMessage = "Connect to TRX to enable SWR measurement.";
    static constexpr const char* PortLostMessage =
        "The SWR measurement stopped: the connection to the radio was lost. "
        "The transmitter is released as soon as the radio is connected again.";

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void bandClick(int index);
    void setRangeControlsEnabled(bool on);
    bool dark() const;
    QColor labelColour() const;
    void showChart();
    // One write of the sweep and the wait after it; false when the sweep
    // must end (window closed, port lost, program closing, a new run).
    bool sweepStep(int run, const QByteArray& command, int waitMs);
    bool sweepGoesOn(int run) const;
    void portLost();
    // The way out of every sweep, whichever ended it; once per run.
    void endSweep(bool tellPortLost);
    void restoreWindow();

    std::unique_ptr<PortHandOver> m_lease;
    SequenceGate m_gate;
    QImage m_chart;
    // Where the frequency marks on the chart are.
    QList<QRect> m_marks;
    int m_run = 0;        // the running sweep, 0 when none
    int m_runs = 0;
    bool m_keyed = false;
    bool m_tunerOff = false;
    bool m_portLost = false;
};

extern TForm13* Form13;
