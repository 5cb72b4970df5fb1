/*
 * Turns the JSON text of a sticker template into a StickerTemplate and back, and carries that text
 * to and from disk. Reading runs top down: the root object is wrapped in a JsonReader, and the
 * nested read functions wrap their own objects in further readers, each with its list of permitted
 * keys, and return filled structures. The first problem throws StationError, so a caller gets a
 * whole template or none. The Json functions mirror the read functions for writing, so a key added
 * on one side has to be added on the other, and to the reader's list of permitted keys.
 */
#include "labels/sticker_template_file.h"

#include "core/file_lookup.h"
#include "core/station_error.h"
#include "core/whole_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Compared on reading and written on saving, so a changed value makes the files already saved
// unreadable.
const QString formatName = QStringLiteral("varmet-sticker");
// Reading demands exactly this number; there is no conversion from a lower or higher one.
constexpr int formatVersion = 1;

// Reads one JSON object of the template; knows where it is in the file, so
// every complaint says which part is wrong.
class JsonReader
{
public:
    // Checks the keys at once, before a value is read. Without this a misspelled optional key,
    // such as "pixelsize" for "pixelSize", would be ignored and its default used without a word.
    // The list is needed only here and is not stored.
    JsonReader(const QJsonObject &object, const QString &where, const QStringList &allowedKeys)
        : m_object(object), m_where(where)
    {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!allowedKeys.contains(it.key()))
                fail(QStringLiteral("неизвестный ключ «") + it.key() + u'»');
        }
    }

    // Being noreturn, it lets the checks below stand as plain guards and lets readEnum end without
    // a return statement.
    [[noreturn]] void fail(const QString &problem) const
    {
        throw StationError(m_where + QStringLiteral(": ") + problem);
    }

    bool has(const QString &key) const { return m_object.contains(key); }

    // Presence is tested apart from type, so a missing key is reported as missing and not as
    // having the wrong type. A key holding null counts as present and is refused later by the
    // caller's type check.
    QJsonValue required(const QString &key) const
    {
        if (!m_object.contains(key))
            fail(QStringLiteral("нет ключа «") + key + u'»');
        return m_object.value(key);
    }

    // Takes 5 and 5.0 alike, since JSON has one number type, but refuses the string "5". Range and
    // sign are not looked at here.
    double number(const QString &key) const
    {
        const QJsonValue value = required(key);
        if (!value.isDouble())
            fail(QStringLiteral("«") + key + QStringLiteral("» должно быть числом"));
        return value.toDouble();
    }

    // The fallback stands in for an absent key only. A key that is present with the wrong type,
    // null included, still throws; the other overloads with a fallback keep the same rule.
    double number(const QString &key, double fallback) const { return has(key) ? number(key) : fallback; }

    int integer(const QString &key, int fallback) const
    {
        if (!has(key))
            return fallback;
        const double value = number(key);
        // The conversion drops the fraction, so a difference shows there was one: 12.5 becomes 12
        // and is refused, while 12.0 equals 12 and passes.
        if (value != int(value))
            fail(QStringLiteral("«") + key + QStringLiteral("» должно быть целым числом"));
        return int(value);
    }

    QString text(const QString &key) const
    {
        const QJsonValue value = required(key);
        if (!value.isString())
            fail(QStringLiteral("«") + key + QStringLiteral("» должно быть строкой"));
        return value.toString();
    }

    QString text(const QString &key, const QString &fallback) const { return has(key) ? text(key) : fallback; }

    bool boolean(const QString &key, bool fallback) const
    {
        if (!has(key))
            return fallback;
        const QJsonValue value = m_object.value(key);
        // Strict about type: 0, 1 and "true" are refused.
        if (!value.isBool())
            fail(QStringLiteral("«") + key + QStringLiteral("» должно быть true или false"));
        return value.toBool();
    }

    // The text goes through QColor's own parser, so both "red" and "#ff0000" are accepted. Text it
    // can't parse gives an invalid colour, which throws. The fallback is handed back as it is,
    // without that check.
    QColor color(const QString &key, const QColor &fallback) const
    {
        if (!has(key))
            return fallback;
        const QColor value(text(key));
        if (!value.isValid())
            fail(QStringLiteral("«") + key + QStringLiteral("»: неверный цвет"));
        return value;
    }

    QJsonObject object(const QString &key) const
    {
        const QJsonValue value = required(key);
        if (!value.isObject())
            fail(QStringLiteral("«") + key + QStringLiteral("» должно быть объектом"));
        return value.toObject();
    }

    QJsonArray array(const QString &key) const
    {
        const QJsonValue value = required(key);
        if (!value.isArray())
            fail(QStringLiteral("«") + key + QStringLiteral("» должно быть списком"));
        return value.toArray();
    }

    // An empty list is accepted and gives an empty result. One element that isn't a string refuses
    // the whole list; the message names the key, not the element's position.
    QStringList texts(const QString &key) const
    {
        QStringList list;
        for (const QJsonValue &value : array(key)) {
            if (!value.isString())
                fail(QStringLiteral("«") + key + QStringLiteral("» должно быть списком строк"));
            list << value.toString();
        }
        return list;
    }

    // For members of an array, which have no key of their own: key is the array's name and serves
    // only the message.
    QJsonObject element(const QJsonValue &value, const QString &key) const
    {
        if (!value.isObject())
            fail(QStringLiteral("элементы «") + key + QStringLiteral("» должны быть объектами"));
        return value.toObject();
    }

    // Lets a nested reader lengthen the location, so a bad font is reported as «полоса «A», объект
    // «B», шрифт: ...».
    const QString &where() const { return m_where; }

