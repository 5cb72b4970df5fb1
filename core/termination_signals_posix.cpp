/*
 * Blocked ending signals stay pending until a signalfd hands them to the event loop, where they
 * come out as terminationRequested().
 */
#include "core/termination_signals.h"

#include <csignal>
#include <pthread.h>
#include <stdexcept>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void TerminationSignals::blockInEveryThread()
{
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // Blocks again for the constructing thread: an unblocked signal would go to its handler or
    // default action instead of the descriptor.
    blockInEveryThread();
    const sigset_t set = endingSignals();
    const int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("signalfd failed");
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this, fd] {
        signalfd_siginfo info;
        // Empties the non-blocking descriptor, so SIGINT and SIGTERM arriving together give one
        // emission; a leftover would wake the notifier again.
        while (::read(fd, &info, sizeof info) == sizeof info) {
        }
        emit terminationRequested();
    });
    connect(this, &QObject::destroyed, [fd] { ::close(fd); });
}
