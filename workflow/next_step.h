#pragma once

#include <QString>

class JobSelection;
class OrderSession;

// What the station waits for the operator to do, as the owners of the line's
// state know it.
struct NextStepFacts
{
    bool importRunning = false;
    bool jobListed = false;     // the orders of a job are stored
    bool orderChosen = false;   // an order's positions are in the session
    bool orderFinished = false; // each of its positions is done
    bool positionSent = false;  // a position of it was made current
    bool linkAnswering = false;
    // The link came back after it was lost and no position went out since:
    // the controller holds none, only a touch sends it again.
    bool linkBackUntouched = false;
};

NextStepFacts nextStepFacts(const OrderSession &session, const JobSelection &jobs, bool linkAnswering,
                            bool linkBackUntouched);

// The one line that tells the operator what to do next, in the operator's
// words; empty while the run goes on by itself.
QString nextStep(const NextStepFacts &facts);
