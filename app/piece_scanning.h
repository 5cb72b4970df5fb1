#pragma once

#include "app/piece_view.h"
#include "app/scan_filter.h"
#include "database/database_thread.h"

#include <QObject>

#include <memory>

class OperatorMessages;
class OrderSequencer;
class OrderSession;
class StationDatabase;

// Scanning at the station: the application's key filter that tells a
// scanner from a person, and the view of each scanned piece with what the
// loaded job and the records know of it. The records are read on a thread of
// their own; the view shows the job's facts at once and the records' when
// they come. A scan changes no position: only the operator's touch in the
// view does, through the same request as a touch in the position list.
class PieceScanning : public QObject
{
    Q_OBJECT
public:
    PieceScanning(StationDatabase &database, QString station, OrderSession &session, OrderSequencer &sequencer,
                  OperatorMessages &messages, QWidget *window);
    ~PieceScanning() override;

    // The view, made at the first scan.
    PieceView &view();
    // Reads the records of the piece shown again (it was just booked broken).
    void lookAgain();

signals:
    // The operator touched "Бой" in the view for the piece.
    void breakageAsked(const PieceIdentity &piece);

private:
    void scanned(const ParsedPieceCode &code);
    void readRecords(const PieceFacts &facts);
    void recordsRead(PieceFacts facts);
    void makeCurrent();

    const QString m_station;
    OrderSession &m_session;
    OrderSequencer &m_sequencer;
    OperatorMessages &m_messages;
    QWidget *m_window;
    ScanFilter m_filter;
    DatabaseThread m_reader;
    std::unique_ptr<PieceView> m_view;
    std::optional<ParsedPieceCode> m_shown;
};
