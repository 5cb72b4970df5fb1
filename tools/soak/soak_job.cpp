/*
 * Generates the job as text files and returns the same names and lengths in memory, so that a run
 * can later be compared with what was written. Each position's length is computed from its running
 * number across all orders, which makes a job of the same size come out identical every time.
 */
#include "soak_job.h"

#include "core/station_error.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace {

// Lengths between 200 and 5899.5 mm stepping through the range by a stride
// prime to it, so no two positions of the job share a target.
constexpr int LengthSteps = 11400; // half millimetres
constexpr int LengthStride = 7919;

// Index 0 gives 200 mm, index 1 gives 200 + 7919 / 2 = 4159.5 mm, and index 2 wraps: 15838 % 11400
// = 4438, so 2419 mm. Lengths repeat from index 11400 on. The product stays well inside int for
// the indexes writeSoakJob allows.
long double targetFor(int index)
{
    return 200 + static_cast<long double>((index * LengthStride) % LengthSteps) / 2;
}

// Targets are whole or half millimetres, so one decimal loses nothing: 200 becomes "200" and
// 4159.5 becomes "4159.5".
QString lengthText(long double mm)
{
    return QString::number(static_cast<double>(mm), 'f', mm == static_cast<long long>(mm) ? 0 : 1);
}

// Six positions share a sheet, so number 6 is on sheet 1 and number 7 on sheet 2. Position 1 of
// order 250101 at 200 x 337 starts "1;X200;337;1;0;1*A1#200;337;250101;1;", the size being
// repeated in the label after the '#'.
QString positionLine(const QString &order, int num, long double mm, int width)
{
    const QString length = lengthText(mm);
    const QString sheet = QString::number((num - 1) / 6 + 1);
    const QString label = length + u';' + QString::number(width) + u';' + order + u';' + QString::number(num) +
                          QStringLiteral(";ООО Стекло-Сервис;Форма;4M1;17.01.2024;Закалка;;;");
    return sheet + QStringLiteral(";X") + length + u';' + QString::number(width) + QStringLiteral(";1;0;") +
           QString::number(num) + QStringLiteral("*A") + QString::number(num) + u'#' + label;
}

} // namespace

int SoakJob::positionCount() const
{
    int count = 0;
    for (const QList<long double> &targets : targetsMm)
        count += int(targets.size());
    return count;
}

SoakJob writeSoakJob(const QString &folder, int orderCount, int positionsPerOrder)
{
    // The product limit keeps the targets distinct: one position more would bring back the first
    // length.
    if (positionsPerOrder < 1 || positionsPerOrder > 99 || orderCount < 1 ||
        orderCount * positionsPerOrder > LengthSteps)
        throw StationError(QStringLiteral("job size out of range"));
    if (!QDir().mkpath(folder))
        throw StationError(QStringLiteral("cannot create ") + folder);
    SoakJob job;
    QStringEncoder cp1251("windows-1251");
    for (int order = 0; order < orderCount; ++order) {
        // Names stay six digits long even at the largest job, so sorting by name keeps the order
        // of creation.
        const QString name = QString::number(250101 + order);
        QString text = name + QStringLiteral(";6000;3210;1;4M1;ООО Стекло-Сервис\r\n");
        QList<long double> targets;
        for (int num = 1; num <= positionsPerOrder; ++num) {
            // The index runs on across files: with 50 positions per order, the second order starts
            // at index 50.
            const long double mm = targetFor(order * positionsPerOrder + num - 1);
            const int width = 300 + (num * 37) % 600;
            targets.append(mm);
            text += positionLine(name, num, mm, width) + QStringLiteral("\r\n");
            // Now and then a second label and an offcut, as the optimiser writes them.
            if (num % 7 == 0)
                text += QStringLiteral("*#") + lengthText(mm) + QStringLiteral(";") + QString::number(width) + u';' +
                        name + u';' + QString::number(num) +
                        QStringLiteral(";ООО Стекло-Сервис;Форма;4M1;17.01.2024;Вторая этикетка;;;\r\n");
            if (num % 11 == 0)
                text += QStringLiteral("$;980;420;О-") + QString::number(num) + QStringLiteral("\r\n");
        }
        QFile file(QDir(folder).filePath(name + QStringLiteral(".txt")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(cp1251.encode(text)) < 0)
            throw StationError(file.fileName() + QStringLiteral(": ") + file.errorString());
        // Both lists grow together, so an order's name and its targets share one index.
        job.orderNames.append(name);
        job.targetsMm.append(targets);
    }
    return job;
}
