#pragma once
// A button with a face (or a flat one that shows its face only under the
// mouse). An enabled button paints its caption in its font colour; a
// disabled one always in the palette's greyed button text, as a toolkit
// greys a disabled button whatever its font colour: the colour waits for
// the button to be enabled again.
// A caption too large for the button is drawn in a smaller font.
//
// Buttons that show radio state carry it in their font: "on" is bold and
// underlined, "off" is plain, and the state is read back from the font.

#include <QAbstractButton>
#include <QColor>

#include "widgets/text_fit.h"

// A control's font with no style at all (not bold, italic, underlined or
// struck out) is how a switch shows "off"; the handlers count any other
// style as on.
bool hasPlainStyle(const QWidget* w);
// Clears every style of the control's font (writes only when needed).
void setPlainStyle(QWidget* w);

class SpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);
    explicit SpeedButton(const QString& caption, QWidget* parent = nullptr);

    // On = bold and underlined (and neither italic nor struck out).
    bool isOn() const;
    void setOn(bool on);

    // Invalid colour = the toolkit's default (the palette's button text).
    void setFontColour(const QColor& colour);
    QColor fontColour() const { return m_fontColour; }
    QColor effectiveFontColour() const;
    // What the caption is painted in now, enabled or not.
    QColor captionColour() const;

    // Fill behind the caption; invalid = the palette's button colour (or
    // nothing at all for a flat button).
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }

    // Flat buttons show a face only under the mouse; others always have one.
    void setFlat(bool flat);
    bool isFlat() const { return m_flat; }

    // Captions may hold "\r", "\n" or "\r\n" as line breaks ("Save\rfile").
    static QString displayCaption(const QString& caption);

    // The font the caption is drawn with: the button's own, or a smaller
    // copy where the caption would not fit inside the button's border.
    QFont shownFont() const;
    QRect captionBox() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Raw angle delta of one wheel event (positive = away from the user).
    void mouseWheel(int delta);

protected:
    void paintEvent(QPaintEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void init();
    QColor m_fontColour;
    QColor m_colour;
    bool m_hover = false;
    bool m_flat = false;
    mutable textfit::Cache m_fit;
};
