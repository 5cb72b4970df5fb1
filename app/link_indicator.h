#pragma once

#include "controller/link_supervisor.h"

#include <QList>
#include <QObject>

class QLabel;

// Shows the state of the line to the controller, with the time of the last
// status report, and greys the controller's figures while they are not
// current (no report for a few poll intervals, or the line down).
class LinkIndicator : public QObject
{
    Q_OBJECT
public:
    LinkIndicator(const LinkSupervisor &supervisor, QLabel *indicator, const QList<QLabel *> &figures,
                  QObject *parent = nullptr);

    // The indicator's text: the state, then the time of the last report.
    static QString text(LinkSupervisor::LinkState state, const std::optional<QTime> &lastReport);

private:
    void show();

    const LinkSupervisor &m_supervisor;
    QLabel *m_indicator;
    QList<QLabel *> m_figures;
};
