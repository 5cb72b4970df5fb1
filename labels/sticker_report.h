#pragma once

#include "labels/sticker_printer.h"
#include "labels/sticker_row.h"
#include "labels/sticker_template.h"

#include <QObject>
#include <QVariant>

#include <optional>

class OperatorMessages;
class StationDatabase;

// The station's sticker report: holds the template for the whole run, answers
// the report variable My_Variable with the COORDINATESID being printed,
// reads the label rows and prints them. The station owns one.
class StickerReport : public QObject, public StickerPrinter
{
    Q_OBJECT
public:
    // databasePassword is the station's own configured one; it is used only
    // when a template reads a database other than the station's.
    StickerReport(const QString &startDir, StationDatabase &database, const QString &databasePassword,
                  OperatorMessages &messages, QObject *parent = nullptr);

    // The report holds the built-in template from construction, so stickers
    // print even when the start-up stops before it reaches the template file.
    //
    // Start-up: drops the template held and loads startDir/Reports/sticker.fr3.
    // A missing file is not an error and leaves no template (an installation
    // without a file prints nothing); a file that is not a valid template is
    // reported once with its name and the problem, and the built-in template
    // is used in its place.
    void loadTemplate();

    // The answer to a report variable: My_Variable (any letter case) is the
    // COORDINATESID being read; any other name has no value (invalid QVariant).
    QVariant variableValue(const QString &name) const;

    // Reads the rows of coordinatesId and prints one sticker per row without
    // a dialog. Every failure (no template, database, printer) is reported by
    // printFailed; nothing is printed then and the station goes on.
    void printSticker(const QString &coordinatesId) override;

    const std::optional<StickerTemplate> &stickerTemplate() const { return m_template; }
    // The designer's edits: they apply to every later print of this run,
    // saved to the file or not. Throws StationError for an invalid template.
    void setStickerTemplate(const StickerTemplate &stickerTemplate);

    // The file the template came from, or the standard one when none loaded.
    QString templatePath() const;

    // The label rows of a position through the template's query.
    QList<StickerRow> rowsOf(const StickerTemplate &stickerTemplate, const QString &coordinatesId);

    OperatorMessages &messages() const { return m_messages; }

signals:
    // A sticker could not be printed: "Этикетка не напечатана: " and why.
    void printFailed(const QString &text);
    // A sticker was printed.
    void printed();

private:
    QString m_startDir;
    StationDatabase &m_database;
    QString m_databasePassword;
    OperatorMessages &m_messages;
    std::optional<StickerTemplate> m_template;
    QString m_templatePath;
    QString m_coordinatesId; // the position whose rows are read
};
