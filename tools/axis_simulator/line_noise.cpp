#include "line_noise.h"

#include <array>

namespace {

// Packets no controller should send: names without values, values that are
// no numbers, a position too long to be one, a report and a stage notice
// cut off before their end, empty and doubled delimiters.
const std::array<QByteArray, 9> MalformedPackets = {
    "<GET_ALL;getIn;Pos;setOut>",
    "<GET_ALL;getIn x1;Pos 1.5;setOut ?>",
    "<GET_ALL;Pos 123456789012345>",
    "<GET_ALL;getIn 1",
    "<STAGE",
    "<>",
    ">>><<",
    "<getIn 5>",
    "<GET_ALL;;;;>",
};

// One run in a thousand pieces of noise: the station's pending-text limit
// is reached about once a second at 10 kB/s.
constexpr int LongRunLength = 1100;

} // namespace

LineNoise::LineNoise(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &LineNoise::burst);
}

void LineNoise::setRate(int bytesPerSecond)
{
    m_rate = bytesPerSecond > 0 ? bytesPerSecond : 0;
    m_sent = 0;
    m_clock.start();
    if (m_rate > 0)
        m_timer.start();
    else
        m_timer.stop();
}

void LineNoise::burst()
{
    const qint64 due = m_rate * m_clock.elapsed() / 1000 - m_sent;
    if (due <= 0)
        return;
    m_sent += due;
    emit bytesToSend(noise(due));
}

QByteArray LineNoise::noise(qint64 size)
{
    QByteArray bytes;
    bytes.reserve(size + LongRunLength);
    while (bytes.size() < size) {
        const quint32 kind = m_random.bounded(1000);
        if (kind < 500) {
            bytes.append(char(m_random.bounded(256)));
        } else if (kind < 999) {
            bytes.append(MalformedPackets.at(m_random.bounded(quint32(MalformedPackets.size()))));
        } else {
            bytes.append('<');
            bytes.append(QByteArray(LongRunLength, 'x'));
        }
    }
    return bytes;
}
