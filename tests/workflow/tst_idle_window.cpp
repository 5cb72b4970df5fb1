#include "app/main_window.h"
#include "app/named_control.h"
#include "app/steady_size_box.h"
#include "controller/link_supervisor.h"
#include "core/failure_notice.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "sequencing_rig.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

// The axis where the sample job's first position sends it, in tenths of a mm.
constexpr int AxisTenths = 12345;

// What reaches the widgets of one window: paint events and layout requests,
// per widget.
class WindowWork : public QObject
{
public:
    explicit WindowWork(const QWidget &window) : m_window(window) { qApp->installEventFilter(this); }
    ~WindowWork() override { qApp->removeEventFilter(this); }
    WindowWork(const WindowWork &) = delete;
    WindowWork &operator=(const WindowWork &) = delete;

    QHash<const QWidget *, int> paints;
    QHash<const QWidget *, int> layoutRequests;

    void clear()
    {
        paints.clear();
        layoutRequests.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != &m_window)
            return false;
        const auto *widget = static_cast<const QWidget *>(watched);
        if (event->type() == QEvent::Paint)
            ++paints[widget];
        else if (event->type() == QEvent::LayoutRequest)
            ++layoutRequests[widget];
        return false;
    }

private:
    const QWidget &m_window;
};

QString described(const QWidget *widget)
{
    return QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
}

// The widgets among these that are not one of allowed or within it.
QStringList outside(const QHash<const QWidget *, int> &work, const QList<const QWidget *> &allowed)
{
    QStringList others;
    for (auto it = work.cbegin(); it != work.cend(); ++it) {
        if (!allowed.contains(it.key()))
            others << described(it.key());
    }
    return others;
}

QList<const QWidget *> withAncestors(const QWidget *widget)
{
    QList<const QWidget *> chain;
    for (; widget; widget = widget->parentWidget())
        chain << widget;
    return chain;
}

} // namespace

// The real main window at rest: a position sent, the poll asking ten times a
// second and the controller answering the same every time, on the virtual
// clock. Only what changes on screen may cost anything.
class IdleWindowTest : public QObject
{
    Q_OBJECT

    VirtualClock m_clock;
    TempStation m_station;

private slots:
    void initTestCase() { QVERIFY2(m_station.isValid(), qPrintable(m_station.error())); }

    // Unchanged reports repaint and lay out nothing and read nothing from
    // the database; the time of the last report moving on repaints the link
    // indicator and lays out nothing around it.
    void unchangedReportsCostNothingOnScreen()
    {
        StationDatabase database;
        database.connect(m_station.databasePath());
        StationSettings settings;
        loadStationSettings(database, settings);
        SequencingRig rig(m_station.dir(), database, settings);
        LinkSupervisor supervisor(rig.link, rig.channel, rig.reports, rig.pollTimer, rig.messages);
        FailureNotice notice(rig.messages, rig.events);
        MainWindow window(rig.workflow, rig.reports, supervisor, notice, rig.trace, rig.messages);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto &indicator = namedControl<QLabel>(window, QStringLiteral("linkReportTime"));

        // The controller answers every request with the same report, once the
        // request is written.
        rig.link.onWrite = [&rig](const QString &text) {
            if (text == QStringLiteral("GET_ALL"))
                QMetaObject::invokeMethod(
                    &rig.link, [&rig] { rig.report(0, AxisTenths); }, Qt::QueuedConnection);
        };
        supervisor.openAtStartUp();
        rig.dialogChoice =
            QDir(qEnvironmentVariable("VARMET_BINARY_DIR")).filePath(QStringLiteral("sample-job/240117.txt"));
        namedControl<QToolButton>(window, QStringLiteral("jobButton")).click();
        QVERIFY(importEnded(rig.workflow.jobs));
        // The start-up download, then the first position.
        QVERIFY(settleScheduler(rig.scheduler));
        QCOMPARE(rig.messages.errors, QStringList());
        rig.pollTimer.setInterval(settings.pollIntervalMs);
        rig.pollTimer.setEnabled(true);
        m_clock.advance(2000);
        QCOMPARE(namedControl<QLabel>(window, QStringLiteral("linkIndicator")).text(), QStringLiteral("Связь есть"));

        WindowWork work(window);
        const int readsBefore = database.readsRun();
        const qsizetype pollsBefore = rig.link.texts().count(QStringLiteral("GET_ALL"));
        QString timeShown = indicator.text();
        // Ten seconds of polls, and more until the shown time has moved on at
        // least once: it follows the wall clock, to the second.
        m_clock.advance(10000);
        QTRY_VERIFY_WITH_TIMEOUT((m_clock.advance(100), indicator.text() != timeShown), 5000);
        QVERIFY(rig.link.texts().count(QStringLiteral("GET_ALL")) - pollsBefore >= 100);

        QCOMPARE(database.readsRun(), readsBefore);
        // The indicator's own request stops at the box that holds it.
        const auto *box = qobject_cast<const SteadySizeBox *>(indicator.parentWidget());
        QCOMPARE(outside(work.layoutRequests, {box}), QStringList());
        // A repaint of the indicator reaches the widgets under it as well.
        QCOMPARE(outside(work.paints, withAncestors(&indicator)), QStringList());
        QVERIFY(work.paints.value(&indicator) > 0);
        QCOMPARE(rig.messages.total(), 0);
    }
};

QTEST_MAIN(IdleWindowTest)
#include "tst_idle_window.moc"
