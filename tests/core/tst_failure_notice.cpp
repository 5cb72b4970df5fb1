/*
 * Checks how repeated failures are gathered by kind into a counted text, a single error box and
 * lines in the event log. The first test plays short scripts of reports, clearings and
 * acknowledgements, and looks at the notice after each step. The second lets a burst of failures
 * arrive while a box is still open. Boxes come through the event loop and log lines through the
 * log's own thread, so the tests process events before counting boxes and poll the file for its
 * lines.
 */
#include "core/event_log.h"
#include "core/failure_notice.h"
#include "tests/support/recording_messages.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The log's lines without their time stamps (date, time, one space).
QStringList logTexts(const EventLog &log)
{
    // Opened afresh on each call, so a polling comparison sees lines added since the last look. A
    // file that cannot be opened gives an empty list, and the polling goes on.
    QFile file(log.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    // Cutting from the third blank-separated field drops date and time but keeps the blanks in the
    // message: "P (1): a" comes back whole.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
        texts << line.section(u' ', 2);
    return texts;
}

const QString printKind = QStringLiteral("Этикетка не напечатана");
const QString linkKind = QStringLiteral("Нет связи с контроллером");

} // namespace

// Each test has its own temporary folder and log, so counts and lines do not carry over from one
// row to the next.
class FailureNoticeTest : public QObject
{
    Q_OBJECT
private slots:
    // Steps: "report|<kind>|<reason>", "cleared|<kind>", "acknowledge".
    void countsAndShowsOneBoxPerKind_data()
    {
        // "boxes" and "log" gather everything over all steps in order, while "text" is only what
        // the notice shows after the last step.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("log");

        // The box names kind and reason without a count; the shown text and the log line carry the
        // count, here (1).
        QTest::newRow("first occurrence")
            << QStringList{u"report|P|принтер выключен"_qs} << QStringList{u"P: принтер выключен"_qs}
            << u"P (1): принтер выключен"_qs << QStringList{u"P (1): принтер выключен"_qs};
        QTest::newRow("repeats only count, the last reason shows")
            << QStringList{u"report|P|a"_qs, u"report|P|b"_qs, u"report|P|c"_qs} << QStringList{u"P: a"_qs}
            << u"P (3): c"_qs << QStringList{u"P (1): a"_qs, u"P (2): b"_qs, u"P (3): c"_qs};
        // The reason already starts with the kind and a colon. That headline is taken off before
        // the count is put in, or the kind would stand twice in the text and the log.
        QTest::newRow("a whole message is taken without its headline")
            << QStringList{u"report|"_qs + printKind + u'|' + printKind + u": нет строк этикетки"_qs}
            << QStringList{printKind + u": нет строк этикетки"_qs} << printKind + u" (1): нет строк этикетки"_qs
            << QStringList{printKind + u" (1): нет строк этикетки"_qs};
        // Clearing logs how many failures there were and starts the count again at 1. It does not
        // count as the operator having seen the notice, so the return stays without a box.
        QTest::newRow("cleared: the line goes, a return shows no second box")
            << QStringList{u"report|P|a"_qs, u"report|P|b"_qs, u"cleared|P"_qs, u"report|P|c"_qs}
            << QStringList{u"P: a"_qs} << u"P (1): c"_qs
            << QStringList{u"P (1): a"_qs, u"P (2): b"_qs, u"P: сбой прошёл (сбоев: 2)"_qs, u"P (1): c"_qs};
        QTest::newRow("acknowledged: the line goes, the next occurrence boxes again")
            << QStringList{u"report|P|a"_qs, u"report|P|b"_qs, u"acknowledge"_qs, u"report|P|c"_qs}
            << QStringList{u"P: a"_qs, u"P: c"_qs} << u"P (1): c"_qs
            << QStringList{u"P (1): a"_qs, u"P (2): b"_qs, u"Оператор принял уведомление: P (2): b"_qs, u"P (1): c"_qs};
        // Lines keep the order in which the kinds first failed: the second print failure raises
        // its count to 2 but does not move it below the link line.
        QTest::newRow("each kind its box and its line")
            << QStringList{u"report|"_qs + printKind + u"|a"_qs, u"report|"_qs + linkKind + u"|b"_qs,
                           u"report|"_qs + printKind + u"|c"_qs}
            << QStringList{printKind + u": a"_qs, linkKind + u": b"_qs}
            << printKind + u" (2): c\n"_qs + linkKind + u" (1): b"_qs
            << QStringList{printKind + u" (1): a"_qs, linkKind + u" (1): b"_qs, printKind + u" (2): c"_qs};
        QTest::newRow("clearing one kind leaves the other")
            << QStringList{u"report|P|a"_qs, u"report|L|b"_qs, u"cleared|P"_qs} << QStringList{u"P: a"_qs, u"L: b"_qs}
            << u"L (1): b"_qs << QStringList{u"P (1): a"_qs, u"L (1): b"_qs, u"P: сбой прошёл (сбоев: 1)"_qs};
        // The shown text separates kinds with a line break, but the log joins them with "; " so
        // that one acknowledgement stays one line.
        QTest::newRow("acknowledging two kinds is one log line")
            << QStringList{u"report|P|a"_qs, u"report|L|b"_qs, u"acknowledge"_qs} << QStringList{u"P: a"_qs, u"L: b"_qs}
            << QString()
            << QStringList{u"P (1): a"_qs, u"L (1): b"_qs, u"Оператор принял уведомление: P (1): a; L (1): b"_qs};
        QTest::newRow("nothing failing: clear and acknowledge change nothing")
            << QStringList{u"cleared|P"_qs, u"acknowledge"_qs} << QStringList() << QString() << QStringList();
    }