private:
    // Held by value, because readers are built from the temporary objects that object() and
    // element() return.
    QJsonObject m_object;
    QString m_where;
};

// One row of a table that serves both directions: readEnum searches it by name, enumName by value.
// The name is a plain pointer so that the tables can be constexpr, which a QString could not be.
template <typename Enum> struct EnumName
{
    Enum value;
    const char16_t *name;
};

// These spellings are part of the file format. An enum value left out of its table would be saved
// as an empty string, which readEnum then refuses, so a new value needs a row here before it is
// used.
constexpr EnumName<HorizontalAlignment> horizontalNames[] = {{HorizontalAlignment::Left, u"left"},
                                                             {HorizontalAlignment::Center, u"center"},
                                                             {HorizontalAlignment::Right, u"right"}};
constexpr EnumName<VerticalAlignment> verticalNames[] = {
    {VerticalAlignment::Top, u"top"}, {VerticalAlignment::Center, u"center"}, {VerticalAlignment::Bottom, u"bottom"}};
constexpr EnumName<StickerObject::Kind> objectKindNames[] = {{StickerObject::Kind::Text, u"text"},
                                                             {StickerObject::Kind::QrCode, u"qrcode"}};
constexpr EnumName<StickerBand::Kind> bandKindNames[] = {{StickerBand::Kind::ReportTitle, u"reportTitle"},
                                                         {StickerBand::Kind::MasterData, u"masterData"},
                                                         {StickerBand::Kind::PageFooter, u"pageFooter"}};

// The array is taken by reference so that its length N is deduced and the loop covers the whole
// table.
template <typename Enum, std::size_t N> QString enumName(const EnumName<Enum> (&names)[N], Enum value)
{
    for (const auto &entry : names) {
        if (entry.value == value)
            return QString::fromUtf16(entry.name);
    }
    return {};
}

// The fallback covers an absent key; a present but unknown word throws. The comparison is exact,
// so "Left" does not match "left".
template <typename Enum, std::size_t N>
Enum readEnum(const JsonReader &reader, const QString &key, const EnumName<Enum> (&names)[N], Enum fallback)
{
    if (!reader.has(key))
        return fallback;
    const QString text = reader.text(key);
    for (const auto &entry : names) {
        if (text == QString::fromUtf16(entry.name))
            return entry.value;
    }
    reader.fail(QStringLiteral("неизвестное значение «") + text + QStringLiteral("» ключа «") + key + u'»');
}

