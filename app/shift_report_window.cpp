/*
 * Shows the cut report in a dialog, as a table, two bar charts and notices, and can save it as CSV
 * or print it. The reading runs on a database thread: showReport posts a job for the chosen days,
 * and the answer comes back through the event loop to reportRead, which stores it in m_report and
 * fills the widgets. Saving and printing work from that stored report and read nothing anew. While
 * the window is visible a timer repeats the read, until one fails. openShiftReport is the entry
 * point; the constructor itself starts no read.
 */
#include "app/shift_report_window.h"

#include "app/shift_report_chart.h"
#include "core/handler_guard.h"
#include "core/station_timer.h"
#include "core/whole_file.h"
#include "database/database_thread.h"
#include "database/shift_report_reading.h"
#include "database/station_database.h"
#include "dialogs/glove_touch.h"

#include <QAbstractScrollArea>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The smaller side of anything a gloved finger touches, and the text size
// that goes with it.
constexpr int TouchPx = 56;
constexpr int TextPx = 20;

// The calendar of a date box: day cells and month arrows a glove can hit.
void makeCalendarTouchSized(QCalendarWidget *calendar)
{
    // Seven day columns of 72 px and eight rows of 56 px (month bar, weekday names, six weeks)
    // come to 504 x 448 px.
    calendar->setMinimumSize(7 * 72, 8 * TouchPx);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    for (QToolButton *button : calendar->findChildren<QToolButton *>())
        button->setMinimumSize(TouchPx, TouchPx);
    for (QAbstractScrollArea *area : calendar->findChildren<QAbstractScrollArea *>())
        sizeScrollBarsForGloves(area);
}

// A cell as the table shows it: date and time on two lines, so that every
// column fits a 1024 pixel wide screen without scrolling sideways.
QString tableText(const QString &cell)
{
    // The replacement works in place, so it needs a copy of the constant cell. Each space becomes
    // a line break: "17.01.2024 08:15" takes two lines, a caption of three words takes three.
    QString text = cell;
    return text.replace(u' ', u'\n');
}

// The captions broken into lines like the cells; the printout takes reportCaptions() unbroken.
QStringList tableCaptions()
{
    QStringList captions;
    for (const QString &caption : reportCaptions())
        captions << tableText(caption);
    return captions;
}

QPushButton *touchButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setMinimumSize(3 * TouchPx, TouchPx);
    return button;
}

// The chart drawn for the printout, wide and short like a page's strip.
QImage chartImage(const QString &title, const QList<ChartBar> &bars)
{
    // printTo shows the image 640 wide, about 0.36 of its size: the strip becomes some 185 high
    // and the 30 px text about 11.
    QImage image(1800, 520, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background has to be filled before anything is
    // drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    drawBarChart(painter, QRectF(image.rect()).adjusted(10, 10, -10, -10), title, bars);
    return image;
}

// One table row, with tag "td" for data and "th" for headings and totals. The cell is escaped, so
// "A<B" prints as written. Both values go into one arg() call: with chained calls a "%1" inside an
// order name would itself be replaced.
QString htmlRow(const QStringList &cells, const QString &tag)
{
    QString row = QStringLiteral("<tr>");
    for (const QString &cell : cells)
        row += QStringLiteral("<%1>%2</%1>").arg(tag, cell.toHtmlEscaped());
    return row + QStringLiteral("</tr>");
}

} // namespace

