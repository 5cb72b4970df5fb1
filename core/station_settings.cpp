/*
 * Maps the text rows of the settings table onto typed fields through one table of keys and member
 * pointers. applySettingRow() normalises the key, finds its entry and lets FieldWriter convert the
 * text for the field's type; checkSettingValue() walks the same table with FieldCheck, which
 * converts without touching live settings. The field's type in the table therefore decides both
 * how a value is loaded and what counts as valid. settingKeys() lists the table's keys, and
 * demoSettingRows() supplies starting texts for them.
 */
#include "core/station_settings.h"

#include "core/blank_trim.h"
#include "core/number_format.h"
#include "core/station_error.h"

#include <variant>

namespace {

using Field = std::variant<QString StationSettings::*, IntegerText StationSettings::*, bool StationSettings::*,
                           int StationSettings::*, long double StationSettings::*>;

// One key and the member it fills. The variant's alternative follows from the member's declared
// type, so changing a type in StationSettings changes the conversion with no edit here, provided
// Field lists that type.
struct KeyField
{
    const char16_t *key;
    Field field;
};

// The loader's key table, in its order of testing.
const KeyField keyTable[] = {
    {u"PROJECTSID", &StationSettings::projectsId},
    {u"NEXT", &StationSettings::autoNext},
    {u"MAX_L", &StationSettings::maxLengthMm},
    {u"MIN_L", &StationSettings::minL},
    {u"PRNE", &StationSettings::printStickers},
    {u"NUMPOSITION", &StationSettings::numPosition},
    {u"SPEEDPOSITION", &StationSettings::positionSpeed},
    {u"SPEEDFINDGOODS", &StationSettings::findGoodsSpeed},
    {u"SPEEDDEFAULT", &StationSettings::defaultSpeed},
    {u"SPEEDGLOBAL", &StationSettings::globalSpeed},
    {u"NAPRAVLENIE", &StationSettings::direction},
    {u"CHASHKA", &StationSettings::cup},
    {u"WCUT", &StationSettings::cutWidth},
    {u"CHASHKAFULL", &StationSettings::cupFull},
    {u"CHASHKA12", &StationSettings::cup12},
    {u"USB", &StationSettings::usb},
    {u"COMPORT", &StationSettings::portName},
    {u"QTY_IMPULS", &StationSettings::pulsesPerRevolution},
    {u"MODUL", &StationSettings::pinionModule},
    {u"QTY_TEETH", &StationSettings::pinionTeeth},
    {u"ACCELERATION", &StationSettings::acceleration},
    {u"DELTA", &StationSettings::jitter},
    {u"INTERVAL", &StationSettings::pollIntervalMs},
    {u"ZERO", &StationSettings::zeroMm},
    {u"ACCELERATIONZ", &StationSettings::homingAcceleration},
    {u"SPEEDZERO", &StationSettings::homingSpeed},
    {u"SENSOR_OFF", &StationSettings::sensorOff},
    {u"SENSOR_GOODS", &StationSettings::sensorGoods},
    {u"SENSOR_TOOL", &StationSettings::sensorTool},
    {u"SENSOR_ON", &StationSettings::sensorOn},
    {u"BTN_NEXT", &StationSettings::nextButtonInput},
    {u"MIN_SIZE", &StationSettings::minLengthMm},
    {u"ENCDIS", &StationSettings::encoderDisable},
    {u"ENDSTT", &StationSettings::endstopType},
    {u"KONVERT", &StationSettings::conversion},
    {u"TIMEDRILING", &StationSettings::drillingTime},
    {u"L_BARCODE", &StationSettings::barcodeLength},
    {u"PILA_T", &StationSettings::sawTime},
    {u"ACC_BAL", &StationSettings::accelerationBalance},
};

// Visitor that converts text and stores it in the chosen member. It holds references, so it must
// not outlive the settings and text it was built from. In the int and long double cases the
// conversion comes before the assignment, so a throw leaves the field as it was.
struct FieldWriter
{
    StationSettings &settings;
    const QString &text;

    void operator()(QString StationSettings::*field) const { settings.*field = text; }
    void operator()(IntegerText StationSettings::*field) const { settings.*field = IntegerText(text); }
    // Compared with the exact text optionText() writes, so a stored option reads back the same. No
    // trimming is done: "1" is on, while " 1", "true" and empty text are off.
    void operator()(bool StationSettings::*field) const { settings.*field = text == optionText(true); }
    void operator()(int StationSettings::*field) const { settings.*field = NumberFormat::parseInt(text); }
    void operator()(long double StationSettings::*field) const
    {
        // Settings may be stored with "." or ","; both read as the decimal separator.
        QString regional = text;
        // The text is brought to the comma form before parsing, so "2.5" and "2,5" give the same
        // number.
        regional.replace(u'.', u',');
        settings.*field = NumberFormat::parseReal(regional);
    }
};

// Converts as its user does: a text kept for its number is read as that number.
struct FieldCheck
{
    const QString &text;

