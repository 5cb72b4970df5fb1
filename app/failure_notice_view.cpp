#include "app/failure_notice_view.h"

#include "core/failure_notice.h"
#include "core/handler_guard.h"

FailureNoticeView::FailureNoticeView(FailureNotice &notice, OperatorMessages &messages, QWidget *parent)
    : QPushButton(parent), m_notice(notice)
{
    setObjectName(QStringLiteral("failureNotice"));
    // Sized and coloured to be seen from the machine and hit with a glove.
    setMinimumHeight(80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setStyleSheet(QStringLiteral("QPushButton { background: #c00000; color: white; font-weight: bold;"
                                 " font-size: 24px; border: 3px solid #700000; padding: 8px; }"
                                 "QPushButton:pressed { background: #800000; }"));
    connectGuarded(this, &QPushButton::clicked, this, messages, [this] { m_notice.acknowledge(); });
    connect(&m_notice, &FailureNotice::changed, this, &FailureNoticeView::showNotice);
    showNotice();
}

void FailureNoticeView::showNotice()
{
    const QString lines = m_notice.text();
    // The last line says what pressing does: the failure lines do not.
    setText(lines.isEmpty() ? QString() : lines + QStringLiteral("\nНажмите, чтобы убрать"));
    setVisible(!lines.isEmpty());
}
