#pragma once
// TForm10, the "Rx Audio" window: the large analyser of the received audio. The
// main window's spectrum tick draws it while it is shown; its switches and
// display options are the main window's shared state.

#include <QDialog>
#include <QFrame>
#include <array>
#include <memory>

class QCheckBox;
class QMenu;
class QAction;
class QSlider;
class QTimer;
class ImageBox;
class Label;
class Panel;
class SpeedButton;

// Box k of a point marker: a framed text whose bevel colour shows whether
// it is selected.
class MarkerBox : public QFrame
{
public:
    explicit MarkerBox(QWidget* parent) : QFrame(parent) {}
    QColor bevel = QColor(149, 149, 149);
    void setBevel(const QColor& c);

protected:
    void paintEvent(QPaintEvent* e) override;
};

class TForm10 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);
    ~TForm10() override;

    void FormCreate();
    void FormShow();
    void FormClose();
    void FormKeyDown(int key);
    // Stops the frozen-picture refresh (Timer1) when it runs.
    void stopFrozenRefresh();

    // Marker1Enabled / Marker2Enabled again for each marker button that is on.
    void restoreMarkers();

    void SpeedButton1Click(); // "Close"
    void SpeedButton2Click(); // "Max Freq"
    void SpeedButton3Click(); // "Pause" / "Play"
    void SpeedButton4Click(); // "CTCSS Scan"
    void SpeedButton5Click(); // "Marker 1"
    void SpeedButton6Click(); // "Marker 2"
    void SpeedButton7Click(); // "Delete selected markers"
    void Timer1Timer();
    void Image1Click();
    void Image1MouseMove(int x, int y);
    void LabelHintDblClick(int k); // k = 1..5
    void Check_WFChange();
    void Check_WF1Change();
    void Check_WF2Change();
    void Cont5ChangeValue();
    void MenuItem1Click(); // "Copy to clipboard"
    void MenuItem2Click(); // "Save as JPG"
    // The picture both exports compose.
    QImage exportPicture() const;
    // Box k's bevel colour: red while selected.
    QColor markerBevel(int k) const;

    ImageBox* Image1 = nullptr; // drawing surface (hidden)
    ImageBox* Image2 = nullptr; // frozen picture (hidden)
    ImageBox* Image3 = nullptr; // waterfall drawing surface (hidden)
    ImageBox* Image4 = nullptr; // the spectrum shown
    ImageBox* Image5 = nullptr; // the waterfall shown
    Panel* Panel1 = nullptr;
    SpeedButton* SpeedButton1 = nullptr;
    SpeedButton* SpeedButton2 = nullptr;
    SpeedButton* SpeedButton3 = nullptr;
    SpeedButton* SpeedButton4 = nullptr;
    SpeedButton* SpeedButton5 = nullptr;
    SpeedButton* SpeedButton6 = nullptr;
    SpeedButton* SpeedButton7 = nullptr;
    Label* Label1 = nullptr; // marker 1 handle
    Label* Label2 = nullptr; // marker 2 handle
    Label* Label47 = nullptr;
    Label* Label48 = nullptr;
    Label* Label49 = nullptr;
    Label* Label50 = nullptr;
    Label* Label51 = nullptr;
    Label* Label52 = nullptr;
    Label* Label53 = nullptr;
    Label* Label57 = nullptr;
    Label* Label58 = nullptr;
    Label* Label59 = nullptr;
    Label* Label60 = nullptr;
    Label* Label61 = nullptr;
    Label* Label62 = nullptr;
    Label* Label63 = nullptr;
    Label* Label64 = nullptr;
    Label* Label65 = nullptr;
    Label* Label66 = nullptr;
    Label* Label67 = nullptr;
    Label* Label68 = nullptr; // the unsnapped tone (hidden)
    std::array<Label*, 7> ScaleLabels{}; // Label69..Label75, bottom to top
    Label* Label76 = nullptr;
    Label* Label77 = nullptr;
    Label* Label78 = nullptr;
    Label* Label79 = nullptr;
    Label* Label80 = nullptr;
    Label* Label81 = nullptr;
    Label* Label82 = nullptr;
    Label* Label83 = nullptr;
    Label* Label84 = nullptr;
    Label* Label85 = nullptr;
    QCheckBox* Check_WF = nullptr;
    QCheckBox* Check_WF1 = nullptr;
    QCheckBox* Check_WF2 = nullptr;
    QCheckBox* Check_WF4K = nullptr;
    QSlider* Cont5 = nullptr;
    std::array<Label*, 5> Dots{};          // Label_1..Label_5
    std::array<MarkerBox*, 5> Boxes{};     // Panel_1..Panel_5
    std::array<Label*, 5> Hints{};         // LabelHint1..LabelHint5
    QTimer* Timer1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem1 = nullptr;
    QAction* MenuItem2 = nullptr;
    int SpectrumMouseX = 0;
    int SpectrumMouseY = 0;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int m_dragX = 0;
    int m_dragY = 0;
    bool m_placed = false;
};

extern TForm10* Form10;
