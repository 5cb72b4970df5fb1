/*
 * Turns session, import, sequencer and link signals into one line of advice. They all end in
 * show(), which works the text out afresh from the current state, so no handler needs to know
 * which fact changed. The link and sequencer handlers first update the flags that show() passes
 * on. The label lies over its parent by hand-set geometry, so a filter on the parent places it
 * again on each resize.
 */
#include "app/next_step_line.h"

#include "controller/link_supervisor.h"
#include "workflow/next_step.h"
#include "workflow/workflow.h"

#include <QEvent>
#include <QLabel>

NextStepLine::NextStepLine(Workflow &workflow, const LinkSupervisor &link, QLabel *line, QObject *parent)
    : QObject(parent), m_workflow(workflow), m_link(link), m_line(line)
{
    m_line->parentWidget()->installEventFilter(this);
    connect(&link, &LinkSupervisor::stateChanged, this, &NextStepLine::onLinkChanged);
    const OrderSession &session = workflow.session;
    connect(&session, &OrderSession::ordersChanged, this, &NextStepLine::show);
    connect(&session, &OrderSession::orderLoaded, this, &NextStepLine::show);
    connect(&session, &OrderSession::currentChanged, this, &NextStepLine::show);
    connect(&session, &OrderSession::positionMarked, this, &NextStepLine::show);
    connect(&workflow.jobs, &JobSelection::importStarted, this, &NextStepLine::show);
    connect(&workflow.jobs, &JobSelection::importEnded, this, &NextStepLine::show);
    // Every position made current goes out to the controller, the same one
    // touched again too.
    connect(&workflow.sequencer, &OrderSequencer::pictureWithdrawn, this, [this] {
        m_linkBackUntouched = false;
        show();
    });
    show();
}

void NextStepLine::onLinkChanged()
{
    const LinkSupervisor::LinkState state = m_link.state();
    if (state == LinkSupervisor::LinkState::Lost) {
        // The loss is remembered until the link answers, whatever states come between. A first
        // answer with no loss before it leaves m_linkBackUntouched false.
        m_linkLost = true;
        m_linkBackUntouched = false;
    } else if (state == LinkSupervisor::LinkState::Answering && m_linkLost) {
        m_linkLost = false;
        m_linkBackUntouched = true;
    }
    show();
}

void NextStepLine::show()
{
    const bool answering = m_link.state() == LinkSupervisor::LinkState::Answering;
    const QString text = nextStep(nextStepFacts(m_workflow.session, m_workflow.jobs, answering, m_linkBackUntouched));
    if (m_line->text() != text)
        m_line->setText(text);
    m_line->setVisible(!text.isEmpty());
    place();
}

void NextStepLine::place()
{
    const QWidget *picture = m_line->parentWidget();
    // Never taller than the picture: with a height of 200, text needing 60 starts at y = 140,
    // while text needing 250 is cut to 200 and starts at 0.
    const int height = std::min(picture->height(), m_line->heightForWidth(picture->width()));
    m_line->setGeometry(0, picture->height() - height, picture->width(), height);
    m_line->raise();
}

bool NextStepLine::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}
