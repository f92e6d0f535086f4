#pragma once
// A clickable text label. Every text shown here may come from the radio, a
// file or the network, so it is always plain text: markup shows literally.

#include <QColor>
#include <QLabel>
#include <QPalette>

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& text, QWidget* parent = nullptr);

    // Font colour; an invalid colour stands for the toolkit's default colour
    // (the palette's window text, following the palette in force).
    // fontColour() returns what was set.
    void setFontColour(const QColor& colour);
    QColor fontColour() const { return m_fontColour; }

    // Fill colour behind the text (used by labels that serve as small
    // panels or markers); an invalid colour makes the label transparent.
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }

signals:
    void clicked();
    void doubleClicked();
    // Raw angle delta of one wheel event (positive = away from the user).
    void mouseWheel(int delta);
    void mouseEntered();
    void mouseLeft();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void init();
    bool showsColour(QPalette::ColorRole role, const QColor& colour) const;
    void applyColours();
    QColor m_fontColour;
    QColor m_colour;
    bool m_pressed = false;
};
