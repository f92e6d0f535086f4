#pragma once
// TForm5, the "Menu" window (opened by "TRX Menu"): reads the radio's 153 menu
// settings into a grid, edits and writes one at a time, changes the CAT baud
// rate together with the program's own, and keeps the settings in menu files.
//
// The window owns the serial port from its opening to its closing (one
// PortHandOver lease). Every opening is numbered; whatever a loop or timer of
// an earlier opening still has on the stack checks that number after each
// wait and leaves the port alone once its opening has given the port back.
// Only a pending baud-rate change still reopens the port: the radio already
// runs at the new rate, and the poll needs the port back.

#include <QDialog>
#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

#include "radio/sequence_gate.h"
#include "tools/menu_items.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTableWidget;
class QTimer;
class ImageBox;
class Label;
class PortHandOver;
class RadioPort;
class SpeedButton;

class TForm5 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    // The main window's "TRX Menu": takes the port, zooms and shows the
    // window modally, and makes sure the port is given back afterwards.
    void openWithPort();

    // Handlers.
    void FormShow();
    void FormClose();
    void SpeedButton1Click();  // "Close"
    void SpeedButton2Click();  // "Read all"
    void Menu_timerTimer();    // the read of every item
    void StringGrid1SelectCell(int row);
    void SpeedButton3Click();  // "Write"
    void CMD_TimerTimer();     // re-reads the item just written
    void BAUD_TimerTimer();    // reopens the port after a CAT RATE change
    void SpeedButton4Click();  // "Save file"
    void SpeedButton5Click();  // "Read file"
    void Zapis_TRXTimer();     // writes a loaded file to the radio
    void Edit2Change();        // search
    void Label54Click();       // clears the search
    void MenuItem16Click();    // "Copy to clipboard"
    void StringGrid1MouseDown(const QPoint& pos, Qt::MouseButton button);
    void ComboBox1Change() {}
    void Button1Click();       // bound to no control: Disconnect
    void Label66ContextPopup() {}

    // Controls.
    QTableWidget* StringGrid1 = nullptr;
    SpeedButton* SpeedButton2 = nullptr; // "Read all"
    SpeedButton* SpeedButton3 = nullptr; // "Write"
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    Label* Label51 = nullptr;            // the selected item's name
    Label* Label50 = nullptr;            // the selected item's number (hidden)
    Label* Label53 = nullptr;            // its value width (hidden)
    Label* Label52 = nullptr;            // status
    QProgressBar* Menu_progress = nullptr;
    SpeedButton* SpeedButton4 = nullptr; // "Save file"
    SpeedButton* SpeedButton5 = nullptr; // "Read file"
    SpeedButton* SpeedButton1 = nullptr; // "Close"
    QLineEdit* Edit2 = nullptr;          // search text
    Label* Label54 = nullptr;            // "⨯"
    QList<Label*> ShortcutLabels;        // Label55 .. Label67
    ImageBox* Image1 = nullptr;          // magnifier
    QMenu* PopupMenu4 = nullptr;
    QAction* MenuItem16 = nullptr;
    QTimer* Menu_timer = nullptr;
    QTimer* CMD_Timer = nullptr;
    QTimer* BAUD_Timer = nullptr;
    QTimer* Zapis_TRX = nullptr;

    // 1 stops a running read or write of all items at its next item.
    int MenuStopRequested = 0;
    // Every item's five cells (number, name, range, value, the radio's
    // answer), in item order; the grid shows the rows the search lets through.
    QList<QStringList> MenuSnapshot;

    // The item the editor belongs to (0: none).
    int currentItem() const { return m_item; }
    // Whether a sequence with the radio is running: a whole-grid read or
    // write, a write with its re-read, a baud-rate change (from the press
    // to the last answer, the timers between included).
    bool busy() const { return m_gate.running(); }

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ownsPort(int opening) const;
    // Whether a loop over the items may go on after a wait: false once its
    // opening has given the port back, or when the port has gone away, which
    // is then noted as happening at `item`.
    bool loopGoesOn(int opening, int item, int& lostAt) const;
    RadioPort* port() const;
    bool portOpen() const;
    void givePortBack();
    void hideEditor();
    void setCells(int item, const QString& value, const QString& answer);
    void rebuildGrid();
    void decodeAll(int count);
    std::optional<int> storedWidth(int item) const;
    int gridRowOf(int item) const;
    int itemCount() const;
    void catRateChange(int index, const QByteArray& command);
    void setColumnWidths();
    void endWholeGridOperation();

    std::unique_ptr<PortHandOver> m_lease;
    int m_opening = 0;
    QList<menu::MenuItem> m_items;   // the table of the model shown
    QString m_gridModel;             // the model the values in the grid came from
    int m_item = 0;
    // One sequence with the radio at a time; one that goes on in a timer
    // keeps its hold here until then.
    SequenceGate m_gate;
    SequenceGate::Hold m_pending;
    bool m_baudChanging = false;
    int m_baudRow = -1;
    int m_baudOpening = 0;
    int m_rereadItem = 0;
    int m_rereadOpening = 0;
    QSet<int> m_fileItems;           // the items a loaded file supplied
    QString m_fileFilter;
};

extern TForm5* Form5;
