#pragma once

#include <QObject>
#include <QSocketNotifier>

// Turns a request to end the program (SIGTERM, SIGINT, SIGHUP) into a Qt
// signal on the event loop, so the program ends through its normal clean-up:
// the station closes its database and port. The signals are blocked in every
// thread and read from a descriptor instead of interrupting a thread: the
// embedded database engine installs handlers of its own that swallow them,
// and an engine thread interrupted by one cannot detach afterwards. Where the
// system has no such signals this never fires.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Call first thing in main, before any thread starts: threads inherit
    // the blocked signals.
    static void blockInEveryThread();

    explicit TerminationSignals(QObject *parent = nullptr);

signals:
    void terminationRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};
