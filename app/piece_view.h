#pragma once

#include "app/piece_facts.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The window a scanned piece is shown in: large, for a gloved finger, and
// never modal, so the poll and the cycle go on behind it. It shows facts and
// hands the operator's touches on; it reads nothing itself.
class PieceView : public QWidget
{
    Q_OBJECT
public:
    explicit PieceView(QWidget *parent = nullptr);

    // Shows the piece (again, as more of it becomes known).
    void showPiece(const PieceFacts &facts);
    // Shows a scanned text that is no code of ours.
    void showStrangeCode(const QString &text);
    // The code shown, empty when none is.
    const QString &shownCode() const { return m_code; }

signals:
    // The operator touched "Сделать текущей" for the piece shown.
    void currentAsked();
    // The operator touched "Бой" for the piece.
    void breakageAsked(const PieceIdentity &piece);

private:
    void present();

    QLabel *m_title;
    QLabel *m_facts;
    QPushButton *m_makeCurrent;
    QPushButton *m_breakage;
    QString m_code;
    bool m_inJob = false;
    std::optional<PieceIdentity> m_identity;
};
