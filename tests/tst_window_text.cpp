// Every caption and label of every window shows its whole text, at design
// size and enlarged, in the desktop's font.

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>

#include "app/forms.h"
#include "app/notification_popup.h"
#include "app/rx_notification.h"
#include "app/zoom.h"
#include "radio/serial_devices_window.h"
#include "support/app_fixture.h"
#include "widgets/fitted_cell_delegate.h"
#include "tools/date_position_window.h"
#include "widgets/label.h"
#include "widgets/map_view.h"
#include "widgets/speed_button.h"
#include "widgets/symbol_text.h"

namespace {

// Text of a control whose ink reaches outside the box it is drawn into.
struct Misfit
{
    QString control;
    QString text;
    QRect ink; // relative to the box's top left
    QSize box;
};

// Where the text's ink lands when drawn into box as the controls draw it,
// found on a picture that holds the box and all the text laid out around
// it (box coordinates).
QRect inkOf(const QFont& font, const QRect& box, int flags, const QString& text)
{
    const QRect local(QPoint(0, 0), box.size());
    const QRect canvas = QFontMetrics(font)
                             .boundingRect(local, flags | Qt::TextDontClip, text)
                             .united(local)
                             .adjusted(-16, -16, 16, 16);
    QImage picture(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.translate(-canvas.topLeft());
        p.setFont(font);
        p.setPen(Qt::black);
        symboltext::draw(p, local, flags | Qt::TextDontClip, text);
    }
    QRect ink;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(line[x]) > 48)
                ink |= QRect(x + canvas.x(), y + canvas.y(), 1, 1);
    }
    return ink;
}

void check(QList<Misfit>& out, const QWidget* w, const QFont& font, const QRect& box, int flags, const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    const QRect ink = inkOf(font, box, flags, text);
    // A glyph's side bearing may reach a pixel past the line's advance.
    if (!ink.isEmpty() && !QRect(QPoint(-1, 0), box.size() + QSize(2, 0)).contains(ink))
        out << Misfit{w->window()->objectName() + QLatin1Char('.') + w->objectName(), text, ink, box.size()};
}

void checkLabel(QList<Misfit>& out, const QLabel* l)
{
    if (const auto* own = qobject_cast<const Label*>(l)) {
        check(out, l, own->shownFont(), own->textBox(), own->textFlags(), l->text());
        return;
    }
    const QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    check(out, l, l->font(), box, int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0), l->text());
}

void checkButton(QList<Misfit>& out, const QAbstractButton* b)
{
    if (const auto* own = qobject_cast<const SpeedButton*>(b)) {
        check(out, b, own->shownFont(), own->captionBox(), Qt::AlignCenter, SpeedButton::displayCaption(own->text()));
        return;
    }
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const bool box = qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b);
    const QStyle::SubElement contents = qobject_cast<const QCheckBox*>(b) ? QStyle::SE_CheckBoxContents
        : qobject_cast<const QRadioButton*>(b)                           ? QStyle::SE_RadioButtonContents
                                                                         : QStyle::SE_PushButtonContents;
    const int flags = (box ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter) | Qt::TextShowMnemonic;
    check(out, b, b->font(), b->style()->subElementRect(contents, &opt, b), flags, b->text());
}

void checkTable(QList<Misfit>& out, const QTableWidget* t)
{
    const auto* fitting = qobject_cast<const FittedCellDelegate*>(t->itemDelegate());
    // A table draws each cell inside its grid lines; the standard cells keep
    // a margin on either side of the text.
    const int grid = t->showGrid() ? 1 : 0;
    const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    const QHeaderView* header = t->horizontalHeader();
    const bool stretched = header->stretchLastSection();
    if (header->isVisibleTo(t)) {
        const int headerMargin = t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int col = 0; col < t->columnCount(); ++col) {
            const QTableWidgetItem* item = t->horizontalHeaderItem(col);
            if (!item || t->isColumnHidden(col))
                continue;
            const QRect section(headerMargin, 0, header->sectionSize(col) - 2 * headerMargin, header->height());
            check(out, header, header->font(), section, Qt::AlignCenter, item->text());
        }
    }
    for (int row = 0; row < t->rowCount(); ++row)
        for (int col = 0; col < t->columnCount() - (stretched ? 1 : 0); ++col) {
            const QTableWidgetItem* item = t->item(row, col);
            if (!item || t->isColumnHidden(col))
                continue;
            const QRect cell(0, 0, t->columnWidth(col) - grid, t->rowHeight(row) - grid);
            if (fitting) {
                check(out, t, FittedCellDelegate::shownFont(t->font(), cell, item->text()),
                      FittedCellDelegate::textBox(cell), FittedCellDelegate::textFlags(), item->text());
            } else {
                const int align = item->textAlignment() ? item->textAlignment() : int(Qt::AlignLeft | Qt::AlignVCenter);
                check(out, t, t->font(), cell.adjusted(margin, 0, -margin, 0), align, item->text());
            }
        }
}

QList<Misfit> misfitsOf(QWidget* window)
{
    QList<Misfit> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Controls placed outside the window (focus takers, spares) are
        // never seen.
        if (w->window() != window || !w->isVisibleTo(window)
            || !QRect(w->mapTo(window, QPoint(0, 0)), w->size()).intersects(window->rect()))
            continue;
        if (const auto* l = qobject_cast<const QLabel*>(w))
            checkLabel(out, l);
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            checkButton(out, b);
        else if (const auto* t = qobject_cast<const QTableWidget*>(w))
            checkTable(out, t);
    }
    return out;
}

