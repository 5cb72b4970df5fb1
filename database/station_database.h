#pragma once

#include "core/database_location.h"
#include "core/station_error.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <functional>

// A connection to the station's Firebird database, embedded or on a server
// (database_location.h). All SQL of the station runs through runStatement and
// openQuery; values always travel as bound parameters, never inside the
// statement text.
//
// A connection belongs to the thread that opened it: the station's own is
// the user-interface thread's, and each writer that must not hold that
// thread up keeps one of its own on its own thread, following the station's
// (place(), follow()). Several instances, on one thread or on several, work
// on one database at once, embedded or on a server.
//
// After a failure no transaction stays open: a failed statement of a
// transaction of its own is rolled back, and a transaction whose end the
// engine refused (a commit on a full disk) is ended with the attachment that
// holds it; the next statement opens the connection again.
class StationDatabase
{
public:
    StationDatabase();
    ~StationDatabase();
    StationDatabase(const StationDatabase &) = delete;
    StationDatabase &operator=(const StationDatabase &) = delete;

    // What a connection may do: a station's DML, or the office's reading.
    // The connection asks for the matching role (access_roles.h); a user who
    // was not granted it works with the rights of its own, as SYSDBA does.
    enum class Access
    {
        Station,
        Office
    };

    // Opens the database: a file in-process, or a database on a server.
    // Throws StationError naming the database, with the engine's reason: a
    // missing file, a server that is down or refuses the user or password.
    void connect(const DatabaseLocation &location, const DatabaseLogin &login, Access access = Access::Station);
    // A local database file, opened in-process as SYSDBA; the embedded
    // engine checks no password.
    void connect(const QString &filePath, const QString &password = {});
    void disconnect();
    bool isConnected() const;

    // Where a connection is open, for one on another thread to follow it.
    struct Place
    {
        DatabaseLocation location;
        DatabaseLogin login;
        Access access = Access::Station;
        // False while the connection is closed (never opened, disconnected,
        // or lost with its server).
        bool open = false;
        // How often the connection was opened: a follower opens its own again
        // when it changes, so that it comes back with the station's.
        int openings = 0;
    };
    Place place() const;
    // Opens this connection, in the calling thread, where place says, unless
    // it is open there already and was not opened again since; closes it when
    // place is closed. Never throws: a connection that cannot be opened says
    // why at its next statement.
    void follow(const Place &place);

    // The connection to a server went away (the server stopped, the network
    // dropped): what failed and every later statement throw this until
    // reconnect() succeeds. A connection once lost never answers again, so
    // it is closed at once instead of being tried statement by statement.
    class ConnectionLost : public StationError
    {
    public:
        using StationError::StationError;
    };
    bool isLost() const { return m_lost; }
    // Opens the database again with the place and login of the last
    // connect(). Throws StationError while it still cannot be reached.
    void reconnect();
    // Hears of each loss, once, with the engine's reason.
    void setLossListener(std::function<void(const QString &reason)> listener) { m_lossListener = std::move(listener); }

    // The database refused a statement for the values it carries: a text too
    // long for its column or outside the code page, a number out of range, a
    // constraint. The database itself is sound and the transaction goes on.
    // Any other failure (the file cannot be written, the connection is lost)
    // throws a plain StationError.
    class ValuesRefused : public StationError
    {
    public:
        explicit ValuesRefused(const QString &engineText);
        // The engine's own reason, for messages that say themselves what the
        // refused values were.
        QString engineText() const { return m_engineText; }

    private:
        QString m_engineText;
    };

    // A row the statement would change was changed by another transaction
    // that committed after this one began (or a deadlock): the transaction
    // can only be tried again from its start.
    class UpdateConflict : public StationError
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

    // Runs a read and hands each row to rowRead as it arrives, for reads of
    // many rows that are summed rather than kept: a record per row of a
    // month's cuts would hold gigabytes. The row is valid only during the call.
    void readRows(const QString &sql, const QVariantList &values,
                  const std::function<void(const QSqlQuery &row)> &rowRead);

    // Whether the database has a table of that name (upper case, as the
    // engine stores it).
    bool hasTable(const QString &name);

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
        StationDatabase &m_database;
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
    // create databases, so this goes through the client library. The user
    // who creates it owns it.
    static void createFile(const QString &filePath);
    static void create(const DatabaseLocation &location, const DatabaseLogin &login);

private:
    void enterServerDatabase(QSqlDatabase &db);
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    void requireConnection();
    // The engine keeps a transaction whose commit or rollback failed open,
    // with its locks, while the driver forgets it: a later write of the same
    // rows would wait for it for ever. The attachment that holds it is given
    // up and ended from a new one, which rolls it back.
    void abandonAttachment();
    void endAbandonedAttachments();
    void execute(const QString &sql, const QVariantList &values);
    void eachRowOf(const QString &sql, const QVariantList &values,
                   const std::function<void(const QSqlQuery &row)> &rowRead);
    // Closes the connection, keeping what is to be done after a failure.
    void close();
    QSqlQuery prepared(const QString &sql, const QVariantList &values);
    // Throws for a failed statement: ConnectionLost when the engine says the
    // connection is gone, ValuesRefused or a plain StationError otherwise.
    [[noreturn]] void fail(const QSqlError &error);
    [[noreturn]] void fail(const QSqlError &error, bool connectionGone);
    bool connectionGone(const QSqlError &error) const;

    QString m_connectionName;
    QString m_filePath;
    DatabaseLocation m_location;
    DatabaseLogin m_login;
    Access m_access = Access::Station;
    bool m_inTransaction = false;
    bool m_lost = false;
    QString m_lostReason;
    std::function<void(const QString &)> m_lossListener;
    int m_readsRun = 0;
    int m_openings = 0;
    // Of the place last followed; why it could not be opened, if it could not.
    int m_followedOpenings = -1;
    QString m_followFailure;
    // The engine's number of this attachment, and of those given up whose
    // ending is still to be done.
    qint64 m_attachmentId = -1;
    QList<qint64> m_abandoned;
    bool m_endingAbandoned = false;
};

// The error anything that needs the database raises while it is not open.
QString databaseNotConnectedText();
