/*
 * Holds a QImage canvas and paints it either stretched to the widget or 1:1 from the top left.
 * setImage skips the repaint when the new picture matches the shown one byte for byte. Both
 * setImage and resetCanvas clear the shown key. Clicks, left double clicks and wheel deltas are
 * only reported.
 */
#include "widgets/image_box.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cstring>

ImageBox::ImageBox(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

namespace {

// Byte for byte the same picture (stricter than QImage's ==, which reads
// pixels one by one).
bool samePicture(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format() || a.isNull() != b.isNull())
        return false;
    // Shared pixel data means the same pixels, so the row scan is skipped.
    if (a.constBits() == b.constBits())
        return true;
    // Only the bytes that hold pixels are compared, leaving out the padding at the end of each
    // scan line. For example, 10 pixels at 32 bits give 40 bytes and 3 pixels at 1 bit give 1.
    const std::size_t lineBytes = (std::size_t(a.width()) * std::size_t(a.depth()) + 7) / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), lineBytes) != 0)
            return false;
    return true;
}

} // namespace

void ImageBox::setImage(const QImage& image)
{
    // The key is cleared before the comparison, so even an unchanged picture forgets what the
    // drawing code recorded.
    m_shownKey.clear();
    // A picture drawn again as it was (the spectrum of a steady tone, say)
    // costs no repaint.
    if (samePicture(image, m_canvas))
        return;
    m_canvas = image;
    update();
}

void ImageBox::resetCanvas(const QColor& fill)
{
    const QSize s = size().expandedTo(QSize(1, 1));
    // The buffer is reallocated only on a size or format change; otherwise it is refilled in
    // place.
    if (m_canvas.size() != s || m_canvas.format() != QImage::Format_ARGB32_Premultiplied)
        m_canvas = QImage(s, QImage::Format_ARGB32_Premultiplied);
    m_canvas.fill(fill);
    m_shownKey.clear();
    update();
}

void ImageBox::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Only a canvas that does not exist yet is created here, filled transparent. An existing
    // canvas keeps its size through a resize.
    if (m_canvas.isNull()) {
        m_canvas = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        m_canvas.fill(Qt::transparent);
    }
}

void ImageBox::paintEvent(QPaintEvent*)
{
    if (m_canvas.isNull())
        return;
    QPainter p(this);
    // Smooth scaling is used only when stretching actually changes the size.
    if (m_stretch && m_canvas.size() != size()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), m_canvas);
    } else {
        p.drawImage(0, 0, m_canvas);
    }
}

void ImageBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_pressed = true;
    QWidget::mousePressEvent(e);
}

void ImageBox::mouseReleaseEvent(QMouseEvent* e)
{
    const bool was = m_pressed;
    m_pressed = false;
    QWidget::mouseReleaseEvent(e);
    if (was && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

bool ImageBox::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip && !m_hintsOn) {
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

void ImageBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    QWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        emit doubleClicked();
}

void ImageBox::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    e->accept();
    if (delta != 0)
        emit mouseWheel(delta);
}
