/*
 * Turns what happens at the saw and in the order session into cut records, event log lines and
 * progress signals. positionCurrent opens a visit and leaveVisit closes it; a piece that outlasts
 * its visit is settled later by pieceCut or pieceWithdrawn. Both outcomes go through book, which
 * logs the entry and hands it to the writer. Direct database work runs inside tryStore, so a
 * StationError there ends as a report and not in the caller.
 */
#include "workflow/production_record.h"

#include "controller/status_reports.h"
#include "core/event_log.h"
#include "core/number_format.h"
#include "core/start_folder.h"
#include "core/station_error.h"
#include "core/trace_log.h"
#include "database/broken_pieces.h"
#include "database/cut_record_writer.h"
#include "database/schema.h"
#include "database/station_database.h"

#include <algorithm>

namespace {

QString positionWords(const QString &orderName, int num, long double targetMm)
{
    return QStringLiteral("заказ ") + orderName + QStringLiteral(", позиция ") + QString::number(num) +
           QStringLiteral(", ") + NumberFormat::general(targetMm) + QStringLiteral(" мм");
}

} // namespace

ProductionRecord::ProductionRecord(OrderSession &session, StationDatabase &database, CutRecordWriter &writer,
                                   const StatusReports &reports, const StartFolder &startFolder, TraceLog &trace,
                                   EventLog &events, QObject *parent)
    : QObject(parent), m_session(session), m_database(database), m_writer(writer), m_reports(reports),
      m_startFolder(startFolder), m_trace(trace), m_events(events)
{
    // The writer's own failures come in as signals and join the same reporting path as those
    // caught by tryStore.
    connect(&m_writer, &CutRecordWriter::writeFailed, this, &ProductionRecord::reportFailure);
    connect(&m_writer, &CutRecordWriter::allWritten, this, &ProductionRecord::working);
}

void ProductionRecord::prepare()
{
    // The upgrade must come first, as the replay needs the tables it makes; if it throws, the
    // replay is not attempted.
    tryStore([this] {
        upgradeStationSchema(m_database);
        m_writer.replayJournal();
    });
}

void ProductionRecord::orderLeaving()
{
    leaveVisit();
}

int ProductionRecord::markEarlierCuts()
{
    // The empty text takes down the notice of the previous order.
    emit orderDoneChanged(QString());
    const OrderSession::Order &order = m_session.order();
    QList<CutPosition> cut;
    QList<BrokenPiece> broken;
    // If the first read fails, both lists stay empty and the order starts unmarked; if only the
    // second fails, the earlier cuts are still marked.
    tryStore([&] {
        cut = cutPositionsOf(m_database, order.name, order.fingerprint);
        broken = brokenPiecesOfOrder(m_database, stationName(), order.name, order.fingerprint);
    });
    for (const BrokenPiece &piece : broken)
        markBrokenIn(piece.positionNum, piece.reason);
    int start = -1;
    // With positions 0, 1 and 3 cut out of five, start becomes 2 and the loop still goes on to
    // mark 3. A position without a target never counts as cut here, so it can be the start.
    for (int index = 0; index < order.positions.size(); ++index) {
        const OrderPosition &position = order.positions.at(index);
        const bool wasCut = position.targetMm && std::any_of(cut.cbegin(), cut.cend(), [&](const CutPosition &c) {
                                return samePosition(c, position.num, double(*position.targetMm));
                            });
        if (wasCut)
            m_session.markCut(index);
        else if (start < 0)
            start = index;
    }
    // An order loaded already complete shows its progress but does not log or announce its
    // completion again.
    showProgress(false);
    return start < 0 ? 0 : start;
}

void ProductionRecord::positionCurrent()
{
    // Returning here keeps the visit's cut flag; going on could book a skip for a position that
    // was not left.
    const PositionRef ref = m_session.currentRef();
    if (m_visit && m_visit->where.position == ref)
        return;
    // The old visit must be closed before m_visit is overwritten, or its skip would be lost.
    // value() requires the session to have an ordered position at this point.
    leaveVisit();
    m_visit = Visit{m_session.currentOrderedPosition().value(), false};
    m_events.write(QStringLiteral("Позиция отправлена: ") +
                   positionWords(m_visit->where.orderName, m_visit->where.num, m_visit->where.targetMm));
}

void ProductionRecord::pieceCut(const PieceUnderStop &piece, int axisTenths)
{
    // A piece cut at a length sent by hand is no position's piece: the event
    // log has it, and no order's progress changes.
    if (piece.byHand) {
        m_events.write(QStringLiteral("Порезано вручную: ") + NumberFormat::general(piece.targetMm) +
                       QStringLiteral(" мм, ось ") + QString::number(axisTenths));
        return;
    }
    // The stop went down with no position current: nothing to book.
    if (!piece.position.isValid())
        return;
    // Booked before the session is consulted, so a piece from an order replaced meanwhile is still
    // recorded.
    book(piece, PositionOutcome::Cut, axisTenths);
    emit positionCut(piece);
    // The flag stops leaveVisit from later booking the same visit as skipped.
    if (m_visit && m_visit->where.position == piece.position)
        m_visit->cut = true;
    // The index means something only within the load it came from; in another load it could mark a
    // different position.
    if (m_session.isCurrentLoad(piece.position)) {
        m_session.markCut(piece.position.index);
        showProgress(true);
    }
}

