#include "workflow/production_record.h"

#include "core/event_log.h"
#include "core/ini_file.h"
#include "core/number_format.h"
#include "core/operator_messages.h"
#include "workflow/position_entries.h"
#include "database/station_database.h"
#include "core/station_error.h"
#include "core/station_state.h"
#include "core/trace_log.h"

#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

constexpr int CutMarkRole = Qt::UserRole + 10;
const QColor cutColour(198, 239, 206);

QString positionWords(const QString &orderName, int num, long double targetMm)
{
    return QStringLiteral("заказ ") + orderName + QStringLiteral(", позиция ") + QString::number(num) +
           QStringLiteral(", ") + NumberFormat::general(targetMm) + QStringLiteral(" мм");
}

} // namespace

QString orderProgressText(int cut, int positions)
{
    return QStringLiteral("Порезано %1 из %2").arg(cut).arg(positions);
}

QString orderDoneText(const QString &orderName)
{
    return QStringLiteral("Заказ %1 порезан полностью").arg(orderName);
}

bool isMarkedCut(const QListWidgetItem *item)
{
    return item && item->data(CutMarkRole).toBool();
}

ProductionRecord::ProductionRecord(StationState &state, StationDatabase &database, TraceLog &trace,
                                   OperatorMessages &messages, EventLog &events, const RecordControls &controls)
    : m_state(state), m_database(database), m_trace(trace), m_messages(messages), m_events(events), m_controls(controls)
{}

void ProductionRecord::prepare()
{
    try {
        ensureCutRecordTables(m_database);
    } catch (const StationError &error) {
        m_failureShown = true;
        const QString text = QStringLiteral("Учёт резов недоступен: ") + error.message();
        m_trace.appendLine(text);
        m_messages.showMessage(text);
    }
}

ProductionRecord::~ProductionRecord()
{
    writeWaiting();
}

int ProductionRecord::orderLoaded(const QString &orderName)
{
    leaveVisit();
    writeWaiting();
    m_orderName = orderName;
    if (m_controls.orderDoneNotice)
        m_controls.orderDoneNotice->clear();
    QList<CutPosition> cut;
    tryStore([&] { cut = cutPositionsOf(m_database, orderName); });
    QListWidget *list = m_controls.positionList;
    int start = -1;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        const int num = positionNumberOf(item);
        const double target = double(positionTargetOf(item));
        const bool wasCut =
            std::any_of(cut.cbegin(), cut.cend(), [&](const CutPosition &c) { return samePosition(c, num, target); });
        if (wasCut)
            markCut(row);
        else if (start < 0)
            start = row;
    }
    showProgress();
    return start < 0 ? 0 : start;
}

void ProductionRecord::positionCurrent(int row, int num, long double targetMm)
{
    leaveVisit();
    m_visit = Visit{row, num, targetMm, false};
    m_events.write(QStringLiteral("Позиция отправлена: ") + positionWords(m_orderName, num, targetMm));
}

void ProductionRecord::stopLowered()
{
    m_lowered = true;
}

void ProductionRecord::pieceCut()
{
    if (!m_lowered)
        return;
    m_lowered = false;
    if (m_visit.row < 0 || m_visit.cut)
        return;
    m_visit.cut = true;
    record(PositionOutcome::Cut);
    markCut(m_visit.row);
    showProgress();
}

QString ProductionRecord::storedJobFile()
{
    QString path;
    tryStore([&] { path = storedJobFilePath(m_database); });
    return path;
}

void ProductionRecord::jobImported(const QString &jobFilePath, int orders, int positions)
{
    m_events.write(QStringLiteral("Импорт задания: ") + jobFilePath + QStringLiteral(", заказов ") +
                   QString::number(orders) + QStringLiteral(", позиций ") + QString::number(positions));
    tryStore([&] { storeJobFilePath(m_database, jobFilePath); });
}

// A position left without its cut counts as skipped; the last one of a run
// that ends is simply not left.
void ProductionRecord::leaveVisit()
{
    if (m_visit.row >= 0 && !m_visit.cut)
        record(PositionOutcome::Skipped);
    m_visit = Visit{};
}

void ProductionRecord::record(PositionOutcome outcome)
{
    const CutEntry entry{now(),
                         stationName(),
                         m_orderName,
                         m_visit.num,
                         double(m_visit.targetMm),
                         m_state.actualPositionTenths,
                         outcome,
                         int(m_controls.positionList->count())};
    m_events.write((outcome == PositionOutcome::Cut ? QStringLiteral("Порезано: ") : QStringLiteral("Пропущено: ")) +
                   positionWords(m_orderName, m_visit.num, m_visit.targetMm) + QStringLiteral(", ось ") +
                   QString::number(entry.axisTenths));
    if (m_waiting.isEmpty())
        QTimer::singleShot(0, &m_writeContext, [this] { writeWaiting(); });
    m_waiting.append(entry);
}

// Each entry in a short transaction of its own.
void ProductionRecord::writeWaiting()
{
    const QList<CutEntry> waiting = std::exchange(m_waiting, {});
    for (const CutEntry &entry : waiting)
        tryStore([&] { writeCutEntry(m_database, entry); });
}

// The record never stops the machine: a failure is traced every time and
// shown once, from the event loop, so that the tick that wrote goes on.
bool ProductionRecord::tryStore(const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const StationError &error) {
        const QString text = QStringLiteral("Учёт резов не работает: ") + error.message();
        m_trace.appendLine(text);
        m_events.write(text);
        if (!m_failureShown) {
            m_failureShown = true;
            if (m_controls.orderDoneNotice) {
                m_controls.orderDoneNotice->setStyleSheet(QStringLiteral("color: red"));
                m_controls.orderDoneNotice->setText(QStringLiteral("Учёт резов не работает"));
            }
        }
        return false;
    }
}

void ProductionRecord::markCut(int row)
{
    QListWidgetItem *item = m_controls.positionList->item(row);
    if (!item)
        return;
    item->setData(CutMarkRole, true);
    item->setBackground(cutColour);
}

void ProductionRecord::showProgress()
{
    const QListWidget *list = m_controls.positionList;
    int cut = 0;
    for (int row = 0; row < list->count(); ++row)
        cut += isMarkedCut(list->item(row)) ? 1 : 0;
    if (m_controls.orderProgress)
        m_controls.orderProgress->setText(orderProgressText(cut, int(list->count())));
    if (cut > 0 && cut == list->count() && m_visit.cut) {
        m_events.write(orderDoneText(m_orderName));
        if (m_controls.orderDoneNotice) {
            m_controls.orderDoneNotice->setStyleSheet(QStringLiteral("color: #006400"));
            m_controls.orderDoneNotice->setText(orderDoneText(m_orderName));
        }
    }
}

// Read once: the INI file does not change while the station runs.
QString ProductionRecord::stationName()
{
    if (m_stationName.isNull())
        m_stationName = ReadIniParam(m_state.startDir, QStringLiteral("MAIN"), QStringLiteral("arm"));
    return m_stationName;
}
