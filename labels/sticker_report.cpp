/*
 * Turns a position's COORDINATESID into printed stickers: the template held in memory supplies the
 * query, its rows become label rows, and both go to the target named by the printer setting. A
 * StationError raised on the way ends either in printFailed or, when the supervisor has the server
 * lost, in a queue that is worked off once the server is back. Saving runs beside this: the
 * template in memory changes at once, while a worker thread writes the bytes and posts the outcome
 * back to the report's own thread.
 */
#include "labels/sticker_report.h"

#include "core/start_folder.h"

#include "core/operator_messages.h"
#include "core/station_error.h"
#include "database/database_supervisor.h"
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
    // The id is captured by value, so the returned function stays usable after the caller's string
    // is gone.
    return [coordinatesId](const QString &name) -> QVariant {
        if (name.compare(QStringLiteral("My_Variable"), Qt::CaseInsensitive) == 0)
            return coordinatesId;
        return {};
    };
}

} // namespace

StickerReport::StickerReport(const QString &startDir, StationDatabase &database, const QString &databasePassword,
                             OperatorMessages &messages, QObject *parent)
    : QObject(parent), m_startDir(startDir), m_database(database), m_databasePassword(databasePassword),
      m_messages(messages), m_template(defaultStickerTemplate())
{
    m_templateWriter.setMaxThreadCount(1);
}

StickerReport::~StickerReport()
{
    // A save under way is finished, not cut short.
    m_templateWriter.waitForDone();
}

void StickerReport::loadTemplate()
{
    // Both are cleared before the file is looked for: with no file, printNow then finds no
    // template and templatePath falls back to the standard path.
    m_template.reset();
    m_templatePath.clear();
    const QString path = stickerTemplatePath(m_startDir);
    if (!QFileInfo::exists(path))
        return;
    // Set before loading, so the path is kept even when the file turns out invalid and the
    // built-in template takes its place.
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

// The rows hold plain text, not open records, so they remain valid after the local connection used
// for another database is destroyed on return.
QList<StickerRow> StickerReport::labelRows(const QString &coordinatesId, const StickerTemplate &stickerTemplate) const
{
    const ReportVariables variables = variablesFor(coordinatesId);
    if (stickerTemplate.database.isEmpty())
        return readStickerRows(m_database, stickerTemplate.query, variables);
    // A template may read another database; it connects with the station's
    // credentials, since a template never stores a password.
    StationDatabase other;
    // An absolute path in the template passes through unchanged; a relative one is resolved
    // against the start directory.
    other.connect(QDir(m_startDir).absoluteFilePath(stickerTemplate.database), m_databasePassword);
    return readStickerRows(other, stickerTemplate.query, variables);
}

void StickerReport::printSticker(const QString &coordinatesId)
{
    // Behind the prints that still wait, so that stickers come out in order.
    const bool held = m_supervisor && (m_supervisor->lost() || !m_waitingPrints.isEmpty());
    if (held || !printNow(coordinatesId))
        m_waitingPrints.append(coordinatesId);
}

void StickerReport::holdWhileLost(const DatabaseSupervisor &supervisor)
{
    // The pointer is kept and asked at every print, so the supervisor must outlive its use here.
    m_supervisor = &supervisor;
    connect(&supervisor, &DatabaseSupervisor::back, this, &StickerReport::printWaiting);
}

void StickerReport::printWaiting()
{
    while (!m_waitingPrints.isEmpty()) {
        // An entry leaves the queue after its attempt is settled, so a print that has to wait
        // again keeps its place at the front. A print that fails for another reason counts as
        // settled and does not block those behind it.
        if (!printNow(m_waitingPrints.first()))
            return; // gone again: the rest waits for the next return
        m_waitingPrints.removeFirst();
    }
}

// True means the request is settled, printed or reported as failed, and must not be repeated.
// False emits no signal and leaves queueing to the caller.
bool StickerReport::printNow(const QString &coordinatesId)
{
    try {
        if (!m_template)
            throw StationError(QStringLiteral("шаблон этикетки не загружен (") +
                               QDir::toNativeSeparators(templatePath()) + u')');
        const QList<StickerRow> rows = labelRows(coordinatesId, *m_template);
        if (rows.isEmpty())
            throw StationError(QStringLiteral("нет строк этикетки для COORDINATESID = ") + coordinatesId);
        const QString setting = StartFolder(m_startDir).printer();
        StickerPrintTarget::fromSetting(m_startDir, setting).print(*m_template, rows);
    } catch (const StationError &error) {
        // The station's own server gone (not a template's other database).
        if (m_supervisor && m_supervisor->lost())
            return false;
        emit printFailed(QStringLiteral("Этикетка не напечатана: ") + error.message());
        return true;
    }
    emit printed();
    return true;
}

void StickerReport::setStickerTemplate(const StickerTemplate &stickerTemplate)
{
    // Validation throws before the assignment, so an invalid template leaves the current one in
    // use.
    validateStickerTemplate(stickerTemplate);
    m_template = stickerTemplate;
}

void StickerReport::saveTemplate(const StickerTemplate &stickerTemplate)
{
    setStickerTemplate(stickerTemplate);
    const QString path = templatePath();
    const QByteArray bytes = writeStickerTemplate(stickerTemplate);
    // Path and bytes are copied into the task, so later edits of the template cannot change a save
    // already queued. The destructor waits for these tasks, which keeps the captured this valid
    // while they run.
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
