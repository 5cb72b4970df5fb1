/*
 * Builds up what is known of a scanned piece in two steps and turns it into text.
 * pieceFactsInJob() starts from the loaded order, then addRecordFacts() adds the cut and breakage
 * records and fills name, length and identity from them only if the job gave no identity.
 * pieceFactLines() can be called after either step, as recordsRead tells it whether the records
 * are in yet.
 */
#include "app/piece_facts.h"

#include "core/number_format.h"
#include "workflow/order_session.h"

#include <algorithm>

namespace {

QString timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace

PieceFacts pieceFactsInJob(const ParsedPieceCode &code, const QString &station, const OrderSession &session)
{
    PieceFacts facts;
    facts.code = code;
    const QList<OrderPosition> &positions = session.positions();
    const auto position = std::find_if(positions.cbegin(), positions.cend(),
                                       [&](const OrderPosition &each) { return each.num == code.position; });
    const PieceIdentity identity{station, session.order().fingerprint, code.position, code.copy};
    // A matching position number is not enough, since another order can have the same number; the
    // code must also fit this station and order. Otherwise the facts go back with the code alone
    // and jobIndex at -1.
    if (position == positions.cend() || !code.identifies(identity))
        return facts;
    // The index in the list, not the position's number: number 7 standing third gives 2.
    facts.jobIndex = int(position - positions.cbegin());
    facts.orderName = session.order().name;
    facts.lengthMm = position->targetMm;
    facts.identity = identity;
    return facts;
}

std::optional<CutEntry> cutOfPiece(const ParsedPieceCode &code, const QList<CutEntry> &cutsOfPosition)
{
    for (const CutEntry &cut : cutsOfPosition) {
        // The copy is taken from the code itself, so a cut is matched by its station, order and
        // position and not by copy. The first match is returned, so the list's order decides
        // between several cuts.
        if (code.identifies({cut.station, cut.orderFingerprint, cut.positionNum, code.copy}))
            return cut;
    }
    return std::nullopt;
}

void addRecordFacts(PieceFacts &facts, const std::optional<CutEntry> &cut, const std::optional<BrokenPiece> &broken)
{
    // Set even when both records are empty: from here on a missing cut means none was found, not
    // that the reading is still under way.
    facts.recordsRead = true;
    facts.cut = cut;
    facts.broken = broken;
    // A piece not of the loaded job is known by what the records say of it.
    if (facts.identity)
        return;
    // The cut record goes before the breakage record when both exist. A breakage record without an
    // order source still gives name and length, but no identity.
    if (cut) {
        facts.orderName = cut->orderName;
        facts.lengthMm = cut->targetMm;
        facts.identity = PieceIdentity{cut->station, cut->orderFingerprint, facts.code.position, facts.code.copy};
    } else if (broken) {
        facts.orderName = broken->orderName;
        facts.lengthMm = broken->targetMm;
        if (!broken->orderSource.isEmpty())
            facts.identity = PieceIdentity{broken->station, broken->orderSource, facts.code.position, facts.code.copy};
    }
}

QStringList pieceFactLines(const PieceFacts &facts)
{
    const auto known = [](const QString &text) { return text.isEmpty() ? QStringLiteral("неизвестен") : text; };
    QStringList lines{
        QStringLiteral("Заказ: ") + known(facts.orderName),
        QStringLiteral("Позиция: %1, экземпляр %2").arg(facts.code.position).arg(facts.code.copy),
        QStringLiteral("Размер: ") + (facts.lengthMm ? NumberFormat::general(*facts.lengthMm) + QStringLiteral(" мм")
                                                     : QStringLiteral("неизвестен")),
    };
    // Extends the size line, which is the last one only at this point, so this has to come before
    // further lines are added.
    if (facts.broken && facts.broken->widthMm > 0)
        lines.last() += QStringLiteral(" × ") + NumberFormat::general(facts.broken->widthMm) + QStringLiteral(" мм");
    lines << (facts.jobIndex >= 0 ? QStringLiteral("Из загруженного задания")
                                  : QStringLiteral("Не из загруженного задания"));
    if (!facts.recordsRead) {
        lines << QStringLiteral("Учёт читается…");
        return lines;
    }
    if (!facts.recordsFailure.isEmpty()) {
        lines << QStringLiteral("Учёт не прочитан: ") + facts.recordsFailure;
        return lines;
    }
    lines << (facts.cut ? QStringLiteral("Отрезана: %1, станция %2").arg(timeText(facts.cut->time), facts.cut->station)
                        : QStringLiteral("Рез не записан"));
    if (facts.broken) {
        lines << QStringLiteral("Бой: %1, %2, отмечен на станции %3")
                     .arg(facts.broken->reason, timeText(facts.broken->markedAt), facts.broken->markedBy);
    }
    return lines;
}
