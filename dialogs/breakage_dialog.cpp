/*
 * Builds a window of touch buttons for the piece, its copy and the reason, and reports all three
 * in one signal. The piece and copy buttons sit in two button groups whose ids are the answer
 * itself: the index in the given list and the copy number from 1. Choosing a piece rebuilds the
 * copy buttons through showCopies(); touching a reason reads both ids, closes the window and emits
 * chosen().
 */
#include "dialogs/breakage_dialog.h"

#include "dialogs/glove_touch.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *touchButton(const QString &name, const QString &text, bool checkable)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(GloveTouchPx * 2, GloveTouchPx + 12);
    QFont font = button->font();
    font.setPixelSize(20);
    font.setBold(true);
    button->setFont(font);
    return button;
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(18);
    label->setFont(font);
    return label;
}

} // namespace

BreakageDialog::BreakageDialog(const QList<Piece> &pieces, const QStringList &reasons, QWidget *parent)
    : QWidget(parent, Qt::Dialog), m_pieces(pieces)
{
    setObjectName(QStringLiteral("breakageDialog"));
    setWindowTitle(QStringLiteral("Бой"));
    setWindowModality(Qt::NonModal);
    // Closing deletes the dialog, so whoever opens it must not keep a plain pointer to it past
    // that point.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    layout->addWidget(caption(QStringLiteral("Какая деталь разбита:")));
    m_pieceGroup = new QButtonGroup(this);
    for (int index = 0; index < pieces.size(); ++index) {
        // A text button shows its text as plain text: names from the job file stay as they are.
        QPushButton *button = touchButton(QStringLiteral("breakagePiece%1").arg(index),
                                          pieces.at(index).kind + u'\n' + pieces.at(index).description, true);
        button->setChecked(index == 0);
        m_pieceGroup->addButton(button, index);
        layout->addWidget(button);
    }

    m_copyRow = new QHBoxLayout;
    layout->addLayout(m_copyRow);
    m_copyGroup = new QButtonGroup(this);
    // idClicked comes only from a user's click, not from setChecked(), which is why the
    // constructor calls showCopies(0) itself at its end.
    connect(m_pieceGroup, &QButtonGroup::idClicked, this, &BreakageDialog::showCopies);

    layout->addWidget(caption(QStringLiteral("Причина:")));
    auto *reasonGrid = new QGridLayout;
    for (int index = 0; index < reasons.size(); ++index) {
        QPushButton *button = touchButton(QStringLiteral("breakageReason%1").arg(index), reasons.at(index), false);
        // Two reasons to a row: index 3 lands in row 1, column 1.
        reasonGrid->addWidget(button, index / 2, index % 2);
        connect(button, &QPushButton::clicked, this, [this, reason = reasons.at(index)] {
            const int piece = m_pieceGroup->checkedId();
            const int copy = m_copyGroup->checkedId();
            // Deletion on close is deferred to the event loop, so the dialog still exists when the
            // signal goes out on the next line.
            close();
            emit chosen(piece, copy, reason);
        });
    }
    layout->addLayout(reasonGrid);

    QPushButton *cancel = touchButton(QStringLiteral("breakageCancel"), QStringLiteral("Отмена"), false);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    showCopies(0);
}

// The copies of the chosen piece's position, when it prints more than one.
void BreakageDialog::showCopies(int piece)
{
    // buttons() returns a list of its own, so removing buttons from the group does not disturb the
    // loop.
    for (QAbstractButton *button : m_copyGroup->buttons()) {
        m_copyGroup->removeButton(button);
        delete button;
    }
    // value() gives a default Piece for an index outside the list, so an empty list still yields
    // one hidden button for copy 1.
    const Piece &shown = m_pieces.value(piece);
    for (int copy = 1; copy <= std::max(1, shown.copies); ++copy) {
        QPushButton *button =
            touchButton(QStringLiteral("breakageCopy%1").arg(copy), QStringLiteral("Экз. %1").arg(copy), true);
        button->setChecked(copy == shown.copy);
        m_copyGroup->addButton(button, copy);
        m_copyRow->addWidget(button);
        // Set after the button has joined the layout and so has a parent; shown earlier, it would
        // appear as a window of its own. A single copy keeps its button hidden but checked, so
        // checkedId() still answers 1.
        button->setVisible(shown.copies > 1);
    }
    // A preset copy outside 1 to copies, such as 5 of 3, checks nothing in the loop; copy 1 then
    // stands in.
    if (!m_copyGroup->checkedButton())
        m_copyGroup->button(1)->setChecked(true);
}
