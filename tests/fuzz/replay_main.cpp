// Runs the packet fuzz target over the stored corpus, so the ordinary build
// keeps the target compiling and its seeds passing without clang's fuzzer.

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

class PacketFuzzReplay : public QObject
{
    Q_OBJECT
private slots:
    void corpusRunsClean()
    {
        const QDir corpus(QStringLiteral(VARMET_FUZZ_CORPUS));
        const QStringList files = corpus.entryList(QDir::Files);
        QVERIFY2(!files.isEmpty(), "no corpus files");
        for (const QString &name : files) {
            QFile file(corpus.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                            std::size_t(bytes.size())),
                     0);
        }
    }
};

QTEST_APPLESS_MAIN(PacketFuzzReplay)
#include "replay_main.moc"
