#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A CUPS scheduler of the test's own: configuration, spool, logs and a local
// socket in a temporary folder, so the machine's print setup is neither
// needed nor touched. Clients in this process reach it through CUPS_SERVER.
class PrivatePrintService
{
public:
    PrivatePrintService();
    ~PrivatePrintService();
    PrivatePrintService(const PrivatePrintService &) = delete;
    PrivatePrintService &operator=(const PrivatePrintService &) = delete;

    // Why the service is not running (tools missing, start failed); empty
    // when it runs.
    const QString &problem() const { return m_problem; }
    QString socketPath() const { return path(QStringLiteral("cups.sock")); }
    QString path(const QString &name) const;

    // Adds an enabled queue for 100 x 35 mm labels whose "printer" is a PDF
    // file, the document as CUPS's own PDF filter passes it on. Returns the
    // tool's error output, empty on success.
    QString addLabelQueue(const QString &name, const QString &outputPdf);

    // Runs a CUPS command-line tool (lpadmin, cupsdisable, lpstat, ...)
    // against this service; the exit code is 0 on success.
    int runTool(const QString &tool, const QStringList &arguments, QString *output = nullptr) const;

    // The scheduler's error log, for failure reports.
    QString errorLog() const;

private:
    void writeConfiguration();
    bool waitUntilRunning();

    QTemporaryDir m_dir;
    QProcess m_scheduler;
    QString m_problem;
};
