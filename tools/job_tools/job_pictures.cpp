/*
 * Fills an output folder with job files and a generated PNG for each of their positions. Each job
 * file is parsed first and copied afterwards, so one that cannot be read is not copied. Its
 * positions then go through drawPosition and are saved under the name from pictureName. The first
 * StationError ends the run with exit code 1 and leaves what was already written in place.
 */
#include "core/number_format.h"
#include "core/station_error.h"
#include "jobs/job_file.h"
#include "jobs/job_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <system_error>

namespace {

// The picture name the position list looks for: order tag (the first six
// characters of the order name), "_", the position number in two digits.
QString pictureName(const QString &orderName, int num)
{
    // Order "240117-2", position 7 gives "240117_07.png"; the two digits are a minimum width, so
    // position 123 gives "240117_123.png".
    return orderName.left(6) + u'_' + QStringLiteral("%1").arg(num, 2, 10, QLatin1Char('0')) + QStringLiteral(".png");
}

// A plan of the piece: length across, width up, both written on it.
QImage drawPosition(const JobFile &job, const JobPosition &position)
{
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const double length = position.k[1];
    // Without a positive width the piece is drawn a third as wide as it is long, so the rectangle
    // and the scale below still have a height to work with.
    const double width = position.k[2] > 0 ? position.k[2] : length / 3;
    const QRectF area(80, 60, 680, 340);
    // The smaller ratio keeps both sides inside the area: for 1500 by 1000 the ratios are 0.453
    // and 0.34, so the piece becomes 510 by 340 pixels.
    const double scale = std::min(area.width() / length, area.height() / width);
    QRectF piece(0, 0, length * scale, width * scale);
    piece.moveCenter(area.center());
    painter.setPen(QPen(QColor(20, 60, 120), 4));
    painter.setBrush(QColor(190, 220, 245));
    painter.drawRect(piece);

    QFont font = painter.font();
    font.setPixelSize(44);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 400, 800, 60), Qt::AlignCenter,
                     NumberFormat::general(position.k[1]) + QStringLiteral(" мм"));
    font.setPixelSize(28);
    // The painter holds its own copy of the font, so the new size takes effect only once it is set
    // again.
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 800, 56), Qt::AlignCenter,
                     QStringLiteral("Заказ ") + job.orderName + QStringLiteral("   поз. ") +
                         QString::number(position.num));
    painter.save();
    // The origin moves to the left margin at the middle of the drawing area before the turn, so
    // the text rectangle centred on it reads from bottom to top beside the piece.
    painter.translate(40, area.center().y());
    painter.rotate(-90);
    // This is the job's own text, not the width used for drawing, so the one-third substitute is
    // never printed as a figure.
    painter.drawText(QRectF(-200, -20, 400, 40), Qt::AlignCenter, position.kText[2]);
    painter.restore();
    return image;
}

} // namespace

// job_pictures SOURCE OUTPUT: copies the job files of SOURCE into OUTPUT and
// draws one picture per position beside them.
int main(int argc, char *argv[])
{
    // Drawing text on a QImage needs the font support of QGuiApplication; a QCoreApplication would
    // not be enough.
    QGuiApplication application(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        err << "usage: job_pictures SOURCE_FOLDER OUTPUT_FOLDER" << Qt::endl;
        return 2;
    }
    const QDir output(arguments.at(2));
    try {
        if (!QFileInfo(arguments.at(1)).isDir())
            throw StationError(QStringLiteral("Job folder not found: ") + arguments.at(1));
        if (!QDir().mkpath(output.path()))
            throw StationError(QStringLiteral("Cannot create ") + output.path());
        for (const JobFileEntry &entry : jobFilesInFolder(arguments.at(1))) {
            const JobFile job = readJobFile(entry);
            const QString copy = output.filePath(entry.name);
            std::error_code error;
            // With the error_code argument a failed copy is reported below as a StationError; the
            // throwing overload would raise filesystem_error, which the handler here does not
            // catch.
            std::filesystem::copy_file(entry.path, systemPath(copy), std::filesystem::copy_options::overwrite_existing,
                                       error);
            if (error)
                throw StationError(QStringLiteral("Cannot copy ") + entry.name);
            for (const JobPosition &position : job.positions) {
                const QString picture = output.filePath(pictureName(job.orderName, position.num));
                if (!drawPosition(job, position).save(picture))
                    throw StationError(QStringLiteral("Cannot write ") + picture);
            }
        }
    } catch (const StationError &error) {
        err << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
