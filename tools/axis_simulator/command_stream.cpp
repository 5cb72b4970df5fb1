#include "command_stream.h"

#include <array>

namespace {

struct Word
{
    const char *text;
    bool takesArgument;
};

// Every command word the station sends.
constexpr std::array<Word, 15> Vocabulary{{
    {"setZERO", true},
    {"setSpeed", true},
    {"setAccel", true},
    {"setjitter", true},
    {"EncDis", true},
    {"EndstT", true},
    {"Pila_t", true},
    {"ACC_BAL", true},
    {"setPos", true},
    {"goHOME", false},
    {"UPOR1", false},
    {"UPOR0", false},
    {"PILA_ON1", false},
    {"PILA_ON0", false},
    {"GET_ALL", false},
}};

// The word the bytes start with at offset, if a whole one does.
const Word *wordAt(const QByteArray &bytes, qsizetype offset)
{
    const QByteArrayView rest = QByteArrayView(bytes).sliced(offset);
    for (const Word &word : Vocabulary) {
        if (rest.startsWith(QByteArrayView(word.text)))
            return &word;
    }
    return nullptr;
}

// True when the bytes from offset to the end could still grow into a word.
bool couldBeWordStart(const QByteArray &bytes, qsizetype offset)
{
    const QByteArrayView rest = QByteArrayView(bytes).sliced(offset);
    for (const Word &word : Vocabulary) {
        const QByteArrayView text(word.text);
        if (rest.size() < text.size() && text.startsWith(rest))
            return true;
    }
    return false;
}

} // namespace

bool CommandStream::takesArgument(const QString &word)
{
    for (const Word &entry : Vocabulary) {
        if (word == QLatin1String(entry.text))
            return entry.takesArgument;
    }
    return false;
}

QList<CommandStream::Command> CommandStream::feed(const QByteArray &bytes, qint64 arrivedNs)
{
    m_pending += bytes;
    m_arrival.insert(m_arrival.end(), size_t(bytes.size()), arrivedNs);
    return split(false);
}

QList<CommandStream::Command> CommandStream::flush()
{
    return split(true);
}

QList<CommandStream::Command> CommandStream::split(bool quiet)
{
    QList<Command> commands;
    qsizetype begin = 0;
    QByteArray noise;
    qint64 noiseArrived = 0;
    const auto closeNoise = [&] {
        if (!noise.isEmpty())
            commands.append({QString(), QString::fromLatin1(noise), noiseArrived});
        noise.clear();
    };

    while (begin < m_pending.size()) {
        const Word *word = wordAt(m_pending, begin);
        if (!word) {
            if (!quiet && couldBeWordStart(m_pending, begin))
                break; // the rest of a word may still be on its way
            if (noise.isEmpty())
                noiseArrived = m_arrival[size_t(begin)];
            noise += m_pending.at(begin++);
            continue;
        }
        closeNoise();
        const qsizetype wordLength = qsizetype(qstrlen(word->text));
        qsizetype end = begin + wordLength;
        if (word->takesArgument) {
            // The argument runs up to the next word; at the end of what has
            // arrived it may still grow, unless the line has gone quiet.
            while (end < m_pending.size() && !wordAt(m_pending, end))
                ++end;
            if (end == m_pending.size() && !quiet)
                break;
        }
        commands.append({QString::fromLatin1(word->text),
                         QString::fromLatin1(m_pending.mid(begin + wordLength, end - begin - wordLength)),
                         m_arrival[size_t(begin)]});
        begin = end;
    }
    closeNoise();
    m_pending.remove(0, begin);
    m_arrival.erase(m_arrival.begin(), m_arrival.begin() + begin);
    return commands;
}
