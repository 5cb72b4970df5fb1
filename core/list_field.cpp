/*
 * Escapes a text character by character, doubling each backslash so that a typed \t stays distinct
 * from a real tab.
 */
#include "core/list_field.h"

QString listField(const QString &text)
{
    QString field;
    // An escape character (code 27) comes out as \x1b; codes from 0xa0 up pass unchanged.
    for (const QChar c : text) {
        if (c == u'\\')
            field += QStringLiteral("\\\\");
        else if (c == u'\t')
            field += QStringLiteral("\\t");
        else if (c == u'\n')
            field += QStringLiteral("\\n");
        else if (c == u'\r')
            field += QStringLiteral("\\r");
        else if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            field += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            field += c;
    }
    return field;
}
