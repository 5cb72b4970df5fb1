/*
 * Checks how controller packets become machine status, signals, notices and trace lines. The
 * table-driven packet tests first feed one known report to a fresh StatusReports and attach their
 * signal spies afterwards, so only the row's own packets are counted. With usable axis settings a
 * complete report updates inputs, outputs and position together and leaves no trace line, while a
 * broken one changes nothing and is traced. The other tests cover stage packets, settings that
 * give no position conversion, and the reading of single input bits.
 */
#include "controller/status_reports.h"
#include "core/blank_trim.h"
#include "core/station_error.h"
#include "core/station_settings.h"
#include "core/trace_log.h"
#include "tests/support/axis_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Compared word for word with the notice sent when a complete report has bit 1 of the inputs
// clear.
const QString EmergencyStop = QStringLiteral("Аварийный стоп");

using Expected = MachineStatus; // inputs, outputs, position in tenths

// Puts the reader at input byte 4, position 77.7 mm (2473 pulses) and output byte 9.
void seed(StatusReports &reports)
{
    // The expected values in the tables fit about 3.1831 pulses per tenth of a millimetre: 2473 /
    // 3.1831 is 776.9, rounded to 777. All three starting values are non-zero, so a report that
    // wrongly reset one of them would fail the comparison.
    reports.readPacket(QStringLiteral("GET_ALL;getIn 4;Pos 2473;setOut 9"));
}

} // namespace

// The status travels inside QVariant, both in the data columns and in the arguments that
// QSignalSpy records. The macro specialises a Qt template, so it stands outside the unnamed
// namespace.
Q_DECLARE_METATYPE(MachineStatus)

