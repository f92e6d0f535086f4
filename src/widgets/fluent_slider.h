#pragma once
// Horizontal level slider of the front panel: a rounded track with a filled
// part up to the value and a round thumb. Pressing anywhere on the track moves
// the thumb there and starts a drag.
//
// valueChanged is raised for every change, by the user or by the program; the
// panel tells the two apart with its own flags. Narrowing the range clamps the
// value WITHOUT raising valueChanged (the width control relies on this).
// The wheel never moves the slider by itself: it is reported through
// mouseWheel so that the panel can step the value with its own rules.

#include <QColor>
#include <QWidget>

class FluentSlider : public QWidget {
    Q_OBJECT
public:
    explicit FluentSlider(QWidget* parent = nullptr);

    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int value() const { return m_value; }
    void setMinimum(int min);
    void setMaximum(int max);
    void setRange(int min, int max);

    int thumbRadius() const { return m_thumbRadius; }
    void setThumbRadius(int r);

    // Tick marks under the track at every `step` values from the minimum;
    // 0 shows none.
    int tickStep() const { return m_tickStep; }
    void setTickStep(int step);

    void setTrackColour(const QColor& c);
    void setFillColour(const QColor& c);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Position the thumb takes for a point x (used by the mouse handling).
    int valueAt(int x) const;

public slots:
    // Clamped to [minimum, maximum]; raises valueChanged when the value changes.
    void setValue(int v);

signals:
    void valueChanged(int value);
    void sliderPressed();     // mouse down (left button)
    void mouseUp();           // mouse released
    void mouseLeave();        // pointer left the slider (also while dragging)
    void clicked();           // press and release inside the slider
    void mouseWheel(int delta);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void clampSilently();
    QRectF trackRect() const;
    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    int m_thumbRadius = 8;
    int m_tickStep = 0;
    bool m_dragging = false;
    bool m_leftReported = false; // mouseLeave already sent for this excursion
    QColor m_track;
    QColor m_fill;
};
