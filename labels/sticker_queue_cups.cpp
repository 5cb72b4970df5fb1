/*
 * Sends stickers to a CUPS queue as one PDF job. The queue is looked up and its state checked
 * before the PDF is made, so a queue that is missing, paused or rejecting ends the print before a
 * job exists. Once a job has been created, a failed transfer cancels it. The error text comes from
 * CUPS's last error, which has to be read before another CUPS call replaces it.
 */
#include "labels/sticker_queue.h"

#include "core/station_error.h"
#include "labels/sticker_output.h"

#include <cups/cups.h>

#include <memory>

namespace {

// cupsGetNamedDest returns a single destination allocated by CUPS, which must go back to CUPS with
// its name and options; a count of 1 frees just that.
struct DestinationDeleter
{
    void operator()(cups_dest_t *destination) const { cupsFreeDests(1, destination); }
};
using Destination = std::unique_ptr<cups_dest_t, DestinationDeleter>;

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

QString queueText(const QString &name)
{
    return QStringLiteral("принтер «") + name + QStringLiteral("»");
}

// A missing option gives a null pointer and so an empty string. The checks below compare with a
// definite bad value, so a queue that does not report its state passes them.
QString destinationOption(const cups_dest_t &destination, const char *name)
{
    return QString::fromUtf8(cupsGetOption(name, destination.num_options, destination.options));
}

// A null name asks CUPS for the default destination. The UTF-8 bytes are kept in a local because
// the call needs them alive.
Destination findQueue(const QString &queueName)
{
    const QByteArray name = queueName.toUtf8();
    Destination destination(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queueName.isEmpty() ? nullptr : name.constData(), nullptr));
    if (destination)
        return destination;
    QString message = queueName.isEmpty() ? QStringLiteral("в системе нет принтера по умолчанию")
                                          : queueText(queueName) + QStringLiteral(" не найден");
    // Without a running print service every queue looks missing; say so.
    if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        message += QStringLiteral(": служба печати CUPS не отвечает (") + lastCupsError() + u')';
    throw StationError(message);
}

// A paused queue would keep the job and print it when resumed, long after the
// piece it belongs to has left the machine; a rejecting one would drop it.
void requireQueueTakesJobs(const cups_dest_t &destination)
{
    const QString name = QString::fromUtf8(destination.name);
    // The keyword "none" means there is nothing to report, so it is left out of the message.
    const QString reasons = destinationOption(destination, "printer-state-reasons");
    const QString why = reasons.isEmpty() || reasons == u"none" ? QString() : QStringLiteral(" (") + reasons + u')';
    if (destinationOption(destination, "printer-is-accepting-jobs") == u"false")
        throw StationError(queueText(name) + QStringLiteral(" не принимает задания") + why);
    // Options are text, so the numeric state is compared as a string. A queue both rejecting and
    // paused is reported as rejecting, since that test comes first.
    if (destinationOption(destination, "printer-state") == QString::number(IPP_PSTATE_STOPPED))
        throw StationError(queueText(name) + QStringLiteral(" приостановлен") + why);
}

void submitPdf(const cups_dest_t &destination, const QByteArray &pdf)
{
    const char *title = "Этикетка";
    const QString name = QString::fromUtf8(destination.name);
    // Job number 0 means that no job was created, so there is nothing to cancel.
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, destination.name, title, 0, nullptr);
    if (job == 0)
        throw StationError(queueText(name) + QStringLiteral(" не принял задание: ") + lastCupsError());
    // The steps run in order and stop at the first failure. The final 1 marks the job's only
    // document as its last, and the status comparison accepts the successful IPP codes, including
    // those with ignored or conflicting attributes.
    const bool sent =
        cupsStartDocument(CUPS_HTTP_DEFAULT, destination.name, job, title, CUPS_FORMAT_PDF, 1) ==
            HTTP_STATUS_CONTINUE &&
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), size_t(pdf.size())) == HTTP_STATUS_CONTINUE &&
        cupsFinishDocument(CUPS_HTTP_DEFAULT, destination.name) <= IPP_STATUS_OK_CONFLICTING;
    if (!sent) {
        // Taken before cancelling, which would overwrite the last error with its own result.
        const QString reason = lastCupsError();
        // A half-sent job must not print a cut-short sticker later.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, destination.name, job, 0);
        throw StationError(queueText(name) + QStringLiteral(" не принял задание: ") + reason);
    }
}

} // namespace

void printStickersToQueue(const QString &queueName, const StickerTemplate &stickerTemplate,
                          const QList<StickerRow> &rows)
{
    const Destination destination = findQueue(queueName);
    requireQueueTakesJobs(*destination);
    submitPdf(*destination, stickerPdfDocument(stickerTemplate, rows));
}
