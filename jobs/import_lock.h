#pragma once

#include "database/station_database.h"

#include <optional>

// Begins the transaction of a folder import in transaction. In a plant's
// database the stations share the generators whose current values link an
// imported job's rows, so one station imports at a time: the transaction
// begins by taking the plant's import lock, waiting while another station's
// import holds it. A lock taken meanwhile by another station ends that wait
// with an update conflict; the transaction is then begun again after a
// short pause, ImportLockAttempts times at most, and StationError says the
// import gave up. Elsewhere it only begins the transaction.
void beginImportTransaction(StationDatabase &database, std::optional<StationDatabase::Transaction> &transaction);

constexpr int ImportLockAttempts = 10;
constexpr int ImportLockPauseMs = 200;
