#include "tests/support/axis_fixture.h"
#include "core/station_settings.h"
#include "core/station_state.h"
#include "controller/status_reports.h"
#include "core/trace_log.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString EmergencyStop = QStringLiteral("Аварийный стоп");

struct Expected
{
    int din;
    int posTenths;
    int outByte;
};

} // namespace

Q_DECLARE_METATYPE(Expected)

class StatusReportsTest : public QObject
{
    Q_OBJECT
private slots:
    void reports_data()
    {
        QTest::addColumn<QStringList>("packets");
        QTest::addColumn<Expected>("expected"); // starting from din 4, pos 777, out 9
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QStringList>("trace");

        const QString none;
        QTest::newRow("full report, visited right to left")
            << QStringList{QStringLiteral("GET_ALL;getIn 5;Pos 31830;setOut 2")} << Expected{5, 10000, 2}
            << QStringList{EmergencyStop, EmergencyStop, none, none} << QStringList{};
        QTest::newRow("emergency stop from bit 1")
            << QStringList{QStringLiteral("GET_ALL;getIn 4")} << Expected{4, 777, 9}
            << QStringList{EmergencyStop, EmergencyStop} << QStringList{};
        QTest::newRow("leftmost of a repeated name wins")
            << QStringList{QStringLiteral("GET_ALL;getIn 1;getIn 0")} << Expected{1, 777, 9}
            << QStringList{EmergencyStop, none, none} << QStringList{};
        QTest::newRow("empty packet is an empty trace line")
            << QStringList{QString()} << Expected{4, 777, 9} << QStringList{} << QStringList{QString()};
        QTest::newRow("no echo: traced only") << QStringList{QStringLiteral("getIn 5")} << Expected{4, 777, 9}
                                              << QStringList{} << QStringList{QStringLiteral("getIn 5")};
        QTest::newRow("other packets traced trimmed")
            << QStringList{QStringLiteral("  HELLO\r\n")} << Expected{4, 777, 9} << QStringList{}
            << QStringList{QStringLiteral("HELLO")};
        QTest::newRow("position of 8 characters is 0")
            << QStringList{QStringLiteral("GET_ALL;Pos 12345678")} << Expected{4, 0, 9}
            << QStringList{EmergencyStop, EmergencyStop} << QStringList{};
        QTest::newRow("position of 7 characters converts")
            << QStringList{QStringLiteral("GET_ALL;Pos 1234567")} << Expected{4, 387851, 9}
            << QStringList{EmergencyStop, EmergencyStop} << QStringList{};
        QTest::newRow("negative position")
            << QStringList{QStringLiteral("GET_ALL;Pos -123456")} << Expected{4, -38785, 9}
            << QStringList{EmergencyStop, EmergencyStop} << QStringList{};
        QTest::newRow("any item starting with Pos, any separator")
            << QStringList{QStringLiteral("GET_ALL;Posx31830")} << Expected{4, 10000, 9}
            << QStringList{EmergencyStop, EmergencyStop} << QStringList{};
        QTest::newRow("names are case-sensitive")
            << QStringList{QStringLiteral("GET_ALL;getin 5")} << Expected{4, 777, 9}
            << QStringList{EmergencyStop, EmergencyStop} << QStringList{};
        QTest::newRow("empty value stops the report at its item")
            << QStringList{QStringLiteral("GET_ALL;getIn 3;Pos;setOut 7")} << Expected{4, 777, 7}
            << QStringList{EmergencyStop, EmergencyStop} << QStringList{};
        QTest::newRow("non-numeric value keeps what was stored to its right")
            << QStringList{QStringLiteral("GET_ALL;setOut x1;getIn 5")} << Expected{5, 777, 9}
            << QStringList{none, none} << QStringList{};
        QTest::newRow("values cut to five characters")
            << QStringList{QStringLiteral("GET_ALL;getIn 123456;setOut 0000003")} << Expected{12345, 777, 0}
            << QStringList{EmergencyStop, none, none} << QStringList{};
        QTest::newRow("line breaks end items too")
            << QStringList{QStringLiteral(" GET_ALL\r\ngetIn 9\nsetOut 1;")} << Expected{9, 777, 1}
            << QStringList{EmergencyStop, none, none} << QStringList{};
        QTest::newRow("two separators make an empty item")
            << QStringList{QStringLiteral("GET_ALL;;getIn 5")} << Expected{5, 777, 9} << QStringList{none, none, none}
            << QStringList{};
        QTest::newRow("a failed report does not disturb the next")
            << QStringList{QStringLiteral("GET_ALL;getIn 5;Pos 12x;setOut 3"),
                           QStringLiteral("GET_ALL;getIn 7;Pos 9549;setOut 2")}
            << Expected{7, 3000, 2}
            << QStringList{EmergencyStop, EmergencyStop, EmergencyStop, EmergencyStop, none, none} << QStringList{};
    }
    void reports()
    {
        QFETCH(QStringList, packets);
        QFETCH(Expected, expected);
        QFETCH(QStringList, notices);
        QFETCH(QStringList, trace);

        const StationSettings settings = exampleAxis();
        StationState state;
        state.machineInputs = 4;
        state.actualPositionTenths = 777;
        state.controllerOutputs = 9;
        TraceLog traceLog;
        StatusReports reports(state, settings, traceLog);
        QSignalSpy noticeSpy(&reports, &StatusReports::emergencyNoticeChanged);
        QSignalSpy stageSpy(&reports, &StatusReports::stageReceived);

        for (const QString &packet : packets)
            reports.readPacket(packet);

        QCOMPARE(state.machineInputs, expected.din);
        QCOMPARE(state.actualPositionTenths, expected.posTenths);
        QCOMPARE(state.controllerOutputs, expected.outByte);
        QStringList shownNotices;
        for (const QList<QVariant> &args : noticeSpy)
            shownNotices << args.at(0).toString();
        QCOMPARE(shownNotices, notices);
        QCOMPARE(traceLog.lines(), trace);
        QCOMPARE(stageSpy.count(), 0);
    }

    void stagePacketShowsUntrimmedAndTracesTwice()
    {
        StationSettings settings;
        StationState state;
        TraceLog traceLog;
        StatusReports reports(state, settings, traceLog);
        QSignalSpy stageSpy(&reports, &StatusReports::stageReceived);
        QSignalSpy noticeSpy(&reports, &StatusReports::emergencyNoticeChanged);

        reports.readPacket(QStringLiteral(" STAGE 3 "));

        QCOMPARE(stageSpy.count(), 1);
        QCOMPARE(stageSpy.at(0).at(0).toString(), QStringLiteral(" STAGE 3 "));
        QCOMPARE(traceLog.lines(), (QStringList{QStringLiteral("STAGE =  STAGE 3 "), QStringLiteral("STAGE 3")}));
        QCOMPARE(noticeSpy.count(), 0);
        QCOMPARE(state.machineInputs, 0);
    }
};

QTEST_GUILESS_MAIN(StatusReportsTest)
#include "tst_status_reports.moc"
