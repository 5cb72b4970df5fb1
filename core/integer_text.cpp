/*
 * Converts once, in the constructor, and keeps a failure as its message; an empty message
 * therefore means that the number is valid.
 */
#include "core/integer_text.h"

#include "core/number_format.h"
#include "core/station_error.h"

IntegerText::IntegerText(const QString &text) : m_text(text)
{
    try {
        m_number = NumberFormat::parseInt(text);
    } catch (const StationError &error) {
        m_error = error.message();
    }
}

int IntegerText::number() const
{
    if (!m_error.isEmpty())
        throw StationError(m_error);
    return m_number;
}