// Fills the font key by key: {"bold": true} changes the weight and leaves family, size and colour
// as in fallback. Both callers pass a default StickerFont, so the font of a highlight rule does
// not inherit from the object it applies to.
StickerFont readFont(const JsonReader &parent, const QString &key, const StickerFont &fallback)
{
    if (!parent.has(key))
        return fallback;
    const JsonReader reader(
        parent.object(key), parent.where() + QStringLiteral(", шрифт"),
        {QStringLiteral("family"), QStringLiteral("pixelSize"), QStringLiteral("bold"), QStringLiteral("color")});
    StickerFont font;
    font.family = reader.text(QStringLiteral("family"), fallback.family);
    font.pixelSize = reader.integer(QStringLiteral("pixelSize"), fallback.pixelSize);
    font.bold = reader.boolean(QStringLiteral("bold"), fallback.bold);
    font.color = reader.color(QStringLiteral("color"), fallback.color);
    return font;
}

// Called for text objects as well, so a "qr" block there is checked for unknown keys and wrong
// types too, though objectJson does not write it back.
QrSettings readQr(const JsonReader &parent)
{
    QrSettings qr;
    if (!parent.has(QStringLiteral("qr")))
        return qr;
    const JsonReader reader(parent.object(QStringLiteral("qr")), parent.where() + QStringLiteral(", qr"),
                            {QStringLiteral("errorCorrection"), QStringLiteral("quietZoneModules"),
                             QStringLiteral("moduleSizePx"), QStringLiteral("zoom"), QStringLiteral("autoHeight"),
                             QStringLiteral("showText")});
    // Each field is its own fallback, which keeps the defaults in the QrSettings declaration
    // alone.
    qr.errorCorrection = reader.text(QStringLiteral("errorCorrection"), qr.errorCorrection);
    qr.quietZoneModules = reader.integer(QStringLiteral("quietZoneModules"), qr.quietZoneModules);
    qr.moduleSizePx = reader.integer(QStringLiteral("moduleSizePx"), qr.moduleSizePx);
    qr.zoom = reader.number(QStringLiteral("zoom"), qr.zoom);
    qr.autoHeight = reader.boolean(QStringLiteral("autoHeight"), qr.autoHeight);
    qr.showText = reader.boolean(QStringLiteral("showText"), qr.showText);
    return qr;
}

StickerObject readObject(const QJsonObject &json, const QString &bandWhere)
{
    // The name is needed for the reader's messages before the reader exists, so it is fetched
    // leniently here: missing or not a string, it becomes empty. The strict read just below then
    // reports it, with «» in place of the name.
    const QString name = json.value(QStringLiteral("name")).toString();
    const JsonReader reader(json, bandWhere + QStringLiteral(", объект «") + name + u'»',
                            {QStringLiteral("name"), QStringLiteral("kind"), QStringLiteral("leftMm"),
                             QStringLiteral("topMm"), QStringLiteral("widthMm"), QStringLiteral("heightMm"),
                             QStringLiteral("text"), QStringLiteral("font"), QStringLiteral("horizontalAlign"),
                             QStringLiteral("verticalAlign"), QStringLiteral("visible"), QStringLiteral("qr")});
    StickerObject item;
    item.name = reader.text(QStringLiteral("name"));
    // An object without "kind" is a text object; a band, by contrast, must state its kind.
    item.kind = readEnum(reader, QStringLiteral("kind"), objectKindNames, StickerObject::Kind::Text);
    // Position and size have no defaults, so leaving out one of the four refuses the template.
    item.leftMm = reader.number(QStringLiteral("leftMm"));
    item.topMm = reader.number(QStringLiteral("topMm"));
    item.widthMm = reader.number(QStringLiteral("widthMm"));
    item.heightMm = reader.number(QStringLiteral("heightMm"));
    item.text = reader.text(QStringLiteral("text"), QString());
    item.font = readFont(reader, QStringLiteral("font"), StickerFont());
    item.horizontal = readEnum(reader, QStringLiteral("horizontalAlign"), horizontalNames, HorizontalAlignment::Left);
    item.vertical = readEnum(reader, QStringLiteral("verticalAlign"), verticalNames, VerticalAlignment::Top);
    item.visible = reader.boolean(QStringLiteral("visible"), true);
    item.qr = readQr(reader);
    return item;
}