class StatusReportsTest : public QObject
{
    Q_OBJECT
private slots:
    // A row's packets are read in order after seed(), and the expected status is the one standing
    // after the last of them. Notices and trace lines are collected over all the packets of the
    // row.
    void reports_data()
    {
        QTest::addColumn<QStringList>("packets");
        QTest::addColumn<Expected>("expected"); // starting from inputs 4, outputs 9, position 777
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QStringList>("trace");

        // A list holding this one string means that a notice was sent with no text, which is what
        // a closed emergency-stop circuit gives. An empty list means that no notice was sent at
        // all, as for a packet that is no complete report.
        const QString none;
        QTest::newRow("whole report") << QStringList{QStringLiteral("GET_ALL;getIn 5;Pos 31830;setOut 2")}
                                      << Expected{5, 2, 10000} << QStringList{none} << QStringList{};
        // 4 is binary 100, so bit 1 is clear. The inputs were already 4 after seed(), yet one
        // notice is expected: it follows the complete report, not a change of the inputs.
        QTest::newRow("emergency stop from bit 1")
            << QStringList{QStringLiteral("GET_ALL;getIn 4;Pos 31830;setOut 2")} << Expected{4, 2, 10000}
            << QStringList{EmergencyStop} << QStringList{};
        // Seven characters are the most a position may have; eight are refused further down.
        // 1234567 / 3.1831 is about 387850.5 and rounds up to 387851.
        QTest::newRow("position of 7 characters converts")
            << QStringList{QStringLiteral("GET_ALL;getIn 5;Pos 1234567;setOut 9")} << Expected{5, 9, 387851}
            << QStringList{none} << QStringList{};
        // The minus sign counts as one of the seven characters. -123456 / 3.1831 is about
        // -38784.8, which rounds to -38785.
        QTest::newRow("negative position") << QStringList{QStringLiteral("GET_ALL;getIn 5;Pos -123456;setOut 9")}
                                           << Expected{5, 9, -38785} << QStringList{none} << QStringList{};
        // The one character after the name is skipped whatever it is, so "getInx5" gives 5 just as
        // "getIn 5" does.
        QTest::newRow("any item starting with a name, any separator")
            << QStringList{QStringLiteral("GET_ALL;getInx5;Pos=31830;setOut_2")} << Expected{5, 2, 10000}
            << QStringList{none} << QStringList{};
        QTest::newRow("items in any order") << QStringList{QStringLiteral("GET_ALL;setOut 2;Pos 31830;getIn 5")}
                                            << Expected{5, 2, 10000} << QStringList{none} << QStringList{};
        // 123456 is cut to 12345, and 0000003 to 00000, which reads as 0. Unlike a position that
        // is too long, an overlong input or output value does not spoil the report.
        QTest::newRow("values cut to five characters")
            << QStringList{QStringLiteral("GET_ALL;getIn 123456;Pos 2473;setOut 0000003")} << Expected{12345, 0, 777}
            << QStringList{none} << QStringList{};
        QTest::newRow("line breaks end items too")
            << QStringList{QStringLiteral(" GET_ALL\r\ngetIn 9\nPos 2473\r\nsetOut 1;")} << Expected{9, 1, 777}
            << QStringList{none} << QStringList{};
        // "STAGE 3" as an item inside a report is no stage packet: reports() expects no
        // stageReceived from any row.
        QTest::newRow("empty items and other words passed over")
            << QStringList{QStringLiteral("GET_ALL;;getIn 5;STAGE 3;Pos 2473;setOut 9;")} << Expected{5, 9, 777}
            << QStringList{none} << QStringList{};
        QTest::newRow("empty packet is an empty trace line")
            << QStringList{QString()} << Expected{4, 9, 777} << QStringList{} << QStringList{QString()};
        QTest::newRow("no echo: traced only")
            << QStringList{QStringLiteral("getIn 5;Pos 2473;setOut 9")} << Expected{4, 9, 777} << QStringList{}
            << QStringList{QStringLiteral("getIn 5;Pos 2473;setOut 9")};
        QTest::newRow("other packets traced trimmed")
            << QStringList{QStringLiteral("  HELLO\r\n")} << Expected{4, 9, 777} << QStringList{}
            << QStringList{QStringLiteral("HELLO")};

        // Reports broken by noise on the line change nothing and are traced:
        // a position too long to be one was read as 0 and booked so.
        const auto leftOut = [](const QString &report) {
            // Expects the seeded status untouched, no notice, and one trace line with the text
            // after the last "<", trimmed. Without a "<" lastIndexOf() gives -1, so the slice
            // starts at 0 and the whole report is expected in the trace.
            QTest::newRow(qPrintable(report))
                << QStringList{report} << Expected{4, 9, 777} << QStringList{}
                << QStringList{trimBlanksAndControls(report.sliced(report.lastIndexOf(u'<') + 1))};
        };
        leftOut(QStringLiteral("GET_ALL;getIn 5;Pos 123456789012345;setOut 9")); // noise: too long for a position
        leftOut(QStringLiteral("GET_ALL;getIn 5;Pos 12345678;setOut 2"));        // 8 characters
        leftOut(QStringLiteral("GET_ALL;getIn 13;Pos 12x;setOut 3")); // the inputs and outputs of that report too
        leftOut(QStringLiteral("GET_ALL;getIn 3;Pos;setOut 7"));      // an empty value
        leftOut(QStringLiteral("GET_ALL;setOut 1;getIn x1;Pos 9549"));
        leftOut(QStringLiteral("GET_ALL;getIn 5;Pos 2473;setOut ?"));
        leftOut(QStringLiteral("GET_ALL;getIn 12")); // cut off, closed by a stray ">": saw out, no material
        leftOut(QStringLiteral("GET_ALL;Pos 9549;setOut 0"));
        leftOut(QStringLiteral("GET_ALL;getIn 5;Pos 2473"));
        leftOut(QStringLiteral("GET_ALL;getin 5;Pos 2473;setOut 9"));           // names are case-sensitive
        leftOut(QStringLiteral("GET_ALL;getIn 1;getIn 129;Pos 9549;setOut 1")); // a name twice
        leftOut(QStringLiteral("GET_ALL;getIn 5;Po\x13s 9549;setOut 0"));       // a stray byte in a name
        // Reading restarts at the "<", so the earlier "getIn 1" cannot complete the second part.
        // What remains has no inputs or outputs and too long a position, and only that part is
        // traced.
        leftOut(QStringLiteral("GET_ALL;getIn 1<GET_ALL;Pos 123456789012345"));
        leftOut(QStringLiteral("GET_ALL;getIn 5;P<os 9549;setOut 0")); // a stray "<": read from it on, no report
        // One good position does not rescue the report when the name comes again with a broken
        // value. The outer blanks are absent from the expected trace line.
        leftOut(QStringLiteral(" GET_ALL;getIn 5;Pos 9549;Pos 95?9;setOut 0 "));
        // A "<" inside a packet began a new one: the rest of a packet cut off
        // before it is dropped, as text outside packets is.
        QTest::newRow("cut-off report run into the next")
            << QStringList{QStringLiteral("GET_ALL;getIn 1<GET_ALL;getIn 129;Pos 9549;setOut 1")}
            << Expected{129, 1, 3000} << QStringList{none} << QStringList{};
        // With several "<" in a row the last one counts. The noise before it is not traced either,
        // hence the empty trace list.
        QTest::newRow("noise run into a report")
            << QStringList{QStringLiteral("x\xff;<<GET_ALL;getIn 129;Pos 9549;setOut 1")} << Expected{129, 1, 3000}
            << QStringList{none} << QStringList{};
        QTest::newRow("cut-off report run into another packet")
            << QStringList{QStringLiteral("GET_ALL;getIn 1<HELLO")} << Expected{4, 9, 777} << QStringList{}
            << QStringList{QStringLiteral("HELLO")};
        // Only the second packet sends a notice and sets values; 5 and 3 from the first must not
        // show up anywhere but in the trace.
        QTest::newRow("a report left out does not disturb the next")
            << QStringList{QStringLiteral("GET_ALL;getIn 5;Pos 12x;setOut 3"),
                           QStringLiteral("GET_ALL;getIn 7;Pos 9549;setOut 2")}
            << Expected{7, 2, 3000} << QStringList{none}
            << QStringList{QStringLiteral("GET_ALL;getIn 5;Pos 12x;setOut 3")};
    }
    void reports()
    {
        QFETCH(QStringList, packets);
        QFETCH(Expected, expected);
        QFETCH(QStringList, notices);
        QFETCH(QStringList, trace);

        const StationSettings settings = exampleAxis();
        TraceLog traceLog;
        StatusReports reports(settings, traceLog);
        seed(reports);
        QCOMPARE(reports.status(), (Expected{4, 9, 777}));
        // Attached after seed(), whose inputs of 4 would otherwise add an emergency notice of
        // their own to every row.
        QSignalSpy noticeSpy(&reports, &StatusReports::emergencyNoticeChanged);
        QSignalSpy stageSpy(&reports, &StatusReports::stageReceived);

        for (const QString &packet : packets)
            reports.readPacket(packet);

        QCOMPARE(reports.status(), expected);
        QStringList shownNotices;
        for (const QList<QVariant> &args : noticeSpy)
            shownNotices << args.at(0).toString();
        QCOMPARE(shownNotices, notices);
        // The whole trace is compared, so this also holds the seeding report to leaving no line.
        QCOMPARE(traceLog.lines(), trace);
        QCOMPARE(stageSpy.count(), 0);
    }

