#include "app/design_panel.h"
#include "app/main_window.h"
#include "workflow/workflow.h"

#include <QLabel>

// Between the saw buttons and the emergency-stop notice, where the design
// draws nothing.
void MainWindow::buildRecordLayout(DesignPanel *rightColumn)
{
    QFont progressFont = font();
    progressFont.setPixelSize(16);
    progressFont.setBold(true);
    m_orderProgress = rightColumn->place(new QLabel, QStringLiteral("orderProgress"), QRect(5, 440, 216, 20));
    m_orderProgress->setFont(progressFont);
    m_orderDoneNotice = rightColumn->place(new QLabel, QStringLiteral("orderDoneNotice"), QRect(5, 461, 216, 20));
    m_orderDoneNotice->setStyleSheet(QStringLiteral("color: #006400"));
}

void MainWindow::connectRecord()
{
    ProductionRecord &record = m_workflow.record;
    connect(&record, &ProductionRecord::progressChanged, m_orderProgress, &QLabel::setText);
    connect(&record, &ProductionRecord::orderDoneChanged, m_orderDoneNotice, &QLabel::setText);
}
