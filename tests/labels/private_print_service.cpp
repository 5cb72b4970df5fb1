/*
 * Runs a CUPS scheduler of its own inside the folder held by m_dir, so a test can print to label
 * queues that write to a file. The constructor checks for the tools, writes the configuration and
 * the PPD, starts cupsd and polls it until it answers; if one of these checks fails, m_problem
 * holds the reason. Queues can be added once that has succeeded. Client tools go through runTool,
 * which points them at the private socket, and the destructor stops the scheduler.
 */
#include "private_print_service.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>

namespace {

// Searched after PATH, because an ordinary user's PATH often lacks the sbin folders where cupsd
// and lpadmin are usually installed.
const QStringList toolFolders = {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin")};

QString findTool(const QString &name)
{
    const QString inPath = QStandardPaths::findExecutable(name);
    return inPath.isEmpty() ? QStandardPaths::findExecutable(name, toolFolders) : inPath;
}

bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    // The byte count is compared with the UTF-8 size, not the QString length: "é" is one character
    // but two bytes.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// A PDF label printer: one page size of 100 x 35 mm (283 x 99 pt), and PDF
// is what the device receives after CUPS's pdftopdf filter.
const char *labelPrinterPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "STICKER.PPD"
*Manufacturer: "Test"
*Product: "(Sticker PDF printer)"
*ModelName: "Sticker PDF printer"
*ShortNickName: "Sticker PDF printer"
*NickName: "Sticker PDF printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: w283h99
*PageSize w283h99/100 x 35 mm: "<</PageSize[283 99]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: w283h99
*PageRegion w283h99/100 x 35 mm: "<</PageSize[283 99]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: w283h99
*ImageableArea w283h99/100 x 35 mm: "0 0 283 99"
*DefaultPaperDimension: w283h99
*PaperDimension w283h99/100 x 35 mm: "283 99"
)ppd";

} // namespace

PrivatePrintService::PrivatePrintService()
{
    const QString scheduler = findTool(QStringLiteral("cupsd"));
    // The filter is not a command on PATH, so it is looked for at its fixed location.
    if (scheduler.isEmpty() || findTool(QStringLiteral("lpadmin")).isEmpty() ||
        !QFile::exists(QStringLiteral("/usr/lib/cups/filter/pdftopdf"))) {
        m_problem = QStringLiteral("the CUPS scheduler, its tools and filters are needed: install cups "
                                   "(scripts/install-deps.sh)");
        return;
    }
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return;
    }
    writeConfiguration();
    m_scheduler.setProcessChannelMode(QProcess::ForwardedChannels);
    // With -f cupsd stays in the foreground. Otherwise it would detach, and m_scheduler could
    // neither watch its state nor stop it.
    m_scheduler.start(scheduler, {QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("conf/cupsd.conf")),
                                  QStringLiteral("-s"), path(QStringLiteral("conf/cups-files.conf"))});
    // waitForStarted shows just that the process was launched; waitUntilRunning shows that it
    // accepts requests.
    if (!m_scheduler.waitForStarted() || !waitUntilRunning())
        m_problem = QStringLiteral("the test's own cupsd did not start: ") + errorLog();
}

PrivatePrintService::~PrivatePrintService()
{
    // Also the case when the constructor returned before starting cupsd.
    if (m_scheduler.state() == QProcess::NotRunning)
        return;
    // cupsd works on files below m_dir, so it is ended here, before the members are destroyed. It
    // gets 10 seconds to shut down in order before it is killed.
    m_scheduler.terminate();
    if (!m_scheduler.waitForFinished(10000))
        m_scheduler.kill();
    m_scheduler.waitForFinished();
}

QString PrivatePrintService::path(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

void PrivatePrintService::writeConfiguration()
{
    // Run as root, the scheduler hands filters to its unprivileged user, which
    // must reach the spool and temporary folders inside this one.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QDir root(m_dir.path());
    // The folders must exist before the files below are written, as QFile creates no missing
    // parents. tmp then gets mode 01777 through chmod, because QFile's permission flags have no
    // sticky bit.
    for (const QString &folder : {u"conf"_qs, u"spool"_qs, u"log"_qs, u"cache"_qs, u"state"_qs, u"tmp"_qs, u"out"_qs})
        root.mkpath(folder);
    ::chmod(QFile::encodeName(path(u"tmp"_qs)).constData(), 01777);

    // Requests need no login, so lpadmin can add a queue without a password prompt.
    writeText(path(u"conf/cupsd.conf"_qs), u"Listen "_qs + socketPath() +
                                               u"\nLogLevel info\nWebInterface No\nBrowsing Off\n"
                                               "DefaultAuthType None\n"
                                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                               "  </Limit>\n</Policy>\n"_qs);
    writeText(path(u"conf/cups-files.conf"_qs),
              u"FileDevice Yes\nServerRoot "_qs + path(u"conf"_qs) + u"\nRequestRoot "_qs + path(u"spool"_qs) +
                  u"\nCacheDir "_qs + path(u"cache"_qs) + u"\nStateDir "_qs + path(u"state"_qs) + u"\nTempDir "_qs +
                  path(u"tmp"_qs) + u"\nErrorLog "_qs + path(u"log/error_log"_qs) + u"\nAccessLog "_qs +
                  path(u"log/access_log"_qs) + u"\nPageLog "_qs + path(u"log/page_log"_qs) + u'\n');
    writeText(path(u"label-printer.ppd"_qs), QString::fromLatin1(labelPrinterPpd));
}

bool PrivatePrintService::waitUntilRunning()
{
    // The limit is tested between rounds, so an lpstat call already under way can stretch the wait
    // beyond 20 seconds. If cupsd exits early, the loop ends without using up the time.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_scheduler.state() == QProcess::Running) {
        // The socket file can exist before requests are answered, so lpstat has to succeed as
        // well.
        if (QFile::exists(socketPath()) && runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}) == 0)
            return true;
        QThread::msleep(100);
    }
    return false;
}

QString PrivatePrintService::addLabelQueue(const QString &name, const QString &outputPdf)
{
    QString output;
    const int exitCode = runTool(QStringLiteral("lpadmin"),
                                 {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                  QStringLiteral("file://") + outputPdf, QStringLiteral("-P"),
                                  path(QStringLiteral("label-printer.ppd"))},
                                 &output);
    return exitCode == 0 ? QString() : output;
}

int PrivatePrintService::runTool(const QString &tool, const QStringList &arguments, QString *output) const
{
    QProcess process;
    // Error messages are merged into the output, so a caller can report why a tool failed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // -h with the socket path comes first, so that the tool talks to this scheduler and not to the
    // system's default one.
    process.start(findTool(tool), QStringList{QStringLiteral("-h"), socketPath()} + arguments);
    // On this path output is left untouched.
    if (!process.waitForFinished(30000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // The exit code means nothing after a crash, so that gives -1 too.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString PrivatePrintService::errorLog() const
{
    QFile log(path(QStringLiteral("log/error_log")));
    // A log that cannot be opened, for instance because cupsd never created it, gives an empty
    // string.
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}
