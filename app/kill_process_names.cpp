#include "app/command_line.h"
#include "app/kill_process.h"

#include <QFileInfo>

namespace {

// Upper case of the letters a to z only, as the process walk compares names.
QString asciiUpper(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return result;
}

} // namespace

bool imageNameMatches(const QString &image, const QString &imageName)
{
    const QString wanted = asciiUpper(imageName);
    return asciiUpper(QFileInfo(image).fileName()) == wanted || asciiUpper(image) == wanted;
}

bool isStationProcess(const RunningProcess &process, const QString &imageName)
{
    return process.sameUser && imageNameMatches(process.image, imageName) &&
           startModeOf(process.arguments) == StartMode::Station;
}
