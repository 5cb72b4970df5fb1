/*
 * Checks how received bytes are cut into the texts between < and >, wherever the chunk boundaries
 * fall. A data row feeds its chunks in order to one fresh splitter, joins the packets returned by
 * the feed calls and then checks how many characters stay buffered. The second test compares a
 * stream fed whole with the same stream fed one byte at a time.
 */
#include "controller/packet_splitter.h"

#include <QTest>

class PacketSplitterTest : public QObject
{
    Q_OBJECT
private slots:
    void framing_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("packets");
        QTest::addColumn<qsizetype>("pendingAfter");

        // The opening < counts towards the buffer: with 1022 letters it makes 1023 pending
        // characters, one below the size at which an open packet is given up.
        const QByteArray open1023 = QByteArray("<") + QByteArray(1022, 'a');
        QTest::newRow("text around packets dropped")
            << QList<QByteArray>{"xx<GET_ALL;getIn 4>yy<STAGE 3>"}
            << QStringList{QStringLiteral("GET_ALL;getIn 4"), QStringLiteral("STAGE 3")} << qsizetype(0);
        QTest::newRow("packet split over chunks") << QList<QByteArray>{"<GET_", "ALL;getIn", " 5>"}
                                                  << QStringList{QStringLiteral("GET_ALL;getIn 5")} << qsizetype(0);
        QTest::newRow("empty packet") << QList<QByteArray>{"<>"} << QStringList{QString()} << qsizetype(0);
        QTest::newRow("second < is packet text")
            << QList<QByteArray>{"<a<b>"} << QStringList{QStringLiteral("a<b")} << qsizetype(0);
        // The first > goes with the text before <; the last one stays buffered as the single
        // pending character.
        QTest::newRow("> outside a packet is noise")
            << QList<QByteArray>{"a>b<c>>"} << QStringList{QStringLiteral("c")} << qsizetype(1);
        QTest::newRow("several packets in one chunk")
            << QList<QByteArray>{"<a><b><c>"}
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << qsizetype(0);
        QTest::newRow("bytes above 127 keep their code")
            << QList<QByteArray>{"<\xff\x01>"} << QStringList{QString(QChar(0xff)) + QChar(0x01)} << qsizetype(0);
        // The 8 pending characters are <GET_ALL with its bracket; the zz before it is already
        // gone.
        QTest::newRow("open packet waits") << QList<QByteArray>{"zz<GET_ALL"} << QStringList{} << qsizetype(8);
        QTest::newRow("text without < waits below the limit")
            << QList<QByteArray>{"noise"} << QStringList{} << qsizetype(5);
        QTest::newRow("1023 pending characters still complete")
            << QList<QByteArray>{open1023, ">"} << QStringList{QString(1022, u'a')} << qsizetype(0);
        // The added letter brings the buffer to 1024 and empties it, so tail> finds no open
        // packet. It waits as noise until the next < discards it.
        QTest::newRow("open packet lost at 1024, next one delivered")
            << QList<QByteArray>{open1023 + "a", "tail>", "<GET_ALL>"} << QStringList{QStringLiteral("GET_ALL")}
            << qsizetype(0);
        // All 2002 bytes arrive at once and still give a packet, so the limit may only be applied
        // to what is left after complete packets are taken out.
        QTest::newRow("limit applies after a whole chunk")
            << QList<QByteArray>{QByteArray("<") + QByteArray(2000, 'b') + ">"} << QStringList{QString(2000, u'b')}
            << qsizetype(0);
        QTest::newRow("long noise dropped, then a packet")
            << QList<QByteArray>{QByteArray(1500, 'x'), "<P>"} << QStringList{QStringLiteral("P")} << qsizetype(0);
    }
    void framing()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, packets);
        QFETCH(qsizetype, pendingAfter);
        PacketSplitter splitter;
        QStringList received;
        for (const QByteArray &chunk : chunks)
            received += splitter.feed(chunk);
        QCOMPARE(received, packets);
        QCOMPARE(splitter.pendingSize(), pendingAfter);
    }

    // The stream byte by byte frames the same as in one piece.
    void byteByByteGivesTheSamePackets()
    {
        const QByteArray stream = "xx<GET_ALL;getIn 5;Pos 31830;setOut 2>yy<STAGE 3><><a<b>";
        PacketSplitter whole;
        const QStringList expected = whole.feed(stream);
        PacketSplitter single;
        QStringList received;
        for (const char byte : stream)
            received += single.feed(QByteArray(1, byte));
        QCOMPARE(received, expected);
        // Keeps the comparison from passing on two empty lists: two ordinary packets, the empty
        // one and a<b make four.
        QCOMPARE(received.size(), 4);
    }
};

QTEST_APPLESS_MAIN(PacketSplitterTest)
#include "tst_packet_splitter.moc"
