#include "app/link_indicator.h"

#include <QLabel>

namespace {

QString stateColour(LinkSupervisor::LinkState state)
{
    switch (state) {
    case LinkSupervisor::LinkState::Answering:
        return QStringLiteral("green");
    case LinkSupervisor::LinkState::WaitingForReport:
        return QStringLiteral("#b07000");
    case LinkSupervisor::LinkState::NoPort:
    case LinkSupervisor::LinkState::Lost:
        break;
    }
    return QStringLiteral("red");
}

// Overrides the palette colour that the poll gives the actual position.
const QString staleLook = QStringLiteral("color: #a0a0a0;");

void setLook(QLabel *label, const QString &styleSheet)
{
    if (label->styleSheet() != styleSheet)
        label->setStyleSheet(styleSheet);
}

} // namespace

LinkIndicator::LinkIndicator(const LinkSupervisor &supervisor, QLabel *indicator, QLabel *reportTime,
                             const QList<QLabel *> &figures, QObject *parent)
    : QObject(parent), m_supervisor(supervisor), m_indicator(indicator), m_reportTime(reportTime), m_figures(figures)
{
    connect(&supervisor, &LinkSupervisor::changed, this, &LinkIndicator::show);
    show();
}

QString LinkIndicator::text(LinkSupervisor::LinkState state)
{
    switch (state) {
    case LinkSupervisor::LinkState::NoPort:
        return QStringLiteral("Нет порта");
    case LinkSupervisor::LinkState::WaitingForReport:
        return QStringLiteral("Ждём ответа");
    case LinkSupervisor::LinkState::Answering:
        return QStringLiteral("Связь есть");
    case LinkSupervisor::LinkState::Lost:
        return QStringLiteral("Связь потеряна");
    }
    return {};
}

QString LinkIndicator::reportTimeText(const std::optional<QTime> &lastReport)
{
    if (!lastReport)
        return {};
    return QStringLiteral("последний ответ ") + lastReport->toString(QStringLiteral("HH:mm:ss"));
}

// Runs at every status report, ten times a second. A style sheet set again
// re-polishes and repaints its label even when it is the same, so only a
// look that changed is set; the time changes once a second at most, the
// words only with the state.
void LinkIndicator::show()
{
    const LinkSupervisor::LinkState state = m_supervisor.state();
    const QString words = text(state);
    if (m_indicator->text() != words)
        m_indicator->setText(words);
    m_reportTime->setText(reportTimeText(m_supervisor.lastReportTime()));
    setLook(m_indicator, QStringLiteral("color: %1;").arg(stateColour(state)));
    const QString look = m_supervisor.reportsCurrent() ? QString() : staleLook;
    for (QLabel *figure : std::as_const(m_figures))
        setLook(figure, look);
}
