#include "app/settings_command.h"

#include "app/command_line.h"
#include "app/station_lock.h"
#include "core/list_field.h"
#include "core/start_folder.h"
#include "core/station_error.h"
#include "core/station_settings.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "dialogs/setting_entry.h"

#include <QDir>
#include <QTextStream>

#include <optional>

namespace {

constexpr int UsageError = 2;

// KEY and VALUE: the arguments that are neither a flag nor --dir's folder.
// Nothing when a flag is not the command's own (a misspelt --dir would
// otherwise become a key).
std::optional<QStringList> keyAndValue(const QStringList &arguments)
{
    QStringList words;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString &argument = arguments.at(at);
        if (argument == u"--settings")
            continue;
        if (argument == u"--dir") {
            ++at;
            continue;
        }
        if (argument.startsWith(u"--"))
            return std::nullopt;
        words << argument;
    }
    if (words.size() > 2)
        return std::nullopt;
    return words;
}

// The value the station loads for a key: its last row, as the loader reads them.
std::optional<QString> storedValue(const QList<SettingRow> &rows, const QString &key)
{
    std::optional<QString> value;
    for (const SettingRow &row : rows) {
        if (normalisedSettingKey(row.kods) == key)
            value = row.varStr.isNull() ? QString() : row.varStr.toString();
    }
    return value;
}

// The settings of every other key as the station loads them, for a check that
// needs them: the row being changed may be the one that does not convert.
StationSettings otherSettings(const QList<SettingRow> &rows, const QString &key)
{
    StationSettings settings;
    for (const SettingRow &row : rows) {
        if (normalisedSettingKey(row.kods) != key)
            applySettingRow(settings, row.kods, row.varStr);
    }
    return settings;
}

void listSettings(const QList<SettingRow> &rows, QTextStream &out)
{
    for (const QString &key : settingKeys()) {
        if (const std::optional<QString> value = storedValue(rows, key))
            out << key << '\t' << listField(*value) << Qt::endl;
    }
}

int printSetting(const QList<SettingRow> &rows, const QString &key, QTextStream &out, QTextStream &err)
{
    const std::optional<QString> value = storedValue(rows, key);
    if (!value) {
        err << QStringLiteral("Настройки %1 нет в базе данных станции: станция считает её пустой (число — 0). "
                              "Задайте её: Varmet --settings %1 ЗНАЧЕНИЕ")
                   .arg(key)
            << Qt::endl;
        return 1;
    }
    out << listField(*value) << Qt::endl;
    return 0;
}

int changeSetting(StationDatabase &database, const QList<SettingRow> &rows, const QString &key, const QString &entry,
                  const QString &startDir, QTextStream &out, QTextStream &err)
{
    QString text;
    try {
        text = settingTextFromEntry(key, entry, [&rows, &key] { return otherSettings(rows, key); });
    } catch (const StationError &refusal) {
        err << QStringLiteral("Настройка %1 не изменена: %2").arg(key, refusal.message()) << Qt::endl;
        return UsageError;
    }
    storeSetting(database, key, text);
    out << key << '\t' << listField(text) << Qt::endl;
    // Stored beside a running station, as an installer's isql-fb may: taking
    // the folder's lock would keep the station from starting meanwhile.
    if (StationLock::holderOf(startDir) != 0)
        err << QStringLiteral("В папке \"%1\" работает станция: она читает настройки только при запуске, новое "
                              "значение действует со следующего запуска. До тех пор окно настроек станции может "
                              "записать поверх своё значение ZERO, MAX_L, SPEEDDEFAULT, NEXT или KONVERT.")
                   .arg(QDir::toNativeSeparators(startDir))
            << Qt::endl;
    return 0;
}

} // namespace

int runSettingsCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const std::optional<QStringList> words = keyAndValue(arguments);
    if (!words) {
        err << "usage: Varmet --settings [--dir STARTDIR] [KEY [VALUE]]" << Qt::endl;
        return UsageError;
    }
    const QString key = words->isEmpty() ? QString() : normalisedSettingKey(words->constFirst());
    if (!words->isEmpty() && !settingKeys().contains(key)) {
        err << QStringLiteral("Неизвестная настройка \"%1\": станция не читает такой ключ. Ключи и значения "
                              "выводит Varmet --settings.")
                   .arg(listField(words->constFirst()))
            << Qt::endl;
        return UsageError;
    }
    const QString startDir = startDirOf(arguments);
    try {
        StationDatabase database;
        const StartFolder folder(startDir);
        // Named as the station connects, so that in a plant's database the
        // rows read and changed are this station's own.
        database.connect(folder.database(), folder.stationLogin());
        const QList<SettingRow> rows = readSettingRows(database);
        if (words->isEmpty()) {
            listSettings(rows, out);
            return 0;
        }
        if (words->size() == 1)
            return printSetting(rows, key, out, err);
        return changeSetting(database, rows, key, words->at(1), startDir, out, err);
    } catch (const StationError &error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}
