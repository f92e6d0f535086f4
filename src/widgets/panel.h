#pragma once
// A panel of the front panel: a rectangle with an optional caption (plain
// text, centred unless aligned otherwise), a fill colour and an optional
// bevel. Panels also serve as containers for groups of controls and as the
// small coloured marks of the display (decimal point, separators, markers).

#include "widgets/label.h"

class Panel : public Label {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
    explicit Panel(const QString& caption, QWidget* parent = nullptr);

    // Raised bevel on or off (off = flat rectangle).
    void setBevel(bool on);
    bool bevel() const { return m_bevel; }

private:
    bool m_bevel = false;
};
