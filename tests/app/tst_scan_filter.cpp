#include "app/scan_filter.h"
#include "tests/app/scan_keys.h"
#include "tests/support/virtual_clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// A piece code as a sticker prints it, and the same keys pressed by a
// scanner set to the Russian layout.
const QString code = QStringLiteral("V1-KM4RT8-Q3W9E2ZXC5NB-7-2");
const QString codeInRussianLayout = QStringLiteral("М1-ЛЬ4КЕ8-Й3Ц9У2ЯЧС5ТИ-7-2");
const QString address = QStringLiteral("http://st-1:8080/piece/") + code;
const QString addressInRussianLayout = QStringLiteral("реезЖ..ые-1Ж8080.зшусу.") + codeInRussianLayout;

// A window with an entry that has the focus and a list.
struct Form
{
    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(entry);
        layout->addWidget(list);
        window.show();
        QApplication::setActiveWindow(&window);
        entry->setFocus();
    }

    QWidget window;
    QLineEdit *entry = new QLineEdit(&window);
    QListWidget *list = new QListWidget(&window);
};

} // namespace

// Scans told from typing by the keys' pace and their text, on the virtual
// clock: what reaches the focused entry and what is reported as scanned.
class TestScanFilter : public QObject
{
    Q_OBJECT
private slots:
    void keysReachTheEntryOrAreAScan_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("entryText");
        QTest::addColumn<QString>("pieceCode");
        QTest::addColumn<QString>("strangeText");

