#pragma once

#include <QDialog>

class QDateEdit;
class OperatorMessages;
class QLabel;
class QTableWidget;
class StationDatabase;

// The shift report inside the station: the days to cover, and per order the
// positions, cut, skipped, first and last cut, with the totals underneath.
class ShiftReportWindow : public QDialog
{
    Q_OBJECT
public:
    ShiftReportWindow(StationDatabase &database, OperatorMessages &messages, QWidget *parent = nullptr);

    QDateEdit *fromDate = nullptr;
    QDateEdit *toDate = nullptr;
    QTableWidget *reportTable = nullptr;
    QLabel *emptyNotice = nullptr;

    // Reads the record for the chosen days and fills the table.
    void showReport();

private:
    StationDatabase &m_database;
    OperatorMessages &m_messages;
};

// Opens the window modally over parent, showing today's cuts. A database
// failure shows in the error box and leaves the table empty.
void openShiftReport(StationDatabase &database, OperatorMessages &messages, QWidget *parent);
