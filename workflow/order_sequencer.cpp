#include "workflow/order_sequencer.h"

#include "controller/axis_link.h"
#include "controller/axis_units.h"
#include "controller/command_channel.h"
#include "core/number_format.h"
#include "core/pause.h"
#include "workflow/picture_box.h"
#include "workflow/position_entries.h"
#include "workflow/production_record.h"
#include "database/station_database.h"
#include "core/station_settings.h"
#include "core/station_state.h"
#include "labels/sticker_printer.h"

#include <QLabel>
#include <QListWidget>
#include <QSqlRecord>

namespace {

const char16_t positionsSql[] =
    u"select COORDINATESID,AXIS,K0,K1,K2,K3,K4,K5,NUM, g.RCOMMENT from coordinates c, grorders g "
    u"where c.grordersid = ? and c.grordersid = g.grordersid order by 9";

const char16_t stickerSql[] = u"select c.coordinatesid from coordinates c, stickers s "
                              u"where c.grordersid = ? and c.num = ? and s.coordinatesid = c.coordinatesid";

// K1 as the position list shows it: the station's general number format.
QString targetText(const QVariant &k1)
{
    return k1.isNull() ? QString() : NumberFormat::general(k1.toDouble());
}

} // namespace

OrderSequencer::OrderSequencer(StationState &state, const StationSettings &settings, StationDatabase &database,
                               CommandChannel &channel, StickerPrinter &printer, OperatorMessages &messages,
                               ProductionRecord &record, const SequencingControls &controls)
    : m_state(state), m_settings(settings), m_database(database), m_channel(channel), m_printer(printer),
      m_record(record), m_controls(controls), m_gate(messages)
{}

void OrderSequencer::openChosenOrder()
{
    const int row = m_controls.orderList->currentRow();
    m_gate.runOrDefer([this, row] {
        const QListWidgetItem *item = m_controls.orderList->item(row);
        m_state.currentOrderId = orderIdOf(item);
        m_state.currentOrderTag = orderTagOf(item);
        LoadOrderPositions(m_state.currentOrderId);
    });
}

void OrderSequencer::LoadOrderPositions(const QString &orderId)
{
    QListWidget *list = m_controls.positionList;
    list->clear();
    const QList<QSqlRecord> rows =
        m_database.OpenQuery(QString::fromUtf16(positionsSql), {NumberFormat::parseInt(orderId.trimmed())});
    for (const QSqlRecord &row : rows) {
        m_state.orderComment = row.value(9).toString();
        list->addItem(makePositionItem(row.value(8).toInt(), targetText(row.value(3))));
    }
    // Counted before the first position is sent, so that Next still works
    // through the order when the first picture or sheet text fails.
    m_state.positionCount = list->count();
    const int start = m_record.orderLoaded(chosenOrderName(orderId));
    if (list->count() > 0) {
        list->setCurrentRow(start);
        GoToPosition(PositionForm::First);
    }
}

void OrderSequencer::stepToNextPosition()
{
    m_gate.nextOrKeep(PositionGate::NextFrom::Operator, [this] { goToNextPosition(); });
}

void OrderSequencer::advanceAfterCut()
{
    m_gate.nextOrKeep(PositionGate::NextFrom::Machine, [this] { goToNextPosition(); });
}

void OrderSequencer::goToNextPosition()
{
    QListWidget *list = m_controls.positionList;
    const int next = list->currentRow() + 1;
    if (next == m_state.positionCount || next >= list->count())
        return;
    list->setCurrentRow(next);
    GoToPosition(PositionForm::Next);
}

void OrderSequencer::goToChosenPosition()
{
    const int row = m_controls.positionList->currentRow();
    m_gate.runOrDefer([this, row] {
        // Deferred, the operator's choice is made current again first.
        if (m_controls.positionList->currentRow() != row)
            m_controls.positionList->setCurrentRow(row);
        GoToPosition(PositionForm::Click);
    });
}

void OrderSequencer::GoToPosition(PositionForm form)
{
    if (m_gate.busy())
        return;
    runPosition(form);
    // Printed after the run has ended: a failed print's message box waits
    // for the operator, and the machine's next advance must not wait with it.
    if (m_settings.printStickers && !m_state.stickerCoordId.isEmpty())
        m_printer.PrintSticker();
}

void OrderSequencer::runPosition(PositionForm form)
{
    const PositionGate::Run run(m_gate);
    const CommandChannel::Sequence sequence(m_channel);
    const QListWidgetItem *entry = m_controls.positionList->currentItem();
    const int num = positionNumberOf(entry);
    m_state.currentPositionNum = QString::number(num);
    m_state.targetMm = positionTargetOf(entry);
    m_record.positionCurrent(m_controls.positionList->currentRow(), num, m_state.targetMm);
    if (form != PositionForm::First)
        showTarget();

    sendTwice(QStringLiteral("setPos") + MmToPulses(m_settings, m_state.targetMm), 150);
    sendTwice(QStringLiteral("UPOR1"), 0);

    if (form == PositionForm::First)
        showTarget();
    m_controls.positionPicture->loadPicture(picturePath(m_state.jobFilePath, m_state.currentOrderTag, num));
    m_controls.sheetLabel->setText(
        sheetText(m_state.orderComment, form == PositionForm::First ? QStringLiteral("  ") : QStringLiteral(" ")));
    lookUpSticker();
}

// Each command goes through the guarded send twice, 150 ms apart, with the
// port's open state read afresh for each send.
void OrderSequencer::sendTwice(const QString &command, int pauseAfterSecondMs)
{
    m_channel.SendPositioning(command, m_channel.link().isOpen());
    PauseMs(150);
    m_channel.SendPositioning(command, m_channel.link().isOpen());
    if (pauseAfterSecondMs > 0)
        PauseMs(pauseAfterSecondMs);
}

void OrderSequencer::showTarget()
{
    m_controls.targetLength->setText(NumberFormat::general(m_state.targetMm));
}

// The label row of the current position; with several rows the last one
// returned decides.
void OrderSequencer::lookUpSticker()
{
    m_state.stickerCoordId.clear();
    const QList<QSqlRecord> rows =
        m_database.OpenQuery(QString::fromUtf16(stickerSql), {NumberFormat::parseInt(m_state.currentOrderId.trimmed()),
                                                              NumberFormat::parseInt(m_state.currentPositionNum)});
    for (const QSqlRecord &row : rows)
        m_state.stickerCoordId = row.value(0).toString();
}

QString OrderSequencer::chosenOrderName(const QString &orderId) const
{
    const QListWidget *orders = m_controls.orderList;
    for (int row = 0; row < orders->count(); ++row) {
        if (orderIdOf(orders->item(row)) == orderId.trimmed())
            return orderNameOf(orders->item(row));
    }
    return {};
}