StickerBand readBand(const QJsonObject &json)
{
    const QString name = json.value(QStringLiteral("name")).toString();
    const JsonReader reader(json, QStringLiteral("полоса «") + name + u'»',
                            {QStringLiteral("name"), QStringLiteral("kind"), QStringLiteral("heightMm"),
                             QStringLiteral("widthMm"), QStringLiteral("objects")});
    StickerBand band;
    band.name = reader.text(QStringLiteral("name"));
    // readEnum would quietly take an absent kind as its fallback, so presence is checked first.
    // After this check the MasterData passed below is never used.
    if (!reader.has(QStringLiteral("kind")))
        reader.fail(QStringLiteral("нет ключа «kind»"));
    band.kind = readEnum(reader, QStringLiteral("kind"), bandKindNames, StickerBand::Kind::MasterData);
    band.heightMm = reader.number(QStringLiteral("heightMm"));
    // An absent width is stored as 0, and bandJson writes that 0 out, so the key appears after the
    // first save.
    band.widthMm = reader.number(QStringLiteral("widthMm"), 0);
    // A band without "objects" is a band with an empty list. Objects keep the order they have in
    // the file.
    if (reader.has(QStringLiteral("objects"))) {
        for (const QJsonValue &value : reader.array(QStringLiteral("objects")))
            band.objects << readObject(reader.element(value, QStringLiteral("objects")), reader.where());
    }
    return band;
}

// Only the name may be left out. The margins have to be given in full, even those that are 0.
StickerPage readPage(const JsonReader &root)
{
    const JsonReader reader(
        root.object(QStringLiteral("page")), QStringLiteral("страница"),
        {QStringLiteral("name"), QStringLiteral("widthMm"), QStringLiteral("heightMm"), QStringLiteral("marginsMm")});
    StickerPage page;
    page.name = reader.text(QStringLiteral("name"), page.name);
    page.widthMm = reader.number(QStringLiteral("widthMm"));
    page.heightMm = reader.number(QStringLiteral("heightMm"));
    const JsonReader margins(
        reader.object(QStringLiteral("marginsMm")), QStringLiteral("поля страницы"),
        {QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("right"), QStringLiteral("bottom")});
    // QMarginsF takes left, top, right, bottom. All four are plain doubles, so a swapped pair
    // would compile without a warning.
    page.marginsMm = QMarginsF(margins.number(QStringLiteral("left")), margins.number(QStringLiteral("top")),
                               margins.number(QStringLiteral("right")), margins.number(QStringLiteral("bottom")));
    return page;
}

// The SQL is a list of lines, as a JSON string cannot contain a raw line break; the list is kept
// unjoined so that saving gives the same lines back.
StickerQuery readQuery(const JsonReader &root)
{
    const JsonReader reader(root.object(QStringLiteral("query")), QStringLiteral("запрос"),
                            {QStringLiteral("name"), QStringLiteral("sql"), QStringLiteral("parameters")});
    StickerQuery query;
    query.name = reader.text(QStringLiteral("name"), query.name);
    query.sqlLines = reader.texts(QStringLiteral("sql"));
    if (reader.has(QStringLiteral("parameters"))) {
        for (const QJsonValue &value : reader.array(QStringLiteral("parameters"))) {
            const JsonReader parameter(reader.element(value, QStringLiteral("parameters")),
                                       QStringLiteral("параметр запроса"),
                                       {QStringLiteral("name"), QStringLiteral("variable")});
            // Filled by position, so this order must follow the order of the fields in
            // QueryParameter.
            query.parameters << QueryParameter{parameter.text(QStringLiteral("name")),
                                               parameter.text(QStringLiteral("variable"))};
        }
    }
    return query;
}

