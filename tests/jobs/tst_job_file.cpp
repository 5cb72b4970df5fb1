/*
 * Feeds small in-memory job files to the parser and compares what comes out with expected text.
 * The table of line kinds turns each parsed file into one string per comment, position and label,
 * in that order, and compares the list as a whole. Malformed lines go through both the parse and
 * the check made before an import, since the two must agree. The rest covers the order name taken
 * from a file name, numbering past 99, the cut in long position text, and a path that cannot be
 * opened. Apart from that last case nothing touches the disk.
 */
#include "core/station_error.h"
#include "jobs/job_file.h"
#include "jobs/job_folder.h"

#include <QStringEncoder>
#include <QTest>

namespace {

// The optimiser writes the Windows Cyrillic code page.
QByteArray cp1251(const QString &text)
{
    // The encoder has to outlive the conversion: encode() gives a lazy result, and it is the
    // QByteArray return type that makes it run, while the local encoder still exists.
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// One line per row, so a mismatch shows which row differs and how.
QStringList describe(const JobFile &job)
{
    QStringList lines;
    // A missing comment and an empty one print differently, because an empty file has none while a
    // file that starts with a line break has an empty one.
    lines << (job.comment ? QStringLiteral("comment [") + *job.comment + u']' : QStringLiteral("no comment"));
    for (const JobPosition &p : job.positions) {
        QStringList k;
        // Fifteen digits keep 1234567890 written out; the default six would turn it into
        // 1.23457e+09 and hide a wrong cut.
        for (double value : p.k)
            k << QString::number(value, 'g', 15);
        // The strings go into one arg() call, which fills the places in a single pass, so a "%1"
        // inside an axis or mark would not be replaced again.
        lines << QStringLiteral("P%1 line %2 axis [%3] k %4 mark [%5]")
                     .arg(QString::number(p.num), QString::number(p.lineNumber), p.axis, k.join(u' '), p.stickerMark);
    }
    // The number printed is a zero-based index into the positions, -1 before the first one, while
    // P numbers start at 1: a label of P1 reads "after 0".
    for (const JobLabel &l : job.labels) {
        QStringList fields(l.fields.begin(), l.fields.end());
        lines << QStringLiteral("L after %1 line %2: %3")
                     .arg(QString::number(l.positionIndex), QString::number(l.lineNumber), fields.join(u'|'));
    }
    return lines;
}

const QString sheet = QStringLiteral("6000;3210;1;4M1;");
// Exactly the twelve fields a label needs, each a different letter, so that a shifted or lost
// field shows.
const QString twelve = QStringLiteral("a;b;c;d;e;f;g;h;i;j;k;l");

} // namespace

// Qt Test runs the private slots in the order declared and pairs each test with the table of the
// same name ending in _data.
class TestJobFile : public QObject
{
    Q_OBJECT

private slots:
    void lineKinds_data();
    void lineKinds();
    void orderName_data();
    void orderName();
    void malformedLines_data();
    void malformedLines();
    void longOrderNumbersPositions();
    void unreadableFile();
};

void TestJobFile::lineKinds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    const QString c = QStringLiteral("comment [") + sheet + u']';

    QTest::newRow("empty file") << QByteArray() << QStringList{QStringLiteral("no comment")};
    QTest::newRow("empty first line") << QByteArray("\r\n") << QStringList{QStringLiteral("comment []")};
    // The comment is not trimmed, and a last line without a break still counts.
    QTest::newRow("short first line only, no break")
        << QByteArray("  6;3 ") << QStringList{QStringLiteral("comment [  6;3 ]")};
    QTest::newRow("Cyrillic comment kept whole") << cp1251(QStringLiteral("Заказ 17; Лист 6000x3210 ;\n"))
                                                 << QStringList{QStringLiteral("comment [Заказ 17; Лист 6000x3210 ;]")};

