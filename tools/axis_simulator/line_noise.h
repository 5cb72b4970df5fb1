#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

// Disturbs the line as a noisy cable or a confused controller would: stray
// bytes of any value and malformed packets (values missing or not numbers,
// unterminated packets, runs long enough to overflow the station's pending
// text), mixed into the controller's own output at a set byte rate.
class LineNoise : public QObject
{
    Q_OBJECT
public:
    explicit LineNoise(QObject *parent = nullptr);

    // Bytes per second; 0 stops the noise.
    void setRate(int bytesPerSecond);

signals:
    void bytesToSend(const QByteArray &bytes);

private:
    void burst();
    QByteArray noise(qint64 size);

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_sent = 0;
    int m_rate = 0;
    QRandomGenerator m_random{20240502};
};
