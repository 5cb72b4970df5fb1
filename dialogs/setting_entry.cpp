/*
 * Converts a typed value into the text to store, choosing the conversion by setting key and
 * refusing bad input by exception. A key without a branch of its own keeps its text as typed, and
 * the result for every key then passes one common check.
 */
#include "dialogs/setting_entry.h"

#include "controller/serial_device.h"
#include "core/blank_trim.h"
#include "core/station_error.h"
#include "core/station_settings.h"
#include "dialogs/machine_settings_values.h"

namespace {

// The start-up opens COMPORT as stored; a device that is not plugged in yet
// is fine, it is opened when it appears.
QString checkedPortName(const QString &entry)
{
    // An empty name equals its trimmed self, so the comparison below would let it through.
    if (trimBlanksAndControls(entry).isEmpty())
        throw StationError(QStringLiteral("имя последовательного порта пустое: станция не откроет порт"));
    if (trimBlanksAndControls(entry) != entry)
        throw StationError(
            QStringLiteral("в имени порта \"%1\" пробелы по краям: станция не найдёт такой порт").arg(entry));
    // A filled optional carries the reason for refusal; an empty one means the name is accepted.
    if (const std::optional<QString> problem = notASerialDevice(entry))
        throw StationError(QStringLiteral("\"%1\": %2").arg(entry, *problem));
    return entry;
}

QString typedText(const QString &key, const QString &entry, const std::function<StationSettings()> &storedSettings)
{
    // The stored settings are fetched only in this branch, so the other keys work without reading
    // them.
    if (key == u"ZERO")
        return settingValueText(checkedZeroMm(storedSettings(), pointDecimal(entry)));
    if (key == u"MAX_L")
        return maxLengthFromEntry(pointDecimal(entry));
    if (key == u"SPEEDDEFAULT" || key == u"SPEEDZERO")
        return speedFromEntry(entry);
    if (key == u"NEXT" || key == u"KONVERT" || key == u"PRNE")
        return optionText(optionFromEntry(entry));
    if (key == u"COMPORT")
        return checkedPortName(entry);
    return entry;
}

} // namespace

QString settingTextFromEntry(const QString &key, const QString &entry,
                             const std::function<StationSettings()> &storedSettings)
{
    QString text = typedText(key, entry, storedSettings);
    // Checks the converted text, not the typed one, because that is what will be stored and read
    // back.
    checkSettingValue(key, text);
    return text;
}
