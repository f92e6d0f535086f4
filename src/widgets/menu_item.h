#pragma once
// An entry of a popup menu, named like every other control.

#include <QAction>
#include <QMenu>
#include <QString>

inline QAction* menuItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}
