#pragma once

#include "core/station_timer.h"

#include <QObject>
#include <QString>

class StationDatabase;

// Keeps the station's connection to a database server in use across a server
// that stops and starts again, and says whether it answers.
//
// The database tells of a lost connection; from then on the connection is
// opened again every few seconds on the station clock, silently, until the
// server answers. Those who need the database while it is gone (the cut
// record, the sticker prints) hold their work and go on at back().
class DatabaseSupervisor : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Answering,
        Lost,
    };

    // How often a lost connection is opened again.
    static constexpr int ReconnectEveryMs = 3000;

    explicit DatabaseSupervisor(StationDatabase &database, QObject *parent = nullptr);
    ~DatabaseSupervisor() override;
    DatabaseSupervisor(const DatabaseSupervisor &) = delete;
    DatabaseSupervisor &operator=(const DatabaseSupervisor &) = delete;

    State state() const { return m_state; }
    bool lost() const { return m_state == State::Lost; }
    // Why the connection went, as the engine said it; empty while it answers.
    QString lostReason() const { return m_lostReason; }

    // A connection of a writer's own thread to the same server found it
    // gone: the station's connection is taken as lost too and opened again
    // like it, so that the loss is told once and everyone waits for back().
    void lostElsewhere(const QString &reason) { onLost(reason); }

signals:
    // The connection went; once per loss, with the reason.
    void connectionLost(const QString &reason);
    // The connection is open again.
    void back();
    // Either of the two.
    void changed();

private:
    void onLost(const QString &reason);
    void retryConnecting();

    StationDatabase &m_database;
    StationTimer m_retryTimer{ReconnectEveryMs, false};
    State m_state = State::Answering;
    QString m_lostReason;
};
