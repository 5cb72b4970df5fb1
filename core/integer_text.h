#pragma once

#include <QString>

// A setting stored as text that the station also reads as a whole number:
// the text goes to the controller, to the screen and back to the database
// exactly as stored, the number is read once, when the text is set. A text
// that is no whole number (the empty text included) keeps the number
// format's message, and number() raises it: such a value fails where the
// number is needed, not when the settings load.
class IntegerText
{
public:
    IntegerText() : IntegerText(QString()) {}
    // Implicit, so that a stored text can be assigned as it is.
    IntegerText(const QString &text);

    const QString &text() const { return m_text; }
    int number() const;

private:
    QString m_text;
    int m_number = 0;
    QString m_error;
};
