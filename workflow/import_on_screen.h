#pragma once

#include "jobs/import_progress.h"
#include "workflow/position_gate.h"

#include <QList>
#include <QPointer>

class QProgressBar;
class QWidget;

// What the main window shows and holds still while a job is imported.
struct ImportScreen
{
    QProgressBar *progress = nullptr;
    // The job button, Next and the two lists: each would start a position
    // run or a second import on a job that is half written.
    QList<QWidget *> heldControls;
};

// A job import in progress on the main window, for its lifetime (also when
// the import ends in an error). The import lets the station's events run so
// that the status poll, the cycle monitor and the screen keep going; a
// position run is kept out through the position gate, and the operator's
// controls that start one are disabled, so their clicks are dropped rather
// than acted on with rows of a list that is about to change.
class ImportOnScreen
{
public:
    ImportOnScreen(PositionGate &gate, const ImportScreen &screen);
    ~ImportOnScreen();
    ImportOnScreen(const ImportOnScreen &) = delete;
    ImportOnScreen &operator=(const ImportOnScreen &) = delete;

    // Shows how far the import has got and handles the events waiting.
    void progressed(const ImportProgress &progress);

    // The text the progress bar shows.
    static QString progressText(const ImportProgress &progress);

private:
    PositionGate::Run m_run;
    QPointer<QProgressBar> m_progress;
    QList<QPointer<QWidget>> m_disabled;
};
