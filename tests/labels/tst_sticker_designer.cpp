/*
 * Drives the label designer as an operator would, with mouse drags, typed text and button clicks,
 * and checks three places against each other: the designer's draft, the template held by
 * StickerReport and the template file on disk. Edits change the draft; Save carries them to the
 * report and the file. Data-driven tests feed changed copies of the shipped template both to
 * checkPlacement directly and through a saved file to the window. Tests that print share one
 * database and PDF folder for the whole run, while each test row gets a fresh start folder from
 * init().
 */
#include "core/station_timer.h"
#include "database/station_database.h"
#include "labels/default_template.h"
#include "labels/sticker_design_canvas.h"
#include "labels/sticker_designer.h"
#include "labels/sticker_fields.h"
#include "labels/sticker_placement.h"
#include "labels/sticker_report.h"
#include "labels/sticker_template_file.h"
#include "sticker_checks.h"
#include "tests/support/pause.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using WarningKinds = QList<PlacementWarning::Kind>;
// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so a StickerObject used
// as a test column has to be known there. The macro has to stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(StickerObject)

namespace {

// Searches the whole child tree by object name and gives null when nothing matches. Callers use
// the result at once, so the names in the tests must equal those the designer sets.
QPushButton *button(const QWidget *window, const QString &name)
{
    return window->findChild<QPushButton *>(name);
}

// Joins the texts of one object's warnings, one per line. An object without warnings gives an
// empty string, which tests compare with QString() to prove that nothing is reported for it.
QString warningsOf(const QList<PlacementWarning> &warnings, const QString &object)
{
    QStringList texts;
    for (const PlacementWarning &warning : warnings) {
        if (warning.object == object)
            texts << warning.text;
    }
    return texts.join(u'\n');
}

// Presses where the band point lies, drags by the given millimetres and
// lets go, as a finger would.
void dragOnCanvas(StickerDesignCanvas *canvas, QPointF fromMm, QPointF byMm)
{
    // The canvas knows the scale, so it turns millimetres into widget pixels. Rounding to whole
    // pixels drops a fraction here, and the end is computed from the exact start plus the shift,
    // not from the rounded start, so that two roundings don't add up.
    const QPoint from = canvas->widgetPoint(fromMm).toPoint();
    const QPoint to = canvas->widgetPoint(fromMm + byMm).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    // Two moves, halfway and to the end, make one drag arrive as several events. The undo check
    // relies on this: both moves together must still count as a single step back.
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
}

// Gathers the four numbers into one value so that a test compares place and size at once. QRectF
// compares with a tolerance, so sums of millimetres need not match to the last bit.
QRectF boxOf(const StickerObject &item)
{
    return QRectF(item.leftMm, item.topMm, item.widthMm, item.heightMm);
}

} // namespace

