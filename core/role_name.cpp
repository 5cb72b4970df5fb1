/*
 * Splits a control's name into lower-case words at capitals and digits.
 */
#include "core/role_name.h"

QString roleWords(const QString &objectName)
{
    QString words;
    QChar previous;
    for (const QChar c : objectName) {
        // Only the start of a run opens a word: "PDFFile12" gives "pdffile 12".
        const bool newWord =
            !words.isEmpty() && ((c.isUpper() && !previous.isUpper()) || (c.isDigit() && !previous.isDigit()));
        if (newWord)
            words += u' ';
        words += c.toLower();
        previous = c;
    }
    return words;
}
