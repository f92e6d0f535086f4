#pragma once
// The serial devices of this computer with their paths, names, USB ids and
// whether this user may open them; shown from the COM Port window.

#include <QDialog>

class QLabel;
class QTableWidget;

class SerialDevicesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SerialDevicesWindow(QWidget* parent = nullptr);
    // Reads the device list again.
    void refresh();

    QTableWidget* table() const { return m_table; }
    QLabel* advice() const { return m_advice; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Each column as wide as its widest text and a little room on either
    // side, measured in the font and style the table has once shown.
    void fitColumns();

    QTableWidget* m_table = nullptr;
    QLabel* m_advice = nullptr;
};