    void stagePacketShowsUntrimmedAndTracesTwice()
    {
        // Default settings are enough here, because a stage packet has no position to convert.
        StationSettings settings;
        TraceLog traceLog;
        StatusReports reports(settings, traceLog);
        QSignalSpy stageSpy(&reports, &StatusReports::stageReceived);
        QSignalSpy noticeSpy(&reports, &StatusReports::emergencyNoticeChanged);

        reports.readPacket(QStringLiteral(" STAGE 3 "));

        QCOMPARE(stageSpy.count(), 1);
        QCOMPARE(stageSpy.at(0).at(0).toString(), QStringLiteral(" STAGE 3 "));
        // The first line is "STAGE = " followed by the packet as it came, which makes two blanks
        // in a row; the second is the trimmed packet, as other packets are traced.
        QCOMPARE(traceLog.lines(), (QStringList{QStringLiteral("STAGE =  STAGE 3 "), QStringLiteral("STAGE 3")}));
        QCOMPARE(noticeSpy.count(), 0);
        QCOMPARE(reports.status(), MachineStatus{});
    }

    // Listeners hear the values with the news, once per report that changed
    // one; a complete report also says the controller answers.
    void statusChangedCarriesTheValues_data()
    {
        QTest::addColumn<QStringList>("packets");
        QTest::addColumn<QList<MachineStatus>>("carried"); // starting from inputs 4, outputs 9, position 777
        QTest::addColumn<int>("completeReports");
        QTest::newRow("whole report") << QStringList{QStringLiteral("GET_ALL;getIn 5;Pos 31830;setOut 2")}
                                      << QList<MachineStatus>{{5, 2, 10000}} << 1;
        // Repeated values stay silent on statusChanged but still count as a complete report, so a
        // listener can tell a machine at rest from a controller that has stopped answering.
        QTest::newRow("the same values again")
            << QStringList{QStringLiteral("GET_ALL;getIn 4;Pos 2473;setOut 9")} << QList<MachineStatus>{} << 1;
        QTest::newRow("broken report") << QStringList{QStringLiteral("GET_ALL;getIn 3;Pos;setOut 7")}
                                       << QList<MachineStatus>{} << 0;
        QTest::newRow("stage and other packets")
            << QStringList{QStringLiteral("STAGE 3"), QStringLiteral("getIn 5")} << QList<MachineStatus>{} << 0;
        // The second report changes outputs and position only, yet the signal carries the
        // unchanged 129 as well: each signal holds the full status, not the difference.
        QTest::newRow("one per report, in order") << QStringList{QStringLiteral("GET_ALL;getIn 129;Pos 2473;setOut 9"),
                                                                 QStringLiteral("GET_ALL;getIn 129;Pos 9549;setOut 0")}
                                                  << QList<MachineStatus>{{129, 9, 777}, {129, 0, 3000}} << 2;
    }
    void statusChangedCarriesTheValues()
    {
        QFETCH(QStringList, packets);
        QFETCH(QList<MachineStatus>, carried);
        QFETCH(int, completeReports);
        const StationSettings settings = exampleAxis();
        TraceLog traceLog;
        StatusReports reports(settings, traceLog);
        seed(reports);
        // Attached after seed(), because its step from the default status to 4, 9 and 777 would
        // count as one more change and one more complete report.
        QSignalSpy changes(&reports, &StatusReports::statusChanged);
        QSignalSpy complete(&reports, &StatusReports::statusReportRead);

        for (const QString &packet : packets)
            reports.readPacket(packet);

        QList<MachineStatus> heard;
        for (const QList<QVariant> &args : changes)
            heard << args.at(0).value<MachineStatus>();
        QCOMPARE(heard, carried);
        QCOMPARE(complete.size(), completeReports);
    }

