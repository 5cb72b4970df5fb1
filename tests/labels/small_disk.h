#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QString>

// A small tmpfs mounted on a folder for the life of the object, so that a
// write can run out of space for real. Mounting needs root (CI runs tests as
// root); without it problem() says why and the test skips.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, qint64 bytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_problem =
            run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), folder});
        m_mounted = m_problem.isEmpty();
    }

    ~SmallDisk()
    {
        if (m_mounted)
            run(QStringLiteral("umount"), {m_folder});
    }

    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    QString problem() const { return m_problem; }
    QString folder() const { return m_folder; }

    // Fills the disk with one file until only about `room` bytes are left.
    bool fillLeaving(qint64 room) const
    {
        const qint64 available = QStorageInfo(m_folder).bytesAvailable();
        if (available <= room)
            return true;
        QFile filler(QDir(m_folder).filePath(QStringLiteral("filler")));
        return filler.open(QIODevice::WriteOnly) &&
               filler.write(QByteArray(available - room, 'x')) == available - room && filler.flush();
    }

private:
    static QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            const QString reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
            return program + QStringLiteral(" failed (") + (reason.isEmpty() ? process.errorString() : reason) +
                   QStringLiteral("): a small tmpfs for the full-disk case needs root");
        }
        return {};
    }

    QString m_folder;
    QString m_problem;
    bool m_mounted = false;
};
