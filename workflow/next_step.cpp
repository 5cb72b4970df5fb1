/*
 * Works out the one hint that tells the operator what to do next. The session, the import and the
 * link state are first reduced to plain facts, and the first fact that blocks the work then picks
 * the text, so the order of the tests decides which hint wins.
 */
#include "workflow/next_step.h"

#include "workflow/job_selection.h"
#include "workflow/order_session.h"

#include <algorithm>

NextStepFacts nextStepFacts(const OrderSession &session, const JobSelection &jobs, bool linkAnswering,
                            bool linkBackUntouched)
{
    const QList<OrderPosition> &positions = session.positions();
    NextStepFacts facts;
    facts.importRunning = jobs.importRunning();
    facts.jobListed = !session.orders().isEmpty();
    facts.orderChosen = session.chosenOrderIndex() >= 0 && !positions.isEmpty();
    // all_of is true for an empty list; orderChosen in front keeps an order without positions from
    // counting as finished.
    facts.orderFinished = facts.orderChosen && std::all_of(positions.cbegin(), positions.cend(),
                                                           [](const OrderPosition &p) { return p.done(); });
    facts.positionSent = session.currentIndex() >= 0;
    facts.linkAnswering = linkAnswering;
    facts.linkBackUntouched = linkBackUntouched;
    return facts;
}

// In the order the operator meets them: a job, the controller, an order,
// its positions.
QString nextStep(const NextStepFacts &facts)
{
    if (facts.importRunning)
        return QStringLiteral("Идёт загрузка задания…");
    if (!facts.jobListed)
        return QStringLiteral("Выберите задание");
    if (!facts.linkAnswering)
        return QStringLiteral("Ждите связи с контроллером");
    if (!facts.orderChosen)
        return QStringLiteral("Коснитесь заказа");
    if (facts.orderFinished)
        return QStringLiteral("Заказ порезан: выберите следующий");
    // Tested before positionSent: a position made current before the link was lost can still be
    // current, and would otherwise leave the hint empty.
    if (facts.linkBackUntouched)
        return QStringLiteral("Связь восстановлена: коснитесь позиции");
    if (!facts.positionSent)
        return QStringLiteral("Коснитесь позиции");
    return {};
}