void ProductionRecord::pieceBroken(const QString &orderName, const QString &orderSource, int num, const QString &reason)
{
    const OrderSession::Order &order = m_session.order();
    // The name alone is not enough: an order of the same name with other content is a different
    // order.
    if (order.name != orderName || order.fingerprint != orderSource)
        return;
    markBrokenIn(num, reason);
    showProgress(false);
}

// Matches by position number, not index, and marks each position that carries it; an unknown
// number changes nothing.
void ProductionRecord::markBrokenIn(int num, const QString &reason)
{
    const QList<OrderPosition> &positions = m_session.positions();
    for (int index = 0; index < positions.size(); ++index) {
        if (positions.at(index).num == num)
            m_session.markBroken(index, reason);
    }
}

void ProductionRecord::pieceWithdrawn(const PieceUnderStop &piece)
{
    // Its position is still current: the operator may lay the piece again.
    if (!piece.position.isValid() || (m_visit && m_visit->where.position == piece.position))
        return;
    // The caller passes no axis value, so the one in the current status is recorded.
    book(piece, PositionOutcome::Skipped, m_reports.status().positionTenths);
}

QString ProductionRecord::storedJobFile()
{
    QString path;
    // After a failure the path stays empty, which the caller sees just like a database with no
    // stored job; the failure itself is reported.
    tryStore([&] { path = storedJobFilePath(m_database); });
    return path;
}

void ProductionRecord::jobImported(const QString &jobFilePath, int orders, int positions)
{
    m_events.write(QStringLiteral("Импорт задания: ") + jobFilePath + QStringLiteral(", заказов ") +
                   QString::number(orders) + QStringLiteral(", позиций ") + QString::number(positions));
}

// A position left without its cut counts as skipped, unless its piece is
// still under the stop: then the piece decides.
void ProductionRecord::leaveVisit()
{
    // m_visit is emptied first, so a second call, such as positionCurrent after orderLeaving,
    // finds nothing and the skip is booked once.
    const std::optional<Visit> visit = std::exchange(m_visit, std::nullopt);
    if (!visit || visit->cut)
        return;
    // With m_visit already empty, a later pieceWithdrawn no longer takes the position for current
    // and books the skip itself.
    const std::optional<PieceUnderStop> &piece = m_session.piece();
    if (piece && piece->position == visit->where.position)
        return;
    book(visit->where, PositionOutcome::Skipped, m_reports.status().positionTenths);
}

void ProductionRecord::book(const OrderedPosition &position, PositionOutcome outcome, int axisTenths)
{
    // The values are matched to CutEntry's fields by order alone, so this list must follow any
    // change to that struct.
    const CutEntry entry{
        now(),   stationName(),           position.orderName,       position.num, double(position.targetMm), axisTenths,
        outcome, position.orderPositions, position.orderFingerprint};
    m_events.write((outcome == PositionOutcome::Cut ? QStringLiteral("Порезано: ") : QStringLiteral("Пропущено: ")) +
                   positionWords(position.orderName, position.num, position.targetMm) + QStringLiteral(", ось ") +
                   QString::number(axisTenths));
    m_writer.book(entry);
}

// Catches StationError only; other exceptions pass through to the caller.
bool ProductionRecord::tryStore(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const StationError &error) {
        reportFailure(error.message());
        return false;
    }
}

// Traced and logged every time; the operator sees it as the notice the
// station object shows.
void ProductionRecord::reportFailure(const QString &reason)
{
    const QString text = QStringLiteral("Учёт резов не работает: ") + reason;
    m_trace.appendLine(text);
    m_events.write(text);
    emit failing(reason);
}

void ProductionRecord::showProgress(bool justCut)
{
    const int cut = m_session.cutCount();
    const int positions = int(m_session.positions().size());
    emit progressChanged(orderProgressText(cut, positions));
    // At 11 of 12 only the progress goes out; the cut that makes it 12 of 12 also logs and
    // announces the order as done.
    if (justCut && cut > 0 && cut == positions) {
        const QString done = orderDoneText(m_session.order().name);
        m_events.write(done);
        emit orderDoneChanged(done);
    }
}

// Read once: the station's name does not change while it runs.
QString ProductionRecord::stationName()
{
    // A null string means not read yet; an empty but non-null name counts as read.
    if (m_stationName.isNull())
        m_stationName = m_startFolder.stationName();
    return m_stationName;
}
