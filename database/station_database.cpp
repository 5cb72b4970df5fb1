#include "database/station_database.h"

#include "core/station_error.h"
#include "database/access_roles.h"
#include "database/plant_schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <ibase.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

QString errorText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

// The operator reads the Russian sentence; the engine's own text follows on
// its own line for the installer and the maker's support.
QString withEngineText(const QString &sentence, const QString &engineText)
{
    return engineText.isEmpty() ? sentence : sentence + u'\n' + engineText;
}

// SQLCODE -204 and -206: a table or column the station needs is missing, a
// database made for something else or by an older station. -551: the user
// of Korvel.INI lacks the right, most often a station's user on a server
// that was not granted the station's role.
QString statementFailure(const QSqlError &error)
{
    static const QStringList schemaCodes = {QStringLiteral("-204"), QStringLiteral("-206")};
    const QString code = error.nativeErrorCode();
    const QString sentence =
        schemaCodes.contains(code)
            ? QStringLiteral("В базе данных нет таблицы или столбца, нужных станции: база не от этой версии станции. "
                             "Проверьте, какую базу указывает Korvel.INI (database=), и перезапустите станцию.")
        : code == QStringLiteral("-551")
            ? QStringLiteral("У пользователя базы данных (user= в Korvel.INI) нет прав на это действие. Выдайте "
                             "пользователю станции роль VARMET_STATION (руководство установщика) и перезапустите "
                             "станцию.")
            : QStringLiteral("База данных не выполнила запрос, действие не завершено. Проверьте связь с сервером "
                             "базы данных или место на диске и повторите действие.");
    return withEngineText(sentence, errorText(error));
}

// Why the engine would not open the database, and what the installer does
// about it. The driver hands on only the SQLCODE, -902 for all of these, so
// they are told apart by the engine's own fixed texts.
QString openRefusalAdvice(const QString &engineText)
{
    struct Advice
    {
        const char16_t *engineWords;
        const char16_t *advice;
    };
    static const Advice advices[] = {
        {u"user name and password",
         u"сервер отклонил пароль. Впишите пользователя этой станции на сервере и его пароль в строки user= и "
         u"password= файла Korvel.INI и перезапустите станцию."},
        {u"wire encryption",
         u"сервер не шифрует соединение, а станция соединяется с сервером только с шифрованием. Включите на сервере "
         u"WireCrypt = Required в firebird.conf (руководство установщика) и перезапустите станцию."},
        {u"network request",
         u"сервер базы данных не отвечает. Проверьте, что сервер включён и доступен по сети и что строка database= "
         u"в Korvel.INI верна, затем перезапустите станцию."},
        {u"No such file or directory",
         u"на сервере нет файла по этому пути. Исправьте путь в строке database= файла Korvel.INI и перезапустите "
         u"станцию."},
        {u"not a valid database",
         u"файл повреждён или это не база данных. Восстановите базу из резервной копии и перезапустите станцию."},
        {u"on-disk structure",
         u"файл от другой версии Firebird. Перенесите его через gbak (руководство установщика) и перезапустите "
         u"станцию."},
        {u"I/O error", u"файл не читается. Проверьте права на файл и на его папку и перезапустите станцию."},
    };
    for (const Advice &entry : advices) {
        if (engineText.contains(QString::fromUtf16(entry.engineWords), Qt::CaseInsensitive))
            return QString::fromUtf16(entry.advice);
    }
    return QStringLiteral("проверьте строки database=, user= и password= в Korvel.INI и файл базы данных, затем "
                          "перезапустите станцию.");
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

// The status codes of an attachment whose server is gone: the network
// failed (the server process ended, the cable was pulled) or the server
// shut the attachment or the database down.
bool saysConnectionLost(const ISC_STATUS *status)
{
    static const ISC_STATUS lostCodes[] = {isc_network_error,      isc_net_read_err, isc_net_write_err, isc_conn_lost,
                                           isc_lost_db_connection, isc_att_shutdown, isc_shutdown};
    // The vector is a list of (kind, value) pairs; a counted string takes two values.
    for (const ISC_STATUS *item = status; *item != isc_arg_end; item += 2) {
        if (*item == isc_arg_gds &&
            std::find(std::begin(lostCodes), std::end(lostCodes), item[1]) != std::end(lostCodes))
            return true;
        if (*item == isc_arg_cstring)
            ++item;
    }
    return false;
}

QString lostText(const QString &engineText)
{
    return QStringLiteral("Нет связи с сервером базы данных: ") + engineText;
}

} // namespace

