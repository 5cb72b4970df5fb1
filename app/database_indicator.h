#pragma once

#include <QObject>

class DatabaseSupervisor;
class QLabel;
class StationDatabase;

// Shows whether the station works with its database, beside the link: not
// when the start-up could not open it, nor while its server is away.
class DatabaseIndicator : public QObject
{
    Q_OBJECT
public:
    DatabaseIndicator(const StationDatabase &database, const DatabaseSupervisor &supervisor, QLabel *indicator,
                      QObject *parent = nullptr);

    static QString text(bool answering);

private:
    void show();

    const StationDatabase &m_database;
    const DatabaseSupervisor &m_supervisor;
    QLabel *m_indicator;
};
