/*
 * Drives one station, set up once in initTestCase, against a simulated axis and checks that a
 * piece marked broken is booked once and shown everywhere it should be. Touches go in through the
 * real buttons and saw signals through the simulator's input; results are read from the dialog,
 * the session, the database and the remake file. Bookings arrive some time after the touch, so the
 * checks wait for them. The test slots run in their declared order and share the station, so the
 * second starts from the position and the booking left by the first.
 */
#include "core/event_log.h"
#include "core/piece_code.h"
#include "database/broken_pieces.h"
#include "dialogs/breakage_dialog.h"
#include "jobs/job_file.h"
#include "jobs/remake_files.h"
#include "labels/sticker_piece.h"
#include "sample_job_window.h"
#include "tests/dialogs/touch_checks.h"
#include "tests/support/recording_messages.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"
#include "workflow/position_texts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

// A piece marked broken through the real main window of a station on the
// axis simulator: the "Бой" button, the choice of piece, copy and reason,
// and what the station then holds and shows.
class TestBreakageWindow : public QObject
{
    Q_OBJECT

    TempStation m_folder;
    SimulatorProcess m_simulator;
    RecordingMessages m_messages;
    EventLog m_events;
    // Declared last so that it is destroyed first: the station holds references to the messages
    // and the event log, and talks to the simulator's device. It is null until initTestCase has
    // started it.
    std::unique_ptr<Station> m_station;

    Station &station() const { return *m_station; }
    // Counts the entries equal to the whole command. The log also holds earlier traffic, so a test
    // notes the count before it acts and waits for it to rise.
    qsizetype logged(const QString &command) const { return m_simulator.loggedTexts().count(command); }

    // Clicks the button and waits until the dialog exists and is visible. QTRY_VERIFY returns
    // without a value when it fails, which this function cannot do, so it sits in a lambda of its
    // own; the failure is recorded and the caller still gets a pointer, null if no dialog was
    // found.
    BreakageDialog *openChoice() const
    {
        mainControl<QToolButton>(station(), "breakButton").click();
        BreakageDialog *dialog = nullptr;
        [&] { QTRY_VERIFY((dialog = station().mainWindow.findChild<BreakageDialog *>()) && dialog->isVisible()); }();
        return dialog;
    }

    static QPushButton &button(const BreakageDialog *dialog, const QString &name)
    {
        return namedControl<QPushButton>(*dialog, name);
    }

