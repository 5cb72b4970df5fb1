/*
 * Opens the import's transaction in the caller's optional and, where the lock table exists,
 * updates it inside that transaction, so the lock lasts until the caller ends the transaction.
 */
#include "jobs/import_lock.h"

#include "core/station_error.h"

#include <QThread>

void beginImportTransaction(StationDatabase &database, std::optional<StationDatabase::Transaction> &transaction)
{
    const bool plant = database.hasTable(QStringLiteral("PLANT_IMPORT_LOCK"));
    for (int attempt = 1;; ++attempt) {
        transaction.emplace(database);
        if (!plant)
            return;
        try {
            database.runStatement(
                QStringLiteral("update PLANT_IMPORT_LOCK set STATION = rdb$get_context('USER_SESSION', "
                               "'VARMET_STATION'), TAKEN_AT = current_timestamp"));
            return;
        } catch (const StationDatabase::UpdateConflict &) {
            // Ended before the pause and before the throw: no transaction stays open during the
            // sleep, and the caller's optional is empty on giving up.
            transaction.reset();
            // Tested before the sleep, so 10 attempts make 9 pauses, 1.8 s besides the update's
            // own waiting.
            if (attempt == ImportLockAttempts) {
                throw StationError(QStringLiteral("Задание не загружено: другие станции завода всё это время "
                                                  "загружали свои задания. Сохранённое задание не изменено. "
                                                  "Повторите загрузку через минуту."));
            }
            // On the import's own thread, never the user-interface thread's.
            QThread::msleep(ImportLockPauseMs);
        }
    }
}
