#pragma once

#include "jobs/job_file.h"

#include <QString>

// One piece as one line of a job file: its position part, "#", and its label
// row, so that the station's import (and the optimiser) reads the order's
// first line followed by such lines back as the same positions and labels.
//
// What the format cannot carry is written so that the line still reads as
// exactly one position and one label row: a ";" inside a label field (it
// would split the field) becomes ",", a "#" (the text after a second "#" is
// read as another label row) becomes "№", a line break becomes a space. A
// label field is written cut to the 32 characters the import keeps. Numbers
// are written with "." and as few digits as read back to the same value;
// one too long for its field (never one the import stored) is rounded to
// fit rather than cut by the import.
QString remakeLine(const JobPosition &position, const JobLabel &label);