    // The second field carries two values: its first character is the axis, the rest is K1. Fields
    // from the seventh on are dropped without an error.
    QTest::newRow("position, CRLF, fields trimmed, extra fields ignored")
        << cp1251(sheet + QStringLiteral("\r\n 10 ;A1200.5 ;0;-3; 2.25 ;7;junk;more\r\n"))
        << QStringList{c, QStringLiteral("P1 line 2 axis [A] k 10 1200.5 0 -3 2.25 7 mark []")};
    QTest::newRow("tab and control characters are trimmed")
        << cp1251(sheet + QStringLiteral("\n\t1;B300;2;3;4;5\x01\n"))
        << QStringList{c, QStringLiteral("P1 line 2 axis [B] k 1 300 2 3 4 5 mark []")};
    // The axis letter is taken off before the cut, so K1 still keeps ten digits of its own.
    QTest::newRow("number fields cut at ten characters")
        << cp1251(sheet + QStringLiteral("\n1234567890123;A123456789012;3;4;5;6\n"))
        << QStringList{c, QStringLiteral("P1 line 2 axis [A] k 1234567890 1234567890 3 4 5 6 mark []")};
    QTest::newRow("sticker mark 12*A1") << cp1251(sheet + QStringLiteral("\n1;A500;2;3;4;12*A1\n"))
                                        << QStringList{c,
                                                       QStringLiteral("P1 line 2 axis [A] k 1 500 2 3 4 12 mark [A1]")};
    // The mark takes the four characters after the star, and what is left closes up around it: "3"
    // and the last "5" join, so K5 becomes 35.
    QTest::newRow("sticker mark takes exactly four characters: 3*AB125")
        << cp1251(sheet + QStringLiteral("\n1;A500;2;3;4;3*AB125\n"))
        << QStringList{c, QStringLiteral("P1 line 2 axis [A] k 1 500 2 3 4 35 mark [AB12]")};

    // Lines of exactly 10 characters are ignored from line 2 on; 11 count.
    QTest::newRow("10-character line ignored") << cp1251(sheet + QStringLiteral("\n$;1;2;3;45\n")) << QStringList{c};
    // A remainder line puts its fields 2 to 4 in places 1 to 3 and "$" in place 12. With no
    // earlier label to copy from, places 4 to 11 stay empty; the fifth field, 456, is not used.
    QTest::newRow("11-character remainder line without a label before it")
        << cp1251(sheet + QStringLiteral("\n$;1;2;3;456\n"))
        << QStringList{c, QStringLiteral("L after -1 line 2: 1|2|3|||||||||$")};
    // The length counts after trimming: " 1;A200;3;4 " has 12 characters, 10 without its outer
    // spaces. Its four fields would be an error if the part were read as a position.
    QTest::newRow("position part of exactly 10 characters: no position, label kept")
        << cp1251(sheet + QStringLiteral("\n 1;A200;3;4 #") + twelve)
        << QStringList{c, QStringLiteral("L after -1 line 2: a|b|c|d|e|f|g|h|i|j|k|l")};

    QTest::newRow("position with label, then '*' line adds labels to it")
        << cp1251(sheet + QStringLiteral("\n1;A800;2;3;4;5#") + twelve +
                  QStringLiteral("\n*ignored;1;2#m;n;o;p;q;r;s;t;u;v;w;x\n"))
        << QStringList{c, QStringLiteral("P1 line 2 axis [A] k 1 800 2 3 4 5 mark []"),
                       QStringLiteral("L after 0 line 2: a|b|c|d|e|f|g|h|i|j|k|l"),
                       QStringLiteral("L after 0 line 3: m|n|o|p|q|r|s|t|u|v|w|x")};
    // The first label runs on past the second "#": the "#" and what follows
    // it up to the next ";" stay in that field; the second label starts after it.
    QTest::newRow("second '#' inside the first label")
        << cp1251(sheet + QStringLiteral("\n1;A800;2;3;4;5#a;b;c;d;e;f;g;h;i;j;k;l#m;n;o;p;q;r;s;t;u;v;w;x\n"))
        << QStringList{c, QStringLiteral("P1 line 2 axis [A] k 1 800 2 3 4 5 mark []"),
                       QStringLiteral("L after 0 line 2: a|b|c|d|e|f|g|h|i|j|k|l#m"),
                       QStringLiteral("L after 0 line 2: m|n|o|p|q|r|s|t|u|v|w|x")};
    // The 32nd character of the first field is a space, and the expected text ends one character
    // sooner: trimming comes after the cut.
    QTest::newRow("label cuts: 32 characters, quote to star, Cyrillic, more than twelve fields")
        << cp1251(sheet + QStringLiteral("\n1;A800;2;3;4;5#ООО «Стекло-Сервис» Иванов Петр Сидорович;12'5;") +
                  QStringLiteral("Заказ;4;5;6;LAM;8;9;10;11;12;13;14\n"))
        << QStringList{
               c, QStringLiteral("P1 line 2 axis [A] k 1 800 2 3 4 5 mark []"),
               QStringLiteral("L after 0 line 2: ООО «Стекло-Сервис» Иванов Петр|12*5|Заказ|4|5|6|LAM|8|9|10|11|12")};

