#pragma once

#include <QObject>

class LinkSupervisor;
class QLabel;
class Workflow;

// Keeps the line that says what to do next up to date, over the foot of the
// position picture (it follows the picture's size and leaves the layout
// alone). It owns one fact no one else keeps: that the link came back and
// no position has gone out since.
class NextStepLine : public QObject
{
    Q_OBJECT
public:
    NextStepLine(Workflow &workflow, const LinkSupervisor &link, QLabel *line, QObject *parent = nullptr);

    // Places the line at the foot of the picture, as high as its text.
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onLinkChanged();
    void show();

    const Workflow &m_workflow;
    const LinkSupervisor &m_link;
    QLabel *m_line;
    bool m_linkLost = false;
    bool m_linkBackUntouched = false;
};
