#include "app/link_indicator.h"

#include "database/database_supervisor.h"

#include <QLabel>

namespace {

QString stateWords(LinkSupervisor::LinkState state)
{
    switch (state) {
    case LinkSupervisor::LinkState::NoPort:
        return QStringLiteral("Нет порта");
    case LinkSupervisor::LinkState::WaitingForReport:
        return QStringLiteral("Ждём ответа контроллера");
    case LinkSupervisor::LinkState::Answering:
        return QStringLiteral("Связь есть");
    case LinkSupervisor::LinkState::Lost:
        return QStringLiteral("Связь потеряна");
    }
    return {};
}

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

LinkIndicator::LinkIndicator(const LinkSupervisor &supervisor, QLabel *indicator, const QList<QLabel *> &figures,
                             QObject *parent)
    : QObject(parent), m_supervisor(supervisor), m_indicator(indicator), m_figures(figures)
{
    connect(&supervisor, &LinkSupervisor::changed, this, &LinkIndicator::show);
    show();
}

void LinkIndicator::watchDatabase(const DatabaseSupervisor &database)
{
    m_database = &database;
    connect(&database, &DatabaseSupervisor::changed, this, &LinkIndicator::show);
    show();
}

QString LinkIndicator::text(LinkSupervisor::LinkState state, const std::optional<QTime> &lastReport, bool databaseLost)
{
    QString words = stateWords(state);
    // Two lines fit the indicator: the database's loss matters more than the time.
    if (databaseLost)
        return words + QStringLiteral("\nНет связи с базой данных");
    if (!lastReport)
        return words;
    return words + QStringLiteral("\nпоследний ответ ") + lastReport->toString(QStringLiteral("HH:mm:ss"));
}

// Runs at every status report, ten times a second. A style sheet set again
// re-polishes and repaints its label even when it is the same, so only a
// look that changed is set; the text changes once a second at most.
void LinkIndicator::show()
{
    const LinkSupervisor::LinkState state = m_supervisor.state();
    const bool databaseLost = m_database && m_database->lost();
    m_indicator->setText(text(state, m_supervisor.lastReportTime(), databaseLost));
    const QString colour = databaseLost ? QStringLiteral("red") : stateColour(state);
    setLook(m_indicator, QStringLiteral("color: %1;").arg(colour));
    const QString look = m_supervisor.reportsCurrent() ? QString() : staleLook;
    for (QLabel *figure : std::as_const(m_figures))
        setLook(figure, look);
}
