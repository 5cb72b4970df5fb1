/*
 * Turns a station's waiting broken pieces into job files in memory and works out the position
 * number each piece gets there. awaitedRemakeFiles groups the waiting pieces, then reads
 * everything marked on a group's day, so that pieces sent earlier and names already used are
 * known. Each group keeps its earlier name or takes a free one, and remakeFile builds the bytes
 * and parses them back to learn the positions. Nothing is stored here: the caller writes the files
 * and records names and positions.
 */
#include "jobs/remake_files.h"

#include "core/ini_file.h"
#include "core/start_folder.h"
#include "database/broken_pieces.h"
#include "jobs/job_file.h"

#include <QDir>
#include <QStringEncoder>

#include <algorithm>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// One file: the pieces of one order (by name and content) marked on one day.
struct Group
{
    QString orderName;
    QString orderSource;
    QDate day;

    bool holds(const BrokenPiece &piece) const
    {
        return piece.orderName == orderName && piece.orderSource == orderSource && piece.markedAt.date() == day;
    }
};

bool fileNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_';
}

// The first of name, name-2, name-3 ... that no remake has; Windows folders
// (where the optimiser reads) do not tell letter cases apart.
QString freeName(const QString &name, const QStringList &taken)
{
    QString candidate = name;
    // With "A" and "a-2" taken, "A" and "A-2" are both refused and "A-3" comes back.
    for (int n = 2; taken.contains(candidate, Qt::CaseInsensitive); ++n)
        candidate = name + u'-' + QString::number(n);
    return candidate;
}

RemakeFile remakeFile(const QString &orderName, const QList<BrokenPiece> &pieces)
{
    RemakeFile file{orderName, orderName + QStringLiteral(".txt"), {}, {}};
    const auto withLine = std::find_if(pieces.cbegin(), pieces.cend(),
                                       [](const BrokenPiece &piece) { return !piece.orderLine.isEmpty(); });
    QString text = (withLine == pieces.cend() ? QString() : withLine->orderLine) + lineEnd;
    QList<int> firstLines;
    int line = 2;
    for (const BrokenPiece &piece : pieces) {
        firstLines << line;
        line += int(piece.pieceLines.size());
        for (const QString &pieceLine : piece.pieceLines)
            text += pieceLine + lineEnd;
    }
    QStringEncoder encoder("windows-1251");
    file.bytes = encoder.encode(text);

    // What the import will make of it: each piece's position is the first
    // one its lines give.
    const JobFile read = parseJobFile(file.fileName, file.bytes);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const auto position = std::find_if(read.positions.cbegin(), read.positions.cend(),
                                           [&](const JobPosition &p) { return p.lineNumber >= firstLines[i]; });
        const bool own =
            position != read.positions.cend() && (i + 1 == pieces.size() || position->lineNumber < firstLines[i + 1]);
        file.pieces.append({pieces[i].pieceCode, own ? position->num : 0});
    }
    return file;
}

} // namespace

QString remakeFolder(const StartFolder &startFolder)
{
    const QString defaultFolder = QStringLiteral("Remakes");
    QString folder = readOptionalIniValue(startFolder.path(), QStringLiteral("remakes"), defaultFolder);
    // A key that is present but empty counts as unset; otherwise the files would land in the start
    // folder itself.
    if (folder.isEmpty())
        folder = defaultFolder;
    return QDir::cleanPath(QDir(startFolder.path()).absoluteFilePath(QDir::fromNativeSeparators(folder)));
}

QString remakeOrderName(const QString &orderName, const QDate &day)
{
    // "12.5/a" marked on 4 January 2027 gives "12_5_a-R270104".
    QString name = orderName;
    for (QChar &c : name) {
        if (!fileNameCharacter(c))
            c = u'_';
    }
    return name + QStringLiteral("-R") + day.toString(QStringLiteral("yyMMdd"));
}

QList<RemakeFile> awaitedRemakeFiles(StationDatabase &database, const QString &station)
{
    QList<Group> groups;
    for (const BrokenPiece &piece : brokenPiecesAwaitingRemake(database, station)) {
        const Group group{piece.orderName, piece.orderSource, piece.markedAt.date()};
        if (std::none_of(groups.cbegin(), groups.cend(), [&](const Group &g) { return g.holds(piece); }))
            groups << group;
    }

    QList<RemakeFile> files;
    QStringList takenToday;
    QDate today;
    QList<BrokenPiece> ofDay;
    for (const Group &group : std::as_const(groups)) {
        // Neighbouring groups of one day share a single read of that day's pieces and one list of
        // taken names.
        if (group.day != today) {
            today = group.day;
            const QDateTime from = QDateTime(today, QTime(0, 0));
            // Every station's remakes of that day: none may take a name twice.
            ofDay = readBrokenPieces(database, from, from.addDays(1));
            takenToday.clear();
            for (const BrokenPiece &piece : std::as_const(ofDay)) {
                if (!piece.remakeOrder.isEmpty())
                    takenToday << piece.remakeOrder;
            }
        }
        // Filtering works on a copy, because later groups of the same day still need the full
        // list.
        QList<BrokenPiece> own = ofDay;
        own.removeIf([&](const BrokenPiece &piece) { return piece.markedBy != station || !group.holds(piece); });
        const auto written = std::find_if(own.cbegin(), own.cend(),
                                          [](const BrokenPiece &piece) { return !piece.remakeOrder.isEmpty(); });
        const QString name = written != own.cend() ? written->remakeOrder
                                                   : freeName(remakeOrderName(group.orderName, group.day), takenToday);
        // A name given in this run is not in the database yet, so the next group of the day learns
        // of it only from this list.
        takenToday << name;
        // Pieces already sent stay only if they went out under this very name; pieces not yet sent
        // stay only if they have lines to write.
        own.removeIf([&](const BrokenPiece &piece) {
            return piece.remakeOrder.isEmpty() ? piece.pieceLines.isEmpty() : piece.remakeOrder != name;
        });
        files << remakeFile(name, own);
    }
    return files;
}
