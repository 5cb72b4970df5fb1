/*
 * Marks pieces of a small two-position order as broken and follows each booking to its row in
 * BROKEN_PIECES. A test gets a Line from start(), moves or cuts through the rig, takes a candidate
 * from the breakage owner and marks it, then waits on signals before reading the row back, because
 * the writer works from the event loop. The tests share one station database, job folder and
 * settings; init() empties the tables and removes the journal between them. A Line from
 * start(false) stands for the station after a restart, when only the database and the journal
 * carry anything over.
 */
#include "core/piece_code.h"
#include "database/broken_pieces.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "jobs/job_file.h"
#include "sequencing_rig.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"
#include "workflow/breakage.h"
#include "workflow/broken_piece_writer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Has to match the first field of JobText. With .txt added it also names the job file that
// initTestCase() writes and start() picks.
const QString Order = u"T1"_qs;
// The first line of JobText without its line break. Bookings must return it unchanged as
// orderLine, so the two have to be changed together.
const QString Comment = u"T1;6000;3210;1;4M1"_qs;

// Position 1 prints two label rows (two pieces), position 2 one.
const QByteArray JobText = "T1;6000;3210;1;4M1\r\n"
                           "1;X1000;600;0;0;0*A1#1000;600;T1;1;first;;;17.01.2024;;;;\r\n"
                           "*#1000;600;T1;1;second;;;17.01.2024;;;;\r\n"
                           "2;X1500;700;0;0;0#1500;700;T1;2;only;;;17.01.2024;;;;\r\n";

// Disconnected closes the connection; InsertsRefused keeps it open, so reads still work while a
// trigger makes each insert into BROKEN_PIECES fail.
enum class Fault
{
    Disconnected,
    InsertsRefused,
};

} // namespace

