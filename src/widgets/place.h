#pragma once
// Windows are built with absolute geometry in design pixels, so enlarging
// can scale every control; this names a control and puts it in its place.

#include <QString>

template <typename W>
W* place(W* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(QLatin1String(name));
    w->setGeometry(x, y, width, height);
    return w;
}
