#include "labels/default_template.h"
#include "tests/support/recording_messages.h"
#include "database/station_database.h"
#include "core/station_state.h"
#include "labels/sticker_designer.h"
#include "labels/sticker_report.h"
#include "labels/sticker_template_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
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
        m_state.startDir = m_dir->path();
        m_messages.clear();
    }

    void editsApplyAtOnceAndSaveWritesTheFile()
    {
        writeDefaultStickerTemplate(m_state.startDir);
        StickerReport report(m_state, m_database, QString(), m_messages);
        report.loadTemplate();
        StickerDesigner designer(report);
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

        designer.findChild<QPushButton *>(u"save"_qs)->click();
        QCOMPARE(m_messages.errors, QStringList());
        QCOMPARE(m_messages.messages.size(), 1);
        QCOMPARE(loadStickerTemplateFile(report.templatePath()), *report.stickerTemplate());
        QCOMPARE(report.stickerTemplate()->object(u"Memo7"_qs)->text, u"[POLE03]"_qs);
    }

    void withoutTemplateStartsFromTheShippedLayout()
    {
        StickerReport report(m_state, m_database, QString(), m_messages);
        report.loadTemplate();
        QVERIFY(!report.stickerTemplate());
        StickerDesigner designer(report);
        designer.selectObject(u"Memo2"_qs);
        designer.findChild<QSpinBox *>(u"fontSize"_qs)->setValue(14);
        QVERIFY(report.stickerTemplate());
        QCOMPARE(report.stickerTemplate()->object(u"Memo2"_qs)->font.pixelSize, 14);
        QCOMPARE(m_messages.total(), 0);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    StationState m_state;
    StationDatabase m_database;
    RecordingMessages m_messages;
};

QTEST_MAIN(StickerDesignerTest)
#include "tst_sticker_designer.moc"
