#include "app/main_window_buttons.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

CommandButton::CommandButton(const QString &words, const QString &command, QWidget *parent)
    : QToolButton(parent), m_command(command)
{
    setText(words);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CommandButton::setHolds(bool holds)
{
    if (holds == m_holds)
        return;
    m_holds = holds;
    update();
}

QFont CommandButton::commandFont() const
{
    QFont small = font();
    small.setBold(false);
    // 22 px gives 11. A font sized in points reports -1, which ends at the floor of 8.
    small.setPixelSize(std::max(8, font().pixelSize() / 2));
    return small;
}

QSize CommandButton::sizeHint() const
{
    const QFontMetrics words(font());
    const QFontMetrics command(commandFont());
    const QRect wordsRect = words.boundingRect(QRect(), Qt::AlignCenter, text());
    return {std::max(wordsRect.width(), command.horizontalAdvance(m_command)) + words.height(),
            wordsRect.height() + command.height() + words.height() / 2};
}

void CommandButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    if (m_holds)
        option.state |= QStyle::State_On | QStyle::State_Sunken;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    if (m_holds) {
        const int frame = std::max(3, height() / 16);
        painter.fillRect(rect().adjusted(frame, frame, -frame, -frame), QColor(60, 170, 60, 90));
        painter.setPen(QPen(QColor(0, 120, 0), frame));
        painter.drawRect(rect().adjusted(frame / 2, frame / 2, -(frame + 1) / 2, -(frame + 1) / 2));
    }

    const QFontMetrics command(commandFont());
    const int commandHeight = m_command.isEmpty() ? 0 : command.height();
    const QRect inner = rect().adjusted(2, 2, -2, -2 - commandHeight);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(inner, Qt::AlignCenter, text());
    painter.setFont(commandFont());
    painter.drawText(QRect(inner.left(), inner.bottom(), inner.width(), commandHeight), Qt::AlignCenter, m_command);
}
