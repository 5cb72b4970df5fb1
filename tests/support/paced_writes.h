#pragma once

#include "axis_fixture.h"
#include "recording_link.h"

#include <QTest>

// The recorded commands against the expected ones, and on the virtual clock
// every gap against the pause the station keeps there: exactly, since time
// passes only in the station's pauses.
inline void comparePacing(const RecordingLink &link, const PacedSequence &expected)
{
    QCOMPARE(link.texts(), commandTexts(expected));
    for (qsizetype i = 1; i < expected.size(); ++i) {
        const int nominal = expected.at(i - 1).pauseAfterMs;
        QVERIFY2(link.gapMs(i) == nominal, qPrintable(QStringLiteral("gap before %1 is %2 ms, nominal %3 ms")
                                                          .arg(expected.at(i).text)
                                                          .arg(link.gapMs(i))
                                                          .arg(nominal)));
    }
}