    // This non-template overload wins over the template below for IntegerText members. It asks for
    // number() because FieldWriter only stores the text, and a bad number would otherwise show up
    // only when the value is used.
    void operator()(IntegerText StationSettings::*) const { static_cast<void>(IntegerText(text).number()); }
    template <typename Field> void operator()(Field field) const
    {
        // A throwaway target lets the check run the loader's own conversion, so the two cannot
        // drift apart. QString and bool members accept whatever text they are given.
        StationSettings scratch;
        FieldWriter{scratch, text}(field);
    }
};

} // namespace

QStringList settingKeys()
{
    QStringList keys;
    for (const KeyField &entry : keyTable)
        keys << QString::fromUtf16(entry.key);
    return keys;
}

QString normalisedSettingKey(const QString &kods)
{
    // Table keys are upper case, so " max_l " becomes "MAX_L" and matches.
    return trimBlanksAndControls(kods).toUpper();
}

void applySettingRow(StationSettings &settings, const QString &kods, const QVariant &varStr)
{
    const QString key = normalisedSettingKey(kods);
    // A null value is treated as empty text, which turns an option off and clears a text field.
    const QString text = varStr.isNull() ? QString() : varStr.toString();
    for (const KeyField &entry : keyTable) {
        if (key != QString::fromUtf16(entry.key))
            continue;
        // Only StationError is caught and rethrown with the key in front; other exceptions pass
        // unchanged. The original message is appended after arg() has run, so a percent sign in it
        // is not taken for a placeholder.
        try {
            std::visit(FieldWriter{settings, text}, entry.field);
        } catch (const StationError &error) {
            // The installer has to know which of the forty rows to mend.
            throw StationError(QStringLiteral("Настройка станка %1 в базе данных (таблица VARIABLES) не прочитана. "
                                              "Исправьте её значение и перезапустите станцию.\n")
                                   .arg(key) +
                               error.message());
        }
    }
}

void checkSettingValue(const QString &key, const QString &text)
{
    // The key is compared as given, so the caller must normalise it first: "max_l" would match no
    // entry and pass unchecked, just as an unknown key does.
    for (const KeyField &entry : keyTable) {
        if (key == QString::fromUtf16(entry.key))
            std::visit(FieldCheck{text}, entry.field);
    }
}

QString optionText(bool on)
{
    // Also the reference FieldWriter compares with when reading options, so changing the "on" text
    // would turn off options already stored as "1".
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QList<QPair<QString, QString>> demoSettingRows()
{
    // Keep this list in step with keyTable: a key added there gets no row in a new database until
    // it is added here too. The values must convert to their fields' types. With module 2 and 20
    // teeth the rack moves π × 2 × 20 ≈ 125.66 mm per revolution, so 4000 pulses give about 31.8
    // per millimetre.
    const QList<QPair<const char16_t *, const char16_t *>> rows = {
        {u"PROJECTSID", u"0"},
        {u"NEXT", u"1"},
        {u"MAX_L", u"6000"},
        {u"MIN_L", u"100"},
        {u"PRNE", u"1"},
        {u"NUMPOSITION", u"0"},
        {u"SPEEDPOSITION", u"8000"},
        {u"SPEEDFINDGOODS", u"2000"},
        {u"SPEEDDEFAULT", u"12500"},
        {u"SPEEDGLOBAL", u"12500"},
        {u"NAPRAVLENIE", u"0"},
        {u"CHASHKA", u"0"},
        {u"WCUT", u"4"},
        {u"CHASHKAFULL", u"0"},
        {u"CHASHKA12", u"0"},
        {u"USB", u"0"},
        {u"COMPORT", u"/dev/ttyS0"},
        {u"QTY_IMPULS", u"4000"},
        {u"MODUL", u"2"},
        {u"QTY_TEETH", u"20"},
        {u"ACCELERATION", u"20000"},
        {u"DELTA", u"2"},
        {u"INTERVAL", u"100"},
        {u"ZERO", u"0"},
        {u"ACCELERATIONZ", u"5000"},
        {u"SPEEDZERO", u"3000"},
        {u"SENSOR_OFF", u"0"},
        {u"SENSOR_GOODS", u"8"},
        {u"SENSOR_TOOL", u"3"},
        {u"SENSOR_ON", u"1"},
        {u"BTN_NEXT", u"0"},
        {u"MIN_SIZE", u"150"},
        {u"ENCDIS", u"0"},
        {u"ENDSTT", u"1"},
        {u"KONVERT", u"0"},
        {u"TIMEDRILING", u"0"},
        {u"L_BARCODE", u"0"},
        {u"PILA_T", u"1500"},
        {u"ACC_BAL", u"0"},
    };
    QList<QPair<QString, QString>> result;
    for (const auto &row : rows)
        result.append({QString::fromUtf16(row.first), QString::fromUtf16(row.second)});
    return result;
}
