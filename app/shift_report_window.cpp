#include "app/shift_report_window.h"

#include "app/shift_report.h"
#include "core/handler_guard.h"
#include "database/cut_record.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ShiftReportWindow::ShiftReportWindow(StationDatabase &database, OperatorMessages &messages, QWidget *parent)
    : QDialog(parent), m_database(database), m_messages(messages)
{
    setObjectName(QStringLiteral("shiftReportWindow"));
    setWindowTitle(QStringLiteral("Отчёт о резах"));
    resize(820, 480);
    const QDate today = QDate::currentDate();
    fromDate = new QDateEdit(today);
    toDate = new QDateEdit(today);
    for (QDateEdit *edit : {fromDate, toDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    auto *showButton = new QPushButton(QStringLiteral("Показать"));
    reportTable = new QTableWidget(0, int(reportCaptions().size()));
    reportTable->setHorizontalHeaderLabels(reportCaptions());
    reportTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    reportTable->verticalHeader()->hide();
    reportTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    emptyNotice = new QLabel(noCutsText());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);

    auto *span = new QHBoxLayout;
    span->addWidget(new QLabel(QStringLiteral("С")));
    span->addWidget(fromDate);
    span->addWidget(new QLabel(QStringLiteral("по")));
    span->addWidget(toDate);
    span->addWidget(showButton);
    span->addStretch(1);
    auto *rows = new QVBoxLayout(this);
    rows->addLayout(span);
    rows->addWidget(reportTable, 1);
    rows->addWidget(emptyNotice);
    rows->addWidget(buttons);

    connectGuarded(showButton, &QPushButton::clicked, this, m_messages, [this] { showReport(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ShiftReportWindow::showReport()
{
    const ReportSpan span = reportSpan(fromDate->date(), toDate->date());
    const ShiftReport report = summariseCuts(readCutEntries(m_database, span.from, span.to));
    QList<OrderSummary> lines = report.orders;
    if (!lines.isEmpty())
        lines << report.total;
    reportTable->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        const QStringList cells = reportCells(lines[row]);
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            reportTable->setItem(row, column, item);
        }
    }
    emptyNotice->setVisible(report.orders.isEmpty());
}

void openShiftReport(StationDatabase &database, OperatorMessages &messages, QWidget *parent)
{
    ShiftReportWindow window(database, messages, parent);
    runGuarded(messages, [&window] { window.showReport(); });
    // Only a close button: the window has no outcome to act on.
    window.exec();
}
