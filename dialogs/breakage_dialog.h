#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QGridLayout;
class QHBoxLayout;

// The choice of a broken piece and its reason, in big touch buttons and with
// no keyboard: which piece (the last cut, the current one, a scanned one,
// each shown with its order, position, size and copy), which copy when its
// position prints several, and a reason, whose touch is the answer. A window
// of its own that nothing waits for: the poll and the cycle go on while it
// is open.
class BreakageDialog : public QWidget
{
    Q_OBJECT
public:
    struct Piece
    {
        QString kind;        // "Последняя порезанная"
        QString description; // "Заказ 240117, поз. 3, 1200 × 600 мм"
        int copies = 1;
        int copy = 1; // the copy chosen at first
    };

    BreakageDialog(const QList<Piece> &pieces, const QStringList &reasons, QWidget *parent = nullptr);

signals:
    // The piece (its index in the list given), its copy from 1, the reason.
    void chosen(int piece, int copy, const QString &reason);

private:
    void showCopies(int piece);

    QList<Piece> m_pieces;
    QButtonGroup *m_pieceGroup = nullptr;
    QButtonGroup *m_copyGroup = nullptr;
    QHBoxLayout *m_copyRow = nullptr;
};
