#pragma once

#include <QString>

// One field of a tab-separated line that scripts read, for a text someone
// else wrote (an order named after a job file, a setting's value): a tab, a
// line break or a terminal's control sequence in it must not break the line
// or reach the terminal raw. Backslash, tab, CR and LF become \\, \t, \r and
// \n; other control characters \xNN.
QString listField(const QString &text);
