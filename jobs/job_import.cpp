#include "jobs/job_import.h"

#include "core/station_error.h"
#include "core/trace_log.h"
#include "database/cut_record.h"
#include "database/station_database.h"
#include "jobs/freed_memory.h"
#include "jobs/import_lock.h"
#include "jobs/job_file.h"
#include "jobs/job_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

#include <map>
#include <optional>
#include <utility>

namespace {

// Each statement links to the row inserted just before it by the generators'
// current values: the order by gen_id(gen_grorders_id, 0), a label by
// gen_id(gen_coordinates_id, 0), the position inserted last.
const char16_t newOrderSql[] = u"INSERT INTO GRORDERS (NAME, DATECREATED) VALUES (?, current_timestamp)";
const char16_t orderCommentSql[] =
    u"update grorders g set g.rcomment = ? where g.grordersid = gen_id(gen_grorders_id,0)";
const char16_t positionSql[] = u"INSERT INTO COORDINATES (GRORDERSID, AXIS, K0, K1, K2, K3, K4, K5, num,poz_stiker) "
                               u"VALUES (gen_id(gen_grorders_id, 0), ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char16_t labelSql[] =
    u"INSERT INTO STICKERS (COORDINATESID, POLE01, POLE02, POLE03, POLE04, POLE05, POLE06, POLE07, POLE08, "
    u"POLE09, POLE10, POLE11, POLE12) VALUES (gen_id(gen_coordinates_id, 0), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char16_t deleteOrdersSql[] = u"Delete from GRORDERS";
const char16_t orderListSql[] = u"select g.grordersid, g.name from GRORDERS g where g.datedeleted is null order by 2";

// A job gives a position one or two labels; one with more than this many
// goes in row by row (the engine takes at most a few thousand parameters).
constexpr int MaxLabelsInOneStatement = 8;

// The engine's input message, at most 64 KB, bounds the batch: each label
// field travels as up to 128 bytes of UTF-8.
constexpr int PositionsInBatch = JobImporter::PositionsInBatch;
constexpr int LabelsInBatchedPosition = JobImporter::LabelsInBatchedPosition;

// The values of a position: AXIS, K0..K5, NUM, POZ_STIKER.
constexpr int PositionValueCount = 9;

// The parameters and inserts of one position followed by `labels` labels,
// their names starting with prefix. With a label count (the name of an
// integer parameter), a label goes in only when the count reaches it.
void appendPositionInserts(QStringList &parameters, QString &body, const QString &prefix, int labels,
                           const QString &labelCount = {})
{
    parameters << prefix + QStringLiteral("AXIS TYPE OF COLUMN COORDINATES.AXIS = ?");
    for (int k = 0; k < 6; ++k)
        parameters << prefix + QStringLiteral("K%1 TYPE OF COLUMN COORDINATES.K%1 = ?").arg(k);
    parameters << prefix + QStringLiteral("NUM TYPE OF COLUMN COORDINATES.NUM = ?")
               << prefix + QStringLiteral("POZ_STIKER TYPE OF COLUMN COORDINATES.POZ_STIKER = ?");
    QStringList positionValues{QStringLiteral("AXIS")};
    for (int k = 0; k < 6; ++k)
        positionValues << QStringLiteral("K%1").arg(k);
    positionValues << QStringLiteral("NUM") << QStringLiteral("POZ_STIKER");
    for (QString &value : positionValues)
        value = u':' + prefix + value;
    body += QStringLiteral("INSERT INTO COORDINATES (GRORDERSID, AXIS, K0, K1, K2, K3, K4, K5, num,poz_stiker) "
                           "VALUES (gen_id(gen_grorders_id, 0), ") +
            positionValues.join(QStringLiteral(", ")) + QStringLiteral(");\n");
    if (!labelCount.isEmpty())
        parameters << labelCount + QStringLiteral(" INTEGER = ?");
    for (int label = 1; label <= labels; ++label) {
        QStringList fields;
        for (int field = 1; field <= JobLabel::fieldCount; ++field) {
            const QString name = prefix + QStringLiteral("L%1_%2").arg(label).arg(field, 2, 10, QLatin1Char('0'));
            parameters << name +
                              QStringLiteral(" TYPE OF COLUMN STICKERS.POLE%1 = ?").arg(field, 2, 10, QLatin1Char('0'));
            fields << u':' + name;
        }
        if (!labelCount.isEmpty())
            body += QStringLiteral("IF (:%1 >= %2) THEN ").arg(labelCount).arg(label);
        body += QStringLiteral("INSERT INTO STICKERS (COORDINATESID, POLE01, POLE02, POLE03, POLE04, POLE05, POLE06, "
                               "POLE07, POLE08, POLE09, POLE10, POLE11, POLE12) "
                               "VALUES (gen_id(gen_coordinates_id, 0), ") +
                fields.join(QStringLiteral(", ")) + QStringLiteral(");\n");
    }
}

QString executeBlock(const QStringList &parameters, const QString &body)
{
    return QStringLiteral("EXECUTE BLOCK (") + parameters.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN\n") +
           body + QStringLiteral("END");
}

// A position and the labels that follow it as one statement: the same
// inserts in the same order, one call into the engine instead of one per
// row. Its parameters take the columns' own types, so a value that does not
// fit its column stops it before its first insert: no row written, no
// generator moved.
QString positionWithLabelsSql(int labels)
{
    QStringList parameters;
    QString body;
    appendPositionInserts(parameters, body, QString(), labels);
    return executeBlock(parameters, body);
}

// PositionsInBatch positions of up to LabelsInBatchedPosition labels each, as
// one statement of a fixed shape, prepared once: POSITIONS says how many of
// its places a run fills, and each place's LABELS how many of its labels.
// Values are checked against their columns before the first insert, as above.
QString positionBatchSql()
{
    QStringList parameters{QStringLiteral("POSITIONS INTEGER = ?")};
    QString body;
    for (int place = 1; place <= PositionsInBatch; ++place) {
        const QString prefix = QStringLiteral("P%1_").arg(place);
        QString inserts;
        appendPositionInserts(parameters, inserts, prefix, LabelsInBatchedPosition, prefix + QStringLiteral("LABELS"));
        body += QStringLiteral("IF (:POSITIONS >= %1) THEN BEGIN\n").arg(place) + inserts + QStringLiteral("END\n");
    }
    return executeBlock(parameters, body);
}

// The statements as the operator reads them in the trace: the values written
// in, as in the file. What runs is the parameterised form above.
QString positionTraceText(const JobPosition &position)
{
    return QStringLiteral("INSERT INTO COORDINATES (GRORDERSID, AXIS, K0, K1, K2, K3, K4, K5, num,poz_stiker) "
                          "VALUES (gen_id(gen_grorders_id, 0), '") +
           position.axis + QStringLiteral("',") + position.kText[0] + u',' + position.kText[1] + u',' +
           position.kText[2] + u',' + position.kText[3] + u',' + position.kText[4] + u',' + position.kText[5] + u',' +
           QString::number(position.num) + QStringLiteral(",'") + position.stickerMark + QStringLiteral("');");
}

QString labelTraceText(const JobLabel &label)
{
    QString text = QStringLiteral("INSERT INTO STICKERS (COORDINATESID, POLE01, POLE02, POLE03, POLE04, POLE05, "
                                  "POLE06, POLE07, POLE08, POLE09, POLE10, POLE11, POLE12) "
                                  "VALUES (gen_id(gen_coordinates_id, 0), '");
    for (int i = 0; i < JobLabel::fieldCount; ++i) {
        if (i > 0)
            text += QStringLiteral("','");
        text += label.fields[i];
    }
    return text + QStringLiteral("');");
}

// Texts the file leaves empty are stored as empty texts, not as nulls.
QVariant storedText(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

void appendPositionValues(QVariantList &values, const JobPosition &position)
{
    values << storedText(position.axis);
    for (double k : position.k)
        values << k;
    values << position.num << storedText(position.stickerMark);
}

void appendLabelValues(QVariantList &values, const JobLabel &label)
{
    for (const QString &field : label.fields)
        values << storedText(field);
}

// Where the labels of the position at positionIndex end, from the first of
// them at `first`: labels are kept in file order behind their position.
qsizetype labelsEnd(const JobFile &job, qsizetype first, int positionIndex)
{
    while (first < job.labels.size() && job.labels.at(first).positionIndex == positionIndex)
        ++first;
    return first;
}

// A row refused for its values names its file and line like a parse error. A
// failure of the database itself ends the import whatever the row: carrying
// on would store a job with rows silently missing.
[[noreturn]] void failRow(const JobFile &job, int lineNumber, const StationError &error)
{
    if (const auto *refused = dynamic_cast<const StationDatabase::ValuesRefused *>(&error))
        throw StationError(
            jobLineError(job.fileName, lineNumber, QStringLiteral("база данных не приняла её значения")) + u'\n' +
            refused->engineText());
    throw StationError(QStringLiteral("Задание не загружено: база данных не смогла записать строку %1 файла %2. "
                                      "Сохранённое задание не изменено.\n%3")
                           .arg(QString::number(lineNumber), job.fileName, error.message()));
}

} // namespace

struct JobImporter::Statements
{
    explicit Statements(StationDatabase &database)
        : database(database), newOrder(database, QString::fromUtf16(newOrderSql)),
          orderComment(database, QString::fromUtf16(orderCommentSql)),
          position(database, QString::fromUtf16(positionSql)), label(database, QString::fromUtf16(labelSql))
    {}