// The designer on a start folder of its own; the tests that print use a real
// database made by the init command and PDF files in a folder.
class StickerDesignerTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. Replacing m_dir
    // deletes the previous folder, so no template file leaks into the next row; the printing
    // station and its database connection are kept on purpose.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_messages.clear();
    }

    // The installer moves the order number with a finger and widens it with
    // its corner handle; Undo takes back the resize as one step. Saving
    // writes what the designer shows.
    void dragAndResizeReachTheSavedFileAndUndoStepsBack()
    {
        // The file has to exist before loadTemplate(): in an empty start folder the report ends up
        // with no template at all.
        writeDefaultStickerTemplate(m_dir->path());
        StickerReport report(m_dir->path(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        StickerDesigner designer(report, QString());
        designer.resize(1024, 738);
        designer.show();
        // The canvas gets its final size and scale once the window is laid out and exposed.
        // Mapping millimetres to pixels before that could aim the mouse at the wrong spot.
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        auto *canvas = designer.findChild<StickerDesignCanvas *>(u"stickerCanvas"_qs);
        const StickerObject shipped = *defaultStickerTemplate().object(u"Memo7"_qs);

        // A touch in the object picks it and drags it.
        dragOnCanvas(canvas, boxOf(shipped).center(), {5, 2});
        // The list keeps the object name under Qt::UserRole, apart from the caption shown. The
        // press on the canvas must have moved the list's selection too, with no call to
        // selectObject().
        QCOMPARE(designer.findChild<QListWidget *>(u"objectList"_qs)->currentItem()->data(Qt::UserRole),
                 QVariant(u"Memo7"_qs));
        const StickerObject moved = *designer.draft().object(u"Memo7"_qs);
        QCOMPARE(boxOf(moved), boxOf(shipped).translated(5, 2));
        // The shipped left side is 26 mm, so a drag of 5 mm gives 31. The box shows it with one
        // decimal, a decimal comma and the unit.
        QCOMPARE(designer.findChild<QDoubleSpinBox *>(u"leftBox"_qs)->text(), u"31,0 мм"_qs);

        // After the move the box is 46 x 5 mm at (31, 11), with its corner at (77, 16). Dragging
        // that corner by (4, 1.5) leaves the top left where it is and gives 50 x 6.5 mm.
        dragOnCanvas(canvas, boxOf(moved).bottomRight(), {4, 1.5});
        QCOMPARE(boxOf(*designer.draft().object(u"Memo7"_qs)), QRectF(31, 11, 50, 6.5));

        // Nothing of it prints or is written until saved.
        QCOMPARE(*report.stickerTemplate(), defaultStickerTemplate());
        // The file is read again from disk, so this catches a write that the report's copy in
        // memory would not show.
        QCOMPARE(loadStickerTemplateFile(report.templatePath()), defaultStickerTemplate());

        // One click takes back the whole resize and leaves the earlier move, so a move and a
        // resize are separate steps.
        button(&designer, u"undoButton"_qs)->click();
        QCOMPARE(boxOf(*designer.draft().object(u"Memo7"_qs)), boxOf(moved));
        button(&designer, u"saveButton"_qs)->click();
        // The success message may arrive from the event loop after the click returns, so this
        // waits for it. The file is read only afterwards, when the save has ended.
        QTRY_COMPARE(m_messages.messages.size(), 1);
        QCOMPARE(m_messages.errors, QStringList());
        const StickerTemplate saved = loadStickerTemplateFile(report.templatePath());
        QCOMPARE(boxOf(*saved.object(u"Memo7"_qs)), boxOf(moved));
        QCOMPARE(*report.stickerTemplate(), saved);
        QCOMPARE(designer.windowTitle(), u"Редактор этикетки"_qs);

        // Undo goes on past the save, back to the shipped place.
        button(&designer, u"undoButton"_qs)->click();
        // The second undo takes back the move. With both steps gone the button goes dead, yet the
        // draft now differs from the file just saved, so the title must say it is unsaved.
        QCOMPARE(*designer.draft().object(u"Memo7"_qs), shipped);
        QVERIFY(!button(&designer, u"undoButton"_qs)->isEnabled());
        QCOMPARE(designer.windowTitle(), u"Редактор этикетки (не сохранено)"_qs);
    }

    // Every editor changes the chosen object of the draft; a field the label
    // rows lack is refused beside the editors and Save refuses it too.
    void editorsChangeTheDraftAndAnUnknownFieldIsRefused()
    {
        writeDefaultStickerTemplate(m_dir->path());
        StickerReport report(m_dir->path(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        StickerDesigner designer(report, QString());
        designer.selectObject(u"Memo7"_qs);

        auto *text = designer.findChild<QLineEdit *>(u"textEdit"_qs);
        // Typing replaces the selected text; without the selection the keys would add to the
        // shipped text and the comparison with "No [POLE04]" would fail.
        text->selectAll();
        QTest::keyClicks(text, u"No "_qs);
        auto *chooser = designer.findChild<QComboBox *>(u"fieldChooser"_qs);
        const int position = chooser->findData(u"POLE04"_qs);
        QVERIFY(chooser->itemText(position).contains(u"номер позиции"_qs));
        chooser->setCurrentIndex(position);
        // QComboBox sends activated() for a choice made by the user, not for setCurrentIndex(), so
        // the test sends it itself. The designer answers by putting the field in brackets after
        // the typed "No ".
        emit chooser->activated(position);
        QCOMPARE(text->text(), u"No [POLE04]"_qs);
        QVERIFY(designer.findChild<QLabel *>(u"fieldNotes"_qs)->text().contains(u"[POLE04] номер позиции"_qs));
        auto *width = designer.findChild<QDoubleSpinBox *>(u"widthBox"_qs);
        width->selectAll();
        // The comma is the decimal separator the box reads here: "30,5" must reach the draft as
        // 30.5.
        QTest::keyClicks(width, u"30,5"_qs);
        // One click on the step button brings the size to 17, and the bold button turns off the
        // bold that the shipped object has. Index 2 of the alignment list is Right.
        button(&designer, u"fontSizeBoxUp"_qs)->click();
        button(&designer, u"boldButton"_qs)->click();
        designer.findChild<QComboBox *>(u"horizontalAlignment"_qs)->setCurrentIndex(2);

        const StickerObject *memo7 = designer.draft().object(u"Memo7"_qs);
        QCOMPARE(memo7->text, u"No [POLE04]"_qs);
        QCOMPARE(memo7->widthMm, 30.5);
        QCOMPARE(memo7->font.pixelSize, 17);
        QCOMPARE(memo7->font.bold, false);
        QCOMPARE(memo7->horizontal, HorizontalAlignment::Right);
        // The caption follows the text as it is edited: the field code is replaced by its
        // description, and the second line gives the object's name.
        QVERIFY(designer.findChild<QListWidget *>(u"objectList"_qs)
                    ->currentItem()
                    ->text()
                    .startsWith(u"No номер позиции\nMemo7"_qs));
        QCOMPARE(*report.stickerTemplate(), defaultStickerTemplate());

        // POLE13 is not among the fields of a label row. The draft takes the text all the same;
        // the status line names the field, and Save is where it is stopped.
        text->setText(u"[POLE13]"_qs);
        auto *status = designer.findChild<QLabel *>(u"status"_qs);
        QVERIFY2(status->text().contains(u"POLE13"_qs), qPrintable(status->text()));
        button(&designer, u"saveButton"_qs)->click();
        QVERIFY(status->text().startsWith(u"Не сохранено: "_qs));
        // A refused save leaves the report's template as it was and raises no message, because the
        // reason is already shown in the window.
        QCOMPARE(*report.stickerTemplate(), defaultStickerTemplate());
        QCOMPARE(m_messages.total(), 0);

        // The keystrokes of one text are one step back.
        button(&designer, u"undoButton"_qs)->click();
        QCOMPARE(designer.draft().object(u"Memo7"_qs)->text, u"No [POLE04]"_qs);
        // Once the unknown field is undone the complaint must go away and the status line return
        // to its usual note.
        QCOMPARE(status->text(), u"Нет текущей позиции: показан образец."_qs);
    }

    // Pairs objects of the shipped template with the caption the list should show. A field is
    // named by its description, fixed text is quoted after "Надпись", and a text made of a caption
    // and a field may be shortened, as with the date.
    void objectsAreListedByWhatTheyShow_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("caption");
        QTest::newRow("order number") << u"Memo7"_qs << u"Номер заказа"_qs;
        QTest::newRow("position number") << u"Memo8"_qs << u"Номер позиции"_qs;
        QTest::newRow("size") << u"Memo1"_qs << u"Ширина x высота"_qs;
        QTest::newRow("date with its caption") << u"Memo3"_qs << u"Дата"_qs;
        QTest::newRow("cell of a remnant") << u"Memo10"_qs << u"Ячейка: номер заказа"_qs;
        QTest::newRow("fixed text") << u"Memo4"_qs << u"Надпись «Заказ №»"_qs;
        QTest::newRow("QR code") << u"Barcode2D1"_qs << u"QR-код"_qs;
    }

    void objectsAreListedByWhatTheyShow()
    {
        // objectCaption() is called directly on the shipped object, so no window, report or file
        // takes part in this check.
        QFETCH(QString, object);
        QFETCH(QString, caption);
        QCOMPARE(objectCaption(*defaultStickerTemplate().object(object)), caption);
    }

    // With no current position the designer previews the samples and says
    // so, never that the report variable has no value.
    void showsASampleWhenNoPositionIsCurrent()
    {
        // The station is made for its side effect as well: it connects m_database. The samples
        // must therefore appear because no position was given, not because the database is out of
        // reach.
        TempStation &station = printingStation();
        StickerReport report(station.dir(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        StickerDesigner designer(report, QString());
        const auto *data = designer.findChild<QComboBox *>(u"previewData"_qs);
        QCOMPARE(data->count(), 2);
        QCOMPARE(data->itemText(0), u"Образец"_qs);
        QCOMPARE(designer.findChild<QLabel *>(u"status"_qs)->text(), u"Нет текущей позиции: показан образец."_qs);
        for (const QLabel *label : designer.findChildren<QLabel *>())
            QVERIFY2(!label->text().contains(u"My_Variable"_qs), qPrintable(label->text()));
        // The shipped sticker, its QR code included, fits the label.
        QCOMPARE(designer.warnings(), QList<PlacementWarning>());
        // With an empty warning list the label says outright that everything fits, instead of
        // staying blank.
        QCOMPARE(designer.findChild<QLabel *>(u"warnings"_qs)->text(), u"Всё помещается на этикетку."_qs);
        QCOMPARE(m_messages.total(), 0);
    }

    // What would print cut or not at all is named, object by object.
    void warnsOfCutTextsAndObjectsOffTheSticker_data()
    {
        QTest::addColumn<StickerObject>("object");
        QTest::addColumn<WarningKinds>("expected");
        QTest::addColumn<QString>("warning");

        const StickerTemplate shipped = defaultStickerTemplate();
        const StickerObject memo7 = *shipped.object(u"Memo7"_qs);
        // Applies a change to a copy of Memo7, so each row starts from the shipped object and no
        // change carries over into the next row.
        const auto with = [&memo7](auto change) {
            StickerObject changed = memo7;
            change(changed);
            return changed;
        };
        using Kind = PlacementWarning::Kind;
        QTest::newRow("as shipped") << memo7 << WarningKinds{} << QString();
        // 41 + 57 = 98 mm, exactly the right printable edge. Reaching the edge is allowed; a
        // warning starts beyond it.
        QTest::newRow("up to the printable edge")
            << with([](StickerObject &o) { o.leftMm = 41, o.widthMm = 57; }) << WarningKinds{} << QString();
        // Four field values in 20 mm need more lines than a box 5 mm high can show, so the text is
        // cut although each word fits across.
        QTest::newRow("wraps below its box")
            << with([](StickerObject &o) { o.text = u"[POLE03] [POLE03] [POLE03] [POLE03]"_qs, o.widthMm = 20; })
            << WarningKinds{Kind::ContentCut} << u"«Номер заказа номер заказа"_qs;
        // A single word has no place to wrap, so it runs out of the box sideways, unlike the row
        // above.
        QTest::newRow("one word wider than its box")
            << with([](StickerObject &o) { o.text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_qs; })
            << WarningKinds{Kind::ContentCut} << u"текст не помещается в рамку"_qs;
        QTest::newRow("font taller than its box") << with([](StickerObject &o) { o.font.pixelSize = 30; })
                                                  << WarningKinds{Kind::ContentCut} << u"обрезается"_qs;
        // The box begins inside the 98 mm but ends at 80 + 46 = 126, so part of it still prints.
        // That is PastPrintableEdge, not OutsideSticker.
        QTest::newRow("past the right edge")
            << with([](StickerObject &o) { o.leftMm = 80; }) << WarningKinds{Kind::PastPrintableEdge}
            << u"«Номер заказа» (Memo7): выходит за край печати"_qs;
        // The box ends at 30 + 5 = 35 mm, past the bottom edge at 33, and the font is too tall for
        // it as well. The kinds are compared as a list, so the cut must be reported first.
        QTest::newRow("past the bottom edge, cut there too")
            << with([](StickerObject &o) { o.topMm = 30, o.font.pixelSize = 30; })
            << WarningKinds{Kind::ContentCut, Kind::PastPrintableEdge} << u"выходит за край печати"_qs;
        // Starting at 40 mm, below the 33 mm edge, nothing of the object prints. OutsideSticker
        // then stands alone, without PastPrintableEdge beside it.
        QTest::newRow("wholly below the edge")
            << with([](StickerObject &o) { o.topMm = 40; }) << WarningKinds{Kind::OutsideSticker}
            << u"целиком за краем этикетки и не печатается"_qs;
        QTest::newRow("wholly outside the sticker")
            << with([](StickerObject &o) { o.leftMm = 150; }) << WarningKinds{Kind::OutsideSticker} << u"Memo7"_qs;
        StickerObject qr = *shipped.object(u"Barcode2D1"_qs);
        QTest::newRow("shipped QR code") << qr << WarningKinds{} << QString();
        qr.topMm = 40;
        QTest::newRow("QR code below the edge")
            << qr << WarningKinds{Kind::OutsideSticker} << u"«QR-код» (Barcode2D1): целиком за краем"_qs;
        // The code's text takes extra room below it, so from 20 mm down it passes the bottom edge.
        // In this place it also covers another object, which adds the Overlap.
        qr.topMm = 20;
        qr.qr.showText = true;
        QTest::newRow("QR code whose text reaches past the edge")
            << qr << WarningKinds{Kind::PastPrintableEdge, Kind::Overlap} << u"выходит за край печати"_qs;
        // Starts again from the shipped code, since the rows above moved this copy and turned its
        // text on. With autoHeight off the box height of 10 mm holds, and the code is cut there.
        qr = *shipped.object(u"Barcode2D1"_qs);
        qr.qr.autoHeight = false;
        qr.heightMm = 10;
        QTest::newRow("QR code cut at its box") << qr << WarningKinds{Kind::ContentCut} << u"код не помещается"_qs;
        // Shown only on remnant stickers; its place is checked on every row.
        StickerObject remnantOnly = *shipped.object(u"Memo9"_qs);
        // The row used for the check has an empty POLE12, so Memo9 would not be drawn from it. The
        // warning must come anyway, or a fault in the remnant layout would go unseen while a
        // normal position is previewed.
        remnantOnly.topMm = 25;
        QTest::newRow("object the row hides")
            << remnantOnly << WarningKinds{Kind::PastPrintableEdge} << u"«Надпись «Остаток»» (Memo9)"_qs;
    }

    void warnsOfCutTextsAndObjectsOffTheSticker()
    {
        QFETCH(StickerObject, object);
        QFETCH(WarningKinds, expected);
        QFETCH(QString, warning);

        StickerTemplate stickerTemplate = defaultStickerTemplate();
        *stickerTemplate.object(object.name) = object;
        WarningKinds kinds;
        // POLE12 is left empty, which makes this the row of a normal sticker; "$" there would mark
        // a remnant.
        const QList<PlacementWarning> warnings = checkPlacement(stickerTemplate, labelRow(u"4LAM4"_qs, QString()));
        for (const PlacementWarning &found : warnings) {
            // The changed object may cause warnings on its neighbours too. Those are left out, so
            // a row lists just the kinds found on its own object.
            if (found.object == object.name)
                kinds << found.kind;
        }
        QCOMPARE(kinds, expected);
        // An empty text is contained in any string, so rows that expect no warning are decided by
        // the comparison of kinds above.
        QVERIFY2(warningsOf(warnings, object.name).contains(warning), qPrintable(warningsOf(warnings, object.name)));

        // The designer shows the same: the object marked in the list, the
        // warning under the editors.
        writeDefaultStickerTemplate(m_dir->path());
        // Puts the changed template in place of the shipped one before the report loads it. An
        // object off the sticker is no load error, so the report must take the file without a
        // message.
        saveStickerTemplateFile(stickerTemplatePath(m_dir->path()), stickerTemplate);
        StickerReport report(m_dir->path(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        QCOMPARE(m_messages.total(), 0);
        StickerDesigner designer(report, QString());
        designer.selectObject(object.name);
        const QString listed = designer.findChild<QListWidget *>(u"objectList"_qs)->currentItem()->text();
        // The mark has to appear exactly when the object has a warning, so rows without one also
        // prove that it stays away.
        QCOMPARE(listed.startsWith(u"⚠ "_qs), !expected.isEmpty());
        if (!expected.isEmpty())
            QVERIFY(designer.findChild<QLabel *>(u"warnings"_qs)->text().contains(warning));
    }

    // Objects that print on one sticker, a normal or a remnant one, and cover
    // each other are named on the one drawn later ("A>B": A covers B); the
    // designer then never says that everything fits.
    void warnsOfObjectsThatCoverEachOther_data()
    {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QStringList>("expected");
        const StickerTemplate shipped = defaultStickerTemplate();
        // Within this function the name stands for a lookup in the shipped template by object
        // name, and hides the helper of the same name that takes an object.
        const auto boxOf = [&shipped](const QString &name) {
            const StickerObject &item = *shipped.object(name);
            return QRectF(item.leftMm, item.topMm, item.widthMm, item.heightMm);
        };
        QTest::newRow("as shipped: nothing covers") << u"Barcode2D1"_qs << boxOf(u"Barcode2D1"_qs) << QStringList();
        // The old QR code's box moved up onto the label by the shortest way.
        QTest::newRow("QR code moved onto the label in its old box")
            << u"Barcode2D1"_qs << QRectF(53, 3.1, 26.5, 29.9)
            << QStringList{u"Barcode2D1>Memo10"_qs, u"Barcode2D1>Memo2"_qs, u"Barcode2D1>Memo7"_qs,
                           u"Barcode2D1>Memo8"_qs, u"Barcode2D1>Memo9"_qs};
        // The date covers 40 to 77 mm across and overlaps the size. The next row shifts the same
        // box 10.5 mm to the right, and the overlap must be gone.
        QTest::newRow("date over the size") << u"Memo3"_qs << QRectF(40, 26.5, 37, 5) << QStringList{u"Memo3>Memo1"_qs};
        QTest::newRow("date right beside the size") << u"Memo3"_qs << QRectF(50.5, 26.5, 37, 5) << QStringList();
        // The box spans 1 to 96 mm across and 7 to 17 mm down, so it also lies over Memo7 at 9 mm.
        // Only the QR code is named: it prints on remnants too, while Memo7 and Memo9 do not share
        // a sticker.
        QTest::newRow("remnant text under the QR code, shown on a normal row")
            << u"Memo9"_qs << QRectF(1, 7, 95, 10) << QStringList{u"Barcode2D1>Memo9"_qs};
        // Both objects take the very same box, the fullest overlap there can be, and still no
        // warning is due because one sticker shows just one of them.
        QTest::newRow("remnant text over the order number: never on one sticker")
            << u"Memo9"_qs << boxOf(u"Memo7"_qs) << QStringList();
    }

    void warnsOfObjectsThatCoverEachOther()
    {
        QFETCH(QString, moved);
        QFETCH(QRectF, box);
        QFETCH(QStringList, expected);
        StickerTemplate stickerTemplate = defaultStickerTemplate();
        StickerObject &item = *stickerTemplate.object(moved);
        item.leftMm = box.left(), item.topMm = box.top(), item.widthMm = box.width(), item.heightMm = box.height();
        QStringList found;
        for (const PlacementWarning &warning : checkPlacement(stickerTemplate, labelRow(u"4LAM4"_qs, QString()))) {
            // Moving a box may also cut its content or push it over the edge; those kinds belong
            // to the other placement test and would spoil the list of pairs.
            if (warning.kind != PlacementWarning::Kind::Overlap)
                continue;
            // The covered object's name is taken from the last brackets of the text: an ending
            // "(Memo1)" gives "Memo1", and with the warning's own object Memo3 the pair becomes
            // "Memo3>Memo1".
            const QString covered = warning.text.section(u'(', -1).section(u')', 0, 0);
            QVERIFY2(warning.text.contains(u"закрывает"_qs), qPrintable(warning.text));
            found << warning.object + u'>' + covered;
        }
        // The order in which pairs are found is not part of the rule, so they are sorted; the
        // expected lists have to be written in alphabetical order.
        found.sort();
        QCOMPARE(found, expected);

        writeDefaultStickerTemplate(m_dir->path());
        saveStickerTemplateFile(stickerTemplatePath(m_dir->path()), stickerTemplate);
        StickerReport report(m_dir->path(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        StickerDesigner designer(report, QString());
        const QString shown = designer.findChild<QLabel *>(u"warnings"_qs)->text();
        // No overlap alone is not enough for the "everything fits" line: a moved box may have a
        // warning of another kind, so the designer's full list has to be empty as well.
        QCOMPARE(shown.contains(u"Всё помещается"_qs), expected.isEmpty() && designer.warnings().isEmpty());
        if (!expected.isEmpty())
            QVERIFY2(shown.contains(u"закрывает"_qs), qPrintable(shown));
    }

    // A template file may hold an object far off the sticker: the designer
    // shows it within reach and brings it onto the sticker in one touch.
    void bringsAnObjectFromOutsideTheStickerBack()
    {
        // The printable area ends at 98 x 33 mm, so 300 and 80 put the object well outside in both
        // directions.
        StickerTemplate farOff = defaultStickerTemplate();
        farOff.object(u"Memo2"_qs)->leftMm = 300;
        farOff.object(u"Memo2"_qs)->topMm = 80;
        writeDefaultStickerTemplate(m_dir->path());
        saveStickerTemplateFile(stickerTemplatePath(m_dir->path()), farOff);
        StickerReport report(m_dir->path(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        // Loading keeps the far position as it is. It must not be corrected silently, since the
        // operator should see and mend it.
        QCOMPARE(*report.stickerTemplate(), farOff);
        StickerDesigner designer(report, QString());
        designer.resize(1024, 738);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        auto *canvas = designer.findChild<StickerDesignCanvas *>(u"stickerCanvas"_qs);
        // Checks the far corner of the object, 57 mm wide and 5 mm high. When that point lies
        // within the canvas, the whole object can be reached by a finger.
        QVERIFY(canvas->rect().contains(canvas->widgetPoint(QPointF(300 + 57, 80 + 5)).toPoint()));

        designer.selectObject(u"Memo2"_qs);
        QVERIFY(designer.findChild<QListWidget *>(u"objectList"_qs)->currentItem()->text().startsWith(u"⚠ "_qs));
        QPushButton *moveOnto = button(&designer, u"moveOntoStickerButton"_qs);
        QVERIFY(moveOnto->isEnabled());
        moveOnto->click();
        // The object moves just far enough for its corner to meet the printable edge: 98 - 57 = 41
        // and 33 - 5 = 28. Its size stays the same.
        QCOMPARE(boxOf(*designer.draft().object(u"Memo2"_qs)), QRectF(41, 28, 57, 5));
        QCOMPARE(warningsOf(designer.warnings(), u"Memo2"_qs), QString());
        // With the object back on the sticker there is nothing left to move, so the button is
        // disabled again.
        QVERIFY(!moveOnto->isEnabled());
    }

    // Edits print only once saved. Closing with unsaved edits asks and waits
    // for the answer without holding anything.
    void unsavedEditsPrintOnlyOnceSaved_data()
    {
        // stillOpen says whether the window outlives the answer, and printedAfterwards is the text
        // both the next print and the file must hold. The answer is unused in the row without an
        // edit, as no question comes up.
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<QString>("printedAfterwards");

        const QString standard = u"Стеклопакет ГОСТ 24866-2014"_qs;
        const QString edited = u"Стеклопакет изменён"_qs;
        QTest::newRow("nothing edited: closes without asking") << false << QString() << false << standard;
        QTest::newRow("Отмена: stays open with the edits") << true << u"Отмена"_qs << true << standard;
        QTest::newRow("Не сохранять: the edits are dropped") << true << u"Не сохранять"_qs << false << standard;
        QTest::newRow("Сохранить: the edits print") << true << u"Сохранить"_qs << false << edited;
    }

    void unsavedEditsPrintOnlyOnceSaved()
    {
        QFETCH(bool, edit);
        QFETCH(QString, answer);
        QFETCH(bool, stillOpen);
        QFETCH(QString, printedAfterwards);

        TempStation &station = printingStation();
        // The station's folder is shared by all rows, so a template saved by an earlier row would
        // still be there. Writing the shipped one back makes the rows independent of their order.
        writeDefaultStickerTemplate(station.dir());
        saveStickerTemplateFile(stickerTemplatePath(station.dir()), defaultStickerTemplate());
        StickerReport report(station.dir(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        QWidget settingsWindow;
        // A QPointer turns null when the designer is destroyed, which is how the test below sees
        // that the window has closed for good.
        QPointer<StickerDesigner> designer = openStickerDesigner(report, u"5"_qs, &settingsWindow);
        designer->selectObject(u"Memo2"_qs);
        if (edit)
            designer->findChild<QLineEdit *>(u"textEdit"_qs)->setText(u"Стеклопакет изменён"_qs);
        // This prints while the edit is still in the open window, so the standard text must come
        // out in every row.
        QVERIFY(printedPage(report).contains(u"Стеклопакет ГОСТ 24866-2014"_qs));

        button(designer, u"closeButton"_qs)->click();
        // The click has returned while the question is still open, so closing doesn't wait in a
        // nested loop. The question can then be looked up as a child of the designer.
        auto *question = designer->findChild<QMessageBox *>(u"unsavedEditsQuestion"_qs);
        QCOMPARE(question != nullptr, edit);
        if (question) {
            QVERIFY(designer->isVisible());
            QCOMPARE(question->text(), u"Изменения этикетки не сохранены. Сохранить их перед закрытием?"_qs);
            QStringList answers;
            for (QAbstractButton *choice : question->buttons()) {
                answers << choice->text();
                // Accepts the minimum height as well as the actual one, since the buttons may not
                // have been laid out yet.
                QVERIFY(choice->height() >= 48 || choice->minimumHeight() >= 48);
            }
            // QMessageBox orders its buttons by platform, so the texts are sorted before they are
            // compared.
            answers.sort();
            QCOMPARE(answers, (QStringList{u"Не сохранять"_qs, u"Отмена"_qs, u"Сохранить"_qs}));
            for (QAbstractButton *choice : question->buttons()) {
                if (choice->text() == answer)
                    choice->click();
            }
        }
        if (stillOpen) {
            QVERIFY(designer && designer->isVisible());
            QCOMPARE(designer->draft().object(u"Memo2"_qs)->text, u"Стеклопакет изменён"_qs);
        } else {
            // The window is deleted from the event loop, after the click has returned, so the
            // pointer is awaited and not read at once.
            QTRY_VERIFY(!designer);
        }
        const QString page = printedPage(report);
        QVERIFY2(page.contains(printedAfterwards), qPrintable(page));
        // The file is awaited separately, because the report can print the new template before the
        // write to disk is done.
        QTRY_COMPARE(loadStickerTemplateFile(report.templatePath()).object(u"Memo2"_qs)->text, printedAfterwards);
        QCOMPARE(m_messages.errors, QStringList());
        // Ends the row in which the window stayed open, before the report it uses goes away. In
        // the other rows the pointer is null, and deleting null does nothing.
        delete designer;
    }

    // At 1024 x 768 (less a title bar) every control shows whole, none on
    // another, each big enough for a gloved finger, the sticker large enough
    // to drag on.
    void fitsA1024By768Screen()
    {
        writeDefaultStickerTemplate(m_dir->path());
        StickerReport report(m_dir->path(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        StickerDesigner designer(report, QString());
        const QSize screen(1024, 738);
        // Checked before resizing because a window can't become smaller than its layout allows.
        // The height is 768 less 30 for the title bar.
        QVERIFY2(
            designer.minimumSizeHint().width() <= screen.width() &&
                designer.minimumSizeHint().height() <= screen.height(),
            qPrintable(u"%1x%2"_qs.arg(designer.minimumSizeHint().width()).arg(designer.minimumSizeHint().height())));
        designer.resize(screen);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        QCOMPARE(designer.size(), screen);

        QList<QWidget *> controls;
        for (QWidget *child : designer.findChildren<QWidget *>()) {
            // A spin box's own text field is the spin box.
            if (qobject_cast<QAbstractSpinBox *>(child->parentWidget()))
                continue;
            // Keeps what a person sees or touches and leaves out plain containers, which would
            // overlap the controls they hold.
            if (child->isVisible() && (qobject_cast<QAbstractButton *>(child) || qobject_cast<QComboBox *>(child) ||
                                       qobject_cast<QLineEdit *>(child) || qobject_cast<QAbstractSpinBox *>(child) ||
                                       qobject_cast<QListWidget *>(child) ||
                                       qobject_cast<StickerDesignCanvas *>(child) || qobject_cast<QLabel *>(child)))
                controls << child;
        }
        // Guards the loops below, which would pass without checking anything if the search by type
        // found no controls.
        QVERIFY(controls.size() > 25);
        // Controls sit in different parent widgets, so their places are brought to the designer's
        // coordinates before they are compared.
        const auto rectOf = [&designer](const QWidget *control) {
            return QRect(control->mapTo(&designer, QPoint(0, 0)), control->size());
        };
        for (const QWidget *control : controls) {
            const QString name = control->objectName() + u' ' + QString::fromLatin1(control->metaObject()->className());
            QVERIFY2(designer.rect().contains(rectOf(control)), qPrintable(name));
            if (const auto *label = qobject_cast<const QLabel *>(control)) {
                // A label shows its whole text: as high as its wrapped lines need.
                const int needed =
                    label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
                QVERIFY2(label->height() >= needed, qPrintable(name + u' ' + label->text()));
                // Labels are not touched, so neither the finger size nor the overlap check applies
                // to them.
                continue;
            }
            QVERIFY2(std::min(control->width(), control->height()) >= 48, qPrintable(name));
            // Compares each control with the others, apart from labels and from pairs where one
            // holds the other, since a child lies within its parent by design.
            for (const QWidget *other : controls) {
                if (other != control && !qobject_cast<const QLabel *>(other) && !other->isAncestorOf(control) &&
                    !control->isAncestorOf(other))
                    QVERIFY2(!rectOf(control).intersects(rectOf(other)),
                             qPrintable(name + u" / "_qs + other->objectName()));
            }
        }
        // List rows and the opened lists' rows are finger-sized too.
        const auto *objects = designer.findChild<QListWidget *>(u"objectList"_qs);
        QVERIFY(objects->visualItemRect(objects->item(0)).height() >= 48);
        // Asks the list view for its row height without opening it; the first row stands for the
        // rest.
        for (const QComboBox *box : designer.findChildren<QComboBox *>())
            QVERIFY2(box->view()->sizeHintForRow(0) >= 48, qPrintable(box->objectName()));
        // At 5 pixels per millimetre the 98 mm printable width takes at least 490 pixels of the
        // screen.
        QVERIFY2(designer.findChild<StickerDesignCanvas *>(u"stickerCanvas"_qs)->pixelsPerMm() >= 5,
                 qPrintable(QString::number(designer.findChild<StickerDesignCanvas *>()->pixelsPerMm())));
        // Whichever object is chosen, its explanations included.
        const auto *scroller = designer.findChild<QScrollArea *>(u"designerScroller"_qs);
        // The notes and warnings shown depend on the chosen object and can make the content taller
        // or wider. Going through the objects finds the one that would bring up a scroll bar.
        for (const QString &name : designer.draft().objectNames()) {
            designer.selectObject(name);
            QVERIFY2(scroller->widget()->minimumSizeHint().width() <= scroller->viewport()->width() &&
                         scroller->widget()->minimumSizeHint().height() <= scroller->viewport()->height(),
                     qPrintable(name + u' ' + QString::number(scroller->widget()->minimumSizeHint().width()) + u'x' +
                                QString::number(scroller->widget()->minimumSizeHint().height())));
        }
        QVERIFY(!scroller->verticalScrollBar()->isVisible() && !scroller->horizontalScrollBar()->isVisible());

        // A smaller screen than the station needs: the designer scrolls.
        designer.resize(800, 600);
        // The scroll bars appear after the new layout has been worked out, so this waits for them.
        QTRY_VERIFY(scroller->verticalScrollBar()->isVisible() && scroller->horizontalScrollBar()->isVisible());
    }

    void withoutTemplateStartsFromTheShippedLayout()
    {
        // No template file is written here, so loadTemplate() leaves the report without a
        // template. The designer must still open, with the shipped layout as its draft.
        StickerReport report(m_dir->path(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        QVERIFY(!report.stickerTemplate());
        StickerDesigner designer(report, QString());
        designer.selectObject(u"Memo2"_qs);
        button(&designer, u"fontSizeBoxUp"_qs)->click();
        // The edit is in the draft alone. The report stays without a template until Save, so
        // nothing could print from an unsaved layout.
        QVERIFY(!report.stickerTemplate());
        button(&designer, u"saveButton"_qs)->click();
        QTRY_COMPARE(m_messages.messages.size(), 1);
        // Saving gives the report its first template, with Memo2 one step larger, and the file on
        // disk must hold the same.
        QCOMPARE(report.stickerTemplate()->object(u"Memo2"_qs)->font.pixelSize, 14);
        QCOMPARE(loadStickerTemplateFile(stickerTemplatePath(m_dir->path())), *report.stickerTemplate());
    }

    void aSaveThatFailsSaysWhy()
    {
        // A file where the Reports folder should be: the template cannot be written.
        QFile blocker(QDir(m_dir->path()).filePath(u"Reports"_qs));
        // Opening for writing creates an empty file named Reports, and a folder of that name can't
        // be made while it exists. This fails for root too, unlike a folder with write permission
        // removed.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StickerReport report(m_dir->path(), m_database, DatabaseLogin(), m_messages);
        StickerDesigner designer(report, QString());
        button(&designer, u"saveButton"_qs)->click();
        // The failure comes back as an error message, possibly after the click has returned. The
        // last check makes sure that no success message was sent as well.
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
        // The times below are read from this clock and pass inside clock.advance(), so the test
        // can expect exact values, such as 600 ms for the sequence, whatever the speed of the
        // machine.
        VirtualClock clock;
        StickerReport report(m_dir->path(), m_database, DatabaseLogin(), m_messages);
        QWidget settingsWindow;
        settingsWindow.show();

        constexpr int pollMs = 100;
        StationTimer poll(pollMs, true);
        QList<qint64> ticks;
        // Notes when each poll tick arrives; the gaps between these times are measured at the end.
        connect(&poll, &StationTimer::timeout, this, [&] { ticks << clock.nowMs(); });

        // As the guarded send runs: the poll off while the commands go out
        // paced by pauses, on again at the end.
        constexpr int stepMs = 150;
        constexpr int steps = 4;
        qint64 sequenceStart = -1;
        qint64 sequenceEnd = -1;
        // Queued, so the sequence begins from the event loop once the clock is advanced, with both
        // timers already set up, and not at this line.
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
            // The count of edits keeps the opener from running a second time should the designer
            // be gone later. The opening itself counts as the first edit.
            if (!designer && edits == 0) {
                // Acts only when an event loop runs before the opener has
                // returned, i.e. the designer runs nested in this tick inside
                // the sequence's pause: it closes it, so a hang is a failure.
                QMetaObject::invokeMethod(
                    this,
                    [&] {
                        // Runs from the event loop. Normally the opener has returned by then and
                        // there is nothing to do; otherwise the modal window is closed so that the
                        // test can go on and fail.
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
            // The width changes on every tick, within 20 to 49 mm, so each tick is a real edit. At
            // edit 20 it is 40 mm, set just before Save is clicked in the same tick.
            designer->findChild<QDoubleSpinBox *>(u"widthBox"_qs)->setValue(20 + edits % 30);
            designer->findChild<QComboBox *>(u"previewData"_qs)->setCurrentIndex(edits % 2);
            if (edits == 20)
                button(designer, u"saveButton"_qs)->click();
            // Edit 40 falls at about 40 x 70 = 2800 ms, before the 3000 ms are over. The question
            // is then still open at the end, and the poll is measured while it waits.
            if (edits == 40)
                button(designer, u"closeButton"_qs)->click();
        });

        clock.advance(3000);
        QVERIFY(!openerHeld);
        QVERIFY(openerReturned);
        QVERIFY(designer);
        QVERIFY(designer->isVisible());
        // The designer blocks input to the other windows although its opener returned at once:
        // modality here doesn't come from a nested event loop.
        QCOMPARE(designer->windowModality(), Qt::ApplicationModal);
        QVERIFY(edits > 30);
        QCOMPARE(sequenceStart, 0);
        // Proves that the designer was opened within the sequence; opened before or after it, the
        // test would show nothing about the pauses.
        QVERIFY(openedAt > sequenceStart && openedAt < sequenceEnd);
        // Four pauses of 150 ms make 600 ms. Any time the designer took from the sequence would
        // show up here as a later end.
        QCOMPARE(sequenceEnd, sequenceStart + qint64{steps} * stepMs);

        // From the end of the sequence to now: never two intervals without a
        // tick, also while the closing question waits for an answer.
        QVERIFY(designer->findChild<QMessageBox *>(u"unsavedEditsQuestion"_qs));
        // The end of the sequence and the present moment are added as outer marks, so a poll that
        // never started again, or stopped early, counts as a long gap too.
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

        // The saved width reached the report; the later ones stay in the
        // designer until it closes without saving.
        hand.setEnabled(false);
        // Nothing was selected by the test, so the object under edit is the one the designer chose
        // when it opened. Its name is needed to look up the width in both templates.
        const QString edited =
            designer->findChild<QListWidget *>(u"objectList"_qs)->currentItem()->data(Qt::UserRole).toString();
        // The report must hold 20 + 20 = 40 mm from the save, while the draft holds the width of
        // the last edit made.
        QCOMPARE(report.stickerTemplate()->object(edited)->widthMm, double(20 + 20 % 30));
        QCOMPARE(designer->draft().object(edited)->widthMm, double(20 + edits % 30));
        QTRY_COMPARE(m_messages.messages.size(), 1);
        for (QAbstractButton *choice : designer->findChild<QMessageBox *>(u"unsavedEditsQuestion"_qs)->buttons()) {
            if (choice->text() == u"Не сохранять"_qs)
                choice->click();
        }
        QTRY_VERIFY(!designer);
        // Closing without saving must not touch the report: the width is still the 40 mm saved
        // earlier.
        QCOMPARE(report.stickerTemplate()->object(edited)->widthMm, double(20 + 20 % 30));
    }

private:
    // A start folder with the label rows of position 5, printing PDF files
    // into a folder; made once, on first use.
    TempStation &printingStation()
    {
        // init() doesn't reset the station, so it is built by the first test that prints and used
        // by the later ones.
        if (!m_station) {
            m_station = std::make_unique<TempStation>();
            if (!m_station->isValid())
                qFatal("no start folder: %s", qPrintable(m_station->error()));
            // The rows must be committed, or the connection opened below would not see them.
            m_station->isql(positionFiveLabelRowsSql() + u"COMMIT;\n"_qs);
            // A folder given as the printer makes the report write PDF files there, which
            // printedPage() then reads.
            m_station->writeIni(u"[MAIN]\narm=Станок 1\nsmeschenie=0\nprinter="_qs + m_station->path(u"printed"_qs) +
                                u'\n');
            m_database.connect(m_station->databasePath());
        }
        return *m_station;
    }

    // Prints position 5 and returns the text of its first sticker as the
    // PDF shows it.
    QString printedPage(StickerReport &report)
    {
        // Uses m_station directly, so printingStation() has to be called before. A failed print is
        // returned as text in place of the page; the caller's comparison then fails and shows the
        // reason.
        const QDir folder(m_station->path(u"printed"_qs));
        const qsizetype before = folder.entryList({u"*.pdf"_qs}, QDir::Files).size();
        QString failure = printOutcome(report, u"5"_qs);
        if (!failure.isEmpty())
            return failure;
        const QStringList after = folder.entryList({u"*.pdf"_qs}, QDir::Files, QDir::Name);
        // Exactly one new file is accepted, so an old PDF can't be taken for this print. The last
        // by name is taken as the new one, which relies on names that grow from print to print.
        if (after.size() != before + 1)
            return u"no new PDF"_qs;
        return pdfPageText(folder.filePath(after.last()), 1);
    }

    // Members are destroyed in reverse order, so the database connection declared after the
    // station goes before the station itself.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TempStation> m_station;
    StationDatabase m_database;
    RecordingMessages m_messages;
};

// Supplies main() with an application object and runs the private slots as tests. The .moc file is
// included because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(StickerDesignerTest)
#include "tst_sticker_designer.moc"