QString databaseNotConnectedText()
{
    return QStringLiteral("Нет связи с базой данных, действие не выполнено. Повторите его, когда связь будет "
                          "восстановлена; причину станция уже показала.");
}

StationDatabase::ValuesRefused::ValuesRefused(const QString &engineText)
    : StationError(withEngineText(QStringLiteral("База данных не приняла значения: текст слишком длинный или с "
                                                 "недопустимыми знаками, число вне диапазона. Исправьте их и "
                                                 "повторите."),
                                  engineText)),
      m_engineText(engineText)
{}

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
    create({QFileInfo(filePath).absoluteFilePath(), false}, DatabaseLogin());
}

void StationDatabase::create(const DatabaseLocation &location, const DatabaseLogin &login)
{
    prepareEmbeddedEngine();
    // The statement's literals are quoted, never built from SQL the INI or the
    // command line could inject; the password is not shown anywhere.
    const auto literal = [](QString text) {
        text.replace(u'\'', QStringLiteral("''"));
        return QString(u'\'' + text + u'\'');
    };
    QString statement = QStringLiteral("CREATE DATABASE ") + literal(location.connectionName) +
                        QStringLiteral(" USER ") + literal(login.user);
    if (location.onServer)
        statement += QStringLiteral(" PASSWORD ") + literal(login.password);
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
        throw StationError(withEngineText(QStringLiteral("Не удалось создать базу данных %1. Проверьте путь и права на "
                                                         "папку, для сервера также пользователя и пароль.")
                                              .arg(location.connectionName),
                                          message));
    }
    isc_detach_database(status, &db);
}

void StationDatabase::connect(const QString &filePath, const QString &password)
{
    DatabaseLogin login;
    login.password = password;
    connect(DatabaseLocation{filePath, false}, login);
}

void StationDatabase::connect(const DatabaseLocation &location, const DatabaseLogin &login, Access access)
{
    prepareEmbeddedEngine();
    close();
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    if (!db.isValid())
        throw StationError(QStringLiteral("Драйвер Firebird (QIBASE) не установлен, база данных не открыта. Установите "
                                          "пакет libqt6sql6-ibase."));
    // A file path opens in-process and the engine ignores the password; a
    // host:path name goes to that server, which checks it.
    db.setDatabaseName(location.connectionName);
    db.setUserName(login.user);
    db.setPassword(login.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") +
                         (access == Access::Office ? OfficeRole : StationRole));
    m_filePath = location.connectionName;
    m_location = location;
    m_login = login;
    m_access = access;
    if (!location.onServer && !QFileInfo::exists(location.connectionName))
        throw StationError(
            QStringLiteral("Файл базы данных %1 не найден. Запустите станцию из её папки запуска "
                           "(varmet-station) или укажите сервер базы в строке database= файла Korvel.INI.")
                .arg(QDir::toNativeSeparators(location.connectionName)));
    if (!db.open()) {
        const QString engineText = errorText(db.lastError());
        throw StationError(
            withEngineText(QStringLiteral("Не удалось открыть базу данных %1: ").arg(location.connectionName) +
                               openRefusalAdvice(engineText),
                           engineText));
    }
    if (location.onServer) {
        enterServerDatabase(db);
    } else {
        // Known now, so that a transaction the engine keeps after a failed end
        // can be ended with its attachment later.
        QSqlQuery attachment(db);
        m_attachmentId =
            attachment.exec(QStringLiteral("select current_connection from rdb$database")) && attachment.next()
                ? attachment.value(0).toLongLong()
                : -1;
    }
    m_lost = false;
    ++m_openings;
}

