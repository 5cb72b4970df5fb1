#include "workflow/order_sequencer.h"

#include "controller/command_channel.h"
#include "controller/status_reports.h"
#include "core/number_format.h"
#include "core/station_error.h"
#include "core/station_settings.h"
#include "database/station_database.h"
#include "labels/sticker_printer.h"
#include "workflow/order_fingerprint.h"
#include "workflow/order_session.h"
#include "workflow/position_picture.h"
#include "workflow/position_texts.h"
#include "workflow/production_record.h"

#include <QSqlRecord>

#include <memory>

namespace {

// A choice of a list line that is not there (the list changed under the
// finger); lines count from one as the operator sees them.
QString noSuchEntryError(int index)
{
    return QStringLiteral("В списке нет строки %1. Выберите заказ или позицию ещё раз.").arg(index + 1);
}

const char16_t positionsSql[] =
    u"select COORDINATESID,AXIS,K0,K1,K2,K3,K4,K5,NUM, g.RCOMMENT from coordinates c, grorders g "
    u"where c.grordersid = ? and c.grordersid = g.grordersid order by 9";

const char16_t stickersSql[] = u"select c.num, c.coordinatesid from coordinates c, stickers s "
                               u"where c.grordersid = ? and s.coordinatesid = c.coordinatesid";

// A position's target; a position the job file gave no length fails as the
// empty length text always failed, before anything is sent.
long double requireTarget(const OrderPosition &position)
{
    return position.targetMm ? *position.targetMm : NumberFormat::parseReal(QString());
}

} // namespace

OrderSequencer::OrderSequencer(OrderSession &session, const StationSettings &settings, StationDatabase &database,
                               CommandChannel &channel, const StatusReports &reports, StickerPrinter &printer,
                               ProductionRecord &record, QObject *parent)
    : QObject(parent), m_session(session), m_settings(settings), m_database(database), m_channel(channel),
      m_reports(reports), m_printer(printer), m_record(record)
{}

void OrderSequencer::openOrder(int listIndex)
{
    request(Request::Choice, [this, listIndex] { return orderLoad(listIndex); });
}

void OrderSequencer::stepToNextPosition()
{
    request(Request::OperatorNext, [this] { return nextPosition(); });
}

void OrderSequencer::advanceAfterCut(const PositionRef &from)
{
    request(Request::MachineNext, [this, from] {
        return CommandSequence()
            .pause(100)
            .thenInsert([this, from](CommandSequence &steps) {
                // The cut belongs to a position the station has since left:
                // the operator's choice (or the newly loaded order) stands.
                if (m_session.currentRef() == from)
                    steps.append(nextPosition());
            })
            .pause(500);
    });
}

void OrderSequencer::goToPosition(int index)
{
    request(Request::Choice, [this, index] {
        return CommandSequence().thenInsert([this, index](CommandSequence &steps) {
            if (index < 0 || index >= m_session.positions().size())
                throw StationError(noSuchEntryError(index));
            steps.append(positionRun(index, PositionForm::Click));
        });
    });
}

void OrderSequencer::holdPositions(bool held)
{
    m_held = held;
    playWhenFree();
}

void OrderSequencer::request(Request kind, std::function<CommandSequence()> build)
{
    const bool nextUnderWay = m_playing == Request::OperatorNext || m_playing == Request::MachineNext;
    switch (kind) {
    case Request::OperatorNext:
        if (nextUnderWay || m_waiting.kind != Request::None)
            return;
        break;
    case Request::MachineNext:
        // The cut the operator pressed Next for; or a choice that stands.
        if (m_playing == Request::OperatorNext || m_waiting.kind == Request::Choice)
            return;
        break;
    case Request::Choice:
    case Request::None:
        break;
    }
    m_waiting = {kind, std::move(build)};
    playWhenFree();
}

void OrderSequencer::playWhenFree()
{
    if (m_held || m_turnQueued || m_waiting.kind == Request::None)
        return;
    m_turnQueued = true;
    const auto came = std::make_shared<bool>(false);
    m_channel.play(CommandSequence().thenInsert([this, came](CommandSequence &steps) {
        *came = true;
        takeTurn(steps);
    }),
                   [this, came](CommandScheduler::Outcome) {
                       // The turn never came: the line went away under the
                       // sequence before it, and the request waiting for it
                       // goes with it.
                       if (!*came) {
                           m_turnQueued = false;
                           m_waiting = {};
                       }
                       m_playing = Request::None;
                       playWhenFree();
                   });
}

void OrderSequencer::takeTurn(CommandSequence &steps)
{
    m_turnQueued = false;
    // An import began while the turn waited: the request waits for its end.
    if (m_held)
        return;
    const Waiting turn = std::exchange(m_waiting, {});
    m_playing = turn.kind;
    if (turn.build)
        steps.append(turn.build());
}