    // Prepared at the first run of positions that can use it.
    StationDatabase::PreparedStatement &positionBatch()
    {
        if (!batch)
            batch = std::make_unique<StationDatabase::PreparedStatement>(database, positionBatchSql());
        return *batch;
    }

    // Prepared at the first position with that many labels.
    StationDatabase::PreparedStatement &positionWithLabels(int labels)
    {
        std::unique_ptr<StationDatabase::PreparedStatement> &statement = positionsWithLabels[labels];
        if (!statement)
            statement = std::make_unique<StationDatabase::PreparedStatement>(database, positionWithLabelsSql(labels));
        return *statement;
    }

    StationDatabase &database;
    StationDatabase::PreparedStatement newOrder;
    StationDatabase::PreparedStatement orderComment;
    StationDatabase::PreparedStatement position;
    StationDatabase::PreparedStatement label;
    std::map<int, std::unique_ptr<StationDatabase::PreparedStatement>> positionsWithLabels;
    std::unique_ptr<StationDatabase::PreparedStatement> batch;
};

JobImporter::JobImporter(StationDatabase &database, TraceLog &trace, std::function<void()> afterPosition)
    : m_trace(trace), m_afterPosition(std::move(afterPosition)), m_statements(std::make_unique<Statements>(database))
{}

JobImporter::~JobImporter() = default;

void JobImporter::importFile(const JobFile &job)
{
    try {
        m_statements->newOrder.run({storedText(job.orderName)});
        if (job.comment)
            m_statements->orderComment.run({storedText(*job.comment)});
    } catch (const StationError &error) {
        failRow(job, 1, error);
    }

    qsizetype nextLabel = 0;
    insertLabels(job, nextLabel, -1);
    for (int i = 0; i < job.positions.size();) {
        const int written = insertBatch(job, i, nextLabel);
        if (written > 0) {
            i += written;
            continue;
        }
        insertPosition(job, i, nextLabel);
        ++i;
    }
}

// Up to PositionsInBatch positions from `first` on, as long as each has at
// most LabelsInBatchedPosition labels, in one statement. Returns how many
// positions went in: none when the first has more labels. When the database
// refuses a value of the batch, nothing of it was written and its positions
// go in one by one, where the refused row is found and decides whether the
// job fails or only a label is left out.
int JobImporter::insertBatch(const JobFile &job, int first, qsizetype &nextLabel)
{
    constexpr int placeSize = PositionValueCount + 1 + LabelsInBatchedPosition * JobLabel::fieldCount;
    QVariantList values;
    values.reserve(1 + PositionsInBatch * placeSize);
    values << 0; // how many places are filled, known at the end
    int count = 0;
    qsizetype label = nextLabel;
    for (int i = first; i < job.positions.size() && count < PositionsInBatch; ++i) {
        const qsizetype end = labelsEnd(job, label, i);
        if (end - label > LabelsInBatchedPosition)
            break;
        appendPositionValues(values, job.positions.at(i));
        values << int(end - label);
        for (qsizetype slot = 0; slot < LabelsInBatchedPosition; ++slot) {
            if (label + slot < end)
                appendLabelValues(values, job.labels.at(label + slot));
            else
                values.insert(values.size(), JobLabel::fieldCount, QVariant());
        }
        label = end;
        ++count;
    }
    if (count == 0)
        return 0;
    values.first() = count;
    // The places left empty still take values: a prepared statement keeps
    // those of its last run, and nothing reads these.
    values.insert(values.size(), qsizetype(PositionsInBatch - count) * placeSize, QVariant());

    try {
        m_statements->positionBatch().run(values);
    } catch (const StationDatabase::ValuesRefused &) {
        for (int i = first; i < first + count; ++i)
            insertPosition(job, i, nextLabel);
        return count;
    } catch (const StationError &error) {
        failRow(job, job.positions.at(first).lineNumber, error);
    }
    nextLabel = label;
    for (int i = first; i < first + count; ++i) {
        m_trace.appendLine(positionTraceText(job.positions.at(i)));
        if (m_afterPosition)
            m_afterPosition();
    }
    return count;
}

// One position with its labels: in one statement when the database takes
// them so, else row by row, where a refused row decides whether the job
// fails or only its label is left out.
void JobImporter::insertPosition(const JobFile &job, int positionIndex, qsizetype &nextLabel)
{
    const JobPosition &position = job.positions.at(positionIndex);
    m_trace.appendLine(positionTraceText(position));
    QVariantList values;
    appendPositionValues(values, position);
    if (!insertPositionWithLabels(job, values, nextLabel, positionIndex)) {
        try {
            m_statements->position.run(values);
        } catch (const StationError &error) {
            failRow(job, position.lineNumber, error);
        }
        insertLabels(job, nextLabel, positionIndex);
    }
    if (m_afterPosition)
        m_afterPosition();
}

// The position and its labels in one statement; false, with nothing
// written, when the database refused one of their values or the position has
// more labels than one statement takes.
bool JobImporter::insertPositionWithLabels(const JobFile &job, QVariantList values, qsizetype &next, int positionIndex)
{
    qsizetype end = next;
    for (; end < job.labels.size() && job.labels.at(end).positionIndex == positionIndex; ++end) {
        if (end - next == MaxLabelsInOneStatement)
            return false;
        appendLabelValues(values, job.labels.at(end));
    }
    try {
        m_statements->positionWithLabels(int(end - next)).run(values);
    } catch (const StationDatabase::ValuesRefused &) {
        return false;
    } catch (const StationError &error) {
        failRow(job, job.positions.at(positionIndex).lineNumber, error);
    }
    next = end;
    return true;
}

// The labels that follow the given position in the file (-1: those before
// any position), so that gen_id(gen_coordinates_id, 0) names their position.
void JobImporter::insertLabels(const JobFile &job, qsizetype &next, int positionIndex)
{
    for (; next < job.labels.size() && job.labels.at(next).positionIndex == positionIndex; ++next) {
        const JobLabel &label = job.labels.at(next);
        QVariantList values;
        appendLabelValues(values, label);
        try {
            m_statements->label.run(values);
        } catch (const StationDatabase::ValuesRefused &) {
            // A label refused for its values costs one sticker, not the job:
            // the failed insert undid only itself, the transaction goes on.
            m_trace.appendLine(QStringLiteral("error--  ") + labelTraceText(label));
            ++m_refusedLabels;
        } catch (const StationError &error) {
            failRow(job, label.lineNumber, error);
        }
    }
}

void importJobFile(StationDatabase &database, TraceLog &trace, const QString &path)
{
    const JobFile job = readJobFile({QFileInfo(path).fileName(), systemPath(path)});
    StationDatabase::Transaction transaction(database);
    JobImporter importer(database, trace);
    importer.importFile(job);
    transaction.commit();
}

namespace {

// A job file read and checked, kept as its bytes until it is written: the
// parsed rows of a big job would take hundreds of megabytes at once.
struct CheckedJobFile
{
    QString name;
    QByteArray bytes;
};

} // namespace

ImportedJob importJobFolder(StationDatabase &database, TraceLog &trace, const QString &folder,
                            const ImportProgressCallback &progress, const QString &jobSource)
{
    if (!QFileInfo(folder).isDir())
        throw StationError(QStringLiteral("Папка заданий %1 не найдена, задание не загружено. Выберите существующую "
                                          "папку заданий.")
                               .arg(QDir::toNativeSeparators(folder)));
    ProgressPacer pacer(progress);
    using Stage = ImportProgress::Stage;
    // Every file is read and checked before the stored job is touched.
    const QList<JobFileEntry> entries = jobFilesInFolder(folder);
    QList<CheckedJobFile> files;
    qsizetype positions = 0;
    pacer.report({Stage::ReadingFiles, 0, entries.size()});
    for (const JobFileEntry &entry : entries) {
        CheckedJobFile file{entry.name, readJobFileBytes(entry)};
        positions += checkJobFile(file.name, file.bytes);
        files << std::move(file);
        pacer.report({Stage::ReadingFiles, files.size(), entries.size()});
    }
    // Most likely the operator picked the wrong folder: the stored job stays.
    if (files.isEmpty())
        throw StationError(QStringLiteral("В папке %1 нет файлов заданий (*.txt). Сохранённое задание не изменено.")
                               .arg(QDir::toNativeSeparators(folder)));
    const QString jobFile = jobSource.isEmpty() ? QDir(folder).filePath(files.constFirst().name) : jobSource;

    ImportedJob imported;
    {
        std::optional<StationDatabase::Transaction> transaction;
        beginImportTransaction(database, transaction);
        database.runStatement(QString::fromUtf16(deleteOrdersSql));
        qsizetype written = 0;
        pacer.report({Stage::WritingPositions, 0, positions});
        JobImporter importer(database, trace, [&] { pacer.report({Stage::WritingPositions, ++written, positions}); });
        for (CheckedJobFile &file : files)
            importer.importFile(parseJobFile(file.name, std::exchange(file.bytes, {})));
        imported.positions = positions;
        imported.refusedLabels = importer.refusedLabels();
        try {
            // With the orders: a station stopped at any point finds the
            // pictures and the title of the job it lists.
            storeJobFilePath(database, jobFile);
            transaction->commit();
        } catch (const StationError &error) {
            throw StationError(
                QStringLiteral(
                    "Задание не загружено: база данных не сохранила его. Сохранённое задание не изменено.\n%1")
                    .arg(error.message()));
        }
    }
    files.clear();
    returnFreedMemory();
    imported.orders = readOrderList(database);
    return imported;
}

QString refusedLabelsNotice(int refusedLabels)
{
    return QStringLiteral("Задание загружено, но база данных не приняла этикеток: %1; их строки «error--» в журнале.")
        .arg(refusedLabels);
}

QList<StoredOrder> readOrderList(StationDatabase &database)
{
    QList<StoredOrder> orders;
    for (const QSqlRecord &row : database.openQuery(QString::fromUtf16(orderListSql)))
        orders.append({row.value(0).toInt(), row.value(1).toString()});
    return orders;
}