QString describe(const QList<Misfit>& misfits)
{
    QStringList lines;
    for (const Misfit& m : misfits)
        lines << QStringLiteral("%1 \"%2\" has ink at %3,%4 %5x%6 in a box of %7x%8")
                     .arg(m.control, QString(m.text).replace(QLatin1Char('\n'), QLatin1Char('|')).left(60))
                     .arg(m.ink.x())
                     .arg(m.ink.y())
                     .arg(m.ink.width())
                     .arg(m.ink.height())
                     .arg(m.box.width())
                     .arg(m.box.height());
    return lines.join(QLatin1Char('\n'));
}

// Tiles from the usual server that never come: the map shows its notice.
class UnreachableTiles : public TileSource
{
public:
    void fetch(const TileKey& key) override
    {
        QMetaObject::invokeMethod(this, [this, key] { emit tileArrived(key, QImage()); }, Qt::QueuedConnection);
    }
    QString origin() const override { return QStringLiteral("tile.openstreetmap.org"); }
};

} // namespace

class TestWindowText : public QObject
{
    Q_OBJECT

    QString m_shotDir;
    QString m_row;

    // The window's texts as they stand; a picture of it for a person to look
    // at when CORVANE_SHOT_DIR names a folder.
    QList<Misfit> look(QWidget* window, const QString& view = QString())
    {
        QCoreApplication::processEvents();
        if (!m_shotDir.isEmpty()) {
            const QString name = window->objectName() + (view.isEmpty() ? QString() : QLatin1Char('-') + view);
            window->grab().save(QStringLiteral("%1/%2-%3.png").arg(m_shotDir, name, m_row));
        }
        return misfitsOf(window);
    }

private slots:
    void init() { zoom::setScreenWidthOverride(1920); }
    void cleanup() { zoom::setScreenWidthOverride(0); }

    void everyTextFitsItsBox_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("width");
        for (int width : {840, 1280, 1340, 1510, 1680, 1920})
            QTest::newRow(qPrintable(QStringLiteral("light %1").arg(width))) << QStringLiteral("Light") << width;
        // Both themes draw with the same fonts: the dark one at two sizes.
        for (int width : {840, 1340})
            QTest::newRow(qPrintable(QStringLiteral("dark %1").arg(width))) << QStringLiteral("Dark") << width;
    }

    // Every window at design size and at each enlarged width of the main
    // window (tool windows are zoomed by 1.6 whichever it is): no visible
    // label, button or table text reaches outside its box.
    void everyTextFitsItsBox()
    {
        QFETCH(QString, theme);
        QFETCH(int, width);
        AppFixture app;
        app.writeSettingsFile(QStringLiteral("[General]\nTheme=%1\n").arg(theme));
        app.start();
        m_shotDir = qEnvironmentVariable("CORVANE_SHOT_DIR");
        m_row = QStringLiteral("%1-%2").arg(theme.toLower()).arg(width);
        switch (width) {
        case 1280: Form1->MenuItem18->trigger(); break;
        case 1340: Form1->MenuItem21->trigger(); break;
        case 1510: Form1->MenuItem23->trigger(); break;
        case 1680: Form1->MenuItem25->trigger(); break;
        case 1920: Form1->MenuItem24->trigger(); break;
        default: break;
        }
        QCOMPARE(Form1->Scaled, width != 840);
        // The menu editor lists the items of the model the radio named.
        Form1->RadioId = QStringLiteral("0670");

        QList<Misfit> misfits;
        Form1->show();
        misfits << look(Form1);
        Form1->Panel11->show(); // the DTMF keypad
        Form1->Panel33->show(); // the scan overlay
        misfits << look(Form1, QStringLiteral("overlays"));
        Form1->Panel11->hide();
        Form1->Panel33->hide();
        Form1->SpeedButton39Click(); // the memory view
        QVERIFY(Form1->Panel30->isVisible());
        misfits << look(Form1, QStringLiteral("memory"));

        // The map of the position window says that it could not be loaded.
        Form6->MapView1->setTileSource(new UnreachableTiles);
        for (QWidget* w : std::initializer_list<QWidget*>{Form2, Form3, Form4, formOnDemand(Form5), Form6, Form7, Form8,
                                                          formOnDemand(Form9), Form10, Form11, Form12,
                                                          formOnDemand(Form13), formOnDemand(Form14)}) {
            DialogZoom(w);
            w->show();
            if (w == Form6)
                QTRY_VERIFY(Form6->MapView1->notice()->isVisible());
            misfits << look(w);
            w->hide();
        }
        // Opened from the COM Port window, which has been zoomed above.
        SerialDevicesWindow devices(Form8);
        devices.show();
        misfits << look(&devices);
        // The receive notification where the desktop has no tray.
        NotificationPopup popup;
        popup.showNotification(notification::title(QStringLiteral("CALL 2M"), QStringLiteral("145500000")),
                               notification::text(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))), Form1);
        misfits << look(&popup);

        if (!misfits.isEmpty())
            qWarning().noquote() << describe(misfits);
        QVERIFY(misfits.isEmpty());
    }
};

QTEST_MAIN(TestWindowText)
#include "tst_window_text.moc"