CommandSequence OrderSequencer::orderLoad(int listIndex)
{
    return CommandSequence().thenInsert([this, listIndex](CommandSequence &steps) {
        const QList<StoredOrder> &orders = m_session.orders();
        if (listIndex < 0 || listIndex >= orders.size())
            throw StationError(noSuchEntryError(listIndex));
        const StoredOrder stored = orders.at(listIndex);
        const QList<QSqlRecord> rows = m_database.openQuery(QString::fromUtf16(positionsSql), {stored.id});

        OrderSession::Order order{listIndex, stored.id, stored.name, m_session.order().comment, QString(), {}};
        for (const QSqlRecord &row : rows) {
            order.comment = row.value(9).toString();
            const QVariant k1 = row.value(3);
            order.positions.append({row.value(8).toInt(),
                                    k1.isNull() ? std::nullopt : std::optional<long double>(k1.toDouble()), false,
                                    row.value(4).toDouble(), 0, QString()});
        }
        order.fingerprint = orderFingerprint(stored.name, order.comment, rows);
        QHash<int, int> labelRows;
        QHash<int, QString> stickers = readStickers(stored.id, labelRows);
        for (OrderPosition &position : order.positions)
            position.labelRows = labelRows.value(position.num);
        m_record.orderLeaving();
        m_stickers = std::move(stickers);
        m_session.loadOrder(order);
        const int start = m_record.markEarlierCuts();
        if (!m_session.positions().isEmpty())
            steps.append(positionRun(start, PositionForm::First));
    });
}

CommandSequence OrderSequencer::nextPosition()
{
    return CommandSequence().thenInsert([this](CommandSequence &steps) {
        const int next = m_session.currentIndex() + 1;
        if (next < m_session.positions().size())
            steps.append(positionRun(next, PositionForm::Next));
    });
}

// Each command goes through the guarded send twice, 150 ms apart; the
// sticker is printed last, once the stop is at the target and up.
CommandSequence OrderSequencer::positionRun(int index, PositionForm form)
{
    return CommandSequence().thenInsert([this, index, form](CommandSequence &steps) {
        m_session.setCurrent(index);
        // The last position's picture goes with it: until this one's stop is
        // up, no picture shows rather than another piece.
        emit pictureWithdrawn();
        const OrderPosition position = m_session.positions().at(index);
        const long double target = requireTarget(position);
        m_record.positionCurrent();
        if (form != PositionForm::First)
            m_session.setShownTarget(target);
        dropWithdrawnPiece();

        steps.append(m_channel.moveTo(target))
            .pause(150)
            .append(m_channel.moveTo(target))
            .pause(150)
            .append(m_channel.raiseStop())
            .pause(150)
            .append(m_channel.raiseStop())
            .then([this, form, target, num = position.num] {
                if (form == PositionForm::First)
                    m_session.setShownTarget(target);
                if (showPosition(num, form) && m_settings.printStickers && !m_currentSticker.isEmpty())
                    m_printer.printSticker(m_currentSticker);
            });
    });
}

// The stop is at the target and up: what fails from here on fails the same
// way at every position of the job or order, and leaves the sheet line and
// the sticker as they were.
bool OrderSequencer::showPosition(int num, PositionForm form)
{
    try {
        QImage picture;
        try {
            picture = readPositionPicture(picturePath(m_session.jobFile(), m_session.orderTag(), num));
        } catch (const StationError &) {
            // No picture rather than another piece's.
            emit pictureChanged(QImage());
            throw;
        }
        emit pictureChanged(picture);
        emit sheetChanged(sheetText(m_session.order().comment,
                                    form == PositionForm::First ? QStringLiteral("  ") : QStringLiteral(" ")));
    } catch (const StationError &error) {
        emit shownIncomplete(error.message());
        return false;
    }
    emit shownComplete();
    // Emptied first: a lookup that fails leaves the position without a sticker.
    m_currentSticker.clear();
    m_currentSticker = m_stickers.value(num);
    return true;
}

// The stop goes up again for a position: a piece it was lowered for that no
// longer lies against it was taken away uncut, and the next piece laid there
// must lower the stop again.
void OrderSequencer::dropWithdrawnPiece()
{
    if (!m_session.piece() || m_reports.status().material())
        return;
    if (const std::optional<PieceUnderStop> piece = m_session.takePiece())
        m_record.pieceWithdrawn(*piece);
}

// The label rows of the order's positions, read with the order: a position
// made current needs no database, so the stop moves on while a database
// server is away. With several rows for one position the last one returned
// decides. rowsPerPosition gets how many label rows print for each position.
QHash<int, QString> OrderSequencer::readStickers(int orderId, QHash<int, int> &rowsPerPosition)
{
    QHash<int, QString> stickers;
    const QList<QSqlRecord> rows = m_database.openQuery(QString::fromUtf16(stickersSql), {orderId});
    for (const QSqlRecord &row : rows)
        stickers.insert(row.value(0).toInt(), row.value(1).toString());
    // The rows of the COORDINATESID that prints, counted: its pieces.
    for (const QSqlRecord &row : rows) {
        if (stickers.value(row.value(0).toInt()) == row.value(1).toString())
            ++rowsPerPosition[row.value(0).toInt()];
    }
    return stickers;
}
