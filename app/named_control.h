#pragma once

#include "core/station_error.h"

#include <QString>
#include <QWidget>

// A control of a window by its object name, for the tools and tests that
// drive the real windows; throws StationError when the window has none.
template <typename Control> Control &namedControl(const QWidget &window, const QString &name)
{
    auto *control = window.findChild<Control *>(name);
    if (!control)
        throw StationError(QStringLiteral("No control ") + name + QStringLiteral(" in ") + window.objectName());
    return *control;
}
