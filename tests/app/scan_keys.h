#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

// Types text into widget key by key, as a keyboard or a scanner in keyboard
// mode does (the key code of a letter is its capital, Latin or Cyrillic),
// capitals with Shift pressed and released around them, with between() run
// after each key; Enter at the end when asked.
inline void typeKeys(QWidget *widget, const QString &text, bool enter, const std::function<void()> &between)
{
    for (const QChar character : text) {
        // A capital is typed with Shift held, and Shift is a key of its own.
        const bool shifted = character.isUpper();
        if (shifted)
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_Shift, QString(), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(character.toUpper().unicode()), QString(character),
                            shifted ? Qt::ShiftModifier : Qt::NoModifier);
        if (shifted)
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_Shift, QString(), Qt::ShiftModifier);
        between();
    }
    if (enter)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
}