// A database on a server may be a plant's, shared by stations: the
// connection names its station (none for the office and the reports), so
// that the plant's views show it its own rows, and a plant that a newer
// station has changed is refused before anything is read or written. In the
// same round trip as the attachment's number. The values are kept in the
// database's own character set, as the columns they are compared with.
void StationDatabase::enterServerDatabase(QSqlDatabase &db)
{
    const bool named = m_access == Access::Station && !m_login.station.isEmpty();
    const auto valueIfNamed = [named](const QString &value) {
        return named ? QVariant(value) : QVariant(QMetaType::fromType<QString>());
    };
    QSqlQuery attachment(db);
    attachment.setForwardOnly(true);
    if (!attachment.prepare(QStringLiteral(
            "select current_connection, rdb$set_context('USER_SESSION', 'VARMET_STATION', "
            "cast(? as varchar(255) character set win1251)), rdb$set_context('USER_SESSION', 'VARMET_INSTANCE', "
            "cast(? as varchar(255) character set win1251)), "
            "(select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'PLANT_VERSION') from rdb$database"))) {
        const QSqlError error = attachment.lastError();
        close();
        throw StationError(statementFailure(error));
    }
    attachment.bindValue(0, valueIfNamed(m_login.station));
    attachment.bindValue(1, valueIfNamed(m_login.stationInstance));
    if (!attachment.exec() || !attachment.next()) {
        const QSqlError error = attachment.lastError();
        close();
        throw StationError(statementFailure(error));
    }
    m_attachmentId = attachment.value(0).toLongLong();
    if (attachment.value(3).toInt() == 0)
        return;
    attachment.finish();
    QSqlQuery version(db);
    if (!version.exec(plantVersionQuery()) || !version.next()) {
        const QSqlError error = version.lastError();
        close();
        throw StationError(statementFailure(error));
    }
    const int found = version.value(0).toInt();
    version.finish();
    if (found > PlantSchemaVersion) {
        close();
        throw StationError(newerPlantText(m_location.connectionName, found));
    }
}

StationDatabase::Place StationDatabase::place() const
{
    return {m_location, m_login, m_access, isConnected() || !m_abandoned.isEmpty(), m_openings};
}

void StationDatabase::follow(const Place &place)
{
    if (!place.open) {
        m_followedOpenings = -1;
        m_followFailure.clear();
        disconnect();
        return;
    }
    if (m_followedOpenings == place.openings && (isConnected() || !m_abandoned.isEmpty()))
        return;
    try {
        connect(place.location, place.login, place.access);
        m_followedOpenings = place.openings;
        m_followFailure.clear();
    } catch (const StationError &error) {
        m_followedOpenings = -1;
        m_followFailure = error.message();
    }
}

void StationDatabase::reconnect()
{
    connect(m_location, m_login, m_access);
}

void StationDatabase::disconnect()
{
    m_abandoned.clear();
    close();
}

void StationDatabase::close()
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

