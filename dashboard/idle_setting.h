#pragma once

#include <QString>

#include <optional>

// How long a station may stand without a cut, its order not finished, before
// the page shows it amber: the installer's VARMET_DASHBOARD_IDLE_MINUTES.
constexpr int DefaultIdleMinutes = 5;
constexpr int MostIdleMinutes = 24 * 60;

// The setting's minutes: the default when the text is empty, none when it is
// not a whole number from 1 to MostIdleMinutes.
std::optional<int> idleMinutesSetting(const QString &text);
