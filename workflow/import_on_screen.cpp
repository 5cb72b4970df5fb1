/*
 * Ties the main window's state to the length of a job import. Construction enters the position
 * gate, disables the controls and shows a busy bar; progress reports then fill the bar, and
 * destruction hides it and gives the controls back.
 */
#include "workflow/import_on_screen.h"

#include "core/pause.h"

#include <QProgressBar>

ImportOnScreen::ImportOnScreen(PositionGate &gate, const ImportScreen &screen)
    : m_run(gate), m_progress(screen.progress)
{
    for (QWidget *control : screen.heldControls) {
        // Only controls disabled here are remembered, so one that was already disabled stays so
        // afterwards.
        if (control && control->isEnabled()) {
            control->setEnabled(false);
            m_disabled.append(control);
        }
    }
    if (m_progress) {
        // A range of 0 to 0 makes Qt show a busy bar until the first report.
        m_progress->setRange(0, 0);
        m_progress->show();
    }
}

ImportOnScreen::~ImportOnScreen()
{
    if (m_progress)
        m_progress->hide();
    for (const QPointer<QWidget> &control : m_disabled) {
        if (control)
            control->setEnabled(true);
    }
}

void ImportOnScreen::progressed(const ImportProgress &progress)
{
    if (m_progress) {
        // At least 1, since a total of 0 would bring the busy bar back.
        m_progress->setRange(0, int(qMax<qsizetype>(progress.total, 1)));
        m_progress->setValue(int(progress.done));
        m_progress->setFormat(progressText(progress));
    }
    PauseMs(0);
}

QString ImportOnScreen::progressText(const ImportProgress &progress)
{
    const QString text = progress.stage == ImportProgress::Stage::ReadingFiles
                             ? QStringLiteral("Чтение задания: файл %1 из %2")
                             : QStringLiteral("Загрузка задания: позиция %1 из %2");
    return text.arg(progress.done).arg(progress.total);
}
