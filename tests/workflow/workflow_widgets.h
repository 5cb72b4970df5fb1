#pragma once

#include "picture_box.h"
#include "workflow.h"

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
        return {&listBox1,       &listBox2,       &targetLength, &label4,        &controllerTraceLine,
                &actualPosition, &cycleFlagsLine, &image1,       &memo1,         &buttons[0],
                &buttons[1],     &buttons[2],     &buttons[3],   &buttons[4],    &buttons[5],
                &buttons[6],     &buttons[7],     &buttons[8],   &importProgress};
    }

    QListWidget listBox1, listBox2;
    QLabel targetLength{QStringLiteral("0000.0")}, label4, controllerTraceLine,
        actualPosition{QStringLiteral("0000.0")}, cycleFlagsLine;
    PictureBox image1;
    QPlainTextEdit memo1;
    QToolButton buttons[9];
    QProgressBar importProgress;
};
