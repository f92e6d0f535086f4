#pragma once
// A clickable text label. Every text shown here may come from the radio, a
// file or the network, so it is always plain text: markup shows literally.
// A text too large for the label's box is drawn in a smaller font.

#include <QColor>
#include <QLabel>
#include <QPalette>

#include "widgets/text_fit.h"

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

    // The font the text is drawn with: the label's own, or a smaller copy
    // where the text would not fit its box (see widgets/text_fit.h).
    QFont shownFont() const;
    // Where the text is drawn (the contents less margin and indent), and how.
    QRect textBox() const;
    int textFlags() const;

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
    mutable textfit::Cache m_fit;
};
