#pragma once

#include "core/database_location.h"
#include "core/station_error.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

// The station's one connection to its Firebird database, embedded or on a
// server (database_location.h). All SQL of
// the station runs through runStatement and openQuery; values always travel
// as bound parameters, never inside the statement text.
class StationDatabase
{
public:
    StationDatabase();
    ~StationDatabase();
    StationDatabase(const StationDatabase &) = delete;
    StationDatabase &operator=(const StationDatabase &) = delete;

    // Opens the database: a file in-process, or a database on a server.
    // Throws StationError naming the database, with the engine's reason: a
    // missing file, a server that is down or refuses the password.
    void connect(const DatabaseLocation &location, const QString &password);
    // A local database file, opened in-process.
    void connect(const QString &filePath, const QString &password);
    void disconnect();
    bool isConnected() const;

    // The database refused a statement for the values it carries: a text too
    // long for its column or outside the code page, a number out of range, a
    // constraint. The database itself is sound and the transaction goes on.
    // Any other failure (the file cannot be written, the connection is lost)
    // throws a plain StationError.
    class ValuesRefused : public StationError
    {
    public:
        using StationError::StationError;
    };

    // Runs a statement that changes data. Outside a Transaction it runs in a
    // transaction of its own that is committed at once; inside one it joins it.
    // A failed statement undoes only itself and throws StationError
    // (ValuesRefused when the values were at fault).
    void runStatement(const QString &sql, const QVariantList &values = {});

    // Runs a read and returns its rows in the order the database delivers them.
    QList<QSqlRecord> openQuery(const QString &sql, const QVariantList &values = {});

    // One transaction spanning several statements: committed by commit(),
    // rolled back when it goes out of scope without one.
    class Transaction
    {
    public:
        explicit Transaction(StationDatabase &database);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        void commit();

    private:
        StationDatabase &m_database;
        bool m_open = true;
    };

    // One statement prepared once and run many times with new values, for
    // bulk writes inside an open Transaction (prepared outside one, its first
    // run would commit on its own). A failed run undoes only itself and
    // throws StationError (ValuesRefused when the values were at fault); the
    // statement stays usable.
    class PreparedStatement
    {
    public:
        PreparedStatement(StationDatabase &database, const QString &sql);
        void run(const QVariantList &values);

    private:
        QSqlQuery m_query;
    };

    // How many reads openQuery has sent, for the reports that count their
    // round trips.
    int readsRun() const { return m_readsRun; }

    QSqlDatabase handle() const;
    QString filePath() const { return m_filePath; }

    // Sets up the embedded engine before the first connection, so that several
    // processes (the station, gbak, isql-fb, Varmet --import) can open one
    // database file. Call before the first connection of the process.
    static void prepareEmbeddedEngine();

    // Creates an empty database (dialect 3, character set WIN1251): a file,
    // or a database on a server, which checks the password. QtSql cannot
    // create databases, so this goes through the client library.
    static void createFile(const QString &filePath);
    static void create(const DatabaseLocation &location, const QString &password);

private:
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();

    QString m_connectionName;
    QString m_filePath;
    bool m_inTransaction = false;
    int m_readsRun = 0;
};
