/*
 * Runs one write of the waiting remakes at a time on a database thread and reports the result on
 * the object's own thread. writeAwaiting posts the work, writeFiles does it without touching any
 * member, and tryDone receives the outcome through a queued call. The state flags are therefore
 * used on one thread only and need no lock. A failure switches on the retry timer, which calls
 * writeAwaiting again until a try succeeds.
 */
#include "jobs/remake_writer.h"

#include "core/failure_notice.h"
#include "core/private_folder.h"
#include "core/station_error.h"
#include "core/whole_file.h"
#include "database/broken_pieces.h"
#include "database/database_thread.h"
#include "database/station_database.h"
#include "jobs/remake_files.h"

#include <QDir>

RemakeWriter::RemakeWriter(StationDatabase &database, const StartFolder &startFolder, FailureNotice &notice,
                           QObject *parent)
    : QObject(parent), m_notice(notice), m_startFolder(startFolder), m_retryTimer(RetryEveryMs, false, this),
      m_thread(std::make_unique<DatabaseThread>(database, QStringLiteral("remakes")))
{
    connect(&m_retryTimer, &StationTimer::timeout, this, &RemakeWriter::writeAwaiting);
}

RemakeWriter::~RemakeWriter()
{
    // The thread's answer has nobody to hear it any more.
    blockSignals(true);
    // The thread goes first, while the members are still alive, because its posted work holds this
    // pointer.
    m_thread.reset();
}

QString RemakeWriter::failureKind()
{
    return QStringLiteral("Переделка не записана");
}

void RemakeWriter::writeAwaiting()
{
    // However many requests arrive during a write, they add up to one more run, which reads the
    // waiting pieces afresh.
    if (m_writing) {
        m_askedMeanwhile = true;
        return;
    }
    m_writing = true;
    m_thread->post([this, startFolder = m_startFolder](StationDatabase &database) {
        const Outcome outcome = writeFiles(database, startFolder);
        QMetaObject::invokeMethod(
            this, [this, outcome] { tryDone(outcome); }, Qt::QueuedConnection);
    });
}

// The files first, then the record: a piece whose file did not reach the
// disk is not marked sent, and one whose mark failed is written again with
// its file at the next try, under the same name and position.
RemakeWriter::Outcome RemakeWriter::writeFiles(StationDatabase &database, const StartFolder &startFolder)
{
    Outcome outcome;
    try {
        const QList<RemakeFile> files = awaitedRemakeFiles(database, startFolder.stationName());
        if (files.isEmpty())
            return outcome;
        const QString folder = remakeFolder(startFolder);
        if (const QString problem = makePrivateFolder(folder); !problem.isEmpty()) {
            outcome.failure =
                QStringLiteral("папка переделок (remakes в разделе [MAIN] файла Korvel.INI) не годится: %1")
                    .arg(problem);
            return outcome;
        }
        // If the third file fails, the first two stay written and marked; the outcome then carries
        // both their paths and the failure, and tryDone announces only the failure.
        for (const RemakeFile &file : files) {
            const QString path = QDir(folder).filePath(file.fileName);
            writeWholeFile(path, file.bytes, QStringLiteral("файл %1: ").arg(QDir::toNativeSeparators(path)));
            for (const RemakeFile::Piece &piece : file.pieces)
                setRemake(database, piece.pieceCode, file.orderName, piece.position);
            outcome.files << path;
        }
    } catch (const StationError &error) {
        outcome.failure = error.message();
    }
    return outcome;
}

void RemakeWriter::tryDone(const Outcome &outcome)
{
    m_writing = false;
    if (!outcome.failure.isEmpty()) {
        m_failing = true;
        m_notice.report(failureKind(),
                        outcome.failure + QStringLiteral(". Разбитые изделия ждут и уйдут оптимизатору при следующей "
                                                         "попытке, как только файл удастся записать."));
        emit writeFailed(outcome.failure);
    } else {
        // The notice is withdrawn only by the first success after a failure. A try that found
        // nothing waiting counts as a success too, with an empty file list.
        if (m_failing)
            m_notice.cleared(failureKind());
        m_failing = false;
        emit written(outcome.files);
    }
    m_retryTimer.setEnabled(m_failing);
    // m_writing is already false here, so this call starts a new run instead of just setting the
    // flag again.
    if (m_askedMeanwhile) {
        m_askedMeanwhile = false;
        writeAwaiting();
    }
}
