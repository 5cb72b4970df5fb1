#pragma once

#include "controller/link_supervisor.h"

#include <QList>
#include <QObject>

class QLabel;

// Shows the state of the line to the controller in words read from across
// the line, the time of the last status report small beside, and greys the
// controller's figures while they are not current (no report for a few poll
// intervals, or the line down).
class LinkIndicator : public QObject
{
    Q_OBJECT
public:
    LinkIndicator(const LinkSupervisor &supervisor, QLabel *indicator, QLabel *reportTime,
                  const QList<QLabel *> &figures, QObject *parent = nullptr);

    // The state in the operator's words.
    static QString text(LinkSupervisor::LinkState state);
    // The time of the last report; empty before the first.
    static QString reportTimeText(const std::optional<QTime> &lastReport);

private:
    void show();

    const LinkSupervisor &m_supervisor;
    QLabel *m_indicator;
    QLabel *m_reportTime;
    QList<QLabel *> m_figures;
};
