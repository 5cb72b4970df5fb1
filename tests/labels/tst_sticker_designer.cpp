#include "core/pause.h"
#include "core/station_timer.h"
#include "database/station_database.h"
#include "labels/default_template.h"
#include "labels/sticker_designer.h"
#include "labels/sticker_report.h"
#include "labels/sticker_template_file.h"
#include "tests/support/recording_messages.h"
#include "tests/support/virtual_clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

// The designer without a database: no current position, so it previews the
// sample rows.
class StickerDesignerTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_messages.clear();
    }

    void editsApplyAtOnceAndSaveWritesTheFile()
    {
        writeDefaultStickerTemplate(m_dir->path());
        StickerReport report(m_dir->path(), m_database, QString(), m_messages);
        report.loadTemplate();
        StickerDesigner designer(report, QString());
        designer.selectObject(u"Memo7"_qs);
        const QImage before = designer.previewImage();

        // The label's edge is drawn across the band at the printable height.
        const int edge = qRound(33 * 180 / 25.4);
        const QColor mark = before.pixelColor(3, edge);
        QVERIFY2(mark.red() > 200 && mark.green() < 80, qPrintable(mark.name()));
        QCOMPARE(before.height(), qCeil(55 * 180 / 25.4));

        auto *text = designer.findChild<QLineEdit *>(u"text"_qs);
        text->selectAll();
        QTest::keyClicks(text, u"No [POLE04]"_qs);
        QCOMPARE(text->text(), u"No [POLE04]"_qs);
        designer.findChild<QDoubleSpinBox *>(u"width"_qs)->setValue(30);
        designer.findChild<QDoubleSpinBox *>(u"top"_qs)->setValue(10.5);
        designer.findChild<QSpinBox *>(u"fontSize"_qs)->setValue(20);
        designer.findChild<QCheckBox *>(u"bold"_qs)->setChecked(false);
        designer.findChild<QComboBox *>(u"horizontal"_qs)->setCurrentIndex(2);

        // The report prints with the edits from now on, saved or not.
        const StickerObject *memo7 = report.stickerTemplate()->object(u"Memo7"_qs);
        QCOMPARE(memo7->text, u"No [POLE04]"_qs);
        QCOMPARE(memo7->widthMm, 30.0);
        QCOMPARE(memo7->topMm, 10.5);
        QCOMPARE(memo7->font.pixelSize, 20);
        QCOMPARE(memo7->font.bold, false);
        QCOMPARE(memo7->horizontal, HorizontalAlignment::Right);
        QVERIFY(designer.previewImage() != before);
        QCOMPARE(loadStickerTemplateFile(report.templatePath()), defaultStickerTemplate());

        // A field the label rows do not have is refused beside the editor;
        // the report keeps the last valid text.
        text->setText(u"[POLE13]"_qs);
        QVERIFY(designer.findChild<QLabel *>(u"status"_qs)->text().contains(u"POLE13"_qs));
        QCOMPARE(report.stickerTemplate()->object(u"Memo7"_qs)->text, u"No [POLE04]"_qs);
        text->setText(u"[POLE03]"_qs);

        // The file is written off the user-interface thread; the message
        // says when it is there.
        designer.findChild<QPushButton *>(u"save"_qs)->click();
        QTRY_COMPARE(m_messages.messages.size(), 1);
        QCOMPARE(m_messages.errors, QStringList());
        QCOMPARE(loadStickerTemplateFile(report.templatePath()), *report.stickerTemplate());
        QCOMPARE(report.stickerTemplate()->object(u"Memo7"_qs)->text, u"[POLE03]"_qs);
    }

    void withoutTemplateStartsFromTheShippedLayout()
    {
        StickerReport report(m_dir->path(), m_database, QString(), m_messages);
        report.loadTemplate();
        QVERIFY(!report.stickerTemplate());
        StickerDesigner designer(report, QString());
        designer.selectObject(u"Memo2"_qs);
        designer.findChild<QSpinBox *>(u"fontSize"_qs)->setValue(14);
        QVERIFY(report.stickerTemplate());
        QCOMPARE(report.stickerTemplate()->object(u"Memo2"_qs)->font.pixelSize, 14);
        QCOMPARE(m_messages.total(), 0);
    }

    void aSaveThatFailsSaysWhy()
    {
        // A file where the Reports folder should be: the template cannot be written.
        QFile blocker(QDir(m_dir->path()).filePath(u"Reports"_qs));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StickerReport report(m_dir->path(), m_database, QString(), m_messages);
        StickerDesigner designer(report, QString());
        designer.findChild<QPushButton *>(u"save"_qs)->click();
        QTRY_COMPARE(m_messages.errors.size(), 1);
        QVERIFY2(m_messages.errors.first().startsWith(u"Шаблон этикетки "_qs) &&
                     m_messages.errors.first().contains(u" не записан: "_qs),
                 qPrintable(m_messages.errors.first()));
        QCOMPARE(m_messages.messages, QStringList());
    }

    // The operator opens the designer while a paced command sequence pauses
    // (the click is handled inside the pause), works in it for a few seconds
    // and closes it. The opener returns at once, the sequence ends on time
    // and the poll timer ticks at its interval all the while.
    void neverHoldsThePollOrTheSequence()
    {
        VirtualClock clock;
        StickerReport report(m_dir->path(), m_database, QString(), m_messages);
        QWidget settingsWindow;
        settingsWindow.show();

        constexpr int pollMs = 100;
        StationTimer poll(pollMs, true);
        QList<qint64> ticks;
        connect(&poll, &StationTimer::timeout, this, [&] { ticks << clock.nowMs(); });

        // As the guarded send runs: the poll off while the commands go out
        // paced by pauses, on again at the end.
        constexpr int stepMs = 150;
        constexpr int steps = 4;
        qint64 sequenceStart = -1;
        qint64 sequenceEnd = -1;
        QMetaObject::invokeMethod(
            this,
            [&] {
                sequenceStart = clock.nowMs();
                poll.setEnabled(false);
                for (int step = 0; step < steps; ++step)
                    pauseMs(stepMs);
                poll.setEnabled(true);
                sequenceEnd = clock.nowMs();
            },
            Qt::QueuedConnection);

        // The operator's hand: opens the designer during the first pause,
        // then makes one edit every 70 ms.
        QPointer<StickerDesigner> designer;
        bool openerReturned = false;
        bool openerHeld = false;
        qint64 openedAt = -1;
        int edits = 0;
        StationTimer hand(70, true);
        connect(&hand, &StationTimer::timeout, this, [&] {
            if (!designer && edits == 0) {
                // Acts only when an event loop runs before the opener has
                // returned, i.e. the designer runs nested in this tick inside
                // the sequence's pause: it closes it, so a hang is a failure.
                QMetaObject::invokeMethod(
                    this,
                    [&] {
                        if (openerReturned)
                            return;
                        openerHeld = true;
                        if (QWidget *held = QApplication::activeModalWidget())
                            held->close();
                    },
                    Qt::QueuedConnection);
                openedAt = clock.nowMs();
                designer = openStickerDesigner(report, QString(), &settingsWindow);
                openerReturned = true;
                ++edits;
                return;
            }
            if (!designer)
                return;
            ++edits;
            designer->findChild<QDoubleSpinBox *>(u"width"_qs)->setValue(20 + edits % 30);
            designer->findChild<QComboBox *>(u"previewData"_qs)->setCurrentIndex(edits % 2);
            if (edits == 20)
                designer->findChild<QPushButton *>(u"save"_qs)->click();
        });

        clock.advance(3000);
        QVERIFY(!openerHeld);
        QVERIFY(openerReturned);
        QVERIFY(designer);
        QVERIFY(designer->isVisible());
        QCOMPARE(designer->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), designer.data());
        QVERIFY(edits > 30);
        QCOMPARE(sequenceStart, 0);
        QVERIFY(openedAt > sequenceStart && openedAt < sequenceEnd);
        QCOMPARE(sequenceEnd, sequenceStart + qint64{steps} * stepMs);

        // From the end of the sequence to now: never two intervals without a tick.
        QList<qint64> marks{sequenceEnd};
        for (qint64 tick : ticks) {
            if (tick > sequenceEnd)
                marks << tick;
        }
        marks << clock.nowMs();
        qint64 longestGap = 0;
        for (qsizetype i = 1; i < marks.size(); ++i)
            longestGap = std::max(longestGap, marks.at(i) - marks.at(i - 1));
        QVERIFY2(longestGap < qint64{2} * pollMs, qPrintable(QString::number(longestGap)));

        // The edits reached the report; closing deletes the designer.
        hand.setEnabled(false);
        const QString edited = designer->findChild<QListWidget *>(u"objects"_qs)->currentItem()->text();
        QCOMPARE(report.stickerTemplate()->object(edited)->widthMm, double(20 + edits % 30));
        QTRY_COMPARE(m_messages.messages.size(), 1);
        designer->close();
        QTRY_VERIFY(!designer);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    StationDatabase m_database;
    RecordingMessages m_messages;
};

QTEST_MAIN(StickerDesignerTest)
#include "tst_sticker_designer.moc"
