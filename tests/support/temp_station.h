#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include "silent_port.h"

// A start folder made by the station's own init command in a temporary
// directory: KV.GDB with the schema and demo settings, Korvel.INI and the
// sticker template. Tests then open or alter it as they need. Its COMPORT is
// a silent port of its own: a station started on it opens its port and hears
// nothing, as with no controller on the cable.
class TempStation
{
public:
    TempStation();

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    QString dir() const { return m_dir.path(); }
    QString databasePath() const;
    QString path(const QString &name) const;

    // Runs statements on the database file with isql-fb (the station must
    // not be attached at the time). Returns isql's output; fails the test
    // through QVERIFY-friendly empty string + error() on failure.
    QString isql(const QString &script) const;

    // Rewrites Korvel.INI with the given text (UTF-8).
    void writeIni(const QString &text) const;

private:
    SilentPort m_port;
    QTemporaryDir m_dir;
    bool m_valid = false;
    QString m_error;
};

// Every file under dir (relative path) with its bytes: compared before and
// after, it shows that nothing in a folder was made, changed or removed.
QMap<QString, QByteArray> folderContents(const QString &dir);

// The build tree's executable of the given target (Varmet, the simulator).
QString builtExecutable(const QString &name);

// The sample job's folder in the build tree.
QString sampleJobFolder();
