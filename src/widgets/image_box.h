#pragma once
// A picture control with its own drawing surface (filter pictures, the mini
// spectrum). Code draws into canvas() and calls update(); the surface follows
// the control's size unless a fixed canvas size is set.

#include <QImage>
#include <QWidget>

class ImageBox : public QWidget {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    QImage& canvas() { return m_canvas; }
    const QImage& canvas() const { return m_canvas; }
    // Replaces the picture (and the surface size with it). A picture byte
    // for byte like the one shown changes nothing and is not painted again.
    void setImage(const QImage& image);
    // Resizes the surface to the control's size, filled with colour.
    void resetCanvas(const QColor& fill);

    // What the surface shows, in a key of the drawing code's choice, so that
    // the same picture is not drawn again. resetCanvas and setImage forget it.
    const QByteArray& shownKey() const { return m_shownKey; }
    void setShownKey(const QByteArray& key) { m_shownKey = key; }

    // Whether the surface is drawn stretched to the control (true) or 1:1.
    void setStretch(bool on) { m_stretch = on; update(); }
    bool stretch() const { return m_stretch; }

    // Hints (tool tips) can be switched off without losing their text.
    void setHintsEnabled(bool on) { m_hintsOn = on; }
    bool hintsEnabled() const { return m_hintsOn; }

signals:
    void clicked();
    void doubleClicked();
    void mouseWheel(int delta);

protected:
    bool event(QEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    QImage m_canvas;
    QByteArray m_shownKey;
    bool m_stretch = true;
    bool m_pressed = false;
    bool m_hintsOn = true;
};
