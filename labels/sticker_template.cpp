/*
 * Looks up bands and objects in a template, pulls field and parameter names out of its texts, and
 * checks a template before it is used. The checks run over page, bands, query and rules in that
 * order and stop at the first problem, which leaves through fail() as a StationError. The rules
 * come last because they look up objects by name, and the band check has by then made those names
 * unique. referencedFields and queryPlaceholders supply the names that the checks compare with the
 * known fields and the declared parameters.
 */
#include "labels/sticker_template.h"

#include "core/station_error.h"
#include "labels/sticker_piece.h"

#include <QSet>

// Returns null when the template has no such band. The pointer leads into bands, so it holds only
// until that list is changed. A validated template has at most one band of each kind, so the first
// match is the only one.
const StickerBand *StickerTemplate::band(StickerBand::Kind kind) const
{
    for (const StickerBand &candidate : bands) {
        if (candidate.kind == kind)
            return &candidate;
    }
    return nullptr;
}

// Throws where band() would return null, for callers that cannot go on without a data band.
StickerBand &StickerTemplate::masterBand()
{
    for (StickerBand &candidate : bands) {
        if (candidate.kind == StickerBand::Kind::MasterData)
            return candidate;
    }
    throw StationError(QStringLiteral("в шаблоне нет полосы данных"));
}

const StickerBand &StickerTemplate::masterBand() const
{
    return const_cast<StickerTemplate *>(this)->masterBand();
}

// Searches through all bands and compares names exactly, letter case included. Null means no such
// object; a pointer holds only until the bands or their object lists change.
StickerObject *StickerTemplate::object(const QString &name)
{
    for (StickerBand &candidate : bands) {
        for (StickerObject &item : candidate.objects) {
            if (item.name == name)
                return &item;
        }
    }
    return nullptr;
}

const StickerObject *StickerTemplate::object(const QString &name) const
{
    return const_cast<StickerTemplate *>(this)->object(name);
}

QStringList StickerTemplate::objectNames() const
{
    QStringList names;
    for (const StickerBand &candidate : bands) {
        for (const StickerObject &item : candidate.objects)
            names << item.name;
    }
    return names;
}

const QStringList &stickerFieldNames()
{
    static const QStringList names = [] {
        QStringList list{QStringLiteral("STICKERSID"), QStringLiteral("COORDINATESID")};
        // Width 2 filled with zeros gives POLE01 for 1 and POLE12 for 12.
        for (int i = 1; i <= 12; ++i)
            list << QStringLiteral("POLE%1").arg(i, 2, 10, QLatin1Char('0'));
        // Not a column: the station gives every row the code of its piece.
        list << pieceField();
        return list;
    }();
    return names;
}

const QRegularExpression &fieldReferencePattern()
{
    // The name must begin with a letter or underscore and hold no blanks: [POLE03] matches and
    // captures POLE03, while [3] and [a b] do not match and stay ordinary text.
    static const QRegularExpression pattern(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    return pattern;
}

// Names come back in the letter case they were written in, and a field named twice is listed
// twice.
QStringList referencedFields(const QString &text)
{
    QStringList fields;
    for (const QRegularExpressionMatch &match : fieldReferencePattern().globalMatch(text))
        fields << match.captured(1);
    return fields;
}

// Walks the statement once, character by character, skipping quoted text. In select ':a' from T
// where X = :id only id is found.
QStringList queryPlaceholders(const QString &sql)
{
    QStringList names;
    // Holds the quote character that opened the current quoted text; null means outside quotes. A
    // doubled quote inside a text closes and reopens it, so the text goes on as quoted.
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        // A colon at the end of the statement, or before anything but a letter or underscore,
        // starts no parameter.
        if (c != u':' || i + 1 >= sql.size() || !(sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_'))
            continue;
        // end stops one past the name. With the colon of ":id)" at 5 it stops at 8, the name is
        // the 2 characters from 6, and i becomes 7, so the loop goes on with the bracket at 8.
        qsizetype end = i + 1;
        while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == u'_'))
            ++end;
        names << sql.mid(i + 1, end - i - 1);
        i = end - 1;
    }
    return names;
}

