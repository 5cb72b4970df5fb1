/*
 * Carries breakage bookings to the database and keeps them in a journal file while they wait, so
 * that a restart can pick them up. book() appends to the journal and the queue, writeNext() sends
 * the head of the queue to the database thread, writeOne() tries it there, and done() either
 * removes it and has the journal rewritten or starts the retry timer. The queue, the codes and the
 * flags are changed on the writer's own thread; the two workers get copies and answer through
 * queued calls. Nothing goes to the database before start().
 */
#include "workflow/broken_piece_writer.h"

#include "core/station_error.h"
#include "core/worker_thread.h"
#include "database/database_thread.h"
#include "database/station_database.h"
#include "jobs/remake_lines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSqlRecord>

namespace {

// addJobLines() reads these columns by number: 4 to 9 are K0 to K5, 10 is NUM, 11 is POZ_STIKER. A
// column added in the middle shifts them.
const char16_t positionSql[] =
    u"select g.NAME, g.RCOMMENT, c.COORDINATESID, c.AXIS, c.K0, c.K1, c.K2, c.K3, c.K4, c.K5, c.NUM, c.POZ_STIKER "
    u"from grorders g, coordinates c where g.grordersid = ? and c.grordersid = g.grordersid and c.num = ?";

// The sort gives the label rows a fixed order, because a copy is found by its place among them.
const char16_t labelsSql[] = u"select POLE01, POLE02, POLE03, POLE04, POLE05, POLE06, POLE07, POLE08, POLE09, "
                             u"POLE10, POLE11, POLE12 from stickers where coordinatesid = ? order by STICKERSID";

// One journal line: JSON escapes every line break and control character.
QByteArray journalLine(const BreakageBooking &booking)
{
    const BrokenPiece &piece = booking.piece;
    // The keys must match those in bookingOf(). The time keeps its milliseconds since writeOne()
    // compares markings to the millisecond.
    const QJsonObject object{
        {u"markedAt"_qs, piece.markedAt.toString(Qt::ISODateWithMs)},
        {u"markedBy"_qs, piece.markedBy},
        {u"code"_qs, piece.pieceCode},
        {u"station"_qs, piece.station},
        {u"order"_qs, piece.orderName},
        {u"source"_qs, piece.orderSource},
        {u"position"_qs, piece.positionNum},
        {u"copy"_qs, piece.copy},
        {u"target"_qs, piece.targetMm},
        {u"width"_qs, piece.widthMm},
        {u"reason"_qs, piece.reason},
        {u"orderLine"_qs, piece.orderLine},
        {u"pieceLines"_qs, QJsonArray::fromStringList(piece.pieceLines)},
        {u"orderId"_qs, booking.orderId},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<BreakageBooking> bookingOf(const QByteArray &line)
{
    // A line that is not valid JSON gives an empty object, which the check for time and code below
    // turns away.
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    BreakageBooking booking;
    BrokenPiece &piece = booking.piece;
    piece.markedAt = QDateTime::fromString(object.value(u"markedAt"_qs).toString(), Qt::ISODateWithMs);
    piece.pieceCode = object.value(u"code"_qs).toString();
    if (!piece.markedAt.isValid() || piece.pieceCode.isEmpty())
        return std::nullopt;
    piece.markedBy = object.value(u"markedBy"_qs).toString();
    piece.station = object.value(u"station"_qs).toString();
    piece.orderName = object.value(u"order"_qs).toString();
    piece.orderSource = object.value(u"source"_qs).toString();
    piece.positionNum = object.value(u"position"_qs).toInt();
    piece.copy = object.value(u"copy"_qs).toInt(1);
    piece.targetMm = object.value(u"target"_qs).toDouble();
    piece.widthMm = object.value(u"width"_qs).toDouble();
    piece.reason = object.value(u"reason"_qs).toString();
    piece.orderLine = object.value(u"orderLine"_qs).toString();
    for (const QJsonValue &pieceLine : object.value(u"pieceLines"_qs).toArray())
        piece.pieceLines << pieceLine.toString();
    booking.orderId = object.value(u"orderId"_qs).toInt();
    return booking;
}

QList<BreakageBooking> readJournal(const QString &path)
{
    QList<BreakageBooking> bookings;
    QFile file(path);
    // No journal file is the normal state when nothing waits, so it reads as an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return bookings;
    // A line torn by a station killed while writing it reads as no booking:
    // it was never confirmed to the operator as booked either.
    while (!file.atEnd()) {
        if (std::optional<BreakageBooking> booking = bookingOf(file.readLine()))
            bookings << *booking;
    }
    return bookings;
}

QString journalProblem(const QString &path, const QString &error)
{
    return QStringLiteral("журнал боя %1 не записан: %2").arg(QDir::toNativeSeparators(path), error);
}

QString appendToJournal(const QString &path, const QByteArray &line)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The write may only fill a buffer; the flush makes a full disk or a similar error show here
    // rather than unnoticed at closing.
    if (!file.open(QIODevice::Append) || file.write(line) != line.size() || !file.flush())
        return journalProblem(path, file.errorString());
    return {};
}

QString rewriteJournal(const QString &path, const QList<BreakageBooking> &bookings)
{
    if (bookings.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            return journalProblem(path, QStringLiteral("файл не удаляется"));
        return {};
    }
    // The new content replaces the old file only at commit(), so a failed rewrite leaves the
    // previous journal whole. Errors of the single writes need no check: commit() fails after any
    // of them.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return journalProblem(path, file.errorString());
    for (const BreakageBooking &booking : bookings)
        file.write(journalLine(booking));
    if (!file.commit())
        return journalProblem(path, file.errorString());
    return {};
}

// The order's first line and the piece's job-file line, from the job tables
// as they hold the order the station loaded; nothing when they no longer do
// (another job was imported since).
void addJobLines(StationDatabase &database, BreakageBooking &booking)
{
    BrokenPiece &piece = booking.piece;
    // Id 0 means the order was not loaded here, and a piece that already has its lines keeps them.
    if (booking.orderId <= 0 || !piece.pieceLines.isEmpty())
        return;
    const QList<QSqlRecord> positions =
        database.openQuery(QString::fromUtf16(positionSql), {booking.orderId, piece.positionNum});
    for (const QSqlRecord &row : positions) {
        // The id alone is not enough: a different name under it means the tables now hold another
        // order, whose lines would be wrong for this piece.
        if (row.value(0).toString() != piece.orderName)
            return;
        const QList<QSqlRecord> labels = database.openQuery(QString::fromUtf16(labelsSql), {row.value(2)});
        // Copies count from 1 and label rows from 0, so copy 2 takes row 1. A copy without a label
        // row moves on to the next position row of that number.
        if (piece.copy < 1 || piece.copy > labels.size())
            continue;
        JobPosition position;
        position.num = row.value(10).toInt();
        position.axis = row.value(3).toString();
        for (int k = 0; k < 6; ++k) {
            position.k.at(k) = row.value(4 + k).toDouble();
            position.kText.at(k) = row.value(4 + k).toString();
        }
        position.stickerMark = row.value(11).toString();
        JobLabel label;
        const QSqlRecord &fields = labels.at(piece.copy - 1);
        for (int field = 0; field < JobLabel::fieldCount; ++field)
            label.fields.at(field) = fields.value(field).toString();
        // Both lines are set together at the very end, so a lookup that stops early leaves the
        // piece with neither.
        piece.orderLine = row.value(1).toString();
        piece.pieceLines = {remakeLine(position, label)};
        return;
    }
}

} // namespace

struct BrokenPieceWriter::Outcome
{
    BreakageBooking booking;
    bool written = false;
    std::optional<BrokenPiece> earlier; // booked before, by another marking
    QString problem;
    bool refused = false; // the database refused the values: never writable
};

BrokenPieceWriter::BrokenPieceWriter(StationDatabase &database, const QString &journalPath, QObject *parent)
    : QObject(parent), m_journalPath(journalPath), m_waiting(readJournal(journalPath)),
      m_journalThread(std::make_unique<WorkerThread>(QStringLiteral("broken journal"))),
      m_databaseThread(std::make_unique<DatabaseThread>(database, QStringLiteral("broken pieces")))
{
    // Pieces still waiting from the last run count as marked from the start.
    for (const BreakageBooking &booking : std::as_const(m_waiting))
        m_codes.insert(booking.piece.pieceCode);
    connect(&m_retryTimer, &StationTimer::timeout, this, [this] {
        // Switched off on firing, so each failure brings one retry, and book() sees that no wait
        // is on.
        m_retryTimer.setEnabled(false);
        writeNext();
    });
}

// The threads finish what was posted to them before they end.
BrokenPieceWriter::~BrokenPieceWriter() = default;

void BrokenPieceWriter::start()
{
    m_started = true;
    writeNext();
}

// From the journal's thread: told on the writer's own.
void BrokenPieceWriter::reportJournalProblem(const QString &problem)
{
    QMetaObject::invokeMethod(
        this,
        [this, problem] {
            // Remembered so that done() announces allWritten() once the queue has emptied.
            m_failureTold = true;
            emit writeFailed(problem);
        },
        Qt::QueuedConnection);
}

void BrokenPieceWriter::book(const BreakageBooking &booking)
{
    m_codes.insert(booking.piece.pieceCode);
    m_waiting.append(booking);
    // The line is made here and the path copied, so the journal's thread reads none of the
    // writer's members.
    m_journalThread->post([this, path = m_journalPath, line = journalLine(booking)] {
        if (const QString problem = appendToJournal(path, line); !problem.isEmpty())
            reportJournalProblem(problem);
    });
    // During a retry wait the new booking only joins the queue; the timer's next attempt begins
    // with the head.
    if (!m_retryTimer.isEnabled())
        writeNext();
}

void BrokenPieceWriter::writeNext()
{
    // One booking is under way at a time. done() removes the first of the queue, which is right
    // only because new ones join at the end and no second write runs beside it.
    if (!m_started || m_writing || m_waiting.isEmpty())
        return;
    m_writing = true;
    m_databaseThread->post([this, booking = m_waiting.first()](StationDatabase &database) {
        const Outcome outcome = writeOne(database, booking);
        QMetaObject::invokeMethod(
            this, [this, outcome] { done(outcome); }, Qt::QueuedConnection);
    });
}

BrokenPieceWriter::Outcome BrokenPieceWriter::writeOne(StationDatabase &database, BreakageBooking booking)
{
    Outcome outcome;
    try {
        // Inside the try, so a failed lookup of the job lines counts as a failed write and is
        // retried.
        addJobLines(database, booking);
        // Copied after the lookup, so written() passes the piece on with its job lines.
        outcome.booking = booking;
        if (writeBrokenPiece(database, booking.piece)) {
            outcome.written = true;
        } else if (std::optional<BrokenPiece> earlier = brokenPieceOf(database, booking.piece.pieceCode)) {
            // A retry of a write whose commit went through, or a journal line
            // left by a station stopped after its write: this very booking.
            outcome.written = earlier->markedBy == booking.piece.markedBy &&
                              earlier->markedAt.toMSecsSinceEpoch() == booking.piece.markedAt.toMSecsSinceEpoch();
            if (!outcome.written)
                outcome.earlier = earlier;
        }
    } catch (const StationDatabase::ValuesRefused &error) {
        // Set here as well because the exception may come before the copy above, and done() needs
        // the piece code to forget it.
        outcome.booking = booking;
        outcome.problem = error.message();
        outcome.refused = true;
    } catch (const StationError &error) {
        outcome.booking = booking;
        outcome.problem = error.message();
    }
    return outcome;
}

void BrokenPieceWriter::done(const Outcome &outcome)
{
    m_writing = false;
    if (!outcome.problem.isEmpty()) {
        m_failureTold = true;
        emit writeFailed(outcome.problem);
        if (!outcome.refused) {
            // The booking stays at the head of the queue and in the journal, and the timer tries
            // it again.
            m_retryTimer.setEnabled(true);
            return;
        }
        // A refused booking leaves the queue, as a retry would fail again and hold up those behind
        // it.
        forget(outcome.booking.piece.pieceCode);
    }
    m_waiting.removeFirst();
    // The queue is copied at posting, and this relies on jobs running in the order posted. With A
    // and B waiting and A done, the file is rewritten with B alone; a C booked afterwards is
    // appended behind it.
    m_journalThread->post([this, path = m_journalPath, remaining = m_waiting] {
        if (const QString problem = rewriteJournal(path, remaining); !problem.isEmpty())
            reportJournalProblem(problem);
    });
    if (outcome.written)
        emit written(outcome.booking.piece);
    else if (outcome.earlier)
        emit bookedAlready(*outcome.earlier, outcome.booking.piece);
    // Told once per run of failures: with three bookings held up, the signal comes after the
    // third, not after each.
    if (m_failureTold && m_waiting.isEmpty()) {
        m_failureTold = false;
        emit allWritten();
    }
    // Each finished booking starts the next, until the queue is empty or a failure hands over to
    // the timer.
    writeNext();
}

// A booking that can never be written may be marked again.
void BrokenPieceWriter::forget(const QString &pieceCode)
{
    m_codes.remove(pieceCode);
}
