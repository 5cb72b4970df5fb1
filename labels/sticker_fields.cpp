/*
 * Turns field names and sticker objects into Russian wording for the installer. A table built on
 * first use backs both lookups, which upper-case the name first, so [pole03] and [POLE03] find the
 * same entry. Captions are assembled from an object's text: a field reference gives way to its
 * meaning, and the text around references is kept, apart from a lead-in that repeats what follows.
 */
#include "labels/sticker_fields.h"

#include <QHash>

namespace {

struct FieldText
{
    QString meaning;
    QString source;
};

// The job import fills POLE01 to POLE12 from the twelve fields of a label
// line in that order; the shipped sticker shows the ones named here.
const QHash<QString, FieldText> &fieldTexts()
{
    // Built once, on the first call, and not changed afterwards, so the iterators a lookup takes
    // from separate calls belong to the same table.
    static const QHash<QString, FieldText> texts = [] {
        QHash<QString, FieldText> result{
            {QStringLiteral("STICKERSID"), {QStringLiteral("номер строки этикетки"), QStringLiteral("база данных")}},
            {QStringLiteral("COORDINATESID"), {QStringLiteral("номер позиции в базе"), QStringLiteral("база данных")}},
            {QStringLiteral("PIECE"),
             {QStringLiteral("код детали"),
              QStringLiteral("станция: имя станции, файл задания, позиция и номер этикетки в позиции; адрес "
                             "страницы детали, когда задан page_address")}},
        };
        const QHash<int, QString> known{{1, QStringLiteral("ширина")},
                                        {2, QStringLiteral("высота")},
                                        {3, QStringLiteral("номер заказа")},
                                        {4, QStringLiteral("номер позиции")},
                                        {7, QStringLiteral("формула стекла")},
                                        {8, QStringLiteral("дата")},
                                        {12, QStringLiteral("метка остатка «$»")}};
        for (int number = 1; number <= 12; ++number) {
            // Two digits, zero-filled: 3 gives POLE03, 12 gives POLE12.
            const QString name = QStringLiteral("POLE%1").arg(number, 2, 10, QLatin1Char('0'));
            QString source = QStringLiteral("поле %1 строки этикетки в файле задания").arg(number);
            // A remnant line puts the rack cell where the order number goes.
            if (number == 3)
                source += QStringLiteral("; на этикетке остатка: ячейка");
            // Numbers missing from known, such as 5, still get an entry, with "поле 5 этикетки" as
            // the meaning.
            result.insert(name, {known.value(number, QStringLiteral("поле %1 этикетки").arg(number)), source});
        }
        return result;
    }();
    return texts;
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// "Дата: " before the date says what the field already says.
bool repeatsMeaning(const QString &fixedText, const QString &meaning)
{
    // "Дата: " shrinks to "Дата", which begins "дата" when case is ignored, so it repeats. A bare
    // "№ " shrinks to nothing and has to count as no repeat, because any string starts with an
    // empty one.
    QString words = fixedText;
    words.remove(QRegularExpression(QStringLiteral("[:№\\s]")));
    return !words.isEmpty() && meaning.startsWith(words, Qt::CaseInsensitive);
}

} // namespace

QString fieldMeaning(const QString &field)
{
    const auto found = fieldTexts().constFind(field.toUpper());
    return found == fieldTexts().constEnd() ? field : found->meaning;
}

QString fieldExplanation(const QString &field)
{
    const QString name = field.toUpper();
    const auto found = fieldTexts().constFind(name);
    if (found == fieldTexts().constEnd())
        return u'[' + field + QStringLiteral("] не поле строки этикетки");
    return u'[' + name + QStringLiteral("] ") + found->meaning + QStringLiteral(" (") + found->source + u')';
}

QString objectCaption(const StickerObject &object)
{
    if (object.kind == StickerObject::Kind::QrCode)
        return QStringLiteral("QR-код");
    const QString text = object.text.simplified();
    if (referencedFields(text).isEmpty())
        return QStringLiteral("Надпись «") + text + u'»';
    QString caption;
    // End of the previous reference in the simplified text; 0 until the first one is passed, so
    // only the opening text can be dropped as a repeat.
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : fieldReferencePattern().globalMatch(text)) {
        const QString fixedText = text.mid(last, match.capturedStart() - last);
        const QString meaning = fieldMeaning(match.captured(1));
        if (!(last == 0 && repeatsMeaning(fixedText, meaning)))
            caption += fixedText;
        // Spaced, so that "[POLE01]x[POLE02]" reads "ширина x высота".
        caption += u' ' + meaning + u' ';
        last = match.capturedEnd();
    }
    caption += text.mid(last);
    // Simplified again to drop the spaces the padding added at the ends and beside existing ones.
    return capitalised(caption.simplified());
}
