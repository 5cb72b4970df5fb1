#include "app/failure_notice_view.h"

#include "core/failure_notice.h"
#include "core/handler_guard.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

namespace {

constexpr int LeastHeight = 80;

// Lays the text out in lines of the given width, breaking at word
// boundaries and within a word only where it is longer than a line; returns
// the height the lines take.
qreal layOut(QTextLayout &layout, qreal width)
{
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

FailureNoticeView::FailureNoticeView(FailureNotice &notice, OperatorMessages &messages, QWidget *place)
    : QPushButton(place), m_notice(notice)
{
    setObjectName(QStringLiteral("failureNotice"));
    // Sized and coloured to be seen from the machine and hit with a glove.
    setMinimumHeight(LeastHeight);
    setStyleSheet(QStringLiteral("QPushButton { background: #c00000; color: white; font-weight: bold;"
                                 " font-size: 24px; border: 3px solid #700000; padding: 8px; }"
                                 "QPushButton:pressed { background: #800000; }"));
    connectGuarded(this, &QPushButton::clicked, this, messages, [this] { m_notice.acknowledge(); });
    connect(&m_notice, &FailureNotice::changed, this, &FailureNoticeView::showNotice);
    place->installEventFilter(this);
    showNotice();
}

void FailureNoticeView::showNotice()
{
    const QString lines = m_notice.text();
    // The last line says what pressing does: the failure lines do not.
    m_lines = lines.isEmpty() ? QString() : lines + QStringLiteral("\nНажмите, чтобы убрать");
    // The button's own text, for assistive tools: an "&" of outside text is
    // no shortcut.
    setText(QString(m_lines).replace(u'&', QStringLiteral("&&")));
    setVisible(!lines.isEmpty());
    fitToPlace();
    raise();
    update();
}

bool FailureNoticeView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToPlace();
    return false;
}

void FailureNoticeView::fitToPlace()
{
    const QWidget *place = parentWidget();
    setGeometry(0, 0, place->width(), std::min(heightForWidth(place->width()), place->height()));
}

int FailureNoticeView::heightForWidth(int width) const
{
    ensurePolished(); // the style sheet's font and box
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, width, 10000);
    const QRect box = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    QTextLayout layout(QString(m_lines).replace(u'\n', QChar::LineSeparator), font());
    const int textHeight = int(std::ceil(layOut(layout, box.width())));
    return std::max(LeastHeight, textHeight + option.rect.height() - box.height());
}

void FailureNoticeView::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect box = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    QTextLayout layout(QString(m_lines).replace(u'\n', QChar::LineSeparator), font());
    const qreal height = layOut(layout, box.width());
    painter.setPen(palette().color(QPalette::ButtonText));
    layout.draw(&painter, QPointF(box.left(), box.top() + std::max(0.0, (box.height() - height) / 2)));
}
