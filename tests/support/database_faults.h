#pragma once

#include "database/station_database.h"

#include <QString>
#include <QStringList>

// Faults a database can have, made with the engine's own means, for the
// tests of what the station does about them.

// The statements after which a commit of a transaction that wrote table is
// refused while GATE holds 1, as a full disk refuses it: the row is written,
// the commit fails, and the engine keeps the transaction with its locks.
// "UPDATE GATE SET SHUT = 0" opens the gate again.
inline QStringList commitGate(const QString &table)
{
    return {QStringLiteral("CREATE TABLE GATE (SHUT INTEGER)"), QStringLiteral("INSERT INTO GATE VALUES (1)"),
            QStringLiteral("CREATE EXCEPTION GATE_SHUT 'the disk is full'"),
            QStringLiteral("CREATE TRIGGER %1_WROTE FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 5 AS BEGIN "
                           "RDB$SET_CONTEXT('USER_TRANSACTION', 'WROTE', '1'); END")
                .arg(table),
            QStringLiteral("CREATE TRIGGER GATE_COMMIT ACTIVE ON TRANSACTION COMMIT AS BEGIN "
                           "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'WROTE') = '1' AND EXISTS (SELECT 1 FROM GATE "
                           "WHERE SHUT = 1)) THEN EXCEPTION GATE_SHUT; END")};
}

// The transactions open in other attachments than the asker's own, system
// ones aside: none while every connection is idle, whatever failed before.
inline int openTransactionsOfOthers(StationDatabase &asker)
{
    return asker
        .openQuery(QStringLiteral("select count(*) from mon$transactions t join mon$attachments a on "
                                  "a.mon$attachment_id = t.mon$attachment_id where a.mon$system_flag = 0 and "
                                  "t.mon$attachment_id <> current_connection"))
        .value(0)
        .value(0)
        .toInt();
}