// The object, the field and the text to find are required; the other keys have defaults. The
// object's name is taken as a plain string here, without looking it up among the bands.
HighlightRule readHighlight(const QJsonObject &json)
{
    const JsonReader reader(json, QStringLiteral("правило выделения"),
                            {QStringLiteral("object"), QStringLiteral("field"), QStringLiteral("contains"),
                             QStringLiteral("fromPosition"), QStringLiteral("font"), QStringLiteral("fill")});
    HighlightRule rule;
    rule.object = reader.text(QStringLiteral("object"));
    rule.field = reader.text(QStringLiteral("field"));
    rule.contains = reader.text(QStringLiteral("contains"));
    rule.fromPosition = reader.integer(QStringLiteral("fromPosition"), rule.fromPosition);
    rule.font = readFont(reader, QStringLiteral("font"), StickerFont());
    rule.fill = reader.color(QStringLiteral("fill"), rule.fill);
    return rule;
}

// All four keys are required once the rule is present, but "hide" and "show" may be empty lists.
// The values are placed by position, so their order must match the fields of RemnantRule.
RemnantRule readRemnant(const QJsonObject &json)
{
    const JsonReader reader(
        json, QStringLiteral("правило остатка"),
        {QStringLiteral("field"), QStringLiteral("equals"), QStringLiteral("hide"), QStringLiteral("show")});
    return RemnantRule{reader.text(QStringLiteral("field")), reader.text(QStringLiteral("equals")),
                       reader.texts(QStringLiteral("hide")), reader.texts(QStringLiteral("show"))};
}

// Fills the template in place, because the rules land in two separate fields. Without "rules" the
// list of highlights stays empty and remnant stays unset. Highlights are appended in file order.
void readRules(const JsonReader &root, StickerTemplate &stickerTemplate)
{
    if (!root.has(QStringLiteral("rules")))
        return;
    const JsonReader reader(root.object(QStringLiteral("rules")), QStringLiteral("правила"),
                            {QStringLiteral("highlight"), QStringLiteral("remnant")});
    if (reader.has(QStringLiteral("highlight"))) {
        for (const QJsonValue &value : reader.array(QStringLiteral("highlight")))
            stickerTemplate.highlights << readHighlight(reader.element(value, QStringLiteral("highlight")));
    }
    if (reader.has(QStringLiteral("remnant")))
        stickerTemplate.remnant = readRemnant(reader.object(QStringLiteral("remnant")));
}

// Writes the defaults out in full too, so a saved font no longer depends on them. The colour is
// saved as "#rrggbb", so one read as "red" comes back as "#ff0000".
QJsonObject fontJson(const StickerFont &font)
{
    return {{QStringLiteral("family"), font.family},
            {QStringLiteral("pixelSize"), font.pixelSize},
            {QStringLiteral("bold"), font.bold},
            {QStringLiteral("color"), font.color.name()}};
}

// Each key written here must be in readObject's list of permitted keys, or the saved file would be
// refused when next read.
QJsonObject objectJson(const StickerObject &item)
{
    QJsonObject json{{QStringLiteral("name"), item.name},
                     {QStringLiteral("kind"), enumName(objectKindNames, item.kind)},
                     {QStringLiteral("leftMm"), item.leftMm},
                     {QStringLiteral("topMm"), item.topMm},
                     {QStringLiteral("widthMm"), item.widthMm},
                     {QStringLiteral("heightMm"), item.heightMm},
                     {QStringLiteral("text"), item.text},
                     {QStringLiteral("font"), fontJson(item.font)},
                     {QStringLiteral("horizontalAlign"), enumName(horizontalNames, item.horizontal)},
                     {QStringLiteral("verticalAlign"), enumName(verticalNames, item.vertical)},
                     {QStringLiteral("visible"), item.visible}};
    // A text object is saved without its QR settings and gets the defaults when read again.
    if (item.kind == StickerObject::Kind::QrCode) {
        json.insert(QStringLiteral("qr"), QJsonObject{{QStringLiteral("errorCorrection"), item.qr.errorCorrection},
                                                      {QStringLiteral("quietZoneModules"), item.qr.quietZoneModules},
                                                      {QStringLiteral("moduleSizePx"), item.qr.moduleSizePx},
                                                      {QStringLiteral("zoom"), item.qr.zoom},
                                                      {QStringLiteral("autoHeight"), item.qr.autoHeight},
                                                      {QStringLiteral("showText"), item.qr.showText}});
    }
    return json;
}

