#include "held_rows.h"

#include "core/station_error.h"
#include "database/station_database.h"

#include <QSqlRecord>

#include <chrono>
#include <memory>

HeldRows::HeldRows(const QString &databasePath, const QString &lockStatement, int giveUpMs)
{
    m_thread = std::thread([this, databasePath, lockStatement, giveUpMs] {
        // The connection belongs to this thread: made, used and closed here.
        StationDatabase holder;
        std::unique_ptr<StationDatabase::Transaction> transaction;
        QString error;
        try {
            holder.connect(databasePath);
            transaction = std::make_unique<StationDatabase::Transaction>(holder);
            holder.runStatement(lockStatement);
        } catch (const StationError &failure) {
            error = failure.message();
        }
        std::unique_lock lock(m_mutex);
        m_error = error;
        m_ready = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::milliseconds(giveUpMs), [this] { return m_letGo; });
        // The transaction goes unfinished: rolled back, the rows are free.
        transaction.reset();
    });
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ready; });
}

HeldRows::~HeldRows()
{
    letGo();
    m_thread.join();
}

void HeldRows::letGo()
{
    const std::lock_guard lock(m_mutex);
    m_letGo = true;
    m_changed.notify_all();
}

bool statementRunning(StationDatabase &reader, const QString &sqlPart)
{
    // Each read is a transaction of its own, and each transaction sees the
    // engine's monitoring tables anew.
    const QList<QSqlRecord> rows = reader.openQuery(
        QStringLiteral("select count(*) from MON$STATEMENTS s where s.MON$STATE = 1 "
                       "and s.MON$ATTACHMENT_ID <> current_connection and s.MON$SQL_TEXT containing ?"),
        {sqlPart});
    return !rows.isEmpty() && rows.first().value(0).toInt() > 0;
}