// The owner of breakage on the real workflow and a real station database:
// which pieces it offers, what it books, a piece marked twice, a database
// that cannot take the booking now, and the entry for a scanned piece.
class BreakageTest : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;
    // Declared before m_database: members are destroyed in reverse order, so the database object
    // goes before the station whose file it opened.
    TempStation m_station;
    QTemporaryDir m_jobs;
    StationDatabase m_database;
    StationSettings m_settings;

    // The workflow with the job imported and its order loaded, and the
    // breakage owner with a writer of its own.
    struct Line
    {
        // The order of these members matters: breakage is built on the writer and on the rig's
        // session and record, and reverse destruction takes it down before either of them.
        std::unique_ptr<SequencingRig> rig;
        std::unique_ptr<BrokenPieceWriter> writer;
        std::unique_ptr<Breakage> breakage;
        QList<QList<BreakageCandidate>> offered;

        OrderSession &session() const { return rig->workflow.session; }
        // The saw cut the piece of the position at index, as the cycle monitor books it.
        void cut(int index) const
        {
            rig->handle([this, index] { rig->workflow.sequencer.goToPosition(index); });
            session().pieceLoweredAtCurrent();
            // The optional from takePiece() is dereferenced unchecked, so pieceLoweredAtCurrent()
            // has to come first to fill it.
            rig->workflow.record.pieceCut(*session().takePiece(), 10000);
        }
        // The first candidate of the latest offer. An empty offer gives a default candidate, but
        // last() needs at least one offer to have arrived.
        BreakageCandidate only() const { return offered.last().value(0); }
    };

    // With import, the job file comes in through the job button, as the operator would pick it.
    // Without it, the job already stored in the database is shown and its first order opened,
    // which is how a test comes back after a restart; an earlier start() must have imported it.
    std::unique_ptr<Line> start(bool import = true)
    {
        auto line = std::make_unique<Line>();
        line->rig = std::make_unique<SequencingRig>(m_station.dir(), m_database, m_settings);
        if (import) {
            line->rig->dialogChoice = QDir(m_jobs.path()).filePath(Order + u".txt"_qs);
            line->rig->pressJobButton();
        } else {
            line->rig->handle([&line] { line->rig->workflow.jobs.showStoredJob(); });
            line->rig->handle([&line] { line->rig->workflow.sequencer.openOrder(0); });
        }
        line->writer = std::make_unique<BrokenPieceWriter>(m_database, journalPath());
        line->breakage = std::make_unique<Breakage>(line->session(), line->rig->workflow.record, *line->writer,
                                                    line->rig->startFolder, line->rig->messages);
        // The lambda keeps a raw pointer because the unique_ptr is handed to the caller while the
        // Line itself stays where it is. With breakage as the context, the connection ends no
        // later than the Line.
        connect(line->breakage.get(), &Breakage::choiceWanted, line->breakage.get(),
                [raw = line.get()](const QList<BreakageCandidate> &candidates) { raw->offered << candidates; });
        line->writer->start();
        return line;
    }

    // Lies in the station's folder rather than in the Line, so a new writer finds what an earlier
    // one left waiting.
    QString journalPath() const { return QDir(m_station.dir()).filePath(u"broken-journal.txt"_qs); }

    // Counts the rows themselves, so a booking that is missing (0) or written twice (2) shows up.
    int booked(const QString &code)
    {
        return m_database.openQuery(u"select count(*) from BROKEN_PIECES where PIECE_CODE = ?"_qs, {code})
            .value(0)
            .value(0)
            .toInt();
    }

    // The key under which a piece is booked. num counts from 1 as in the job file, while cut() and
    // goToPosition() take an index from 0: after cut(0), the second piece has codeOf(line, 1, 2).
    QString codeOf(const Line &line, int num, int copy) const
    {
        return pieceCode({line.rig->startFolder.stationName(), line.session().order().fingerprint, num, copy});
    }

    // Marks the piece broken and waits until its booking is written.
    static void markAndWait(Line &line, const BreakageCandidate &candidate, int copy, const QString &reason)
    {
        // wait() counts only signals that arrive after it begins. The helper therefore relies on
        // pieceBooked coming from the event loop and not from inside markBroken().
        QSignalSpy written(line.breakage.get(), &Breakage::pieceBooked);
        line.breakage->markBroken(candidate, copy, reason);
        QVERIFY(written.wait());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_station.isValid(), qPrintable(m_station.error()));
        QFile job(QDir(m_jobs.path()).filePath(Order + u".txt"_qs));
        QVERIFY(job.open(QIODevice::WriteOnly));
        job.write(JobText);
        job.close();
        // arm is the station name that bookings carry as markedBy and that goes into the piece
        // codes. break_reasons contains padding, an empty entry and a repeat, which reasons() has
        // to reduce to two entries.
        m_station.writeIni(u"[MAIN]\r\narm=Станок 1\r\nsmeschenie=0\r\npatch="_qs + m_jobs.path() +
                           u"\r\nbreak_reasons= Трещина ;Скол;;Трещина\r\n"_qs);
        m_database.connect(m_station.databasePath());
        loadStationSettings(m_database, m_settings);
    }

    // Qt Test runs this before each test and each data row. The rows of markedTwice() all book
    // position 2, copy 1, so a leftover row would turn the first marking into a repeat. The
    // statements need an open connection, so a test that disconnects must connect again.
    void init()
    {
        m_database.runStatement(u"delete from BROKEN_PIECES"_qs);
        m_database.runStatement(u"delete from CUTS"_qs);
        QFile::remove(journalPath());
    }

    // The last piece cut comes first, the current one after it, each once.
    void offersTheLastCutAndTheCurrentPiece()
    {
        std::unique_ptr<Line> line = start();
        const auto kinds = [&line] {
            QStringList kinds;
            for (const BreakageCandidate &candidate : line->breakage->candidates())
                kinds << candidate.kind + u": "_qs + pieceDescription(candidate.piece, candidate.copies);
            return kinds;
        };
        QCOMPARE(kinds(), QStringList{u"Текущая: Заказ T1, поз. 1, 1000 × 600 мм, 2 экз."_qs});
        line->cut(0);
        // The order still stands at position 1, so the last cut and the current piece are the same
        // one, and it is listed under the first kind only.
        QCOMPARE(kinds(), QStringList{u"Последняя порезанная: Заказ T1, поз. 1, 1000 × 600 мм, 2 экз."_qs});
        line->rig->handle([&line] { line->rig->workflow.sequencer.goToPosition(1); });
        // Position 1 has two label rows, so its text gives the number of copies; position 2 has
        // one, so its text names copy 1.
        QCOMPARE(kinds(), (QStringList{u"Последняя порезанная: Заказ T1, поз. 1, 1000 × 600 мм, 2 экз."_qs,
                                       u"Текущая: Заказ T1, поз. 2, 1500 × 700 мм, экз. 1"_qs}));
        // The offer is delivered within this call, which is why the checks below need no wait.
        line->breakage->chooseBreakage();
        QCOMPARE(line->offered.size(), 1);
        QCOMPARE(line->offered.last().size(), 2);
        // The installer's list, blanks and repeats left out.
        QCOMPARE(line->breakage->reasons(), (QStringList{u"Трещина"_qs, u"Скол"_qs}));
        QCOMPARE(line->rig->messages.total(), 0);
    }

    // The booking carries the code the sticker printed, the sizes, the
    // reason and the lines a remake needs; the cut stays booked, and the
    // position is not done any more.
    void bookedBesideTheCutWithItsJobLines()
    {
        std::unique_ptr<Line> line = start();
        line->cut(0);
        QCOMPARE(line->session().cutCount(), 1);
        QSignalSpy progress(&line->rig->workflow.record, &ProductionRecord::progressChanged);
        markAndWait(*line, line->breakage->candidates().first(), 2, u"Трещина"_qs);

        const std::optional<BrokenPiece> piece = brokenPieceOf(m_database, codeOf(*line, 1, 2));
        QVERIFY(piece);
        QCOMPARE(piece->markedBy, u"Станок 1"_qs);
        QCOMPARE(piece->station, u"Станок 1"_qs);
        QCOMPARE(piece->orderName, Order);
        QCOMPARE(piece->orderSource, line->session().order().fingerprint);
        QCOMPARE(piece->positionNum, 1);
        QCOMPARE(piece->copy, 2);
        QCOMPARE(piece->targetMm, 1000.0);
        QCOMPARE(piece->widthMm, 600.0);
        QCOMPARE(piece->reason, u"Трещина"_qs);
        QCOMPARE(piece->orderLine, Comment);
        // Read back by the import, the lines are that piece: its position and
        // its own (second) label row.
        QCOMPARE(piece->pieceLines.size(), 1);
        const JobFile remade =
            parseJobFile(u"R.txt"_qs, (piece->orderLine + u"\r\n"_qs + piece->pieceLines.first()).toLocal8Bit());
        QCOMPARE(remade.positions.size(), 1);
        QCOMPARE(remade.positions.first().k.at(1), 1000.0);
        QCOMPARE(remade.positions.first().stickerMark, u"A1"_qs);
        QCOMPARE(remade.labels.size(), 1);
        // Counted from 0, field 4 of "1000;600;T1;1;second" is the text that tells the two label
        // rows apart. Copy 2 was marked, so the row with "second" must be the one kept.
        QCOMPARE(remade.labels.first().fields.at(4), u"second"_qs);

        // The cut is written by the rig's own writer, independently of the booking, so its row may
        // arrive later; the compare retries until it does.
        QTRY_COMPARE(m_database
                         .openQuery(u"select count(*) from CUTS where ORDER_NAME = ? and POSITION_NUM = 1 and "
                                    "OUTCOME = 'cut'"_qs,
                                    {Order})
                         .value(0)
                         .value(0)
                         .toInt(),
                     1);
        QCOMPARE(line->session().cutCount(), 0);
        QCOMPARE(line->session().positions().at(0).brokenReason, u"Трещина"_qs);
        // One of two positions was done after the cut. The broken piece takes position 1 back, so
        // the progress reads 0 of 2 although the CUTS row stays.
        QCOMPARE(progress.last().at(0).toString(), orderProgressText(0, 2));
        QVERIFY(!QFile::exists(journalPath()) || QFile(journalPath()).size() == 0);
    }

    // A piece already booked broken: one message, nothing booked again,
    // the row keeps the first booking's reason.
    void markedTwice_data()
    {
        // Says where the first booking is when the second marking comes: still with the writer,
        // already written by a Line since replaced, or put straight into the table under another
        // station's name.
        QTest::addColumn<QString>("before");
        QTest::newRow("here, still waiting") << u"waiting"_qs;
        QTest::newRow("here, before a restart") << u"restart"_qs;
        QTest::newRow("at another station") << u"elsewhere"_qs;
    }
    void markedTwice()
    {
        QFETCH(QString, before);
        std::unique_ptr<Line> line = start();
        const QString code = codeOf(*line, 2, 1);
        line->rig->handle([&line] { line->rig->workflow.sequencer.goToPosition(1); });
        // Held by value, because the restart row destroys the Line it came from and marks it again
        // on the new one.
        const BreakageCandidate current = line->breakage->candidates().first();
        if (before == u"waiting"_qs) {
            line->breakage->markBroken(current, 1, u"Трещина"_qs);
        } else if (before == u"restart"_qs) {
            markAndWait(*line, current, 1, u"Трещина"_qs);
            // Reset before start(), as a plain assignment would build the new Line while the old
            // one, with its writer on the same journal, was still alive.
            line.reset();
            line = start(false);
        } else {
            BrokenPiece elsewhere = current.piece;
            elsewhere.pieceCode = code;
            elsewhere.markedBy = u"Станок 2"_qs;
            elsewhere.markedAt = QDateTime::currentDateTime();
            elsewhere.reason = u"Трещина"_qs;
            QVERIFY(writeBrokenPiece(m_database, elsewhere));
        }
        line->breakage->markBroken(current, 1, u"Скол"_qs);
        // In the "elsewhere" row only the database knows of the first booking, so the message may
        // need the event loop to run; hence the retry.
        QTRY_COMPARE(line->rig->messages.messages.size(), 1);
        QVERIFY2(line->rig->messages.messages.first().startsWith(u"Деталь уже отмечена как бой"_qs),
                 qPrintable(line->rig->messages.messages.first()));
        QVERIFY(line->rig->messages.messages.first().contains(u"поз. 2"_qs));
        // In the "waiting" row the first booking may not be in the table yet, so the rows are
        // counted only once the writer holds nothing.
        QTRY_COMPARE(line->writer->waitingCount(), 0);
        QCOMPARE(booked(code), 1);
        QCOMPARE(brokenPieceOf(m_database, code)->reason, u"Трещина"_qs);
        QCOMPARE(line->session().positions().at(1).brokenReason, u"Трещина"_qs);
    }

    // A database that cannot take the booking now: the booking waits in the
    // journal, retried, across a restart too, and is written once when the
    // database takes it again.
    void waitsUntilTheDatabaseTakesIt_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("restart");
        QTest::newRow("disconnected") << Fault::Disconnected << false;
        QTest::newRow("inserts refused") << Fault::InsertsRefused << false;
        QTest::newRow("disconnected, station restarted meanwhile") << Fault::Disconnected << true;
        QTest::newRow("inserts refused, station restarted meanwhile") << Fault::InsertsRefused << true;
    }
    void waitsUntilTheDatabaseTakesIt()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, restart);
        std::unique_ptr<Line> line = start();
        line->cut(0);
        const BreakageCandidate lastCut = line->breakage->candidates().first();
        const QString code = codeOf(*line, 1, 1);
        if (fault == Fault::Disconnected) {
            m_database.disconnect();
        } else {
            // The exception has to exist before the trigger that raises it. Below they are dropped
            // in the opposite order, since the trigger depends on the exception.
            m_database.runStatement(u"CREATE EXCEPTION BROKEN_CLOSED 'closed for the test'"_qs);
            m_database.runStatement(u"CREATE TRIGGER BROKEN_CLOSED FOR BROKEN_PIECES ACTIVE BEFORE INSERT "
                                    "POSITION 1 AS BEGIN EXCEPTION BROKEN_CLOSED; END"_qs);
        }
        // Held by pointer so that the restart branch can replace it with a spy on the new writer.
        auto failed = std::make_unique<QSignalSpy>(line->writer.get(), &BrokenPieceWriter::writeFailed);
        line->breakage->markBroken(lastCut, 1, u"Царапина"_qs);
        QVERIFY(failed->wait());
        // The row shows it at once: the operator need not wait for the database.
        QCOMPARE(line->session().positions().at(0).brokenReason, u"Царапина"_qs);
        // Retries follow the virtual clock, so one period forward brings the second failure
        // without real waiting. The booking must still count as one waiting entry, not two.
        m_clock.advance(BrokenPieceWriter::RetryEveryMs);
        QTRY_COMPARE(failed->size(), 2);
        QCOMPARE(line->writer->waitingCount(), 1);
        QTRY_VERIFY(QFile(journalPath()).size() > 0);

        if (restart) {
            failed.reset();
            line->breakage.reset();
            // The new writer is built before the assignment destroys the old one, so it reads the
            // journal while that one still exists. It is not started yet: waitingCount() and
            // holds() show what construction alone took from the file.
            line->writer = std::make_unique<BrokenPieceWriter>(m_database, journalPath());
            QCOMPARE(line->writer->waitingCount(), 1);
            QVERIFY(line->writer->holds(code));
            failed = std::make_unique<QSignalSpy>(line->writer.get(), &BrokenPieceWriter::writeFailed);
            line->writer->start();
            QVERIFY(failed->wait());
        }
        QSignalSpy recovered(line->writer.get(), &BrokenPieceWriter::allWritten);
        QSignalSpy written(line->writer.get(), &BrokenPieceWriter::written);
        if (fault == Fault::Disconnected) {
            m_database.connect(m_station.databasePath());
        } else {
            m_database.runStatement(u"DROP TRIGGER BROKEN_CLOSED"_qs);
            m_database.runStatement(u"DROP EXCEPTION BROKEN_CLOSED"_qs);
        }
        // Mending the database writes nothing by itself; the booking goes out at the next retry,
        // which the clock brings on below.
        QCOMPARE(booked(code), 0);
        m_clock.advance(BrokenPieceWriter::RetryEveryMs);
        QVERIFY(recovered.wait());
        QCOMPARE(written.size(), 1);
        QCOMPARE(line->writer->waitingCount(), 0);
        QCOMPARE(booked(code), 1);
        QCOMPARE(brokenPieceOf(m_database, code)->reason, u"Царапина"_qs);
        QCOMPARE(brokenPieceOf(m_database, code)->orderLine, Comment);
        QTRY_VERIFY(!QFile::exists(journalPath()));
        m_clock.advance(BrokenPieceWriter::RetryEveryMs);
        QCOMPARE(booked(code), 1);
    }

    // A scanned piece: one of the loaded order's goes through the same
    // choice, with its copy; one this station does not hold is told; one
    // whose record the scanner knows is booked from it, without job lines.
    void scannedPiece()
    {
        std::unique_ptr<Line> line = start();
        const QString station = line->rig->startFolder.stationName();
        const QString source = line->session().order().fingerprint;

        line->breakage->chooseBreakageOf(PieceIdentity{station, source, 1, 2});
        QCOMPARE(line->offered.size(), 1);
        QCOMPARE(line->only().kind, u"Отсканированная"_qs);
        QCOMPARE(line->only().piece.copy, 2);
        QCOMPARE(line->only().copies, 2);
        markAndWait(*line, line->only(), line->only().piece.copy, u"Скол"_qs);
        QCOMPARE(booked(codeOf(*line, 1, 2)), 1);
        QCOMPARE(brokenPieceOf(m_database, codeOf(*line, 1, 2))->pieceLines.size(), 1);

        // Each identity misses in one field: copy 3 where position 1 has two pieces, position 9 in
        // an order of two, and the right order under another station's name.
        for (const PieceIdentity &unknown : {PieceIdentity{station, source, 1, 3}, PieceIdentity{station, source, 9, 1},
                                             PieceIdentity{u"Станок 2"_qs, source, 1, 1}}) {
            line->rig->messages.clear();
            line->breakage->chooseBreakageOf(unknown);
            QTRY_COMPARE(line->rig->messages.messages.size(), 1);
            QVERIFY(line->rig->messages.messages.first().contains(pieceCode(unknown)));
        }
        // Still the one offer from before: unknown pieces lead to a message and never open the
        // choice.
        QCOMPARE(line->offered.size(), 1);

        BrokenPiece recorded;
        recorded.station = u"Станок 2"_qs;
        recorded.orderName = u"240117"_qs;
        recorded.orderSource = u"0123456789abcdef"_qs;
        recorded.positionNum = 4;
        recorded.copy = 1;
        recorded.targetMm = 812.5;
        line->breakage->chooseBreakageOf(recorded);
        QCOMPARE(line->offered.size(), 2);
        QCOMPARE(line->only().piece.orderName, u"240117"_qs);
        markAndWait(*line, line->only(), 1, u"Трещина"_qs);
        const QString code = pieceCode({u"Станок 2"_qs, u"0123456789abcdef"_qs, 4, 1});
        // The code is made with the piece's own station, Станок 2, while markedBy names the
        // station that did the marking, Станок 1.
        QCOMPARE(brokenPieceOf(m_database, code)->markedBy, u"Станок 1"_qs);
        QCOMPARE(brokenPieceOf(m_database, code)->pieceLines, QStringList());
        // Another station's piece changes nothing of this order.
        QCOMPARE(line->session().positions().at(1).brokenReason, QString());
    }

    // After a restart the loaded order shows its broken pieces again, also
    // one another station booked of this station's piece.
    void brokenPiecesShownAfterARestart()
    {
        std::unique_ptr<Line> line = start();
        line->cut(0);
        line->cut(1);
        markAndWait(*line, line->breakage->candidates().first(), 1, u"Скол"_qs);
        // Borrows the order's fields from a position 2 candidate; code, position and copy are then
        // replaced so that the row stands for position 1, copy 2.
        BrokenPiece elsewhere = line->breakage->candidates().first().piece;
        QCOMPARE(elsewhere.positionNum, 2);
        elsewhere.pieceCode = codeOf(*line, 1, 2);
        elsewhere.positionNum = 1;
        elsewhere.copy = 2;
        elsewhere.markedBy = u"Закалка"_qs;
        elsewhere.markedAt = QDateTime::currentDateTime();
        elsewhere.reason = u"Трещина"_qs;
        QVERIFY(writeBrokenPiece(m_database, elsewhere));
        line.reset();

        line = start(false);
        QCOMPARE(line->session().positions().size(), 2);
        QCOMPARE(line->session().positions().at(0).brokenReason, u"Трещина"_qs);
        QCOMPARE(line->session().positions().at(1).brokenReason, u"Скол"_qs);
        // The cut flag survives the breakage, but cutCount() leaves broken positions out: two cut,
        // two broken, none counted.
        QCOMPARE(line->session().positions().at(1).cut, true);
        QCOMPARE(line->session().cutCount(), 0);
    }
};

// A QCoreApplication is enough here: the rig records messages, stickers and pictures instead of
// showing them, and QImage works without a GUI application.
QTEST_GUILESS_MAIN(BreakageTest)
#include "tst_breakage.moc"