    // A remainder line names sizes and cell; the fields between come from
    // the label written before it in the same file.
    QTest::newRow("remainder line after a label takes its middle fields")
        << cp1251(sheet + QStringLiteral("\n1;A800;2;3;4;5#") + twelve + QStringLiteral("\n$;950;420;Я-4'\n"))
        << QStringList{c, QStringLiteral("P1 line 2 axis [A] k 1 800 2 3 4 5 mark []"),
                       QStringLiteral("L after 0 line 2: a|b|c|d|e|f|g|h|i|j|k|l"),
                       QStringLiteral("L after 0 line 3: 950|420|Я-4*|d|e|f|g|h|i|j|k|$")};
    // Splitting the whole line at ";" gives "420#a" as its third field. The label after "#" is
    // stored first, so the remainder already copies d to k from it.
    QTest::newRow("'$' line with '#': short position part, label, remainder from the whole line")
        << cp1251(sheet + QStringLiteral("\n1;A800;2;3;4;5\n$;950;420#") + twelve)
        << QStringList{c, QStringLiteral("P1 line 2 axis [A] k 1 800 2 3 4 5 mark []"),
                       QStringLiteral("L after 0 line 3: a|b|c|d|e|f|g|h|i|j|k|l"),
                       QStringLiteral("L after 0 line 3: 950|420#a|b|d|e|f|g|h|i|j|k|$")};
}

void TestJobFile::lineKinds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const JobFile job = parseJobFile(QStringLiteral("240117.txt"), bytes);
    QCOMPARE(job.orderName, QStringLiteral("240117"));
    QCOMPARE(describe(job), expected);
    // The check returns the number of positions, so it has to count just as the parse does.
    QCOMPARE(checkJobFile(QStringLiteral("240117.txt"), bytes), job.positions.size());
}

void TestJobFile::orderName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("six digits") << QStringLiteral("123456.txt") << QStringLiteral("123456");
    // The dot and the three characters after it are removed, not the ending: ".cd." goes and "ab"
    // and "txt" close up.
    QTest::newRow("first dot and three characters go") << QStringLiteral("ab.cd.txt") << QStringLiteral("abtxt");
    QTest::newRow("no dot") << QStringLiteral("README") << QStringLiteral("README");
    QTest::newRow("upper-case extension") << QStringLiteral("1.TXT") << QStringLiteral("1");
    QTest::newRow("quote and Cyrillic") << QStringLiteral("O'Брайен.txt") << QStringLiteral("O'Брайен");
    QTest::newRow("twenty characters") << QStringLiteral("12345678901234567890.txt")
                                       << QStringLiteral("12345678901234567890");
}

void TestJobFile::orderName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QCOMPARE(orderNameFromFileName(fileName), expected);
}

