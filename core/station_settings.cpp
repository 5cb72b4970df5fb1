#include "station_settings.h"

#include "blank_trim.h"
#include "number_format.h"

#include <variant>

namespace {

using Field = std::variant<QString StationSettings::*, int StationSettings::*, long double StationSettings::*>;

struct KeyField
{
    const char16_t *key;
    Field field;
};

// The loader's key table, in its order of testing.
const KeyField keyTable[] = {
    {u"PROJECTSID", &StationSettings::PROJECTSID},
    {u"NEXT", &StationSettings::NEXT},
    {u"MAX_L", &StationSettings::MAX_L},
    {u"MIN_L", &StationSettings::MIN_L},
    {u"PRNE", &StationSettings::PRNE},
    {u"NUMPOSITION", &StationSettings::NUMPOSITION},
    {u"SPEEDPOSITION", &StationSettings::SPEEDPOSITION},
    {u"SPEEDFINDGOODS", &StationSettings::SPEEDFINDGOODS},
    {u"SPEEDDEFAULT", &StationSettings::SPEEDDEFAULT},
    {u"SPEEDGLOBAL", &StationSettings::SPEEDGLOBAL},
    {u"NAPRAVLENIE", &StationSettings::NAPRAVLENIE},
    {u"CHASHKA", &StationSettings::CHASHKA},
    {u"WCUT", &StationSettings::WCUT},
    {u"CHASHKAFULL", &StationSettings::CHASHKAFULL},
    {u"CHASHKA12", &StationSettings::CHASHKA12},
    {u"USB", &StationSettings::USB},
    {u"COMPORT", &StationSettings::COMPORT},
    {u"QTY_IMPULS", &StationSettings::QTY_IMPULS},
    {u"MODUL", &StationSettings::MODUL},
    {u"QTY_TEETH", &StationSettings::QTY_TEETH},
    {u"ACCELERATION", &StationSettings::ACCELERATION},
    {u"DELTA", &StationSettings::DELTA},
    {u"INTERVAL", &StationSettings::INTERVAL},
    {u"ZERO", &StationSettings::ZERO},
    {u"ACCELERATIONZ", &StationSettings::ACCELERATIONZ},
    {u"SPEEDZERO", &StationSettings::SPEEDZERO},
    {u"SENSOR_OFF", &StationSettings::SENSOR_OFF},
    {u"SENSOR_GOODS", &StationSettings::SENSOR_GOODS},
    {u"SENSOR_TOOL", &StationSettings::SENSOR_TOOL},
    {u"SENSOR_ON", &StationSettings::SENSOR_ON},
    {u"BTN_NEXT", &StationSettings::BTN_NEXT},
    {u"MIN_SIZE", &StationSettings::MIN_SIZE},
    {u"ENCDIS", &StationSettings::ENCDIS},
    {u"ENDSTT", &StationSettings::ENDSTT},
    {u"KONVERT", &StationSettings::KONVERT},
    {u"TIMEDRILING", &StationSettings::TIMEDRILING},
    {u"L_BARCODE", &StationSettings::L_BARCODE},
    {u"PILA_T", &StationSettings::PILA_T},
    {u"ACC_BAL", &StationSettings::ACC_BAL},
};

struct FieldWriter
{
    StationSettings &settings;
    const QString &text;

    void operator()(QString StationSettings::*field) const { settings.*field = text; }
    void operator()(int StationSettings::*field) const { settings.*field = NumberFormat::parseInt(text); }
    void operator()(long double StationSettings::*field) const
    {
        // Settings may be stored with "." or ","; both read as the decimal separator.
        QString regional = text;
        regional.replace(u'.', u',');
        settings.*field = NumberFormat::parseReal(regional);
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
    return trimBlanksAndControls(kods).toUpper();
}

void applySettingRow(StationSettings &settings, const QString &kods, const QVariant &varStr)
{
    const QString key = normalisedSettingKey(kods);
    const QString text = varStr.isNull() ? QString() : varStr.toString();
    for (const KeyField &entry : keyTable) {
        if (key == QString::fromUtf16(entry.key))
            std::visit(FieldWriter{settings, text}, entry.field);
    }
}

QList<QPair<QString, QString>> demoSettingRows()
{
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
