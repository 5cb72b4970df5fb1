#pragma once

#include "database/shift_report.h"

#include <QDialog>

#include <functional>
#include <memory>

class BarChartView;
class DatabaseThread;
class OperatorMessages;
class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;
class QTableWidget;
class StationDatabase;
class StationTimer;

// The shift report inside the station: the days to cover, per order the
// positions, cut, skipped, first and last cut and the area cut, with the
// totals underneath; the pieces marked broken per reason in a line under
// them; the cuts per hour and the area per order as charts.
// It reads the record again every few seconds while it is shown, so that it
// follows the line, and saves the report as CSV or prints it. The record is
// read on a thread of its own: a slow database never holds up the station.
class ShiftReportWindow : public QDialog
{
    Q_OBJECT
public:
    // Asks where to save a file, offering suggestedName of the type filter;
    // empty when the operator cancels.
    using SaveFileChooser =
        std::function<QString(QWidget *parent, const QString &suggestedName, const QString &filter)>;

    ShiftReportWindow(StationDatabase &database, OperatorMessages &messages, QWidget *parent = nullptr);
    ~ShiftReportWindow() override;

    // Between two reads of the record while the window is shown.
    static constexpr int RefreshMs = 5000;

    QDateEdit *fromDate = nullptr;
    QDateEdit *toDate = nullptr;
    QPushButton *showButton = nullptr;
    QTableWidget *reportTable = nullptr;
    BarChartView *hourChart = nullptr;
    BarChartView *areaChart = nullptr;
    QLabel *emptyNotice = nullptr;
    QLabel *unsizedNotice = nullptr;
    QLabel *breakageNotice = nullptr;
    QPushButton *saveCsvButton = nullptr;
    QPushButton *printButton = nullptr;
    QPushButton *closeButton = nullptr;

    // Has the record for the chosen days read and shows it when it comes
    // (reportShown), keeping the operator's selected order and the table's
    // scroll position; a failed read shows in the error box.
    void showReport();
    const ShiftReport &report() const { return m_report; }
    // Whether a read asked for has not come back yet.
    bool isReading() const { return m_readsAsked > 0; }

    void setSaveFileChooser(SaveFileChooser chooser);
    // Saves the report shown as a CSV file the operator chooses.
    void saveCsv();
    // Prints the report shown on the system's printer the operator chooses,
    // or into a PDF file when the system has no printer.
    void printReport();
    // The report shown, its charts under the table, on printer's pages.
    void printTo(QPrinter &printer) const;

signals:
    void reportShown();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fillTable();
    void reportRead(const ShiftReport &report, const QString &failure);
    void refreshFromTimer();
    QString suggestedFileName(const QString &suffix) const;

    StationDatabase &m_database;
    OperatorMessages &m_messages;
    SaveFileChooser m_chooseSaveFile;
    StationTimer *m_refreshTimer = nullptr;
    std::unique_ptr<DatabaseThread> m_reader;
    int m_readsAsked = 0; // and not come back yet
    ShiftReport m_report;
    QDate m_today;
};

// The window's size on a screen whose free area is available: as much of it
// as the report can use, never more.
QSize reportWindowSize(const QSize &available);

// Shows the report over parent with today's cuts, or brings the one already
// open to the front. The window is not modal: the station goes on polling
// and cutting while it is open. A database failure shows in the error box.
void openShiftReport(StationDatabase &database, OperatorMessages &messages, QWidget *parent);
