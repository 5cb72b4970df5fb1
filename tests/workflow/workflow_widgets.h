/*
 * Holds a set of bare widgets and hands their addresses to the workflow, so that it can run
 * without a main window. The struct owns the widgets: it must outlive whatever uses the pointers,
 * and a QApplication has to exist before it is made.
 */
#pragma once

#include "workflow/picture_box.h"
#include "workflow/workflow.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>

// The main window's controls that the whole workflow drives, as bare widgets.
struct WorkflowWidgets
{
    WorkflowWidgets() { importProgress.hide(); }

    WorkflowControls controls()
    {
        // The pointers are matched by position, so their order must follow WorkflowControls. Many
        // share a type, and two swapped labels or buttons would still compile.
        return {&orderList,       &positionList,    &targetLabel,    &sheetLabel,     &inputsLabel, &positionLabel,
                &flagsLabel,      &picture,         &traceMemo,      &nextButton,     &jobButton,   &zeroButton,
                &saveTraceButton, &showTraceButton, &stopUpButton,   &stopDownButton, &sawOnButton, &sawOffButton,
                &importProgress,  &orderProgress,   &orderDoneNotice};
    }

    QListWidget orderList;
    QListWidget positionList;
    QLabel targetLabel{QStringLiteral("0000.0")};
    QLabel sheetLabel;
    QLabel inputsLabel;
    QLabel positionLabel{QStringLiteral("0000.0")};
    QLabel flagsLabel;
    PictureBox picture;
    QPlainTextEdit traceMemo;
    QToolButton nextButton;
    QToolButton jobButton;
    QToolButton zeroButton;
    QToolButton saveTraceButton;
    QToolButton showTraceButton;
    QToolButton stopUpButton;
    QToolButton stopDownButton;
    QToolButton sawOnButton;
    QToolButton sawOffButton;
    QProgressBar importProgress;
    QLabel orderProgress;
    QLabel orderDoneNotice;
};
