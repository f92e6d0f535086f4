#pragma once
// TForm9, the "TX Equalizer" window: the radio's three-band microphone
// equalizer in both its sets (processor off and on), its response chart with
// the SSB transmit pass band, the microphone gain and processor level, presets
// and preset files.
//
// The window owns the serial port from its show to its close (one
// PortHandOver lease) and writes every change at once. Only one sequence of
// exchanges runs at a time (the show's read, a set's read, a preset, a file
// load, a switch or an edit, a slider's writes, the close): it holds the
// window's gate, which disables the other controls meanwhile and refuses a
// handler that runs all the same. Every wait inside a sequence may run other
// handlers, so each sequence checks after every wait that its opening is
// still the current one and that the close has not begun. Once the close has
// begun, nothing but its own microphone gain and processor level reaches the
// radio, and that only after a running sequence has stopped.

#include <QColor>
#include <QDialog>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

#include "radio/delay.h"
#include "radio/sequence_gate.h"
#include "tools/eq_chart.h"
#include "tools/eq_model.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class FluentSlider;
class ImageBox;
class Label;
class Panel;
class PortHandOver;
class SpeedButton;
class ThemeRadioButton;

class TForm9 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
    ~TForm9() override;

    // The main window's "TX Equalizer" opener lays the window out for its
    // own size before showing it.
    void layoutForOpening(bool enlarged);
    // Runs the close sequence unless this opening's close has run already
    // (the opener calls it after the modal loop, however that ended).
    void finishClose();
    // A sequence of exchanges or the close is running.
    bool busy() const;

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
    void SpeedButton1Click(); // "Close"
    void ReadEqFromRadio();
    void RadioButton1aChange();
    void RadioButton2aChange();
    void Freq1ChangeValue() { sliderChange(0, eq::Setting::Frequency); }
    void Freq2ChangeValue() { sliderChange(1, eq::Setting::Frequency); }
    void Freq3ChangeValue() { sliderChange(2, eq::Setting::Frequency); }
    void Level1ChangeValue() { sliderChange(0, eq::Setting::Level); }
    void Level2ChangeValue() { sliderChange(1, eq::Setting::Level); }
    void Level3ChangeValue() { sliderChange(2, eq::Setting::Level); }
    void Band1ChangeValue() { sliderChange(0, eq::Setting::Width); }
    void Band2ChangeValue() { sliderChange(1, eq::Setting::Width); }
    void Band3ChangeValue() { sliderChange(2, eq::Setting::Width); }
    void SpeedButton2Click() { bandOnOff(0); }
    void SpeedButton3Click() { bandOnOff(1); }
    void SpeedButton4Click() { bandOnOff(2); }
    void SpeedButton5Click() { ssbWidthChoice(0); }
    void SpeedButton8Click() { ssbWidthChoice(1); }
    void SpeedButton9Click() { ssbWidthChoice(2); }
    void SpeedButton10Click() { ssbWidthChoice(3); }
    void SpeedButton11Click() { ssbWidthChoice(4); }
    void SpeedButton6Click(); // "MIC-EQ"
    void SpeedButton7Click(); // "PROC"
    void Edit3KeyPress();     // Enter: processor level
    void Edit4KeyPress();     // Enter: microphone gain
    void Edit3Change();
    void Edit4Change();
    // A click on a slider or a press on an "On/Off" button: the values are
    // the user's own now.
    void markCustom();
    void ComboBox1Change();
    void SpeedButton12Click(); // "Read file"
    void SpeedButton13Click(); // "Save file"
    void MenuItem16Click();    // "Copy to clipboard"
    void MenuItem1Click();     // "Save as JPG"
    void ResumeMainPolling();
    void DrawEqChart();

    // The chart's inputs as the controls hold them, and the exported picture.
    eq::ChartModel chartModel() const;
    QImage exportPicture() const;

    // Controls.
    std::array<FluentSlider*, 3> Levels{};  // Level1..Level3
    std::array<FluentSlider*, 3> Freqs{};   // Freq1..Freq3
    std::array<FluentSlider*, 3> Bands{};   // Band1..Band3
    std::array<SpeedButton*, 3> OnOff{};    // SpeedButton2..SpeedButton4
    std::array<Label*, 3> BandNames{};      // Label55..Label57
    std::array<Label*, 3> LevelTexts{};     // Label63..Label65
    std::array<Label*, 3> FreqTexts{};      // Label66..Label68
    std::array<Label*, 3> WidthTexts{};     // Label69..Label71
    std::array<SpeedButton*, 5> WidthButtons{}; // SpeedButton5, 8, 9, 10, 11
    Label* Label58 = nullptr; // "Level"
    Label* Label59 = nullptr; // "Frequency"
    Label* Label60 = nullptr; // "Bandwidth"
    Label* Label61 = nullptr; // dB axis
    Label* Label62 = nullptr; // frequency axis
    Label* Label72 = nullptr; // "MIC Gain"
    Label* Label73 = nullptr; // pass-band caption on the chart
    Label* Label74 = nullptr; // "SSB width"
    Panel* Panel1 = nullptr;  // chart frame
    std::array<Panel*, 4> Separators{}; // Panel2..Panel5
    ImageBox* Image1 = nullptr;
    ImageBox* Image2 = nullptr;
    SpeedButton* SpeedButton6 = nullptr;  // "MIC-EQ"
    SpeedButton* SpeedButton7 = nullptr;  // "PROC"
    SpeedButton* SpeedButton12 = nullptr; // "Read file"
    SpeedButton* SpeedButton13 = nullptr; // "Save file"
    SpeedButton* SpeedButton1 = nullptr;  // "Close"
    QLineEdit* Edit3 = nullptr; // processor level
    QLineEdit* Edit4 = nullptr; // microphone gain
    ThemeRadioButton* RadioButton1a = nullptr; // "Equalizer"
    ThemeRadioButton* RadioButton2a = nullptr; // "Proc Equalizer"
    QComboBox* ComboBox1 = nullptr;
    QProgressBar* Korektor_progress = nullptr;
    QPushButton* Button1 = nullptr;
    QMenu* PopupMenu4 = nullptr;
    QAction* MenuItem16 = nullptr;
    QAction* Separator1 = nullptr;
    QAction* MenuItem1 = nullptr;

    // The colours of the two radio buttons.
    struct ColourTheme
    {
        QColor normal;
        QColor hover;
        QColor active;
        QColor focused;
        QColor text;
        QColor disabled;
    };
    ColourTheme BGRAColorTheme1;
    ColourTheme BGRAColorTheme2;

    // 1 once a complete read has filled the controls: only then do slider
    // changes reach the radio.
    int EqValuesLoaded = 0;
    int SsbPassbandLow = 0;
    int SsbPassbandHigh = 0;

    // The dB axis text and the frequency axis texts of both layouts.
    static QString dbAxisText();
    static QString frequencyAxisText(bool enlarged);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a set's read brought its nine values (Whole), not all of them
    // (the set shown before is shown again), or stopped with the window.
    enum class SetRead { Whole, NotWhole, Ended };

    // The set whose values the controls show (0: "Equalizer").
    int shownSet() const { return m_shownSet; }
    // The set whose button is checked.
    int checkedSet() const;
    // Checks the set's button without running the set switch.
    void showSet(int set);
    // Reads the nine values of `set` and shows them; see SetRead.
    SetRead readSet(int opening, int set, QStringList& unread);
    bool portOpen() const;
    bool modelKnown() const;
    // The port is ours and nothing has closed the window's dialogue.
    bool mayTalk() const;
    // mayTalk() as the goes-on test of a wait.
    std::function<bool()> talking() const;
    // A sequence started in `opening` may take its next step.
    bool goesOn(int opening) const;
    // A set command and what the radio says to it (nothing, or a refusal).
    QByteArray exchange(const QByteArray& command);
    // The value in the answer to a query (see eq::replyValue); when none
    // came, nothing, and the value's name goes on the unread list.
    QByteArray readValue(const QByteArray& command, const QString& name, QStringList& unread);
    // Says which values could not be read, if any.
    void tellUnread(const QStringList& unread);
    bool write(const std::optional<QByteArray>& command);
    void wait(int ms);

    // A slider's value changed: its label, and once loaded the radio.
    void sliderChange(int band, eq::Setting setting);
    // The write of a slider's value and the radio's moment after it.
    void writeSlider(int band, eq::Setting setting);
    void bandOnOff(int band);
    void toggleBand(int band);
    void ssbWidthChoice(int digit);
    void chooseSsbWidth(int digit);
    void closeWrites();
    void editEnter(QLineEdit* edit, bool processorLevel);
    void limitEdit(QLineEdit* edit);
    void selectSsbWidth(int digit);
    void enableBand(int band, bool on);
    void decodeBands(const std::array<QByteArray, 9>& values);
    void applyPreset(const eq::PresetValues& values, int opening, bool fromFile);
    void applyBandState(int band, bool on);
    void showPreset(int index);
    void applyColourThemes();
    void fillValueLabels();
    FluentSlider* sliderOf(int band, eq::Setting setting) const;
    // The slider of a preset's or a preset file's number 0..8.
    FluentSlider* presetSlider(int index) const;
    static eq::Setting presetSetting(int index);

    std::unique_ptr<PortHandOver> m_lease;
    SequenceGate m_gate;
    int m_opening = 0;
    int m_shownSet = 0;
    bool m_closeStarted = false;
    // While a slider's write waits, the sliders moved meanwhile (a drag)
    // wait for their turn here and are written next with their latest value.
    bool m_sliderWriter = false;
    QList<std::pair<int, eq::Setting>> m_movedSliders;
    // Whether the edits hold a value read from the radio in this opening
    // or entered by the user: only then does the close write it.
    bool m_micGainKnown = false;
    bool m_procLevelKnown = false;
    // The preset the combo box shows; a choice that is ignored goes back to it.
    int m_comboShown = 0;
};

extern TForm9* Form9;
