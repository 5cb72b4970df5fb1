/*
 * Checks nextStep() with a table of facts and the sentence expected for them. The states are built
 * as a chain, each from an earlier one with a single fact changed, so two neighbouring rows show
 * what that fact does. Rows in which several facts hold at once pin down which of them decides the
 * sentence.
 */
#include "workflow/next_step.h"

#include <QTest>

// Lets the test table carry the struct as a column; it has to stand at global scope, ahead of the
// first use of the type there.
Q_DECLARE_METATYPE(NextStepFacts)

// The line that tells the operator what to do next, for each state of the
// line that the operator meets.
class TestNextStep : public QObject
{
    Q_OBJECT
private slots:
    void sayWhatToDo_data()
    {
        QTest::addColumn<NextStepFacts>("facts");
        QTest::addColumn<QString>("said");
        // Each state the one before it with one fact more (or less).
        const auto with = [](NextStepFacts facts, bool NextStepFacts::*fact, bool value = true) {
            // Changes the by-value copy, so the state passed in stays usable as the base of
            // others.
            facts.*fact = value;
            return facts;
        };
        using F = NextStepFacts;
        const F none;
        const F noJob = with(none, &F::linkAnswering);
        const F listed = with(noJob, &F::jobListed);
        const F chosen = with(listed, &F::orderChosen);
        const F running = with(chosen, &F::positionSent);
        const F finished = with(running, &F::orderFinished);
        const F back = with(running, &F::linkBackUntouched);
        const F finishedAndBack = with(finished, &F::linkBackUntouched);
        const F importing = with(running, &F::importRunning);
        const F firstImport = with(none, &F::importRunning);
        const F linkDown = with(running, &F::linkAnswering, false);

        QTest::newRow("nothing stored") << noJob << QStringLiteral("Выберите задание");
        // A missing job outranks a missing link; the link down row has the same silent link but a
        // running order, and is told to wait.
        QTest::newRow("no job, no link: the job first") << none << QStringLiteral("Выберите задание");
        QTest::newRow("first import") << firstImport << QStringLiteral("Идёт загрузка задания…");
        QTest::newRow("import over a running order") << importing << QStringLiteral("Идёт загрузка задания…");
        QTest::newRow("job listed after a restart") << listed << QStringLiteral("Коснитесь заказа");
        QTest::newRow("order chosen, nothing sent") << chosen << QStringLiteral("Коснитесь позиции");
        // An empty sentence: the operator has nothing to do.
        QTest::newRow("running by itself") << running << QString();
        QTest::newRow("order finished") << finished << QStringLiteral("Заказ порезан: выберите следующий");
        QTest::newRow("link back, nothing re-sent") << back << QStringLiteral("Связь восстановлена: коснитесь позиции");
        // Both facts hold here and the finished order wins, as it has no position left to touch.
        QTest::newRow("link back on a finished order")
            << finishedAndBack << QStringLiteral("Заказ порезан: выберите следующий");
        QTest::newRow("link down") << linkDown << QStringLiteral("Ждите связи с контроллером");
    }
    void sayWhatToDo()
    {
        QFETCH(NextStepFacts, facts);
        QFETCH(QString, said);
        QCOMPARE(nextStep(facts), said);
    }
};

QTEST_MAIN(TestNextStep)
#include "tst_next_step.moc"