    void countsAndShowsOneBoxPerKind()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, boxes);
        QFETCH(QString, text);
        QFETCH(QStringList, log);

        // Declared before the log, so it is destroyed after it, and the folder is removed only
        // once the log object is gone.
        QTemporaryDir dir;
        EventLog events;
        QCOMPARE(events.open(dir.path()), QString());
        RecordingMessages messages;
        FailureNotice notice(messages, events);
        QSignalSpy changed(&notice, &FailureNotice::changed);
        QStringList boxesSeen;
        for (const QString &step : steps) {
            // "acknowledge" has no further parts and falls to the last branch. A reason must not
            // contain "|", as only the third part is passed on.
            const QStringList parts = step.split(u'|');
            const QString before = notice.text();
            const qsizetype changesBefore = changed.size();
            if (parts.first() == u"report")
                notice.report(parts.at(1), parts.at(2));
            else if (parts.first() == u"cleared")
                notice.cleared(parts.at(1));
            else
                notice.acknowledge();
            // The box comes from the event loop, never inside the step.
            QCOMPARE(messages.total(), 0);
            // Delivers the box queued by this step, so that it is credited to this step and not to
            // the next.
            QCoreApplication::processEvents();
            // changed() exactly when the shown line changed.
            QCOMPARE(changed.size() - changesBefore, qsizetype(notice.text() != before ? 1 : 0));
            for (const QString &box : messages.errors)
                boxesSeen << box;
            // Emptied so that the check for no box inside a step starts from zero again next time
            // round.
            messages.clear();
        }
        QCOMPARE(boxesSeen, boxes);
        QCOMPARE(notice.text(), text);
        // Polled, because the lines may reach the file after the last step has returned.
        QTRY_COMPARE(logTexts(events), log);
    }

    // The same printKind failure at every position of an order, each from the
    // event loop; the box of the first stays open (its loop running, as a
    // modal box's would) while the others arrive inside it: one box in all.
    void aFailureAtEveryPositionIsOneBox()
    {
        QTemporaryDir dir;
        EventLog events;
        QCOMPARE(events.open(dir.path()), QString());
        RecordingMessages messages;
        // The box stays open for 20 ms while failures come every 2 ms, so around ten can arrive
        // inside it and the rest after it has closed.
        messages.boxOpenMs = 20;
        FailureNotice notice(messages, events);
        QTimer positions;
        int printed = 0;
        // The timer stops itself at the 24th report. If it ran on, the count could pass 24 between
        // two looks of the polling comparison below.
        QObject::connect(&positions, &QTimer::timeout, [&] {
            notice.report(printKind, printKind + u": принтер выключен"_qs);
            if (++printed == 24)
                positions.stop();
        });
        positions.start(2);
        QTRY_COMPARE(notice.text(), printKind + u" (24): принтер выключен"_qs);
        // Lets a box that is still queued come out, so that a wrong second one would be counted.
        QCoreApplication::processEvents();
        QCOMPARE(messages.errors, QStringList{printKind + u": принтер выключен"_qs});
        QCOMPARE(messages.total(), 1);
        // A single box, but every one of the 24 occurrences has its own log line.
        QTRY_COMPARE(logTexts(events).size(), 24);
    }
};

QTEST_GUILESS_MAIN(FailureNoticeTest)
#include "tst_failure_notice.moc"