namespace {

[[noreturn]] void fail(const QString &problem)
{
    throw StationError(problem);
}

QString quoted(const QString &name)
{
    return u'«' + name + u'»';
}

// Upper-cased before the comparison, as the known names are in upper case: [pole03] is accepted as
// POLE03.
void requireKnownField(const QString &field, const QString &where)
{
    if (!stickerFieldNames().contains(field.toUpper()))
        fail(where + QStringLiteral(": неизвестное поле ") + quoted(field));
}

void requirePositive(double value, const QString &what, const QString &where)
{
    // Written as a negation so that NaN fails as well.
    if (!(value > 0))
        fail(where + QStringLiteral(": ") + what + QStringLiteral(" должна быть больше нуля"));
}

void validatePage(const StickerPage &page)
{
    const QString where = QStringLiteral("страница ") + quoted(page.name);
    requirePositive(page.widthMm, QStringLiteral("ширина"), where);
    requirePositive(page.heightMm, QStringLiteral("высота"), where);
    const QMarginsF &m = page.marginsMm;
    // Negated like requirePositive, so a NaN margin fails too. Zero margins are allowed.
    if (!(m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0))
        fail(where + QStringLiteral(": отрицательное поле страницы"));
    // Margins that are each valid can still use up the page: 60 left and 40 right on a width of
    // 100 leave 0 and fail here. The default page of 100 x 35 with margins of 1 leaves 98 x 33.
    requirePositive(page.printableWidthMm(), QStringLiteral("ширина области печати"), where);
    requirePositive(page.printableHeightMm(), QStringLiteral("высота области печати"), where);
}

// Checks an object by itself. Its far edges are not compared with the band or the page, so an
// object may reach beyond them.
void validateObject(const StickerObject &item)
{
    const QString where = QStringLiteral("объект ") + quoted(item.name);
    requirePositive(item.widthMm, QStringLiteral("ширина"), where);
    requirePositive(item.heightMm, QStringLiteral("высота"), where);
    if (!(item.leftMm >= 0 && item.topMm >= 0))
        fail(where + QStringLiteral(": отрицательная позиция"));
    if (item.font.pixelSize <= 0)
        fail(where + QStringLiteral(": размер шрифта должен быть больше нуля"));
    // Trimmed first, so a family name of blanks counts as missing.
    if (item.font.family.trimmed().isEmpty())
        fail(where + QStringLiteral(": не указан шрифт"));
    for (const QString &field : referencedFields(item.text))
        requireKnownField(field, where);
    // The settings below matter only for a QR code; a text object may carry any values in them.
    if (item.kind != StickerObject::Kind::QrCode)
        return;
    const QrSettings &qr = item.qr;
    if (item.text.isEmpty())
        fail(where + QStringLiteral(": пустой текст QR-кода"));
    // Compared exactly, so a small l is refused.
    if (!QStringList{QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("Q"), QStringLiteral("H")}.contains(
            qr.errorCorrection))
        fail(where + QStringLiteral(": неизвестный уровень коррекции ") + quoted(qr.errorCorrection));
    // Module size and zoom are multiplied for the printed module, so each must be above zero. 4
    // pixels at zoom 1 are 4/96 inch, about 1.06 mm.
    if (qr.moduleSizePx <= 0)
        fail(where + QStringLiteral(": размер модуля должен быть больше нуля"));
    requirePositive(qr.zoom, QStringLiteral("масштаб"), where);
    if (qr.quietZoneModules < 0)
        fail(where + QStringLiteral(": отрицательная свободная зона"));
}

void validateBands(const StickerTemplate &stickerTemplate)
{
    // Shared by all bands, because object() finds an object by its name alone, whatever band it is
    // in.
    QSet<QString> names;
    int masterBands = 0;
    QSet<StickerBand::Kind> kinds;
    for (const StickerBand &band : stickerTemplate.bands) {
        const QString where = QStringLiteral("полоса ") + quoted(band.name);
        if (band.name.isEmpty())
            fail(QStringLiteral("полоса без имени"));
        // band() returns the first band of a kind, so a second one could not be reached through
        // it.
        if (kinds.contains(band.kind))
            fail(where + QStringLiteral(": полоса этого вида уже есть"));
        kinds.insert(band.kind);
        // Title and footer bands may have zero height; only the data band needs a positive one.
        if (!(band.heightMm >= 0 && band.widthMm >= 0))
            fail(where + QStringLiteral(": отрицательный размер"));
        if (band.kind == StickerBand::Kind::MasterData) {
            ++masterBands;
            requirePositive(band.heightMm, QStringLiteral("высота"), where);
        }
        for (const StickerObject &item : band.objects) {
            if (item.name.isEmpty())
                fail(where + QStringLiteral(": объект без имени"));
            if (names.contains(item.name))
                fail(QStringLiteral("объект ") + quoted(item.name) + QStringLiteral(" встречается дважды"));
            names.insert(item.name);
            validateObject(item);
        }
    }
    // A second data band has already failed the kind check above, so only a count of zero gets
    // here, as the message says.
    if (masterBands != 1)
        fail(QStringLiteral("в шаблоне нет полосы данных"));
}

void validateQuery(const StickerQuery &query)
{
    const QString where = QStringLiteral("запрос ") + quoted(query.name);
    if (query.sql().trimmed().isEmpty())
        fail(where + QStringLiteral(": пустой текст запроса"));
    QSet<QString> declared;
    for (const QueryParameter &parameter : query.parameters) {
        if (parameter.name.isEmpty() || parameter.variable.isEmpty())
            fail(where + QStringLiteral(": параметр без имени или переменной"));
        // Lower-cased here and in the lookup below, so :ID in the statement matches a parameter
        // declared as id.
        declared.insert(parameter.name.toLower());
    }
    // Checked in this direction only: each placeholder needs a declaration, while a declared
    // parameter that the statement does not use passes.
    for (const QString &placeholder : queryPlaceholders(query.sql())) {
        if (!declared.contains(placeholder.toLower()))
            fail(where + QStringLiteral(": неизвестный параметр ") + quoted(placeholder));
    }
}

void requireObject(const StickerTemplate &stickerTemplate, const QString &name, const QString &where)
{
    // Object names must match in letter case, unlike field names.
    if (!stickerTemplate.object(name))
        fail(where + QStringLiteral(": неизвестный объект ") + quoted(name));
}

void validateRules(const StickerTemplate &stickerTemplate)
{
    for (const HighlightRule &rule : stickerTemplate.highlights) {
        const QString where = QStringLiteral("правило выделения");
        requireObject(stickerTemplate, rule.object, where);
        requireKnownField(rule.field, where);
        // An empty text occurs in every field, so it could not tell one row from another.
        if (rule.contains.isEmpty())
            fail(where + QStringLiteral(": пустой искомый текст"));
        // Positions count from 1. With 1 a text at the very start of the field counts as well; the
        // default of 2 leaves it out.
        if (rule.fromPosition < 1)
            fail(where + QStringLiteral(": позиция должна быть больше нуля"));
        if (rule.font.pixelSize <= 0)
            fail(where + QStringLiteral(": размер шрифта должен быть больше нуля"));
    }
    if (!stickerTemplate.remnant)
        return;
    const RemnantRule &rule = *stickerTemplate.remnant;
    const QString where = QStringLiteral("правило остатка");
    requireKnownField(rule.field, where);
    // Either list may be empty, but each name in them must belong to an object of the template.
    for (const QString &name : rule.hide + rule.show)
        requireObject(stickerTemplate, name, where);
}

} // namespace

void validateStickerTemplate(const StickerTemplate &stickerTemplate)
{
    validatePage(stickerTemplate.page);
    validateBands(stickerTemplate);
    validateQuery(stickerTemplate.query);
    validateRules(stickerTemplate);
}
