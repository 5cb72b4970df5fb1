/*
 * Checks the round trip between a piece's identity and its short text code: pieceCode encodes,
 * pieceAddress puts the code behind a page address, and parsePieceCode reads either form back. The
 * code holds only the start of the order's digest, so a parsed code is matched against a full
 * identity through identifies. The tests work from one reference identity, either varied, or
 * encoded and then altered as text. Table-driven tests take their rows from the slot of the same
 * name ending in _data.
 */
#include "core/piece_code.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// Two job files of order 240117: the same name, other lengths.
const QString firstFile = u"3f9c0ab12de45f67890abcdef0123456789abcdef0123456789abcdef0123456"_qs;
const QString secondFile = u"a07e11c2d3b4f5e6a7b8c9d0e1f2a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4"_qs;
// A remake: a later file whose digest shares the first 14 hex digits.
const QString remakeFile = u"3f9c0ab12de45f07890abcdef0123456789abcdef0123456789abcdef0123456"_qs;

// Position 12 and copy 1 give the code its ending 12-1, which the pattern and the parsing checks
// below spell out, so they change together.
const PieceIdentity original{u"Станок 1"_qs, firstFile, 12, 1};

} // namespace

class PieceCodeTest : public QObject
{
    Q_OBJECT

private slots:
    void distinctPiecesGetDistinctCodes_data()
    {
        QTest::addColumn<PieceIdentity>("other");
        QTest::newRow("another station") << PieceIdentity{u"Станок 2"_qs, firstFile, 12, 1};
        // A typed code may be in lower case, but the station's name keeps its case: these two
        // names differ only in their first letter.
        QTest::newRow("station name differing in case") << PieceIdentity{u"станок 1"_qs, firstFile, 12, 1};
        QTest::newRow("another job file of the same order") << PieceIdentity{u"Станок 1"_qs, secondFile, 12, 1};
        // The digests part at the 15th hex digit, 6 against 0, the last one the code carries; an
        // order part one digit shorter would merge the two files.
        QTest::newRow("a remake") << PieceIdentity{u"Станок 1"_qs, remakeFile, 12, 1};
        QTest::newRow("the position's second copy") << PieceIdentity{u"Станок 1"_qs, firstFile, 12, 2};
        QTest::newRow("another position") << PieceIdentity{u"Станок 1"_qs, firstFile, 13, 1};
        // Position 1 with copy 21 and position 12 with copy 1 both read 121 when joined, so the
        // hyphen between the numbers must stay.
        QTest::newRow("position and copy run together") << PieceIdentity{u"Станок 1"_qs, firstFile, 1, 21};
        QTest::newRow("no order") << PieceIdentity{u"Станок 1"_qs, QString(), 12, 1};
    }

    void distinctPiecesGetDistinctCodes()
    {
        QFETCH(PieceIdentity, other);
        QVERIFY(pieceCode(other) != pieceCode(original));
        const std::optional<ParsedPieceCode> parsed = parsePieceCode(pieceCode(original));
        QVERIFY(parsed);
        QVERIFY(parsed->identifies(original));
        QVERIFY(!parsed->identifies(other));
    }

    void codeIsCompactAndStable()
    {
        const QString code = pieceCode(original);
        // The same file imported again, or read on the office page, gives the same code.
        QCOMPARE(pieceCode(PieceIdentity(original)), code);
        // The letters I, L, O and U are outside the code's alphabet.
        QVERIFY2(
            QRegularExpression(u"^V1-[0-9A-HJKMNP-TV-Z]{6}-[0-9A-HJKMNP-TV-Z]{12}-12-1$"_qs).match(code).hasMatch(),
            qPrintable(code));
        // The order part is the digest's start, read back as ORDER_SOURCE begins.
        QCOMPARE(code.section(u'-', 2, 2), u"7YE0NC9DWHFP"_qs);
    }

    void parsesBackFromCodeAndAddress_data()
    {
        QTest::addColumn<QString>("text");
        const QString code = pieceCode(original);
        QTest::newRow("code") << code;
        QTest::newRow("code in lower case, as typed") << code.toLower();
        QTest::newRow("address") << pieceAddress(u"http://station-1:8080"_qs, code);
        QTest::newRow("address with a slash and a path") << pieceAddress(u" http://office/varmet/ "_qs, code);
    }

    void parsesBackFromCodeAndAddress()
    {
        QFETCH(QString, text);
        const std::optional<ParsedPieceCode> parsed = parsePieceCode(text);
        QVERIFY2(parsed, qPrintable(text));
        // The parsed code is in upper case and without the address, whatever form was read.
        QCOMPARE(parsed->code, pieceCode(original));
        // Twelve characters of 5 bits make 60 bits, which is 15 hex digits of 4 bits.
        QCOMPARE(parsed->orderSourcePrefix, firstFile.left(15));
        QCOMPARE(parsed->position, 12);
        QCOMPARE(parsed->copy, 1);
        QVERIFY(parsed->identifies(original));
    }

    void addressNeedsThePageAddress()
    {
        // Without a page address the bare code comes back.
        QCOMPARE(pieceAddress(QString(), u"V1-X"_qs), u"V1-X"_qs);
        QCOMPARE(pieceAddress(u"http://station-1:8080/"_qs, u"V1-X"_qs), u"http://station-1:8080/piece/V1-X"_qs);
    }

    void refusesWhatIsNoPieceCode_data()
    {
        QTest::addColumn<QString>("text");
        const QString code = pieceCode(original);
        QTest::newRow("empty") << QString();
        QTest::newRow("the old fixed address") << u"https://varmet.example/"_qs;
        QTest::newRow("another prefix") << QString(code).replace(0, 2, u"V2"_qs);
        QTest::newRow("a part missing") << code.section(u'-', 0, 3);
        QTest::newRow("a part too many") << code + u"-1"_qs;
        // Index 3 is the first character of the station part, after the prefix and its hyphen.
        QTest::newRow("letter outside base 32") << QString(code).replace(3, 1, u"U"_qs);
        // Index 10 starts the order part, which is left with 11 characters instead of 12.
        QTest::newRow("order part cut short") << QString(code).remove(10, 1);
        // Copies count from 1, so a zero is refused although it is a number.
        QTest::newRow("copy zero") << code.section(u'-', 0, 3) + u"-0"_qs;
        QTest::newRow("position not a number") << code.section(u'-', 0, 2) + u"-1A-1"_qs;
        QTest::newRow("a person's typing") << u"1200"_qs;
    }

    void refusesWhatIsNoPieceCode()
    {
        QFETCH(QString, text);
        QVERIFY(!parsePieceCode(text));
    }
};

QTEST_GUILESS_MAIN(PieceCodeTest)
#include "tst_piece_code.moc"
