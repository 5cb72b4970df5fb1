#pragma once

#include "dashboard/cut_id_watch.h"
#include "dashboard/idle_setting.h"
#include "dashboard/span_positions.h"
#include "database/shift_report.h"

#include <QSet>
#include <QString>

#include <functional>
#include <list>
#include <optional>

class StationDatabase;

// The span's cut totals for a long-running page that refreshes every few
// seconds. A month of cuts is read once (cold) and kept per position in
// memory; each later refresh reads only the rows written since, through
// the record's key, and sums the positions again in the process. A few
// spans are kept, the least recently asked dropped first.
class CutTotalsReader
{
public:
    static constexpr int SpansKept = 4;
    // Rows up to this many ids below the generator are read again at a cold
    // read, so that an insert still open then is waited for like any gap.
    static constexpr qint64 ColdReadIdMargin = 1000;

    // idleAfterMs: the shortest gap between a station's cuts that counts as
    // standing idle; nowMs: a monotonic clock for how long a gap in the ids
    // is waited for.
    explicit CutTotalsReader(qint64 idleAfterMs = DefaultIdleMinutes * 60000LL, std::function<qint64()> nowMs = {});

    // Throws StationError when the database fails.
    CutTotals read(StationDatabase &database, const ReportSpan &span);
    // The same, given the columns there are (database/table_columns.h),
    // which must name the CUTS table's.
    CutTotals read(StationDatabase &database, const ReportSpan &span, const QSet<QString> &columns);

    // Every kept span is read cold next time: after the connection failed
    // (the database may have been restored meanwhile).
    void forget() { m_spans.clear(); }

private:
    struct KeptSpan
    {
        ReportSpan span;
        SpanPositions positions;
        CutIdWatch ids;
        // The last sums and the job sizes they used: summed again only when
        // a row came or the job changed.
        std::optional<CutTotals> totals;
        QList<PositionSize> sizes;
    };
    KeptSpan &coldRead(StationDatabase &database, const ReportSpan &span);
    // Applies the rows above the span's low-water mark (and drops the kept
    // sums when one was new). Returns false when the generator went
    // backwards (a restored database), which needs a cold read.
    bool readNewRows(StationDatabase &database, KeptSpan &kept);

    qint64 m_idleAfterMs;
    std::function<qint64()> m_nowMs;
    bool m_withSource = true;    // whether the record has the order's source
    std::list<KeptSpan> m_spans; // most recently asked first
};
