/*
 * Checks how label rows become stickers without a station or a database: which template objects a
 * row shows, what the PDF pages contain, whether the QR code can be read back, when Memo6 is drawn
 * inverted, and how a printer setting splits into folder or queue. The tests share the built-in
 * template, loaded once and only read after that. Rows come from labelRow(), whose two arguments
 * are the values that drive the LAM highlight and the remnant layout. PDF checks go through
 * external tools and are skipped where those are not installed.
 */
#include "labels/default_template.h"
#include "labels/sticker_layout.h"
#include "labels/sticker_output.h"
#include "labels/sticker_renderer.h"
#include "sticker_checks.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Used both to render the band and to turn millimetres into pixels in darkShare(). The two must
// agree, or the measured box would slide off the object.
constexpr int checkDpi = 300;

// Gives the share of dark pixels in a rectangle of the label, from 0 to 1. The rectangle must
// overlap the image, because its pixel area is the divisor.
double darkShare(const QImage &image, const QRectF &mm)
{
    // Pixels per millimetre: 300 / 25.4 = 11.81, so a box 10 mm wide covers about 118 pixels.
    const double scale = checkDpi / 25.4;
    // toAlignedRect() grows the box outwards to whole pixels, which can pass the image edge; the
    // intersection keeps pixel() within the image.
    const QRect area = QRectF(mm.left() * scale, mm.top() * scale, mm.width() * scale, mm.height() * scale)
                           .toAlignedRect()
                           .intersected(image.rect());
    int dark = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return double(dark) / (area.width() * area.height());
}

} // namespace

class StickerRenderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_template = defaultStickerTemplate(); }

    void remnantRuleChoosesObjects_data()
    {
        QTest::addColumn<QString>("pole12");
        QTest::addColumn<QStringList>("visible");
        // The names are compared as a list, so these rows fix the order in which layoutBand()
        // returns the objects as well as the choice.
        QTest::newRow("normal") << QString()
                                << QStringList{u"Memo6"_qs, u"Memo2"_qs, u"Memo4"_qs, u"Memo7"_qs,     u"Memo5"_qs,
                                               u"Memo8"_qs, u"Memo1"_qs, u"Memo3"_qs, u"Barcode2D1"_qs};
        QTest::newRow("remnant") << u"$"_qs
                                 << QStringList{u"Memo2"_qs, u"Memo9"_qs, u"Memo10"_qs, u"Memo1"_qs, u"Barcode2D1"_qs};
        // Only a value that is exactly "$" selects the remnant layout; "$1" starts with the marker
        // and still gives the normal one.
        QTest::newRow("marker with more text is normal")
            << u"$1"_qs << QStringList{u"Memo6"_qs, u"Memo2"_qs, u"Memo4"_qs, u"Memo7"_qs,     u"Memo5"_qs,
                                       u"Memo8"_qs, u"Memo1"_qs, u"Memo3"_qs, u"Barcode2D1"_qs};
    }

    void remnantRuleChoosesObjects()
    {
        QFETCH(QString, pole12);
        QFETCH(QStringList, visible);
        QStringList names;
        QHash<QString, QString> texts;
        for (const PlacedObject &placed :
             layoutBand(m_template, m_template.masterBand(), labelRow(u"4M1"_qs, pole12))) {
            names << placed.object->name;
            texts.insert(placed.object->name, placed.text);
        }
        QCOMPARE(names, visible);
        // Memo1 is in all three expected lists and needs no guard, unlike Memo3 and Memo10 below,
        // which belong to one layout each.
        QCOMPARE(texts.value(u"Memo1"_qs), u"1200x800"_qs);
        if (names.contains(u"Memo3"_qs))
            QCOMPARE(texts.value(u"Memo3"_qs), u"Дата: 20.09.2023 "_qs);
        if (names.contains(u"Memo10"_qs))
            QCOMPARE(texts.value(u"Memo10"_qs), u"Ячейка: 123456"_qs);
    }

    void pdfHasOnePagePerRowWithItsOwnLayout()
    {
        if (!hasTool(u"pdftotext"_qs) || !hasTool(u"pdfinfo"_qs))
            QSKIP("pdftotext and pdfinfo are needed: install poppler-utils (scripts/install-deps.sh)");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"stickers.pdf"_qs);
        // The remnant stands between two normal rows, so page 3 also shows that its layout does
        // not carry over to the next page.
        writeStickerPdf(
            pdf, m_template,
            {labelRow(u"4LAM4"_qs, QString()), labelRow(u"4LAM4"_qs, u"$"_qs), labelRow(u"4LAM4"_qs, QString())});
        QCOMPARE(pdfPageCount(pdf), 3);

        const QStringList normalTexts{u"4LAM4"_qs,           u"Стеклопакет ГОСТ 24866-2014"_qs,
                                      u"Заказ №"_qs,         u"Поз. №"_qs,
                                      u"123456"_qs,          u"1200x800"_qs,
                                      u"Дата: 20.09.2023"_qs};
        const QStringList remnantTexts{u"Остаток"_qs, u"Ячейка: 123456"_qs, u"1200x800"_qs,
                                       u"Стеклопакет ГОСТ 24866-2014"_qs};
        // Passing both texts to one arg() call fills them in a single pass, so a percent sign in
        // the page text cannot be taken for a placeholder.
        for (int page : {1, 3}) {
            const QString text = pdfPageText(pdf, page);
            for (const QString &expected : normalTexts)
                QVERIFY2(text.contains(expected), qPrintable(u"page %1 lacks %2: %3"_qs.arg(page).arg(expected, text)));
            QVERIFY2(!text.contains(u"Остаток"_qs), qPrintable(text));
        }
        // The QR code's text is not printed beside it.
        QVERIFY(!pdfPageText(pdf, 1).contains(u"piece"_qs));
        const QString remnant = pdfPageText(pdf, 2);
        for (const QString &expected : remnantTexts)
            QVERIFY2(remnant.contains(expected), qPrintable(expected + u" missing: "_qs + remnant));
        // The row's first value is 4LAM4, yet the remnant layout has no object that prints it, so
        // LAM must be absent too.
        for (const QString &hidden : {u"Заказ"_qs, u"Поз."_qs, u"Дата"_qs, u"LAM"_qs})
            QVERIFY2(!remnant.contains(hidden), qPrintable(hidden + u" shown: "_qs + remnant));
    }

    // The shipped QR code lies on the label, normal and remnant stickers
    // alike, and reads back from the PDF page at a thermal label printer's
    // 203 dpi and at 300 dpi: the short code, and the longer address of the
    // office page's piece view.
    void qrCodeDecodesFromThePrintedSticker_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::newRow("code") << u"V1-7KQ2MX-7YE0NC9DWHFP-1234-2"_qs;
        QTest::newRow("address") << u"http://station-1:8080/piece/V1-7KQ2MX-7YE0NC9DWHFP-1234-2"_qs;
        // The 40 characters are the part before "/piece/". With those 7 and the 29 of the code the
        // QR text is 76 characters long, against 57 in the case above, and longer text needs a
        // denser code.
        QTest::newRow("address of 40 characters")
            << u"http://office-pc.plant.local:8080/varmet/piece/V1-7KQ2MX-7YE0NC9DWHFP-1234-2"_qs;
    }

    void qrCodeDecodesFromThePrintedSticker()
    {
        QFETCH(QString, piece);
        if (!hasTool(u"zbarimg"_qs) || !hasTool(u"pdftoppm"_qs))
            QSKIP("zbarimg and pdftoppm are needed: install zbar-tools and poppler-utils (scripts/install-deps.sh)");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"stickers.pdf"_qs);
        // One normal and one remnant row, since the code has to be readable in both layouts.
        QList<StickerRow> rows{labelRow(u"4LAM4"_qs, QString()), labelRow(u"4M1"_qs, u"$"_qs)};
        for (StickerRow &row : rows)
            row.insert(u"PIECE"_qs, piece);
        writeStickerPdf(pdf, m_template, rows);
        for (const int dpi : {203, 300}) {
            const QString prefix = dir.filePath(QString::number(dpi));
            QCOMPARE(runTool(u"pdftoppm"_qs, {u"-r"_qs, QString::number(dpi), u"-png"_qs, pdf, prefix}).exitCode, 0);
            for (int page = 1; page <= rows.size(); ++page) {
                // pdftoppm appends the page number to the prefix, as in 203-1.png. It pads the
                // number to the width of the page count, so this pattern holds for up to nine
                // rows.
                const ToolRun decoded = decodeBarcodes(prefix + u"-%1.png"_qs.arg(page));
                QVERIFY2(decoded.exitCode == 0, qPrintable(u"%1 dpi, page %2: no code"_qs.arg(dpi).arg(page)));
                QCOMPARE(decoded.output.trimmed(), piece);
            }
        }
    }

    void lamHighlight_data()
    {
        QTest::addColumn<QString>("pole07");
        QTest::addColumn<bool>("highlighted");
        // Together the cases give the rule: the first upper-case LAM must have text before it. In
        // LAM4LAM the second one does, but the first stands at the start, so there is no
        // highlight.
        QTest::newRow("LAM inside") << u"4LAM4"_qs << true;
        QTest::newRow("LAM first") << u"LAM44"_qs << false;
        QTest::newRow("no LAM") << u"4M1"_qs << false;
        QTest::newRow("first LAM decides") << u"LAM4LAM"_qs << false;
        QTest::newRow("lower case") << u"4lam4"_qs << false;
    }

    void lamHighlight()
    {
        QFETCH(QString, pole07);
        QFETCH(bool, highlighted);
        const QImage image = renderBandImage(m_template, labelRow(pole07, QString()), checkDpi);
        const StickerObject &memo6 = *m_template.object(u"Memo6"_qs);
        const QRectF box(memo6.leftMm, memo6.topMm, memo6.widthMm, memo6.heightMm);
        const double dark = darkShare(image, box);
        // The limit of 0.98 rejects a solid box whose text is lost, and 0.01 rejects a box with no
        // ink. Shares from 0.3 to 0.6 fail either way, so the two looks cannot be confused.
        if (highlighted) {
            // A black box with white text in it.
            QVERIFY2(dark > 0.6 && dark < 0.98, qPrintable(QString::number(dark)));
        } else {
            // Black text on white: some ink, mostly paper.
            QVERIFY2(dark > 0.01 && dark < 0.3, qPrintable(QString::number(dark)));
        }
    }

    void printerSettingChoosesTarget_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("queue");
        // Blanks count as empty. Folder and queue name are then both empty, which stands for the
        // default printer.
        QTest::newRow("empty: default printer") << u"  "_qs << QString() << QString();
        QTest::newRow("queue name") << u"Zebra"_qs << QString() << u"Zebra"_qs;
        // Backslashes act as separators here, and a relative path is resolved against the start
        // folder.
        QTest::newRow("Windows relative path") << u"out\\labels"_qs << u"<start>/out/labels"_qs << QString();
        QTest::newRow("absolute path") << u"/var/stickers/"_qs << u"/var/stickers"_qs << QString();
        // A bare word is a folder only if one of that name exists in the start folder. Reports is
        // created by the test and Zebra is not, so Zebra is taken as a queue.
        QTest::newRow("existing folder name") << u"Reports"_qs << u"<start>/Reports"_qs << QString();
    }

    void printerSettingChoosesTarget()
    {
        QFETCH(QString, setting);
        QFETCH(QString, folder);
        QFETCH(QString, queue);
        QTemporaryDir start;
        QVERIFY(QDir(start.path()).mkdir(u"Reports"_qs));
        const StickerPrintTarget target = StickerPrintTarget::fromSetting(start.path(), setting);
        // The temporary folder's path is not known when the data rows are built, so they carry a
        // <start> mark that is filled in here.
        QCOMPARE(target.folder(), QString(folder).replace(u"<start>"_qs, start.path()));
        QCOMPARE(target.queueName(), queue);
    }

private:
    StickerTemplate m_template;
};

QTEST_MAIN(StickerRenderTest)
#include "tst_sticker_render.moc"
