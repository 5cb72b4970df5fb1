#include "core/handler_guard.h"
#include "core/station_error.h"
#include "tests/support/recording_messages.h"

#include <QTest>

#include <stdexcept>

// Stands for a control: one signal with a value, as a slider or a check box has.
class ValueSender : public QObject
{
    Q_OBJECT
signals:
    void valueChanged(int value);
};

// The guard sits between every signal and its handler: a handler may take the
// signal's arguments or none, and an exception ends only the handler, its text
// in the error box, while the sender and later signals go on.
class TestHandlerGuard : public QObject
{
    Q_OBJECT
private slots:
    void handlerTakesTheSignalsArgumentsOrNone()
    {
        RecordingMessages messages;
        ValueSender sender;
        int received = 0;
        int bareCalls = 0;
        connectGuarded(&sender, &ValueSender::valueChanged, this, messages, [&](int value) { received = value; });
        connectGuarded(&sender, &ValueSender::valueChanged, this, messages, [&] { ++bareCalls; });

        emit sender.valueChanged(42);

        QCOMPARE(received, 42);
        QCOMPARE(bareCalls, 1);
        QCOMPARE(messages.total(), 0);
    }

    void exceptionEndsTheHandlerInTheErrorBox_data()
    {
        QTest::addColumn<bool>("stationError");
        QTest::addColumn<QString>("text");
        QTest::newRow("station error, Cyrillic") << true << QStringLiteral("Нет связи с контроллером");
        QTest::newRow("standard exception") << false << QStringLiteral("vector::at out of range");
    }

    void exceptionEndsTheHandlerInTheErrorBox()
    {
        QFETCH(bool, stationError);
        QFETCH(QString, text);
        RecordingMessages messages;
        ValueSender sender;
        int started = 0;
        int finished = 0;
        const auto failingStep = [&] {
            if (stationError)
                throw StationError(text);
            throw std::out_of_range(text.toStdString());
        };
        connectGuarded(&sender, &ValueSender::valueChanged, this, messages, [&] {
            ++started;
            failingStep();
            ++finished;
        });

        emit sender.valueChanged(1);
        emit sender.valueChanged(2);

        QCOMPARE(started, 2);
        QCOMPARE(finished, 0);
        QCOMPARE(messages.errors, QStringList({text, text}));
    }
};

QTEST_GUILESS_MAIN(TestHandlerGuard)
#include "tst_handler_guard.moc"
