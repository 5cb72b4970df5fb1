#pragma once

#include "core/database_location.h"
#include "labels/sticker_piece.h"
#include "labels/sticker_printer.h"
#include "labels/sticker_row.h"
#include "labels/sticker_template.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class DatabaseSupervisor;
class DatabaseThread;
class OperatorMessages;
class StationDatabase;

// The station's sticker report: holds the template for the whole run, reads
// the label rows of a position (the report variable My_Variable answers its
// COORDINATESID) and prints them. The main window owns one. Prints are read
// and printed on a thread of the report's own, over a connection of its own
// that follows the station's: a slow database, disk or printer never holds
// up the station.
class StickerReport : public QObject, public StickerPrinter
{
    Q_OBJECT
public:
    // databaseLogin is the station's own configured one; it is used only
    // when a template reads a database other than the station's.
    StickerReport(const QString &startDir, StationDatabase &database, const DatabaseLogin &databaseLogin,
                  OperatorMessages &messages, QObject *parent = nullptr);
    ~StickerReport() override;

    // The report holds the built-in template from construction, so stickers
    // print even when the start-up stops before it reaches the template file.
    //
    // Start-up: drops the template held and loads startDir/Reports/sticker.fr3.
    // A missing file is not an error and leaves no template (an installation
    // without a file prints nothing); a file that is not a valid template is
    // reported once with its name and the problem, and the built-in template
    // is used in its place.
    void loadTemplate();

    // Returns at once; then reads the label rows of coordinatesId and prints
    // one sticker per row without a dialog, with the template held now, in
    // the order asked. Then printed(), or printFailed() with the reason when
    // anything failed (no template, database, printer): nothing is printed
    // then, no box is shown and the station goes on.
    // While the supervisor has the database server lost, a print waits
    // instead (nor printed() nor printFailed() then), and so does every later
    // one; when the server is back they go out in the order asked, each once.
    void printSticker(const QString &coordinatesId) override;

    // Where the stickers' piece codes take the order and the position from:
    // asked when a print is asked for, so the codes name the position current
    // then. Without it the codes name position 0 of no order.
    void followPositions(std::function<PrintedPosition()> current) { m_currentPosition = std::move(current); }
    // The text a sticker of the given position of the current order would
    // carry in its QR code, with the station's name and page address now.
    QString pieceText(int num) const;

    // Makes prints wait for the database server as printSticker says; a loss
    // the report's own connection finds first is handed to the supervisor.
    void holdWhileLost(DatabaseSupervisor &supervisor);
    // Prints asked for and not yet printed or failed.
    int waitingCount() const { return int(m_prints.size()); }

    const std::optional<StickerTemplate> &stickerTemplate() const { return m_template; }
    // The designer's edits: they apply to every later print of this run,
    // saved to the file or not. Throws StationError for an invalid template.
    void setStickerTemplate(const StickerTemplate &stickerTemplate);

    // Makes stickerTemplate the report's and writes it to templatePath() on a
    // worker thread, so a slow disk never holds the station. Saves are
    // written in the order they were asked for; each ends in a message saying
    // where it was saved or why not. Throws StationError for an invalid
    // template (nothing changes then).
    void saveTemplate(const StickerTemplate &stickerTemplate);

    // The file the template came from, or the standard one when none loaded.
    QString templatePath() const;

    // The label rows of coordinatesId through the template's query, read
    // now over the station's connection, with their piece codes as the
    // current position's (the designer's preview).
    QList<StickerRow> labelRows(const QString &coordinatesId, const StickerTemplate &stickerTemplate) const;

    OperatorMessages &messages() const { return m_messages; }

signals:
    void printed();
    // "Этикетка не напечатана: " followed by what went wrong.
    void printFailed(const QString &reason);

private:
    struct Print
    {
        QString coordinatesId;
        PrintedPosition position;
        std::optional<StickerTemplate> stickerTemplate;
        QString templatePath;
    };

    PrintedPosition currentPosition() const;
    void printNext();
    // failure is empty when the print went out; held: the station's
    // database server went away before the rows were read, and the print
    // has to wait.
    void printDone(const QString &failure, bool held);

    QString m_startDir;
    StationDatabase &m_database;
    DatabaseLogin m_databaseLogin;
    OperatorMessages &m_messages;
    std::optional<StickerTemplate> m_template;
    QString m_templatePath;
    // One thread: saves land on the disk in the order they were made.
    QThreadPool m_templateWriter;
    std::function<PrintedPosition()> m_currentPosition;
    DatabaseSupervisor *m_supervisor = nullptr;
    QList<Print> m_prints;
    bool m_printing = false;
    std::unique_ptr<DatabaseThread> m_printer;
};
