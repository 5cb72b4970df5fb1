/*
 * Queues print requests, runs them one at a time on a database thread and brings each outcome back
 * to the report's own thread. printSticker appends an entry and calls printNext, which posts the
 * job; the job queues a call of printDone, which clears m_printing and calls printNext again. The
 * job works on copies and touches neither m_prints nor m_printing, so these need no lock. Template
 * saves run apart from the prints, on m_templateWriter, and report through m_messages.
 */
#include "labels/sticker_report.h"

#include "core/operator_messages.h"
#include "core/start_folder.h"
#include "core/station_error.h"
#include "database/database_supervisor.h"
#include "database/database_thread.h"
#include "database/station_database.h"
#include "labels/default_template.h"
#include "labels/sticker_output.h"
#include "labels/sticker_source.h"
#include "labels/sticker_template_file.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The report's variables while the rows of one position are read: My_Variable
// (any letter case) is its COORDINATESID; any other name has no value.
ReportVariables variablesFor(const QString &coordinatesId)
{
    // The id is captured by value, because the returned function is used after the argument's
    // reference may have ended.
    return [coordinatesId](const QString &name) -> QVariant {
        if (name.compare(QStringLiteral("My_Variable"), Qt::CaseInsensitive) == 0)
            return coordinatesId;
        // An invalid QVariant makes readStickerRows throw, so a template that asks for another
        // variable fails instead of reading wrong rows.
        return {};
    };
}

// The label rows over station, the connection of the calling thread, each
// with its piece code; a template may read another database, which it
// connects to with the station's credentials, since a template never stores
// a password.
QList<StickerRow> readLabelRows(StationDatabase &station, const QString &startDir, const DatabaseLogin &login,
                                const QString &coordinatesId, const PrintedPosition &position,
                                const StickerTemplate &stickerTemplate)
{
    const ReportVariables variables = variablesFor(coordinatesId);
    QList<StickerRow> rows;
    if (stickerTemplate.database.isEmpty()) {
        rows = readStickerRows(station, stickerTemplate.query, variables);
    } else {
        StationDatabase other;
        // A relative name is resolved against startDir, an absolute one is used as it stands:
        // startDir D:/st with db/a.fdb opens D:/st/db/a.fdb.
        other.connect({QDir(startDir).absoluteFilePath(stickerTemplate.database), false}, login);
        rows = readStickerRows(other, stickerTemplate.query, variables);
    }
    const StartFolder folder(startDir);
    // Done after either branch, so rows from another database get their piece codes as well.
    addPieceCodes(rows, folder.stationName(), position, folder.pageAddress());
    return rows;
}

} // namespace

StickerReport::StickerReport(const QString &startDir, StationDatabase &database, const DatabaseLogin &databaseLogin,
                             OperatorMessages &messages, QObject *parent)
    : QObject(parent), m_startDir(startDir), m_database(database), m_databaseLogin(databaseLogin), m_messages(messages),
      m_template(defaultStickerTemplate()),
      m_printer(std::make_unique<DatabaseThread>(database, QStringLiteral("sticker printing")))
{
    m_templateWriter.setMaxThreadCount(1);
}

// After this body the members are destroyed in reverse order of declaration: m_printer goes first,
// while the queue and the template still exist.
StickerReport::~StickerReport()
{
    // A save under way is finished, not cut short.
    m_templateWriter.waitForDone();
}

void StickerReport::loadTemplate()
{
    m_template.reset();
    m_templatePath.clear();
    const QString path = stickerTemplatePath(m_startDir);
    if (!QFileInfo::exists(path))
        return;
    // Set before loading, so a file that turns out invalid is still the one templatePath() names,
    // and a later save replaces it.
    m_templatePath = path;
    try {
        m_template = loadStickerTemplateFile(path);
    } catch (const StationError &error) {
        m_template = defaultStickerTemplate();
        m_messages.showError(QStringLiteral("Шаблон этикетки ") + QDir::toNativeSeparators(path) +
                             QStringLiteral(" не загружен, этикетки печатаются по встроенному шаблону: ") +
                             error.message());
    }
}

// Runs on the caller's thread over the station's connection and returns only when the rows are
// read; a StationError goes through to the caller.
QList<StickerRow> StickerReport::labelRows(const QString &coordinatesId, const StickerTemplate &stickerTemplate) const
{
    return readLabelRows(m_database, m_startDir, m_databaseLogin, coordinatesId, currentPosition(), stickerTemplate);
}

PrintedPosition StickerReport::currentPosition() const
{
    // Calling an empty std::function would throw, hence the check.
    return m_currentPosition ? m_currentPosition() : PrintedPosition{};
}

