#pragma once

#include "controller/command_channel.h"
#include "core/event_log.h"
#include "core/handler_guard.h"
#include "core/station_settings.h"
#include "core/station_state.h"
#include "core/station_timer.h"
#include "core/trace_log.h"
#include "labels/sticker_printer.h"
#include "tests/support/recording_link.h"
#include "tests/support/recording_messages.h"
#include "workflow/job_selection.h"
#include "workflow/order_sequencer.h"
#include "workflow/picture_box.h"
#include "workflow/production_record.h"

#include <QLabel>
#include <QListWidget>

// Stands in for the sticker report: records which position each print was
// for, and hands the print on to the real report when a test sets one.
class RecordingPrinter : public StickerPrinter
{
public:
    explicit RecordingPrinter(const StationState &state) : m_state(state) {}
    void PrintSticker() override
    {
        printed << m_state.stickerCoordId;
        if (report)
            report->PrintSticker();
    }
    QStringList printed;
    StickerPrinter *report = nullptr;

private:
    const StationState &m_state;
};

// The order and position sequence and the job button on real widgets and a
// real station database, with the controller line recorded.
struct SequencingRig
{
    SequencingRig(StationDatabase &database, const StationSettings &loaded, const QString &startDir)
        : settings(loaded), record(state, database, trace, messages, events, RecordControls{&positionList}),
          sequencer(state, settings, database, channel, printer, messages, record,
                    SequencingControls{&orderList, &positionList, &targetLength, &sheetLabel, &positionPicture}),
          jobs(state, database, trace, messages, sequencer, record, &orderList, [this](const QString &initialFolder) {
              dialogFolders << initialFolder;
              return dialogChoice;
          })
    {
        state.startDir = startDir;
    }

    // Runs a handler as the main window does: an error ends it and shows in
    // the error box.
    template <typename Handler> void handle(Handler handler) { runGuarded(messages, handler); }

    // Notes what targetLength shows when the next target goes out.
    void watchTargetLabel()
    {
        labelAtFirstTarget = QString();
        link.onWrite = [this](const QString &text) {
            if (text.startsWith(QStringLiteral("setPos")) && labelAtFirstTarget.isNull())
                labelAtFirstTarget = targetLength.text();
        };
    }
    QString labelAtFirstTarget;

    StationSettings settings;
    StationState state;
    RecordingLink link;
    StationTimer pollTimer{0, false};
    TraceLog trace;
    RecordingMessages messages;
    CommandChannel channel{link, settings, state, pollTimer, trace, messages};
    RecordingPrinter printer{state};
    QListWidget orderList;
    QListWidget positionList;
    QLabel targetLength{QStringLiteral("0000.0")};
    QLabel sheetLabel{QStringLiteral("Лист:")};
    PictureBox positionPicture;
    EventLog events;
    ProductionRecord record;
    OrderSequencer sequencer;
    QString dialogChoice;
    QStringList dialogFolders;
    JobSelection jobs;
};
