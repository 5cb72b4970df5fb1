#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// The station's commands carry no terminator: a word of the command
// vocabulary followed by its argument, told apart from the next command only
// by the pause between them. This splits the received bytes by the
// vocabulary, so back-to-back commands such as UPOR0GET_ALL come apart, and
// closes a command that takes an argument when the next word starts or the
// line has been quiet (flush()).
class CommandStream
{
public:
    struct Command
    {
        QString word;     // empty for bytes that fit no command
        QString argument; // the argument, or the unrecognised bytes
        qint64 arrivedNs; // arrival of the command's first byte
    };

    // Appends bytes that arrived at the given time; returns the commands
    // that are complete.
    QList<Command> feed(const QByteArray &bytes, qint64 arrivedNs);

    // Closes whatever is pending, after the line has been quiet.
    QList<Command> flush();

    bool hasPending() const { return !m_pending.isEmpty(); }

    static bool takesArgument(const QString &word);

private:
    QList<Command> split(bool quiet);

    QByteArray m_pending;
    std::vector<qint64> m_arrival; // one per pending byte
};
