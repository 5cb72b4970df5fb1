#pragma once

#include <QString>
#include <QStringView>

// Removes blanks and control characters (codes 32 and below) at both ends:
// how settings keys, controller packets and job file fields are trimmed.
// Characters above the space, such as the no-break space, are text.
inline QStringView trimBlanksAndControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.sliced(begin, end - begin);
}

inline QString trimBlanksAndControls(const QString &text)
{
    return trimBlanksAndControls(QStringView(text)).toString();
}
