#pragma once

#include <QObject>

class QListWidget;

// Tells a selection the operator made in a list (a click or touch on an
// entry, or moving through it with the keys) from one made by code: only
// the operator's own choice starts the list's click handler.
class OperatorSelection : public QObject
{
    Q_OBJECT
public:
    explicit OperatorSelection(QListWidget *list);

signals:
    void chosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidget *m_list;
};
