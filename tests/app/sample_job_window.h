#pragma once

#include "app/named_control.h"
#include "app/station.h"

#include <QDir>

#include <memory>

// The real station started in startDir, its job button answering with the
// sample job's first file instead of a file dialog.
inline std::unique_ptr<Station> startWithSampleJob(const QString &startDir, OperatorMessages &messages,
                                                   EventLog &events)
{
    const QString job =
        QDir(qEnvironmentVariable("VARMET_BINARY_DIR")).filePath(QStringLiteral("sample-job/240117.txt"));
    // The dialog answers at every click: it hands out a copy of its file.
    // NOLINTNEXTLINE(performance-no-automatic-move)
    return std::make_unique<Station>(startDir, messages, events, [job](const QString &) { return job; });
}

// A control of the station's main window by its object name.
template <typename Control> Control &mainControl(const Station &station, const char *name)
{
    return namedControl<Control>(station.mainWindow, QString::fromLatin1(name));
}
