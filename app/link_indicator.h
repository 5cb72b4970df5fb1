#pragma once

#include "controller/link_supervisor.h"

#include <QList>
#include <QObject>

class DatabaseSupervisor;
class QLabel;

// Shows the state of the line to the controller, with the time of the last
// status report, and greys the controller's figures while they are not
// current (no report for a few poll intervals, or the line down). While the
// database server is away it says so in the same place.
class LinkIndicator : public QObject
{
    Q_OBJECT
public:
    LinkIndicator(const LinkSupervisor &supervisor, QLabel *indicator, const QList<QLabel *> &figures,
                  QObject *parent = nullptr);

    // Shows the database server's state as well.
    void watchDatabase(const DatabaseSupervisor &database);

    // The indicator's text: the state, then the time of the last report; the
    // database lost in place of that time.
    static QString text(LinkSupervisor::LinkState state, const std::optional<QTime> &lastReport,
                        bool databaseLost = false);

private:
    void show();

    const LinkSupervisor &m_supervisor;
    const DatabaseSupervisor *m_database = nullptr;
    QLabel *m_indicator;
    QList<QLabel *> m_figures;
};
