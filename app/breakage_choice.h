#pragma once

class Breakage;
class OperatorMessages;
class QWidget;

// Shows the breakage choice over parent whenever breakage asks for it (one at
// a time: a new request replaces an open choice) and hands the operator's
// answer back to it. The choice is a window nothing waits for.
void offerBreakageChoices(Breakage &breakage, QWidget *parent, OperatorMessages &messages);