ShiftReportWindow::ShiftReportWindow(StationDatabase &database, OperatorMessages &messages, QWidget *parent)
    : QDialog(parent), m_database(database), m_messages(messages),
      m_chooseSaveFile([](QWidget *owner, const QString &suggestedName, const QString &filter) {
          // The default chooser gives an empty path when the operator cancels, and both saveCsv
          // and printReport take that as "do nothing".
          return QFileDialog::getSaveFileName(owner, QStringLiteral("Сохранить отчёт"), suggestedName, filter);
      }),
      m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("shiftReportWindow"));
    setWindowTitle(QStringLiteral("Отчёт о резах"));
    // One style sheet for the window and its calendars: a widget styled by a
    // sheet no longer takes its parent's font, so the size is set here too.
    setStyleSheet(QStringLiteral("* { font-size: %1px; }"
                                 "QDateEdit { padding: 0 6px; }"
                                 // the arrow that opens the calendar
                                 "QDateEdit::drop-down { width: %2px; }"
                                 "QScrollBar:vertical { width: %2px; }"
                                 "QScrollBar:horizontal { height: %2px; }")
                      .arg(TextPx)
                      .arg(TouchPx));

    fromDate = new QDateEdit(m_today);
    toDate = new QDateEdit(m_today);
    for (QDateEdit *edit : {fromDate, toDate}) {
        // Must come before calendarWidget() below: without the popup switched on Qt has no
        // calendar to return, and makeCalendarTouchSized uses its pointer unchecked.
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setMinimumSize(4 * TouchPx, TouchPx);
        makeCalendarTouchSized(edit->calendarWidget());
    }
    showButton = touchButton(QStringLiteral("Показать"));

    reportTable = new QTableWidget(0, int(reportCaptions().size()));
    reportTable->setHorizontalHeaderLabels(tableCaptions());
    reportTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    reportTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    reportTable->setSelectionMode(QAbstractItemView::SingleSelection);
    reportTable->verticalHeader()->hide();
    // The hidden header still sets the height of the rows, so each is tall enough for a glove.
    reportTable->verticalHeader()->setDefaultSectionSize(TouchPx);
    reportTable->horizontalHeader()->setMinimumHeight(TouchPx);
    // This form sets every column at once, so it has to come before the exception for column 0,
    // which it would otherwise overwrite.
    reportTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The order names take what the figures leave, so the table fills the window.
    reportTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    reportTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    sizeScrollBarsForGloves(reportTable);

    hourChart = new BarChartView;
    areaChart = new BarChartView;
    emptyNotice = new QLabel(noCutsText());
    unsizedNotice = new QLabel;
    unsizedNotice->setWordWrap(true);
    // Reasons are the installer's texts.
    breakageNotice = new QLabel;
    // As plain text a "<" or "&" in a reason shows as typed instead of being read as markup.
    breakageNotice->setTextFormat(Qt::PlainText);
    breakageNotice->setWordWrap(true);
    saveCsvButton = touchButton(QStringLiteral("Сохранить CSV…"));
    printButton = touchButton(QStringLiteral("Печать…"));
    closeButton = touchButton(QStringLiteral("Закрыть"));

    auto *span = new QHBoxLayout;
    span->addWidget(new QLabel(QStringLiteral("С")));
    span->addWidget(fromDate);
    span->addWidget(new QLabel(QStringLiteral("по")));
    span->addWidget(toDate);
    span->addWidget(showButton);
    span->addStretch(1);
    auto *charts = new QHBoxLayout;
    charts->addWidget(hourChart, 3);
    charts->addWidget(areaChart, 2);
    auto *actions = new QHBoxLayout;
    actions->addWidget(saveCsvButton);
    actions->addWidget(printButton);
    actions->addStretch(1);
    actions->addWidget(closeButton);
    // The widgets and inner layouts above were made without a parent; adding them to the dialog's
    // own layout makes the dialog their owner, which deletes them with itself.
    auto *rows = new QVBoxLayout(this);
    rows->addLayout(span);
    rows->addWidget(reportTable, 3);
    rows->addWidget(emptyNotice);
    rows->addWidget(unsizedNotice);
    rows->addWidget(breakageNotice);
    rows->addLayout(charts, 2);
    rows->addLayout(actions);

    m_reader = std::make_unique<DatabaseThread>(m_database, QStringLiteral("shift report"));
    m_refreshTimer = new StationTimer(RefreshMs, false, this);
    connectGuarded(m_refreshTimer, &StationTimer::timeout, this, m_messages, [this] { refreshFromTimer(); });
    connectGuarded(showButton, &QPushButton::clicked, this, m_messages, [this] { showReport(); });
    connectGuarded(saveCsvButton, &QPushButton::clicked, this, m_messages, [this] { saveCsv(); });
    connectGuarded(printButton, &QPushButton::clicked, this, m_messages, [this] { printReport(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

// A read still running ends first: its answer goes nowhere.
ShiftReportWindow::~ShiftReportWindow() = default;

// Asks for the chosen days and returns at once; the widgets change only when reportRead gets the
// answer. The span and the station name are worked out here and copied into the job, because the
// date boxes may be touched only on the window's thread.
void ShiftReportWindow::showReport()
{
    // refreshFromTimer compares against this day to notice that midnight has passed.
    m_today = QDate::currentDate();
    ++m_readsAsked;
    // The station's own pieces broken, wherever they were found.
    m_reader->post([this, span = reportSpan(fromDate->date(), toDate->date()),
                    cutBy = m_database.place().login.station](StationDatabase &database) {
        ShiftReport report;
        QString failure;
        try {
            report = readShiftReport(database, span, cutBy);
        } catch (const StationError &error) {
            // The exception is caught on the database thread and travels on as text; an empty text
            // tells reportRead that the read succeeded.
            failure = error.message();
        }
        // Queued with the window as context: the call runs on the window's thread, where widgets
        // may be changed, and Qt drops it if the window is gone by then. The report is captured by
        // value, since the job's own ends with the job.
        QMetaObject::invokeMethod(
            this, [this, report, failure] { reportRead(report, failure); }, Qt::QueuedConnection);
    });
}

void ShiftReportWindow::reportRead(const ShiftReport &report, const QString &failure)
{
    // Taken back for a failed read as well as a good one, so it stays in step with the increment
    // in showReport.
    --m_readsAsked;
    // A failing read stops the refresh, so that the error shows once;
    // "Показать" starts it again, and a good read keeps it going.
    m_refreshTimer->setEnabled(failure.isEmpty() && isVisible());
    if (!failure.isEmpty()) {
        // Returning here leaves m_report and the widgets as the last good read left them.
        m_messages.showError(failure);
        return;
    }
    m_report = report;
    fillTable();
    hourChart->setChart(hourChartTitle(), hourBars(m_report));
    areaChart->setChart(areaChartTitle(), areaBars(m_report));
    emptyNotice->setVisible(m_report.orders.isEmpty());
    unsizedNotice->setText(unsizedCutsText(m_report.total.unsizedCuts));
    unsizedNotice->setVisible(m_report.total.unsizedCuts > 0);
    breakageNotice->setVisible(!m_report.breakage.isEmpty());
    if (!m_report.breakage.isEmpty())
        breakageNotice->setText(breakageLine(m_report.breakage));
    // Emitted last, when table, charts and notices all show the new report; a failed read does not
    // emit it.
    emit reportShown();
}

// Cells are rewritten in place and the operator's order found again by name,
// so that a refresh neither drops the selection nor scrolls the table.
void ShiftReportWindow::fillTable()
{
    // The table selects single whole rows, so the first selected item is enough to tell the row.
    const QList<QTableWidgetItem *> selected = reportTable->selectedItems();
    const int previousRow = selected.isEmpty() ? -1 : selected.first()->row();
    const QString selectedOrder = previousRow < 0 ? QString() : reportTable->item(previousRow, 0)->text();
    const int verticalScroll = reportTable->verticalScrollBar()->value();
    const int horizontalScroll = reportTable->horizontalScrollBar()->value();

    QList<OrderSummary> lines = m_report.orders;
    // The totals form the last row, but only below at least one order: a span without cuts leaves
    // the table empty.
    if (!lines.isEmpty())
        lines << m_report.total;
    // Shrinking deletes the surplus rows with their items; growing adds rows without items, which
    // the loop below creates.
    reportTable->setRowCount(int(lines.size()));
    int selectedRow = -1;
    for (int row = 0; row < lines.size(); ++row) {
        const QStringList cells = reportCells(lines[row]);
        for (int column = 0; column < cells.size(); ++column) {
            QTableWidgetItem *item = reportTable->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                if (column > 0)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                reportTable->setItem(row, column, item);
            }
            // The order name stays whole: it finds the selection again.
            const QString text = column == 0 ? cells[column] : tableText(cells[column]);
            if (item->text() != text)
                item->setText(text);
        }
        if (!selectedOrder.isEmpty() && cells.first() == selectedOrder)
            selectedRow = row;
    }
    // If the chosen order was in row 2 and a new one now stands before it, selectedRow is 3 and
    // the selection moves there. In an unchanged row the selection has survived the rewriting; an
    // order no longer listed must be cleared, or its old row would show another one as chosen.
    if (selectedRow < 0)
        reportTable->clearSelection();
    else if (previousRow != selectedRow)
        reportTable->selectRow(selectedRow);
    // Restored last, since selecting a row can scroll the table. The scroll bar limits the value
    // itself if the table has become shorter.
    reportTable->verticalScrollBar()->setValue(verticalScroll);
    reportTable->horizontalScrollBar()->setValue(horizontalScroll);
}

void ShiftReportWindow::refreshFromTimer()
{
    // A read that waits on a slow database is not asked for again behind
    // itself.
    if (isReading())
        return;
    // A report that ends today goes on ending today after midnight, so that
    // a night shift sees its cuts past 00:00.
    const QDate today = QDate::currentDate();
    // With m_today and the end date both at 17.01, the first refresh on 18.01 moves the end to
    // 18.01; an end date of 15.01 stays, and the start date is never moved. The check has to
    // precede showReport, which overwrites m_today.
    if (today != m_today && toDate->date() == m_today)
        toDate->setDate(today);
    showReport();
}

void ShiftReportWindow::setSaveFileChooser(SaveFileChooser chooser)
{
    // The replacement must return an empty path for a cancelled choice, and it serves both the CSV
    // and the PDF file.
    m_chooseSaveFile = std::move(chooser);
}

QString ShiftReportWindow::suggestedFileName(const QString &suffix) const
{
    return reportFileName(fromDate->date(), toDate->date(), suffix);
}

void ShiftReportWindow::saveCsv()
{
    const QString path =
        m_chooseSaveFile(this, suggestedFileName(QStringLiteral("csv")), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    writeWholeFile(path, reportCsv(m_report), QStringLiteral("Отчёт не сохранён: %1.").arg(path));
}

void ShiftReportWindow::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    // The table's seven columns read best across the page.
    printer.setPageOrientation(QPageLayout::Landscape);
    // Without a printer Qt would print into a PDF file nobody named: the
    // operator chooses that file instead.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        const QString path =
            m_chooseSaveFile(this, suggestedFileName(QStringLiteral("pdf")), QStringLiteral("PDF (*.pdf)"));
        if (path.isEmpty())
            return;
        // With the format set explicitly, the file becomes a PDF even if the chosen name does not
        // end in .pdf.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    printTo(printer);
}

// Lays the stored report out as HTML and prints it to a printer already set up by the caller, be
// it paper or a PDF file.
void ShiftReportWindow::printTo(QPrinter &printer) const
{
    QString html = QStringLiteral("<h2>%1</h2><p>%2 — %3</p>")
                       .arg(windowTitle().toHtmlEscaped(), fromDate->date().toString(QStringLiteral("dd.MM.yyyy")),
                            toDate->date().toString(QStringLiteral("dd.MM.yyyy")));
    if (m_report.orders.isEmpty()) {
        html += QStringLiteral("<p>%1</p>").arg(noCutsText().toHtmlEscaped());
    } else {
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">");
        html += htmlRow(reportCaptions(), QStringLiteral("th"));
        for (const OrderSummary &order : m_report.orders)
            html += htmlRow(reportCells(order), QStringLiteral("td"));
        html += htmlRow(reportCells(m_report.total), QStringLiteral("th"));
        html += QStringLiteral("</table>");
    }
    if (m_report.total.unsizedCuts > 0)
        html += QStringLiteral("<p>%1</p>").arg(unsizedCutsText(m_report.total.unsizedCuts).toHtmlEscaped());
    // Independent of the orders: broken pieces are printed even for a span without cuts.
    if (!m_report.breakage.isEmpty()) {
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">");
        html += htmlRow(breakageCaptions(), QStringLiteral("th"));
        for (const BreakageSummary &line : m_report.breakage)
            html += htmlRow(breakageCells(line), QStringLiteral("td"));
        html += htmlRow(breakageCells(breakageTotal(m_report.breakage)), QStringLiteral("th"));
        html += QStringLiteral("</table>");
    }
    html +=
        QStringLiteral("<p><img src=\"chart:hours\" width=\"640\"></p><p><img src=\"chart:area\" width=\"640\"></p>");

    QTextDocument document;
    // The names must match the src values in the HTML exactly, as the document looks its images up
    // by them; they are added before setHtml so that they are there when asked for.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart:hours")),
                         chartImage(hourChartTitle(), hourBars(m_report)));
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart:area")),
                         chartImage(areaChartTitle(), areaBars(m_report)));
    document.setHtml(html);
    document.print(&printer);
}

void ShiftReportWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the window again also restarts a refresh that a failed read had stopped.
    m_refreshTimer->setEnabled(true);
}

void ShiftReportWindow::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    m_refreshTimer->setEnabled(false);
}

// A 1024 x 768 screen area gives 1000 x 720; on 1920 x 1080 the upper limits apply and give 1200 x
// 860.
QSize reportWindowSize(const QSize &available)
{
    // Room for the window frame, which the size does not include.
    return QSize(std::min(available.width() - 24, 1200), std::min(available.height() - 48, 860));
}

void openShiftReport(StationDatabase &database, OperatorMessages &messages, QWidget *parent)
{
    // One report window per parent: an open one is brought to the front with its dates and
    // selection untouched. Without a parent there is nothing to search, so each call opens another
    // window.
    if (auto *open = parent ? parent->findChild<ShiftReportWindow *>() : nullptr) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto *window = new ShiftReportWindow(database, messages, parent);
    // Closing deletes the window, so the next call finds none and starts afresh with today's
    // dates.
    window->setAttribute(Qt::WA_DeleteOnClose);
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    window->resize(reportWindowSize(screen->availableGeometry().size()));
    // The answer needs the event loop, so it is handled after show() below; reportRead then finds
    // the window visible and keeps the refresh running.
    window->showReport();
    window->show();
}
