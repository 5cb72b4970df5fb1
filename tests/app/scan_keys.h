#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

// Types text into widget key by key, as a keyboard or a scanner in keyboard
// mode does (the key code of a letter is its capital, Latin or Cyrillic),
// with between() run after each key; Enter at the end when asked.
inline void typeKeys(QWidget *widget, const QString &text, bool enter, const std::function<void()> &between)
{
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(character.toUpper().unicode()), QString(character),
                            Qt::NoModifier);
        between();
    }
    if (enter)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
}
