/*
 * Links the breakage workflow to its dialog by two signal connections: choiceWanted builds a
 * dialog from the candidates, and the dialog's chosen signal leads back to markBroken. The
 * function returns at once.
 */
#include "app/breakage_choice.h"

#include "core/handler_guard.h"
#include "dialogs/breakage_dialog.h"
#include "workflow/breakage.h"

#include <QPointer>

#include <memory>

void offerBreakageChoices(Breakage &breakage, QWidget *parent, OperatorMessages &messages)
{
    // Shared so that a later request can reach the dialog an earlier one opened; the QPointer
    // turns null once that dialog is destroyed.
    auto open = std::make_shared<QPointer<BreakageDialog>>();
    connectGuarded(
        &breakage, &Breakage::choiceWanted, parent, messages,
        [&breakage, parent, &messages, open](const QList<BreakageCandidate> &candidates, const QStringList &reasons) {
            if (*open)
                (*open)->close();
            QList<BreakageDialog::Piece> pieces;
            for (const BreakageCandidate &candidate : candidates)
                pieces.append({candidate.kind, pieceDescription(candidate.piece, candidate.copies), candidate.copies,
                               candidate.piece.copy});
            auto *dialog = new BreakageDialog(pieces, reasons, parent);
            *open = dialog;
            connectGuarded(dialog, &BreakageDialog::chosen, &breakage, messages,
                           [&breakage, candidates](int piece, int copy, const QString &reason) {
                               // The piece number indexes the captured candidates, which have the
                               // dialog's order: of two, 0 and 1 pass.
                               if (piece >= 0 && piece < candidates.size())
                                   breakage.markBroken(candidates.at(piece), copy, reason);
                           });
            dialog->show();
            dialog->raise();
        });
}
