#pragma once

#include "workflow/job_selection.h"

class QWidget;

// The job file dialog of the main window: a file-open dialog without a
// filter, over the given window.
JobFileDialog makeJobFileDialog(QWidget *parent);