    // Finds the button by the text the operator reads, not by its number, and fails the test if no
    // button has it.
    static void chooseReason(const BreakageDialog *dialog, const QString &reason)
    {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == reason) {
                button->click();
                return;
            }
        }
        QFAIL(qPrintable(u"no reason button "_qs + reason));
    }

    // Takes the first column of the first row as a number, which suits the count queries below.
    int scalar(const QString &sql, const QVariantList &values) const
    {
        return station().database.openQuery(sql, values).value(0).value(0).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_folder.isValid(), qPrintable(m_folder.error()));
        QVERIFY2(m_simulator.error().isEmpty(), qPrintable(m_simulator.error()));
        m_folder.isql(QStringLiteral("update variables set var_str = '%1' where kods = 'COMPORT';\ncommit;")
                          .arg(m_simulator.device()));
        // Stickers as PDF files: no printer is needed.
        QFile ini(m_folder.path(u"Korvel.INI"_qs));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("printer=printed/\r\n");
        // Closing flushes the appended line to disk before the station starts.
        ini.close();
        m_station = startWithSampleJob(m_folder.dir(), m_messages, m_events);
        m_station->show();
        QVERIFY(settleScheduler(m_station->scheduler));
        QVERIFY(importJob(*m_station));
        QVERIFY(settleScheduler(m_station->scheduler));
        // The simulated saw steps need an axis that answers, so setup ends only when the link
        // does.
        QTRY_COMPARE_WITH_TIMEOUT(m_station->linkSupervisor.state(), LinkSupervisor::LinkState::Answering, 5000);
    }

    // The piece cut last, second of its position's two label rows, marked
    // broken with a touch on its copy and one on the reason: booked under
    // the code its sticker printed, beside its cut, and shown in its row and
    // the order's progress; a second marking is told and booked nowhere.
    void lastCutPieceMarkedBroken()
    {
        OrderSession &session = station().workflow.session;
        int index = 0;
        // Stops at the first position with at least two label rows. If there is none, index ends
        // at size() and the check below fails; that check also demands a following position,
        // because the station must have one to move on to after the cut.
        while (index < session.positions().size() && session.positions().at(index).labelRows < 2)
            ++index;
        QVERIFY2(index + 1 < session.positions().size(), "the sample job has a position with two label rows");
        station().workflow.sequencer.goToPosition(index);
        QVERIFY(settleScheduler(station().scheduler));
        // The position's own number, which need not equal its index. It is kept now because the
        // current position changes after the cut.
        const int num = session.currentPosition()->num;
        QString printedCode;
        // The expected code is read from the rows of the sticker itself instead of being built
        // from the order, so the booking is held against what the label carries. Rows whose piece
        // field does not parse as a code are passed over, and the second copy's code is kept.
        for (const StickerRow &row : station().stickerReport.labelRows(station().workflow.sequencer.currentSticker(),
                                                                       *station().stickerReport.stickerTemplate())) {
            if (const std::optional<ParsedPieceCode> code = parsePieceCode(row.value(pieceField()));
                code && code->copy == 2)
                printedCode = code->code;
        }
        QVERIFY(!printedCode.isEmpty());

        // The saw cuts the piece; the station moves on to the next position.
        const qsizetype lowered = logged(u"UPOR0"_qs);
        // One cut in the order the machine reports it: material arrives and UPOR0 is awaited,
        // material leaves, the saw comes out and the session moves to the next position, then the
        // saw goes back and the sequence ends. Each wait keeps the next signal from arriving
        // before the station has dealt with the last.
        m_simulator.input("material 1");
        QTRY_VERIFY_WITH_TIMEOUT(logged(u"UPOR0"_qs) > lowered, 5000);
        m_simulator.input("material 0");
        m_simulator.input("sawout 1");
        QTRY_COMPARE_WITH_TIMEOUT(session.currentIndex(), index + 1, 5000);
        m_simulator.input("sawout 0");
        QTRY_VERIFY_WITH_TIMEOUT(!station().workflow.sequencer.positionRunning(), 5000);
        QVERIFY(session.positions().at(index).cut);

        BreakageDialog *dialog = openChoice();
        QVERIFY(dialog);
        // Nothing waits for the choice: no modal window, and the poll goes on.
        QVERIFY(!dialog->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        const qsizetype polls = logged(u"GET_ALL"_qs);
        // More than polls + 2 means at least three further polls: from 10, the count has to reach
        // 13.
        QTRY_VERIFY_WITH_TIMEOUT(logged(u"GET_ALL"_qs) > polls + 2, 5000);
        QCOMPARE(TouchChecks::tooSmallForAGlove(dialog), QString());
        const QString lastCut = button(dialog, u"breakagePiece0"_qs).text();
        QVERIFY2(lastCut.startsWith(u"Последняя порезанная\nЗаказ "_qs) &&
                     lastCut.contains(u", поз. "_qs + QString::number(num) + u", "_qs),
                 qPrintable(lastCut));
        // The last cut piece is already chosen when the dialog opens, so the test never touches a
        // piece button.
        QVERIFY(button(dialog, u"breakagePiece0"_qs).isChecked());
        QVERIFY(button(dialog, u"breakagePiece1"_qs).text().startsWith(u"Текущая\n"_qs));
        QStringList reasons;
        // Walks the numbered names until one is missing, so the comparison below covers the number
        // and order of the reasons as well as their texts.
        for (int index = 0; dialog->findChild<QPushButton *>(u"breakageReason%1"_qs.arg(index)); ++index)
            reasons << button(dialog, u"breakageReason%1"_qs.arg(index)).text();
        QCOMPARE(reasons,
                 (QStringList{u"Скол кромки"_qs, u"Трещина"_qs, u"Царапина"_qs, u"Не тот размер"_qs, u"Другое"_qs}));
        // The copy has to be chosen first, because the touch on the reason is what books the
        // piece; no confirming button follows.
        button(dialog, u"breakageCopy2"_qs).click();
        chooseReason(dialog, u"Трещина"_qs);

        std::optional<BrokenPiece> piece;
        QTRY_VERIFY_WITH_TIMEOUT((piece = brokenPieceOf(station().database, printedCode)).has_value(), 10000);
        QCOMPARE(piece->copy, 2);
        QCOMPARE(piece->positionNum, num);
        QCOMPARE(piece->reason, u"Трещина"_qs);
        QCOMPARE(piece->markedBy, station().startFolder.stationName());
        QCOMPARE(piece->pieceLines.size(), 1);
        // Its remake goes to the optimiser as a job file of its own that this
        // station's import reads back to the same length, pointing back to it.
        QTRY_VERIFY_WITH_TIMEOUT(!(piece = brokenPieceOf(station().database, printedCode))->remakeOrder.isEmpty(),
                                 10000);
        // The remake order's name is also the file's base name, and parseJobFile is given the same
        // name with its extension.
        const QString remakePath = QDir(remakeFolder(station().startFolder)).filePath(piece->remakeOrder + u".txt"_qs);
        QFile remakeFile(remakePath);
        QVERIFY2(remakeFile.open(QIODevice::ReadOnly), qPrintable(remakePath));
        const JobFile remake = parseJobFile(piece->remakeOrder + u".txt"_qs, remakeFile.readAll());
        QCOMPARE(remake.orderName, piece->remakeOrder);
        QCOMPARE(remake.comment, std::optional<QString>(session.order().comment));
        QCOMPARE(remake.positions.size(), 1);
        QCOMPARE(remake.positions.first().k[1], double(*session.positions().at(index).targetMm));
        QCOMPARE(piece->remakePosition, 1);
        // The way back: the remake's order name and position 1 lead to the code of the broken
        // piece.
        QCOMPARE(brokenPieceRemadeAs(station().database, piece->remakeOrder, 1)->pieceCode, printedCode);
        // The cut's own record is still there, exactly once, after the piece was marked broken.
        QTRY_COMPARE_WITH_TIMEOUT(scalar(u"select count(*) from CUTS where ORDER_SOURCE = ? and POSITION_NUM = ? "
                                         "and OUTCOME = 'cut'"_qs,
                                         {session.order().fingerprint, num}),
                                  1, 10000);
        const auto &positions = mainControl<QListWidget>(station(), "positionList");
        QVERIFY2(positions.item(index)->text().endsWith(u'\n' + brokenMarkText(u"Трещина"_qs)),
                 qPrintable(positions.item(index)->text()));
        QCOMPARE(mainControl<QLabel>(station(), "orderProgress").text(),
                 orderProgressText(session.cutCount(), int(session.positions().size())));
        // The position was cut above, yet the count is 0: a position with a broken piece does not
        // count as done.
        QCOMPARE(session.cutCount(), 0);

        // The same piece and copy with another reason, so it is the piece that makes the marking a
        // repeat. The refusal arrives as a message, and the errors stay empty.
        dialog = openChoice();
        button(dialog, u"breakageCopy2"_qs).click();
        chooseReason(dialog, u"Другое"_qs);
        QTRY_COMPARE(m_messages.messages.size(), 1);
        QVERIFY2(m_messages.messages.first().startsWith(u"Деталь уже отмечена как бой"_qs),
                 qPrintable(m_messages.messages.first()));
        // Counts the whole table, which works only because the next test, which books a second
        // piece, runs later.
        QCOMPARE(scalar(u"select count(*) from BROKEN_PIECES"_qs, {}), 1);
        QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    }

    // "Бой" in a scanned piece's view opens the button's own choice for that
    // piece, and the view hears of the booking.
    void scannedPieceGetsTheSameChoice()
    {
        const OrderSession &session = station().workflow.session;
        // The dialog of the test before may still be closing. Without this wait the search below
        // could find that one instead of the new one.
        QTRY_VERIFY(!station().mainWindow.findChild<BreakageDialog *>() ||
                    !station().mainWindow.findChild<BreakageDialog *>()->isVisible());
        // The first copy at the current position, for which no cut has been simulated.
        const PieceIdentity piece{station().startFolder.stationName(), session.order().fingerprint,
                                  session.currentPosition()->num, 1};
        // Emitting the signal stands in for the touch in the scanned piece's view, so no scan is
        // needed.
        emit station().scanning.breakageAsked(piece);
        BreakageDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = station().mainWindow.findChild<BreakageDialog *>()) && dialog->isVisible());
        // No copy is touched here, since the identity passed with the signal already names copy 1.
        chooseReason(dialog, u"Царапина"_qs);
        std::optional<BrokenPiece> booked;
        QTRY_VERIFY_WITH_TIMEOUT((booked = brokenPieceOf(station().database, pieceCode(piece))).has_value(), 10000);
        QCOMPARE(booked->reason, u"Царапина"_qs);
        QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    }
};

QTEST_MAIN(TestBreakageWindow)
#include "tst_breakage_window.moc"
