#pragma once

class QAbstractScrollArea;
class QWidget;

// The station is worked with gloves on a touch screen: nothing an operator
// touches may be smaller than a gloved fingertip, about 10 mm on a
// 1024 x 768 panel of 15 inches.
constexpr int GloveTouchPx = 48;

// How far a gloved finger slides while it only taps: further is a swipe.
constexpr int GloveTapSlopPx = 16;

// Sizes the window's buttons, entries, check boxes and list rows for a gloved finger
// (through a style sheet, so that Qt's own dialogs, whose controls the
// station does not make, are sized as well). Call it before the window is
// first shown.
void sizeForGloves(QWidget *window);

// Scroll bars and their arrows as wide and as long as a gloved finger.
void sizeScrollBarsForGloves(QAbstractScrollArea *area);