QJsonObject bandJson(const StickerBand &band)
{
    QJsonArray objects;
    for (const StickerObject &item : band.objects)
        objects.append(objectJson(item));
    QJsonObject json{{QStringLiteral("name"), band.name},
                     {QStringLiteral("kind"), enumName(bandKindNames, band.kind)},
                     {QStringLiteral("heightMm"), band.heightMm},
                     {QStringLiteral("widthMm"), band.widthMm}};
    // Omitting an empty list loses nothing, since readBand treats the absent key the same way.
    if (!objects.isEmpty())
        json.insert(QStringLiteral("objects"), objects);
    return json;
}

// The highlight list is written even when empty, so a template with no rules gives {"highlight":
// []}, which reads back as no rules.
QJsonObject rulesJson(const StickerTemplate &stickerTemplate)
{
    QJsonArray highlights;
    for (const HighlightRule &rule : stickerTemplate.highlights) {
        highlights.append(QJsonObject{{QStringLiteral("object"), rule.object},
                                      {QStringLiteral("field"), rule.field},
                                      {QStringLiteral("contains"), rule.contains},
                                      {QStringLiteral("fromPosition"), rule.fromPosition},
                                      {QStringLiteral("font"), fontJson(rule.font)},
                                      {QStringLiteral("fill"), rule.fill.name()}});
    }
    QJsonObject rules{{QStringLiteral("highlight"), highlights}};
    // Left out when unset: an empty "remnant" object would be refused by readRemnant for its
    // missing keys.
    if (stickerTemplate.remnant) {
        const RemnantRule &rule = *stickerTemplate.remnant;
        rules.insert(QStringLiteral("remnant"),
                     QJsonObject{{QStringLiteral("field"), rule.field},
                                 {QStringLiteral("equals"), rule.equals},
                                 {QStringLiteral("hide"), QJsonArray::fromStringList(rule.hide)},
                                 {QStringLiteral("show"), QJsonArray::fromStringList(rule.show)}});
    }
    return rules;
}

} // namespace

// Checks go from coarse to fine: JSON syntax, an object at the top, known keys, format, version,
// then the contents. As the key check precedes the format check, a foreign JSON object with other
// keys is refused for its first unknown key.
StickerTemplate readStickerTemplate(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw StationError(QStringLiteral("ошибка JSON в позиции %1: %2").arg(error.offset).arg(error.errorString()));
    // Well-formed JSON can still be a list, such as [], which no JsonReader could wrap.
    if (!document.isObject())
        throw StationError(QStringLiteral("файл не является шаблоном этикетки"));
    const JsonReader root(document.object(), QStringLiteral("шаблон"),
                          {QStringLiteral("format"), QStringLiteral("version"), QStringLiteral("database"),
                           QStringLiteral("query"), QStringLiteral("page"), QStringLiteral("bands"),
                           QStringLiteral("rules")});
    // The empty fallback makes a missing marker fail this comparison, so it gets the same message
    // as a wrong one.
    if (root.text(QStringLiteral("format"), QString()) != formatName)
        root.fail(QStringLiteral("файл не является шаблоном этикетки (нет \"format\": \"") + formatName +
                  QStringLiteral("\")"));
    // A missing version becomes 0, differs from 1 and is reported as unsupported version 0.
    const int version = root.integer(QStringLiteral("version"), 0);
    if (version != formatVersion)
        root.fail(QStringLiteral("неподдерживаемая версия %1").arg(version));

    StickerTemplate stickerTemplate;
    stickerTemplate.database = root.text(QStringLiteral("database"), QString());
    stickerTemplate.query = readQuery(root);
    stickerTemplate.page = readPage(root);
    // The key itself is required, though an empty list gets through this loop.
    for (const QJsonValue &value : root.array(QStringLiteral("bands")))
        stickerTemplate.bands << readBand(root.element(value, QStringLiteral("bands")));
    readRules(root, stickerTemplate);
    // Comes last because it takes the template as a whole, after bands, query and rules have been
    // filled in.
    validateStickerTemplate(stickerTemplate);
    return stickerTemplate;
}

