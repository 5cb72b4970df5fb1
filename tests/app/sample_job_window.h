#pragma once

#include "app/named_control.h"
#include "app/station.h"

#include <QDir>
#include <QTest>
#include <QToolButton>

#include <memory>

// The sample job's first file in the build tree.
inline QString sampleJobFile()
{
    return QDir(qEnvironmentVariable("VARMET_BINARY_DIR")).filePath(QStringLiteral("sample-job/240117.txt"));
}

// The real station started in startDir, its job button answering with job
// instead of a file dialog.
inline std::unique_ptr<Station> startWithJob(const QString &startDir, OperatorMessages &messages, EventLog &events,
                                             const QString &job)
{
    // The dialog answers at every click: it hands out a copy of its file.
    // NOLINTNEXTLINE(performance-no-automatic-move)
    return std::make_unique<Station>(startDir, messages, events, [job](const QString &) { return job; });
}

// The real station started in startDir, its job button answering with the
// sample job's first file.
inline std::unique_ptr<Station> startWithSampleJob(const QString &startDir, OperatorMessages &messages,
                                                   EventLog &events)
{
    return startWithJob(startDir, messages, events, sampleJobFile());
}

// A control of the station's main window by its object name.
template <typename Control> Control &mainControl(const Station &station, const char *name)
{
    return namedControl<Control>(station.mainWindow, QString::fromLatin1(name));
}

// The job button clicked, and its import (on a thread of its own) waited for,
// handling events, until its outcome is shown. Whether it ended in time.
inline bool importJob(const Station &station)
{
    mainControl<QToolButton>(station, "jobButton").click();
    return QTest::qWaitFor([&station] { return !station.workflow.jobs.importRunning(); }, 60000);
}
