/*
 * Keeps a label's text and colour in step with the database state, redrawing it on each change the
 * supervisor signals. The database, supervisor and label are only referred to, so they must
 * outlive their use here.
 */
#include "app/database_indicator.h"

#include "database/database_supervisor.h"
#include "database/station_database.h"

#include <QLabel>

DatabaseIndicator::DatabaseIndicator(const StationDatabase &database, const DatabaseSupervisor &supervisor,
                                     QLabel *indicator, QObject *parent)
    : QObject(parent), m_database(database), m_supervisor(supervisor), m_indicator(indicator)
{
    connect(&supervisor, &DatabaseSupervisor::changed, this, &DatabaseIndicator::show);
    // Sets the label for the present state, before the first change arrives.
    show();
}

QString DatabaseIndicator::text(bool answering)
{
    return answering ? QStringLiteral("База данных") : QStringLiteral("База данных: нет");
}

void DatabaseIndicator::show()
{
    const bool answering = m_database.isConnected() && !m_supervisor.lost();
    m_indicator->setText(text(answering));
    m_indicator->setStyleSheet(answering ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
}