void TestJobFile::malformedLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("five position fields")
        << QStringLiteral("1;A1200;3;4;5555") << QStringLiteral("в позиции полей через \";\": 5, нужно 6");
    QTest::newRow("comma decimals") << QStringLiteral("1;A1200,5;3;4;5;6") << QStringLiteral("K1 \"1200,5\"");
    QTest::newRow("empty number field") << QStringLiteral("1;A1200;;4;5;6") << QStringLiteral("поле K2 пустое");
    // The mark is taken out before the number is read, which leaves nothing for K5.
    QTest::newRow("mark leaves K5 empty") << QStringLiteral("1;A1200;3;4;5;*A1") << QStringLiteral("поле K5 пустое");
    QTest::newRow("text for a number") << QStringLiteral("1;Aabc;3;4;5;6") << QStringLiteral("K1 \"abc\"");
    // Well formed as text but beyond the range of a double, as is 1e-400 below at the small end;
    // both are refused rather than stored as infinity or zero.
    QTest::newRow("infinite number") << QStringLiteral("1e999;A1;3;4;5;6") << QStringLiteral("K0 \"1e999\"");
    QTest::newRow("number too small to hold") << QStringLiteral("1e-400;A1;3;4;5;6") << QStringLiteral("K0 \"1e-400\"");
    QTest::newRow("a point alone") << QStringLiteral("1;A.;3;4;5;6") << QStringLiteral("K1 \".\"");
    QTest::newRow("exponent without digits") << QStringLiteral("1;A2e;3;4;5;6") << QStringLiteral("K1 \"2e\"");
    QTest::newRow("eleven label fields") << QStringLiteral("#a;b;c;d;e;f;g;h;i;j;k")
                                         << QStringLiteral("в этикетке полей через \";\": 11, нужно 12");
    // Eleven characters, just long enough not to be skipped as a short line. The "$marker" field
    // counts as one of the four.
    QTest::newRow("three remainder fields")
        << QStringLiteral("$marker;1;2") << QStringLiteral("в строке остатка полей через \";\": 3, нужно 4");
}

void TestJobFile::malformedLines()
{
    QFETCH(QString, line);
    QFETCH(QString, reason);
    const QByteArray bytes = cp1251(sheet + QStringLiteral("\n1;A500;2;3;4;5\n") + line + u'\n');
    // The check before the import fails as the parse does.
    for (bool checkOnly : {false, true}) {
        try {
            if (checkOnly)
                checkJobFile(QStringLiteral("240117.txt"), bytes);
            else
                parseJobFile(QStringLiteral("240117.txt"), bytes);
            QFAIL("no error");
        } catch (const StationError &error) {
            // The message is checked in three parts: the place at the start, the advice at the
            // end, the reason between them.
            QVERIFY2(error.message().startsWith(QStringLiteral("Файл задания 240117.txt, строка 3: ")),
                     qPrintable(error.message()));
            QVERIFY2(error.message().endsWith(QStringLiteral(". Исправьте файл и загрузите задание снова.")),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
    }
}

void TestJobFile::longOrderNumbersPositions()
{
    // NUM runs on past 99, and the no-"#" position text ends at character 125:
    // here that cut falls inside the sixth field.
    QString text = sheet + u'\n';
    for (int i = 1; i <= 120; ++i)
        text += QStringLiteral("%1;A%2;0;0;0;1\n").arg(i).arg(150 + i);
    // 9 characters, 109 spaces and 5 more make 123. The " 78" added below puts the space at 124,
    // "7" at 125 and "8" past the cut, so K5 must come out as 7.
    const QString head = QStringLiteral("1;A1200;3") + QString(109, u' ') + QStringLiteral(";4;5;");
    QCOMPARE(head.size(), 123);
    text += head + QStringLiteral(" 78\n");
    const JobFile job = parseJobFile(QStringLiteral("240117.txt"), cp1251(text));
    QCOMPARE(job.positions.size(), 121);
    QCOMPARE(job.positions.at(99).num, 100);
    // Index 119 is the line written with i = 120, whose K1 is 150 + 120.
    QCOMPARE(job.positions.at(119).k[1], 270.0);
    QCOMPARE(job.positions.last().num, 121);
    QCOMPARE(job.positions.last().k[5], 7.0);
}

void TestJobFile::unreadableFile()
{
    try {
        // The name and the path are given apart; the error has to carry the name.
        readJobFile({QStringLiteral("240117.txt"), "/nonexistent-folder/240117.txt"});
        QFAIL("no error");
    } catch (const StationError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("240117.txt")), qPrintable(error.message()));
    }
}

QTEST_APPLESS_MAIN(TestJobFile)
#include "tst_job_file.moc"