    // Axis settings that give no conversion raise their error: the report is
    // whole, so its inputs and outputs are taken and told, the position not.
    void conversionErrorStillTakesInputsAndOutputs()
    {
        StationSettings settings = exampleAxis();
        // Zero teeth leave the pulses without a usable conversion, which is what makes
        // readPacket() throw below.
        settings.pinionTeeth = 0;
        TraceLog traceLog;
        StatusReports reports(settings, traceLog);
        QSignalSpy changes(&reports, &StatusReports::statusChanged);
        QSignalSpy notices(&reports, &StatusReports::emergencyNoticeChanged);
        // The error leaves readPacket(), but the signals checked below must have gone out all the
        // same.
        QVERIFY_THROWS_EXCEPTION(StationError, reports.readPacket(QStringLiteral("GET_ALL;getIn 1;Pos 5;setOut 3")));
        // With the unaltered example axis 5 pulses would be 1.57 tenths, rounded to 2, so the 0
        // shows that the position was not taken.
        QCOMPARE(reports.status(), (MachineStatus{1, 3, 0}));
        // Inputs and outputs are told together in one signal, not one signal each.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).value<MachineStatus>(), (MachineStatus{1, 3, 0}));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), QString());
    }

    // The input bits the station acts on: bit 1 the emergency-stop circuit,
    // bit 3 the saw out of the cut, bit 8 a piece at the stop.
    void inputBits_data()
    {
        QTest::addColumn<int>("inputs");
        QTest::addColumn<bool>("emergencyStopClear");
        QTest::addColumn<bool>("sawOut");
        QTest::addColumn<bool>("material");
        QTest::newRow("5: circuit closed, saw out") << 5 << true << true << false;
        QTest::newRow("4: emergency stop") << 4 << false << true << false;
        QTest::newRow("128: material only") << 128 << false << false << true;
        // Values above the byte are limited to 255, not masked: the low byte of 300 is 44, which
        // would leave bits 1 and 8 clear.
        QTest::newRow("300 reads as all bits set") << 300 << true << true << true;
        // Negative values are limited to 0. Masking -1 to a byte would give 255 and set every bit,
        // the opposite of what is expected.
        QTest::newRow("-1 reads as all bits clear") << -1 << false << false << false;
    }
    void inputBits()
    {
        QFETCH(int, inputs);
        MachineStatus status;
        status.inputs = inputs;
        // QTEST takes the expected value from the named column of the current row, so only the
        // inputs are fetched above.
        QTEST(status.emergencyStopClear(), "emergencyStopClear");
        QTEST(status.sawOut(), "sawOut");
        QTEST(status.material(), "material");
    }
};

QTEST_GUILESS_MAIN(StatusReportsTest)
#include "tst_status_reports.moc"
