/*
 * Builds two initially empty labels for the order's progress and completion, then ties them to the
 * production record, whose signals write their text straight into them.
 */
#include "app/main_window.h"
#include "workflow/workflow.h"

#include <QBoxLayout>
#include <QLabel>

// Under the saw buttons: how much of the order is cut, and that it is done.
QWidget *MainWindow::buildRecordLines()
{
    auto *lines = new QWidget;
    lines->setObjectName(QStringLiteral("recordLines"));
    auto *layout = new QVBoxLayout(lines);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_orderProgress = new QLabel;
    m_orderProgress->setObjectName(QStringLiteral("orderProgress"));
    QFont progressFont = m_orderProgress->font();
    progressFont.setBold(true);
    m_orderProgress->setFont(progressFont);
    // Only registers the size: MainWindowLook::apply sets it later, keeping the bold. At scale 1.5
    // the 16 becomes 24 pixels.
    m_look.font(m_orderProgress, 16);
    m_orderDoneNotice = new QLabel;
    m_orderDoneNotice->setObjectName(QStringLiteral("orderDoneNotice"));
    m_orderDoneNotice->setStyleSheet(QStringLiteral("color: #006400"));
    m_look.font(m_orderDoneNotice, 15);
    for (QLabel *line : {m_orderProgress, m_orderDoneNotice}) {
        line->setTextFormat(Qt::PlainText); // order names come from the job file
        line->setWordWrap(true);
        // The ignored width hint keeps a long order name from widening the right column; it wraps
        // instead.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(line);
    }
    return lines;
}

// Call after buildRecordLines, since both labels must exist as receivers.
void MainWindow::connectRecord()
{
    ProductionRecord &record = m_workflow.record;
    connect(&record, &ProductionRecord::progressChanged, m_orderProgress, &QLabel::setText);
    connect(&record, &ProductionRecord::orderDoneChanged, m_orderDoneNotice, &QLabel::setText);
}
