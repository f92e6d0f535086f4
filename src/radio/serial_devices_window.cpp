/*
 * Lists the serial devices that platform::availableSerialPorts reports, one read-only row each,
 * with advice below the table when some cannot be opened. refresh() rebuilds every row and the
 * advice; it runs at construction and on the Refresh button. Column widths are fitted after each
 * refresh and again when the dialog is shown, because the table's font and style settle only then.
 */
#include "radio/serial_devices_window.h"

#include "platform/serial_ports.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QHBoxLayout>

namespace {

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Without Qt::ItemIsEditable the cells can be selected but not edited.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

SerialDevicesWindow::SerialDevicesWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SerialDevicesWindow"));
    setWindowTitle(QStringLiteral("Serial devices"));
    resize(640, 260);

    m_table = new QTableWidget(0, 5, this);
    m_table->setObjectName(QStringLiteral("DeviceTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Device"), QStringLiteral("Name"),
                                        QStringLiteral("USB id"), QStringLiteral("Serial number"),
                                        QStringLiteral("Access")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);

    m_advice = new QLabel(this);
    m_advice->setObjectName(QStringLiteral("AccessAdvice"));
    m_advice->setTextFormat(Qt::PlainText);
    m_advice->setWordWrap(true);

    auto* refreshButton = new QPushButton(QStringLiteral("Refresh"), this);
    // Neither button is autoDefault, so a button that takes the focus does not become the one
    // Enter presses.
    refreshButton->setAutoDefault(false);
    auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setAutoDefault(false);
    connect(refreshButton, &QPushButton::clicked, this, &SerialDevicesWindow::refresh);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(refreshButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_advice);
    layout->addLayout(buttons);

    refresh();
}

void SerialDevicesWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitColumns();
}

void SerialDevicesWindow::fitColumns()
{
    m_table->resizeColumnsToContents();
    // One space's width in the table's font is added on each side; a 100-pixel column with a
    // 4-pixel space becomes 108 pixels.
    const int room = m_table->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    for (int c = 0; c < m_table->columnCount(); ++c)
        m_table->setColumnWidth(c, m_table->columnWidth(c) + 2 * room);
}

void SerialDevicesWindow::refresh()
{
    const QList<platform::SerialPortDescription> ports = platform::availableSerialPorts();
    // setRowCount drops rows left over from an earlier, longer list; setItem then replaces the
    // cells of each remaining row.
    m_table->setRowCount(int(ports.size()));
    QStringList groups;
    for (int row = 0; row < ports.size(); ++row) {
        const platform::SerialPortDescription& d = ports.at(row);
        QString name = d.description;
        if (!d.manufacturer.isEmpty())
            name += (name.isEmpty() ? QString() : QStringLiteral(", ")) + d.manufacturer;
        // Each id is four zero-padded lowercase hex digits: vendor 0x1a and product 0x2b give
        // "001a:002b"; without ids the cell stays empty.
        const QString ids = d.hasIds ? QStringLiteral("%1:%2")
                                           .arg(d.vendorId, 4, 16, QLatin1Char('0'))
                                           .arg(d.productId, 4, 16, QLatin1Char('0'))
                                     : QString();
        const bool mayOpen = platform::userMayOpen(d.path);
        if (!mayOpen) {
            // The owning group of each device file this user may not open is collected once, to be
            // named in the advice.
            const QString group = QFileInfo(d.path).group();
            if (!group.isEmpty() && !groups.contains(group))
                groups << group;
        }
        m_table->setItem(row, 0, cell(d.path));
        m_table->setItem(row, 1, cell(name));
        m_table->setItem(row, 2, cell(ids));
        m_table->setItem(row, 3, cell(d.serialNumber));
        m_table->setItem(row, 4, cell(mayOpen ? QStringLiteral("yes") : QStringLiteral("no")));
    }
    fitColumns();

    // No devices at all takes precedence over access advice; when every device may be opened the
    // advice is cleared.
    if (ports.isEmpty()) {
        m_advice->setText(QStringLiteral("No serial device found. Connect the radio's USB cable and press Refresh."));
    } else if (!groups.isEmpty()) {
        // dialout is named when any blocked device belongs to it; otherwise the first group found.
        const QString group = groups.contains(QStringLiteral("dialout")) ? QStringLiteral("dialout") : groups.first();
        m_advice->setText(QStringLiteral("You may not open the devices marked \"no\". Add your user to the \"%1\" "
                                         "group (for example: sudo usermod -aG %1 $USER), then log out and in again.")
                              .arg(group));
    } else {
        m_advice->setText(QString());
    }
}