// Sends one empty row through addPieceCodes and reads the code back, so the text is built by the
// same function as on a printed sticker. No database is read.
QString StickerReport::pieceText(int num) const
{
    QList<StickerRow> rows{StickerRow()};
    const StartFolder folder(m_startDir);
    addPieceCodes(rows, folder.stationName(), {currentPosition().orderSource, num}, folder.pageAddress());
    return rows.first().value(pieceField());
}

void StickerReport::printSticker(const QString &coordinatesId)
{
    // Position, template and path are copied now, so edits made while the print waits do not
    // change it. An empty template is queued too and fails inside the job.
    m_prints.append({coordinatesId, currentPosition(), m_template, templatePath()});
    printNext();
}

void StickerReport::holdWhileLost(DatabaseSupervisor &supervisor)
{
    // Kept as a plain pointer and not owned: the supervisor must live as long as prints are
    // started or finished here.
    m_supervisor = &supervisor;
    connect(&supervisor, &DatabaseSupervisor::back, this, &StickerReport::printNext);
}

// One print at a time, so that stickers come out in the order asked and a
// print that has to wait for the server holds the later ones behind it.
void StickerReport::printNext()
{
    // A request made during a running print ends here; printDone starts it later.
    if (m_printing || m_prints.isEmpty() || (m_supervisor && m_supervisor->lost()))
        return;
    m_printing = true;
    // The first entry stays in the list until printDone, but the job gets its own copy, since the
    // list may grow while the job runs.
    m_printer->post([this, print = m_prints.first(), startDir = m_startDir,
                     databaseLogin = m_databaseLogin](StationDatabase &database) {
        QString failure;
        bool held = false;
        try {
            if (!print.stickerTemplate)
                throw StationError(QStringLiteral("шаблон этикетки не загружен (") +
                                   QDir::toNativeSeparators(print.templatePath) + u')');
            const QList<StickerRow> rows = readLabelRows(database, startDir, databaseLogin, print.coordinatesId,
                                                         print.position, *print.stickerTemplate);
            if (rows.isEmpty())
                throw StationError(QStringLiteral("нет строк этикетки для COORDINATESID = ") + print.coordinatesId);
            const QString setting = StartFolder(startDir).printer();
            StickerPrintTarget::fromSetting(startDir, setting).print(*print.stickerTemplate, rows);
        } catch (const StationError &error) {
            // The station's own server gone (not a template's other database).
            held = database.isLost();
            failure = error.message();
        }
        // Queued, so printDone runs in the thread the report lives in and not in the printing
        // thread.
        QMetaObject::invokeMethod(
            this, [this, failure, held] { printDone(failure, held); }, Qt::QueuedConnection);
    });
}

void StickerReport::printDone(const QString &failure, bool held)
{
    // Cleared before anything is called or emitted, since a slot may ask for the next print at
    // once.
    m_printing = false;
    // Without a supervisor no back() would restart the queue, so a lost server then counts as an
    // ordinary failure. With one, the entry stays first and its rows are read anew.
    if (held && m_supervisor) {
        // Waits first in line for back().
        m_supervisor->lostElsewhere(failure);
        return;
    }
    // Removed before the signals: a slot that calls printSticker starts the new first entry, and
    // the finished one cannot go out twice. The printNext() below then finds m_printing set and
    // returns.
    m_prints.removeFirst();
    if (failure.isEmpty())
        emit printed();
    else
        emit printFailed(QStringLiteral("Этикетка не напечатана: ") + failure);
    printNext();
}

void StickerReport::setStickerTemplate(const StickerTemplate &stickerTemplate)
{
    // Validation comes first, so an invalid template throws and leaves the held one as it was.
    validateStickerTemplate(stickerTemplate);
    m_template = stickerTemplate;
}

void StickerReport::saveTemplate(const StickerTemplate &stickerTemplate)
{
    setStickerTemplate(stickerTemplate);
    const QString path = templatePath();
    // Turned into bytes before the job starts, so the worker needs no access to the template. The
    // new template stays in use even when the write fails.
    const QByteArray bytes = writeStickerTemplate(stickerTemplate);
    m_templateWriter.start([this, path, bytes] {
        QString failure;
        try {
            writeStickerTemplateBytes(path, bytes);
        } catch (const StationError &error) {
            failure = error.message();
        }
        // Back on the user-interface thread for the message.
        QMetaObject::invokeMethod(
            this,
            [this, path, failure] {
                if (failure.isEmpty())
                    m_messages.showMessage(QStringLiteral("Шаблон этикетки сохранён: ") +
                                           QDir::toNativeSeparators(path));
                else
                    m_messages.showError(failure);
            },
            Qt::QueuedConnection);
    });
}

QString StickerReport::templatePath() const
{
    return m_templatePath.isEmpty() ? stickerTemplatePath(m_startDir) : m_templatePath;
}
