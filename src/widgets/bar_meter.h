#pragma once
// A flat bar meter (S-meter, supply voltage, PO/ALC/SWR, progress of a read).
// The value is always clamped to [minimum, maximum] and value() returns the
// clamped value. Hints (tool tips) can be switched off as a whole without
// losing the hint text.

#include <QColor>
#include <QWidget>

class BarMeter : public QWidget {
    Q_OBJECT
public:
    explicit BarMeter(QWidget* parent = nullptr);

    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int value() const { return m_value; }
    void setMinimum(int min);
    void setMaximum(int max);
    void setRange(int min, int max);
    void setValue(int v);

    QColor barColour() const { return m_bar; }
    void setBarColour(const QColor& c);
    QColor backgroundColour() const { return m_background; }
    void setBackgroundColour(const QColor& c);

    void setHintsEnabled(bool on) { m_hintsOn = on; }
    bool hintsEnabled() const { return m_hintsOn; }

    QSize sizeHint() const override { return QSize(150, 12); }

signals:
    void clicked();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    QColor m_bar;
    QColor m_background;
    bool m_hintsOn = true;
    bool m_pressed = false;
};
