#pragma once

#include "app/main_window.h"
#include "app/station_context.h"

#include <QDir>

#include <memory>

// The real main window started in startDir (the station takes its start
// folder from the current directory), its job button answering with the
// sample job's first file instead of a file dialog.
inline std::unique_ptr<MainWindow> startWithSampleJob(const QString &startDir, StationContext &context,
                                                      OperatorMessages &messages)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(startDir);
    const QString job =
        QDir(qEnvironmentVariable("VARMET_BINARY_DIR")).filePath(QStringLiteral("sample-job/240117.txt"));
    // The dialog answers at every click: it hands out a copy of its file.
    // NOLINTNEXTLINE(performance-no-automatic-move)
    auto form = std::make_unique<MainWindow>(context, messages, [job](const QString &) { return job; });
    QDir::setCurrent(previous);
    return form;
}
