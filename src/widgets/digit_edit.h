#pragma once
// One large frequency digit. Its text is exactly one character, "0" to "9";
// it never shows a caret and never keeps the focus. The wheel is reported
// per notch (wheelUp / wheelDown); fine-grained wheels are summed to notches.

#include "widgets/label.h"

class DigitEdit : public Label {
    Q_OBJECT
public:
    explicit DigitEdit(QWidget* parent = nullptr);

    // Height of the digit in pixels (the font is bold monospace).
    void setDigitPixelSize(int px);

signals:
    void wheelUp();
    void wheelDown();

protected:
    void wheelEvent(QWheelEvent* e) override;

private:
    int m_wheelRest = 0;
};
