/*
 * Takes a scan from the key filter to the view in two passes. scanned() shows the job's facts at
 * once and posts the record lookup to the reader thread; the result comes back queued to
 * recordsRead(), which shows the piece again. m_shown names the piece on view and is how a late
 * result is recognised and dropped.
 */
#include "app/piece_scanning.h"

#include "core/handler_guard.h"
#include "core/station_error.h"
#include "workflow/order_sequencer.h"
#include "workflow/order_session.h"

PieceScanning::PieceScanning(StationDatabase &database, QString station, OrderSession &session,
                             OrderSequencer &sequencer, OperatorMessages &messages, QWidget *window)
    : m_station(std::move(station)), m_session(session), m_sequencer(sequencer), m_messages(messages), m_window(window),
      m_reader(database, QStringLiteral("piece records"))
{
    connectGuarded(&m_filter, &ScanFilter::pieceScanned, this, messages,
                   [this](const ParsedPieceCode &code) { scanned(code); });
    connectGuarded(&m_filter, &ScanFilter::strangeCodeScanned, this, messages, [this](const QString &text) {
        // With no piece shown, a record lookup still under way is dropped when it returns and
        // cannot replace the strange code.
        m_shown.reset();
        view().showStrangeCode(text);
    });
}

PieceScanning::~PieceScanning() = default;

PieceView &PieceScanning::view()
{
    if (!m_view) {
        m_view = std::make_unique<PieceView>(m_window);
        connectGuarded(m_view.get(), &PieceView::currentAsked, this, m_messages, [this] { makeCurrent(); });
        connect(m_view.get(), &PieceView::breakageAsked, this, &PieceScanning::breakageAsked);
    }
    return *m_view;
}

void PieceScanning::scanned(const ParsedPieceCode &code)
{
    m_shown = code;
    const PieceFacts facts = pieceFactsInJob(code, m_station, m_session);
    view().showPiece(facts);
    readRecords(facts);
}

void PieceScanning::lookAgain()
{
    // A closed view is left alone, because showing the result would open it again.
    if (m_shown && m_view && m_view->isVisible())
        readRecords(pieceFactsInJob(*m_shown, m_station, m_session));
}

void PieceScanning::readRecords(const PieceFacts &facts)
{
    // The facts are copied into the task, so the reader thread works on its own copy and touches
    // neither the session nor the view.
    m_reader.post([this, facts](StationDatabase &database) {
        PieceFacts read = facts;
        try {
            addRecordFacts(
                read, cutOfPiece(read.code, cutsOfPosition(database, read.code.orderSourcePrefix, read.code.position)),
                brokenPieceOf(database, read.code.code));
        } catch (const StationError &error) {
            // Both lookups run before addRecordFacts() is entered, so a throw leaves the job's
            // facts as they were. Marking the records as read lets the view show the failure
            // instead of the reading notice.
            read.recordsRead = true;
            read.recordsFailure = error.message();
        }
        QMetaObject::invokeMethod(
            this, [this, read] { recordsRead(read); }, Qt::QueuedConnection);
    });
}

void PieceScanning::recordsRead(PieceFacts facts)
{
    // A later scan has taken the view meanwhile.
    if (!m_shown || m_shown->code != facts.code.code)
        return;
    // The job may have changed while the records were read.
    const PieceFacts now = pieceFactsInJob(facts.code, m_station, m_session);
    // Only the index is renewed; name, length and identity stay as found for the scan.
    facts.jobIndex = now.jobIndex;
    view().showPiece(facts);
}

// Looked up again at the touch: an order loaded since the scan has other
// positions.
void PieceScanning::makeCurrent()
{
    if (!m_shown)
        return;
    const PieceFacts facts = pieceFactsInJob(*m_shown, m_station, m_session);
    if (facts.jobIndex >= 0)
        m_sequencer.goToPosition(facts.jobIndex);
}
