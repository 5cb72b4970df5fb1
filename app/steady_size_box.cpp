#include "app/steady_size_box.h"

#include <QEvent>
#include <QLabel>

SteadySizeBox::SteadySizeBox(QLabel *label, QWidget *parent) : QWidget(parent), m_label(label)
{
    m_label->setParent(this);
    m_label->installEventFilter(this);
    setSizePolicy(m_label->sizePolicy());
}

QSize SteadySizeBox::sizeHint() const
{
    return m_label->sizeHint();
}

QSize SteadySizeBox::minimumSizeHint() const
{
    return m_label->minimumSizeHint();
}

bool SteadySizeBox::hasHeightForWidth() const
{
    return m_label->hasHeightForWidth();
}

int SteadySizeBox::heightForWidth(int width) const
{
    return m_label->heightForWidth(width);
}

bool SteadySizeBox::sameRoom(const QString &before, const QString &after)
{
    if (before.size() != after.size())
        return false;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before.at(i) != after.at(i) && !(before.at(i).isDigit() && after.at(i).isDigit()))
            return false;
    }
    return true;
}

// The box has no layout of its own, so the label's size request arrives here
// as an event (posted while the box is shown; a box shown again looks anew).
bool SteadySizeBox::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        passOnIfResized();
        return true;
    case QEvent::Show:
        m_textMeasured.reset();
        m_heightTold = -1;
        passOnIfResized();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// A new font or style may change every size of the label whatever its text:
// the layout around hears of it at once.
bool SteadySizeBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        m_textMeasured.reset();
        m_heightTold = -1;
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

// The layout placed the box knowing the label's height at this width, which
// a later text is held against.
void SteadySizeBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_label->setGeometry(rect());
    noteMeasured();
}

void SteadySizeBox::passOnIfResized()
{
    // Measuring a wrapped text lays it out: a new time of the same room is
    // known to fit without it.
    const QString text = m_label->text();
    if (m_textMeasured && *m_textMeasured != text && sameRoom(*m_textMeasured, text)) {
        m_textMeasured = text;
        return;
    }
    const int height = m_label->heightForWidth(width());
    m_textMeasured = text;
    if (height == m_heightTold)
        return;
    m_heightTold = height;
    updateGeometry();
}

void SteadySizeBox::noteMeasured()
{
    m_textMeasured = m_label->text();
    m_heightTold = m_label->heightForWidth(width());
}
