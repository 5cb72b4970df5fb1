#pragma once

#include <QRect>

class QWidget;

// Places a top-level window so that the whole window, frame and title bar
// included, covers area. The frame's size is known only once the window
// manager has framed the shown window, so the window's inner size is
// corrected then, and again whenever the frame changes size; the operator
// may still move the window afterwards.
void placeWholeWindow(QWidget *window, const QRect &area);
