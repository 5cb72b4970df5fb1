#include "database/station_database.h"

#include "core/station_error.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <ibase.h>

namespace {

QString errorText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

// The engine's SQLCODE (what the driver gives as the native error code) of a
// statement refused for its values: -802 arithmetic, string truncation or
// transliteration, -413 conversion, -803 unique key, -530 foreign key, -297
// check constraint, -625 validation (not null). Everything else, -902 above
// all (input/output errors, a full disk, a lost connection, a shutdown), is a
// failure of the database itself.
bool refusedForValues(const QSqlError &error)
{
    static const QStringList valueCodes = {QStringLiteral("-802"), QStringLiteral("-413"), QStringLiteral("-803"),
                                           QStringLiteral("-530"), QStringLiteral("-297"), QStringLiteral("-625")};
    return valueCodes.contains(error.nativeErrorCode());
}

[[noreturn]] void failStatement(const QSqlError &error)
{
    if (refusedForValues(error))
        throw StationDatabase::ValuesRefused(errorText(error));
    throw StationError(errorText(error));
}

QSqlQuery prepared(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StationError(errorText(query.lastError()));
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    return query;
}

} // namespace

StationDatabase::StationDatabase()
    : m_connectionName(QStringLiteral("station-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

StationDatabase::~StationDatabase()
{
    disconnect();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void StationDatabase::createFile(const QString &filePath)
{
    create({QFileInfo(filePath).absoluteFilePath(), false}, QString());
}

void StationDatabase::create(const DatabaseLocation &location, const QString &password)
{
    prepareEmbeddedEngine();
    // The statement's literals are quoted, never built from SQL the INI or the
    // command line could inject; the password is not shown anywhere.
    const auto literal = [](QString text) {
        text.replace(u'\'', QStringLiteral("''"));
        return QString(u'\'' + text + u'\'');
    };
    QString statement =
        QStringLiteral("CREATE DATABASE ") + literal(location.connectionName) + QStringLiteral(" USER 'SYSDBA'");
    if (location.onServer)
        statement += QStringLiteral(" PASSWORD ") + literal(password);
    statement += QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251");
    const QByteArray sql = QFile::encodeName(statement);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr)) {
        QString message;
        char buffer[512];
        const ISC_STATUS *cursor = status;
        while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
            if (!message.isEmpty())
                message += u' ';
            message += QString::fromLocal8Bit(buffer);
        }
        throw StationError(QStringLiteral("Cannot create database ") + location.connectionName + QStringLiteral(": ") +
                           message);
    }
    isc_detach_database(status, &db);
}

void StationDatabase::connect(const QString &filePath, const QString &password)
{
    connect(DatabaseLocation{filePath, false}, password);
}

void StationDatabase::connect(const DatabaseLocation &location, const QString &password)
{
    prepareEmbeddedEngine();
    disconnect();
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    if (!db.isValid())
        throw StationError(QStringLiteral("The Firebird driver QIBASE is not installed (package libqt6sql6-ibase)."));
    // A file path opens in-process and the engine ignores the password; a
    // host:path name goes to that server, which checks it.
    db.setDatabaseName(location.connectionName);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(password);
    m_filePath = location.connectionName;
    if (!location.onServer && !QFileInfo::exists(location.connectionName))
        throw StationError(QStringLiteral("Database file not found: ") +
                           QDir::toNativeSeparators(location.connectionName));
    if (!db.open())
        throw StationError(QStringLiteral("Cannot open database ") + location.connectionName + QStringLiteral(": ") +
                           errorText(db.lastError()));
}

void StationDatabase::disconnect()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.isOpen()) {
        if (m_inTransaction)
            db.rollback();
        db.close();
    }
    m_inTransaction = false;
}

bool StationDatabase::isConnected() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase StationDatabase::handle() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void StationDatabase::beginTransaction()
{
    if (!isConnected())
        throw StationError(QStringLiteral("Database not connected"));
    QSqlDatabase db = handle();
    if (!db.transaction())
        throw StationError(errorText(db.lastError()));
    m_inTransaction = true;
}

void StationDatabase::commitTransaction()
{
    QSqlDatabase db = handle();
    m_inTransaction = false;
    if (!db.commit()) {
        const QString text = errorText(db.lastError());
        db.rollback();
        throw StationError(text);
    }
}

void StationDatabase::rollbackTransaction()
{
    m_inTransaction = false;
    handle().rollback();
}

void StationDatabase::runStatement(const QString &sql, const QVariantList &values)
{
    const bool ownTransaction = !m_inTransaction;
    if (ownTransaction)
        beginTransaction();
    // Prepared after the transaction began, so it runs inside it.
    QSqlQuery query = prepared(handle(), sql, values);
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        if (ownTransaction)
            rollbackTransaction();
        failStatement(error);
    }
    if (ownTransaction)
        commitTransaction();
}

QList<QSqlRecord> StationDatabase::openQuery(const QString &sql, const QVariantList &values)
{
    if (!isConnected())
        throw StationError(QStringLiteral("Database not connected"));
    ++m_readsRun;
    QSqlQuery query = prepared(handle(), sql, values);
    if (!query.exec())
        throw StationError(errorText(query.lastError()));
    QList<QSqlRecord> rows;
    while (query.next())
        rows.append(query.record());
    if (query.lastError().isValid())
        throw StationError(errorText(query.lastError()));
    return rows;
}

StationDatabase::Transaction::Transaction(StationDatabase &database) : m_database(database)
{
    m_database.beginTransaction();
}

StationDatabase::Transaction::~Transaction()
{
    if (m_open)
        m_database.rollbackTransaction();
}

void StationDatabase::Transaction::commit()
{
    m_open = false;
    m_database.commitTransaction();
}

StationDatabase::PreparedStatement::PreparedStatement(StationDatabase &database, const QString &sql)
{
    if (!database.m_inTransaction)
        throw StationError(QStringLiteral("A prepared statement needs an open transaction"));
    m_query = prepared(database.handle(), sql, {});
}

void StationDatabase::PreparedStatement::run(const QVariantList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query.bindValue(int(i), values.at(i));
    if (!m_query.exec())
        failStatement(m_query.lastError());
}