        QTest::newRow("scanner: code, Enter") << code << 4 << true << QString() << code << QString();
        QTest::newRow("scanner: office page address") << address << 4 << true << QString() << code << QString();
        QTest::newRow("scanner in Russian layout: code")
            << codeInRussianLayout << 4 << true << QString() << code << QString();
        QTest::newRow("scanner in Russian layout: address")
            << addressInRussianLayout << 4 << true << QString() << code << QString();
        QTest::newRow("scanner at its slowest")
            << code << ScanDetector::scannerGapMs << true << QString() << code << QString();
        const QString foreign = QStringLiteral("https://glass.example/lite/4711");
        QTest::newRow("scanner: another plant's label") << foreign << 4 << true << QString() << QString() << foreign;
        const QString damaged = code.left(15);
        QTest::newRow("scanner: damaged code") << damaged << 4 << true << QString() << QString() << damaged;
        QTest::newRow("scanner: no Enter") << code << 4 << false << code << QString() << QString();
        QTest::newRow("person: the code typed") << code << 150 << true << code << QString() << QString();
        QTest::newRow("person: just too slow for a scanner")
            << code << ScanDetector::scannerGapMs + 1 << true << code << QString() << QString();
        QTest::newRow("person: a length typed fast")
            << QStringLiteral("1250,5") << 12 << true << QStringLiteral("1250,5") << QString() << QString();
        QTest::newRow("person: one key") << QStringLiteral("7") << 0 << false << QStringLiteral("7") << QString()
                                         << QString();
    }
    void keysReachTheEntryOrAreAScan()
    {
        QFETCH(QString, typed);
        QFETCH(int, gapMs);
        QFETCH(bool, enter);
        QFETCH(QString, entryText);
        QFETCH(QString, pieceCode);
        QFETCH(QString, strangeText);

        VirtualClock clock;
        Form form;
        ScanFilter filter;
        QSignalSpy scanned(&filter, &ScanFilter::pieceScanned);
        QSignalSpy strange(&filter, &ScanFilter::strangeCodeScanned);
        QSignalSpy returned(form.entry, &QLineEdit::returnPressed);

        typeKeys(form.entry, typed, enter, [&] { clock.advance(gapMs); });
        clock.advance(2 * ScanDetector::longestHoldMs);

        QCOMPARE(form.entry->text(), entryText);
        QCOMPARE(scanned.size(), pieceCode.isEmpty() ? 0 : 1);
        if (!pieceCode.isEmpty())
            QCOMPARE(scanned.first().first().value<ParsedPieceCode>().code, pieceCode);
        QCOMPARE(strange.size(), strangeText.isEmpty() ? 0 : 1);
        if (!strangeText.isEmpty())
            QCOMPARE(strange.first().first().toString(), strangeText);
        // An Enter that was no scan's reaches the entry.
        QCOMPARE(returned.size(), enter && pieceCode.isEmpty() && strangeText.isEmpty() ? 1 : 0);
    }

    // A scan's letters and its Enter trigger no shortcut, whatever has the
    // focus (an entry takes plain keys before shortcuts; a list does not); a
    // person's Alt shortcut and Enter still do.
    void scanTriggersNoShortcut()
    {
        VirtualClock clock;
        Form form;
        ScanFilter filter;
        QSignalSpy scanned(&filter, &ScanFilter::pieceScanned);
        QShortcut plainShortcut(QKeySequence(QStringLiteral("V")), &form.window);
        QShortcut altShortcut(QKeySequence(QStringLiteral("Alt+C")), &form.window);
        QShortcut enterShortcut(QKeySequence(Qt::Key_Return), &form.window);
        QSignalSpy plain(&plainShortcut, &QShortcut::activated);
        QSignalSpy alt(&altShortcut, &QShortcut::activated);
        QSignalSpy enter(&enterShortcut, &QShortcut::activated);

        form.list->setFocus();
        typeKeys(form.list, code, true, [&] { clock.advance(3); });
        clock.advance(100);
        QCOMPARE(scanned.size(), 1);
        QCOMPARE(plain.size(), 0);
        QCOMPARE(enter.size(), 0);

        QTest::keyClick(form.list, Qt::Key_C, Qt::AltModifier);
        QTest::keyClick(form.list, Qt::Key_Return);
        QCOMPARE(alt.size(), 1);
        QCOMPARE(enter.size(), 1);
    }

    // Keys that carry the time they were pressed at (as the window system
    // stamps them) are paced by it, not by when the station got to them: a
    // scan handled in bunches after a busy moment is still a scan, a
    // person's keys queued meanwhile are still typing.
    void stampedKeysPacedByTheirStamps_data()
    {
        QTest::addColumn<int>("stampGapMs");
        QTest::addColumn<int>("busyMs");
        QTest::addColumn<bool>("scan");
        QTest::newRow("scan in two bunches") << 4 << 60 << true;
        QTest::newRow("typing handled at once") << 150 << 0 << false;
    }
    void stampedKeysPacedByTheirStamps()
    {
        QFETCH(int, stampGapMs);
        QFETCH(int, busyMs);
        QFETCH(bool, scan);
        VirtualClock clock;
        Form form;
        ScanFilter filter;
        QSignalSpy scanned(&filter, &ScanFilter::pieceScanned);
        const auto press = [&](int key, const QString &text, quint64 stamp) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
            event.setTimestamp(stamp);
            QCoreApplication::sendEvent(form.entry, &event);
        };
        quint64 stamp = 1000;
        for (qsizetype at = 0; at < code.size(); ++at, stamp += quint64(stampGapMs)) {
            press(code.at(at).unicode(), code.mid(at, 1), stamp);
            if (at == code.size() / 2)
                clock.advance(busyMs);
        }
        press(Qt::Key_Return, QStringLiteral("\r"), stamp);
        clock.advance(2 * ScanDetector::longestHoldMs);
        QCOMPARE(scanned.size(), scan ? 1 : 0);
        QCOMPARE(form.entry->text(), scan ? QString() : code);
    }

    // A person's keys that follow a scanner-fast burst come after it, in
    // their order, to the entry.
    void burstGivenBackBeforeTheNextKey()
    {
        VirtualClock clock;
        Form form;
        ScanFilter filter;
        typeKeys(form.entry, QStringLiteral("12"), false, [&] { clock.advance(2); });
        clock.advance(ScanDetector::scannerGapMs + 5);
        typeKeys(form.entry, QStringLiteral("34"), false, [&] { clock.advance(200); });
        QTest::keyClick(form.entry, Qt::Key_Backspace);
        typeKeys(form.entry, QStringLiteral("5"), false, [&] { clock.advance(200); });
        QCOMPARE(form.entry->text(), QStringLiteral("1235"));
    }
};

QTEST_MAIN(TestScanFilter)
#include "tst_scan_filter.moc"
