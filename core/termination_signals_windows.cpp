#include "core/termination_signals.h"

// The station on Windows ends through its window only.
void TerminationSignals::blockInEveryThread() {}

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {}
