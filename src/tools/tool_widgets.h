#pragma once
// Labels and speed buttons placed at their design geometry, as the small
// tool windows lay out their controls.

#include "widgets/label.h"
#include "widgets/speed_button.h"

#include <QString>
#include <QWidget>

namespace tools {

template <typename Widget>
Widget* placed(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* widget = new Widget(text, parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

inline Label* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    return placed<Label>(parent, name, text, x, y, w, h);
}

inline SpeedButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    return placed<SpeedButton>(parent, name, text, x, y, w, h);
}

} // namespace tools
