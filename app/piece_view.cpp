/*
 * Shows one piece or one unreadable code in a window that is reused from scan to scan. showPiece()
 * and showStrangeCode() replace the whole content, including the m_inJob and m_identity that the
 * button handlers check before they emit. Both end in present(), which brings the window up again
 * if it was closed. What a touch leads to is left to whoever is connected to the signals.
 */
#include "app/piece_view.h"

#include "dialogs/glove_touch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Qt::Window makes this a window of its own although it has a parent.
PieceView::PieceView(QWidget *parent)
    : QWidget(parent, Qt::Window), m_title(new QLabel(this)), m_facts(new QLabel(this)),
      m_makeCurrent(new QPushButton(QStringLiteral("Сделать текущей"), this)),
      m_breakage(new QPushButton(QStringLiteral("Бой"), this))
{
    setObjectName(QStringLiteral("pieceView"));
    setWindowTitle(QStringLiteral("Деталь"));
    // The scanned text and the records' names are outside text.
    for (QLabel *label : {m_title, m_facts}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    QFont titleFont = font();
    titleFont.setPixelSize(32);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    QFont factsFont = font();
    factsFont.setPixelSize(26);
    m_facts->setFont(factsFont);
    m_facts->setObjectName(QStringLiteral("pieceFacts"));
    m_makeCurrent->setObjectName(QStringLiteral("makeCurrentButton"));
    m_breakage->setObjectName(QStringLiteral("breakageButton"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("closePieceButton"));
    QFont buttonFont = font();
    buttonFont.setPixelSize(24);
    buttonFont.setBold(true);
    for (QPushButton *button : {m_makeCurrent, m_breakage, close}) {
        button->setFont(buttonFont);
        button->setMinimumSize(2 * GloveTouchPx, GloveTouchPx + 16);
        // A scanner's Enter never lands on a button of the view.
        button->setAutoDefault(false);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_makeCurrent);
    buttons->addWidget(m_breakage);
    // The stretch pushes the close button to the far edge, away from the two that act on the
    // piece.
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_facts, 1);
    layout->addLayout(buttons);
    setMinimumSize(640, 420);
    sizeForGloves(this);

    // The handlers go by the stored state, not by the button's look, so a click with no position
    // or identity behind it emits nothing.
    connect(m_makeCurrent, &QPushButton::clicked, this, [this] {
        if (m_inJob)
            emit currentAsked();
    });
    connect(m_breakage, &QPushButton::clicked, this, [this] {
        if (m_identity)
            emit breakageAsked(*m_identity);
    });
    // Closing only hides the window: the code and the labels stay until the next scan replaces
    // them.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
}

// Runs again for the same piece once its records are in. On the first call recordsRead is false,
// so the breakage button stays hidden until it is known whether the piece is already booked.
void PieceView::showPiece(const PieceFacts &facts)
{
    m_code = facts.code.code;
    m_inJob = facts.jobIndex >= 0;
    m_identity = facts.identity;
    m_title->setText(QStringLiteral("Деталь ") + facts.code.code);
    m_facts->setText(pieceFactLines(facts).join(u'\n'));
    m_makeCurrent->setVisible(facts.jobIndex >= 0);
    // A piece booked broken is booked once; one whose station and order are
    // not known cannot be booked.
    m_breakage->setVisible(facts.recordsRead && facts.recordsFailure.isEmpty() && !facts.broken);
    // A piece outside the loaded job with no record at all shows this button greyed out: the
    // records were read and hold no breakage, but there is no identity to book under.
    m_breakage->setEnabled(facts.identity.has_value());
    present();
}

void PieceView::showStrangeCode(const QString &text)
{
    // The last piece's state is dropped along with its texts, so shownCode() is empty while a
    // strange code is on view.
    m_code.clear();
    m_inJob = false;
    m_identity.reset();
    m_title->setText(QStringLiteral("Код не распознан: ") + text);
    m_facts->clear();
    m_makeCurrent->hide();
    m_breakage->hide();
    present();
}

// Shown without taking the focus: a keypad open at the time keeps it.
void PieceView::present()
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    raise();
}
