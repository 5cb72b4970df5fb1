/*
 * Checks that a position and its label row, written as one job file line, come back the same from
 * the job file parser. The helpers build the inputs, the line goes below a sheet line, and the
 * text is encoded as windows-1251 before parsing. One test runs over a table of awkward values,
 * and the other puts three lines in one file and checks their order and numbering.
 */
#include "jobs/job_file.h"
#include "jobs/remake_lines.h"

#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// Numbers missing from k become 0, and num stays unset because the parser's numbering is checked
// separately.
JobPosition position(const QString &axis, const QList<double> &k, const QString &mark)
{
    JobPosition p;
    p.axis = axis;
    for (int i = 0; i < 6; ++i)
        p.k[i] = k.value(i);
    p.stickerMark = mark;
    return p;
}

// Fields past the end of the list become empty strings, so {"17"} is a full row with one filled
// field and an empty list is a row of blanks.
JobLabel label(const QStringList &fields)
{
    JobLabel l;
    for (int i = 0; i < JobLabel::fieldCount; ++i)
        l.fields[i] = fields.value(i);
    return l;
}

QStringList fieldsOf(const JobLabel &l)
{
    return QStringList(l.fields.begin(), l.fields.end());
}

const QString sheet = QStringLiteral("6000;3210;1;4M1;");
const QString thirtyTwo = QStringLiteral("Стеклопакет 4М1-16-4М1 ГОСТ 2490");

} // namespace

class TestRemakeLines : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void piecesStayApart();
};

// Qt Test calls this before roundTrip(), which then runs once per row; column names and types must
// match the QFETCH lines there.
void TestRemakeLines::roundTrip_data()
{
    QTest::addColumn<QString>("axis");
    QTest::addColumn<QList<double>>("k");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QStringList>("fields");
    // What the import reads where the format cannot carry a field as it is.
    QTest::addColumn<QStringList>("readBack");

    const QList<double> plain{1, 1200, 800, 0, 0, 0};
    QTest::newRow("plain") << u"A"_s << plain << u""_s << QStringList{u"17"_s, u"Иванов"_s, u"4М1"_s} << QStringList();
    QTest::newRow("decimals, negatives, no comma") << u"B"_s << QList<double>{-3, 1234.5, 0.25, 12345.6789, -0.001, 7.5}
                                                   << u""_s << QStringList{u"1234,5"_s} << QStringList();
    // As typed here, five of these are exactly ten characters long, while 1e20 takes four against
    // 21 in plain digits.
    QTest::newRow("ten-character numbers")
        << u"A"_s << QList<double>{1234567890, 123456.789, 0.00000001, -123456789, 1e20, 99999.9999} << u""_s
        << QStringList() << QStringList();
    QTest::newRow("sticker mark of four") << u"A"_s << plain << u"AB12"_s << QStringList{u"x"_s} << QStringList();
    QTest::newRow("sticker mark with a long K5")
        << u"A"_s << QList<double>{1, 1200, 800, 0, 0, 12.5} << u"A1"_s << QStringList() << QStringList();
    QTest::newRow("empty axis") << u""_s << plain << u""_s << QStringList{u"x"_s} << QStringList();
    QTest::newRow("all label fields empty") << u"A"_s << plain << u""_s << QStringList() << QStringList();
    QTest::newRow("star in label fields, quote already a star")
        << u"A"_s << plain << u""_s
        << QStringList{u"*"_s, u"12*5"_s, u"*A1"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"*"_s}
        << QStringList();
    QTest::newRow("32 characters in every field")
        << u"A"_s << plain << u"ABCD"_s << QStringList(12, thirtyTwo) << QStringList();
    // 32 + 3 characters go in and the first 32 come back.
    QTest::newRow("longer field is cut as the import cuts it")
        << u"A"_s << plain << u""_s << QStringList{thirtyTwo + u"XYZ"_s} << QStringList{thirtyTwo};
    // "#" ends the numbers and starts the label fields, so inside a field it needs a substitute;
    // the first, a middle and the last field are tried.
    QTest::newRow("hash becomes numero sign")
        << u"A"_s << plain << u""_s
        << QStringList{u"#1"_s, u"a#b"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"z#"_s}
        << QStringList{u"№1"_s, u"a№b"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"z№"_s};
    // ";" separates fields, so one left inside a field would shift those after it.
    QTest::newRow("semicolon becomes comma")
        << u"A"_s << plain << u""_s << QStringList{u"a;b"_s, u";"_s} << QStringList{u"a,b"_s, u","_s};
}

void TestRemakeLines::roundTrip()
{
    QFETCH(QString, axis);
    QFETCH(QList<double>, k);
    QFETCH(QString, mark);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, readBack);

    const QString line = remakeLine(position(axis, k, mark), label(fields));
    // Only the part before the first "#" is checked for commas, since label text such as "1234,5"
    // may hold them.
    const QString numbers = line.section(u'#', 0, 0);
    QVERIFY2(!numbers.contains(u','), qPrintable(numbers));
    const JobFile job = parseJobFile(u"1.txt"_s, cp1251(sheet + u'\n' + line + u'\n'));

    QCOMPARE(job.comment, sheet);
    QCOMPARE(job.positions.size(), 1);
    const JobPosition &read = job.positions.front();
    QCOMPARE(read.axis, axis);
    // QCOMPARE on doubles allows a tiny relative difference, so this is not a bit-for-bit check.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(read.k[i], k.value(i));
    QCOMPARE(read.stickerMark, mark);
    QCOMPARE(job.labels.size(), 1);
    QCOMPARE(job.labels.front().positionIndex, 0);
    // An empty readBack means the fields must return unchanged; label() pads both sides to full
    // rows.
    QCOMPARE(fieldsOf(job.labels.front()), fieldsOf(label(readBack.isEmpty() ? fields : readBack)));
}

// Several pieces of one order, each line its own position with its own row,
// in the order they were written.
void TestRemakeLines::piecesStayApart()
{
    QString text = sheet + u'\n';
    // K1 and the first label field both depend on i, so swapped or merged lines would show.
    for (int i = 1; i <= 3; ++i)
        text +=
            remakeLine(position(u"A"_s, {1, 100.0 * i, 50, 0, 0, 0}, u""_s), label({QString::number(i), u"x#y"_s})) +
            u'\n';
    const JobFile job = parseJobFile(u"1.txt"_s, cp1251(text));
    QCOMPARE(job.positions.size(), 3);
    QCOMPARE(job.labels.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // num counts from 1 but positionIndex from 0: the second line has num 2, K1 200, index 1
        // and label "2".
        QCOMPARE(job.positions[i].num, i + 1);
        QCOMPARE(job.positions[i].k[1], 100.0 * (i + 1));
        QCOMPARE(job.labels[i].positionIndex, i);
        QCOMPARE(job.labels[i].fields[0], QString::number(i + 1));
    }
}

QTEST_GUILESS_MAIN(TestRemakeLines)
#include "tst_remake_lines.moc"