// A statement on a lost connection fails with SQLCODE -902, the code of
// every failure of the database itself (a full disk, a damaged page), and
// the driver keeps no more of the engine's status than that code and the
// text. So the connection itself is asked: fb_ping answers through the
// server, or fails with the network or shutdown codes above.
bool StationDatabase::connectionGone(const QSqlError &error) const
{
    if (!m_location.onServer || refusedForValues(error) || !isConnected())
        return false;
    const QVariant driverHandle = handle().driver()->handle();
    if (driverHandle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        return false;
    isc_db_handle attachment = *static_cast<const isc_db_handle *>(driverHandle.constData());
    ISC_STATUS_ARRAY status{};
    return fb_ping(status, &attachment) != 0 && saysConnectionLost(status);
}

void StationDatabase::fail(const QSqlError &error)
{
    fail(error, connectionGone(error));
}

void StationDatabase::fail(const QSqlError &error, bool connectionGone)
{
    if (connectionGone) {
        // Closed now: later statements fail at once instead of each waiting
        // on a dead socket, and the listener hears of the loss only once.
        m_lost = true;
        m_lostReason = lostText(errorText(error));
        close();
        if (m_lossListener)
            m_lossListener(m_lostReason);
    }
    if (m_lost)
        throw ConnectionLost(m_lostReason);
    if (refusedForValues(error))
        throw ValuesRefused(errorText(error));
    // SQLCODE -913: another transaction changed the row since this one began.
    if (error.nativeErrorCode() == QStringLiteral("-913"))
        throw UpdateConflict(statementFailure(error));
    throw StationError(statementFailure(error));
}

void StationDatabase::requireConnection()
{
    if (m_lost)
        throw ConnectionLost(m_lostReason);
    if (!m_abandoned.isEmpty() && !m_endingAbandoned)
        endAbandonedAttachments();
    if (!isConnected())
        throw StationError(m_followFailure.isEmpty() ? databaseNotConnectedText() : m_followFailure);
}

void StationDatabase::abandonAttachment()
{
    m_abandoned << m_attachmentId;
    // The driver's detach fails while the engine holds the transaction: the
    // attachment stays until it is ended below.
    close();
    if (m_endingAbandoned)
        return;
    try {
        endAbandonedAttachments();
    } catch (const StationError &) {
        // Still failing (the disk still full): the next statement tries again.
    }
}

// On a connection of its own, as an attachment cannot end itself.
void StationDatabase::endAbandonedAttachments()
{
    m_endingAbandoned = true;
    const QList<qint64> abandoned = std::exchange(m_abandoned, {});
    try {
        if (!isConnected())
            connect(m_location, m_login, m_access);
        for (const qint64 id : abandoned)
            runStatement(QStringLiteral("delete from mon$attachments where mon$attachment_id = ?"), {id});
    } catch (const StationError &) {
        m_abandoned = abandoned + m_abandoned;
        m_endingAbandoned = false;
        throw;
    }
    m_endingAbandoned = false;
}

QSqlQuery StationDatabase::prepared(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(handle());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(query.lastError());
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    return query;
}

void StationDatabase::beginTransaction()
{
    requireConnection();
    QSqlDatabase db = handle();
    if (!db.transaction())
        fail(db.lastError());
    m_inTransaction = true;
}

void StationDatabase::commitTransaction()
{
    QSqlDatabase db = handle();
    m_inTransaction = false;
    if (db.commit())
        return;
    const QSqlError error = db.lastError();
    // Asked once: a second ping of a dead attachment answers differently.
    const bool gone = connectionGone(error);
    // A lost connection takes its transactions with it.
    if (!gone)
        abandonAttachment();
    fail(error, gone);
}

void StationDatabase::rollbackTransaction()
{
    m_inTransaction = false;
    if (isConnected() && !handle().rollback())
        abandonAttachment();
}

void StationDatabase::runStatement(const QString &sql, const QVariantList &values)
{
    if (m_inTransaction) {
        requireConnection();
        execute(sql, values);
        return;
    }
    // A failure anywhere, the statement's preparation included, rolls it back.
    Transaction own(*this);
    execute(sql, values);
    own.commit();
}

// Prepared after the transaction began, so it runs inside it.
void StationDatabase::execute(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = prepared(sql, values);
    if (!query.exec())
        fail(query.lastError());
}

bool StationDatabase::hasTable(const QString &name)
{
    return !openQuery(QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = ?"), {name}).isEmpty();
}

QList<QSqlRecord> StationDatabase::openQuery(const QString &sql, const QVariantList &values)
{
    QList<QSqlRecord> rows;
    readRows(sql, values, [&rows](const QSqlQuery &row) { rows.append(row.record()); });
    return rows;
}

void StationDatabase::readRows(const QString &sql, const QVariantList &values,
                               const std::function<void(const QSqlQuery &row)> &rowRead)
{
    if (m_inTransaction) {
        requireConnection();
        eachRowOf(sql, values, rowRead);
        return;
    }
    // Ended here and not by the driver, whose own end of a read's
    // transaction would forget one that the engine refused to end.
    Transaction own(*this);
    eachRowOf(sql, values, rowRead);
    own.commit();
}

void StationDatabase::eachRowOf(const QString &sql, const QVariantList &values,
                                const std::function<void(const QSqlQuery &row)> &rowRead)
{
    ++m_readsRun;
    QSqlQuery query = prepared(sql, values);
    if (!query.exec())
        fail(query.lastError());
    while (query.next())
        rowRead(query);
    if (query.lastError().isValid())
        fail(query.lastError());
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
    : m_database(database)
{
    if (!database.m_inTransaction)
        throw StationError(QStringLiteral("Ошибка программы: подготовленный запрос без открытой транзакции. Сообщите "
                                          "производителю станции."));
    m_query = database.prepared(sql, {});
}

void StationDatabase::PreparedStatement::run(const QVariantList &values)
{
    m_database.requireConnection();
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query.bindValue(int(i), values.at(i));
    if (!m_query.exec())
        m_database.fail(m_query.lastError());
}