// Does not validate; saveStickerTemplateFile does that before calling it. QJsonObject keeps its
// keys sorted, so "bands" comes out ahead of "format" whatever the order of the lines below.
QByteArray writeStickerTemplate(const StickerTemplate &stickerTemplate)
{
    QJsonArray parameters;
    for (const QueryParameter &parameter : stickerTemplate.query.parameters)
        parameters.append(
            QJsonObject{{QStringLiteral("name"), parameter.name}, {QStringLiteral("variable"), parameter.variable}});
    QJsonArray bands;
    for (const StickerBand &band : stickerTemplate.bands)
        bands.append(bandJson(band));
    const StickerPage &page = stickerTemplate.page;
    const QJsonObject root{
        {QStringLiteral("format"), formatName},
        {QStringLiteral("version"), formatVersion},
        {QStringLiteral("database"), stickerTemplate.database},
        {QStringLiteral("query"),
         QJsonObject{{QStringLiteral("name"), stickerTemplate.query.name},
                     {QStringLiteral("sql"), QJsonArray::fromStringList(stickerTemplate.query.sqlLines)},
                     {QStringLiteral("parameters"), parameters}}},
        {QStringLiteral("page"),
         QJsonObject{{QStringLiteral("name"), page.name},
                     {QStringLiteral("widthMm"), page.widthMm},
                     {QStringLiteral("heightMm"), page.heightMm},
                     {QStringLiteral("marginsMm"), QJsonObject{{QStringLiteral("left"), page.marginsMm.left()},
                                                               {QStringLiteral("top"), page.marginsMm.top()},
                                                               {QStringLiteral("right"), page.marginsMm.right()},
                                                               {QStringLiteral("bottom"), page.marginsMm.bottom()}}}}},
        {QStringLiteral("bands"), bands},
        {QStringLiteral("rules"), rulesJson(stickerTemplate)},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The bytes are read without text conversion and handed over whole. The message for an unreadable
// file gives the system's reason but does not add the path.
StickerTemplate loadStickerTemplateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StationError(QStringLiteral("файл не читается: ") + file.errorString());
    return readStickerTemplate(file.readAll());
}

void saveStickerTemplateFile(const QString &path, const StickerTemplate &stickerTemplate)
{
    // Done before the disk is touched, so an invalid template neither creates a folder nor
    // replaces the old file.
    validateStickerTemplate(stickerTemplate);
    writeStickerTemplateBytes(path, writeStickerTemplate(stickerTemplate));
}

// Takes finished bytes and stores them unexamined, so a caller that needs a valid template has to
// check it first.
void writeStickerTemplateBytes(const QString &path, const QByteArray &bytes)
{
    // Creates missing parent folders, and does nothing if they exist. The result is not tested
    // because a folder that is still missing makes the write below fail, and that throws.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The text ends in a colon and a space because writeWholeFile appends the system's reason to
    // it.
    writeWholeFile(path, bytes,
                   QStringLiteral("Шаблон этикетки ") + QDir::toNativeSeparators(path) +
                       QStringLiteral(" не записан: "));
}

// Despite the .fr3 ending, the content that loadStickerTemplateFile accepts is JSON carrying the
// format marker.
QString stickerTemplatePath(const QString &startDir)
{
    return findIgnoringCase(startDir, QStringLiteral("Reports/sticker.fr3"));
}
