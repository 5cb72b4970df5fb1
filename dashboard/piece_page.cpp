/*
 * Builds the HTML pages of the piece view as UTF-8 bytes: the piece itself, a code that found
 * nothing, and a database that cannot be read. All three put their body together from small pieces
 * of markup and hand it to page(), which adds the common frame. Text is escaped once, at the point
 * where it enters markup: history() and sizeText() return plain text, while fieldRow() and page()
 * expect a value or body that is already HTML.
 */
#include "dashboard/piece_page.h"

#include "core/number_format.h"

#include <algorithm>
#include <utility>

namespace {

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QStringLiteral("—");
}

QByteArray page(const QString &title, const QString &body)
{
    // The title comes in as plain text and is escaped here, but the body goes in as it is, so the
    // caller must have escaped it. Both are passed in one arg() call, so a "%1" inside the title
    // or the body is not filled in again.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                          "<title>%1</title>\n<link rel=\"stylesheet\" href=\"/dashboard.css\">\n</head>\n"
                          "<body class=\"piece-page\">\n<header><h1>%1</h1><a class=\"back\" href=\"/\">Участок "
                          "резки</a></header>\n<main>\n%2</main>\n</body>\n</html>\n")
        .arg(escaped(title), body)
        .toUtf8();
}

// A table row of a name and its already escaped value.
QString fieldRow(const QString &name, const QString &value, const QString &id = {})
{
    // The id is written without escaping, so it must be a fixed word from the code. Without one
    // the cell gets no id attribute at all.
    const QString attribute = id.isEmpty() ? QString() : QStringLiteral(" id=\"%1\"").arg(id);
    return QStringLiteral("<tr><th>%1</th><td%2>%3</td></tr>\n").arg(escaped(name), attribute, value);
}

QString pieceLink(const QString &code)
{
    // Returns finished markup, which must not be escaped again. The code fills both the address
    // and the visible text.
    return QStringLiteral("<a href=\"/piece/%1\">%1</a>").arg(escaped(code));
}

QString sizeText(const PieceRecord &piece)
{
    QString text = NumberFormat::general(piece.targetMm) + QStringLiteral(" мм");
    // A width of 0 or less leaves the single measure from above; otherwise both are shown, the
    // target first.
    if (piece.widthMm > 0)
        text = NumberFormat::general(piece.targetMm) + QStringLiteral(" × ") + NumberFormat::general(piece.widthMm) +
               QStringLiteral(" мм");
    return text;
}

QString cutEvent(const PieceCut &cut, const QString &what)
{
    // The position is made a string first so that one arg() call can take all five values. Chained
    // calls would fill in a "%4" that happened to stand in a station's name.
    return QStringLiteral("%1 — %2 на станции «%3», заказ «%4», позиция %5")
        .arg(timeText(cut.time), what, cut.station, cut.orderName, QString::number(cut.positionNum));
}

// What happened to the piece, in the order it happened; each item plain text.
// Outside texts go in by one arg() each line: a "%1" in a name stays text.
QList<std::pair<QString, QString>> history(const PieceRecord &piece)
{
    // The order comes from the steps below and not from sorting by time: the piece this one
    // remakes, its cuts as listed in the record, then the breakage and what followed it. The first
    // half of each pair becomes the class of the list item.
    QList<std::pair<QString, QString>> events;
    if (piece.remakeOf) {
        events.append({QStringLiteral("remake-of"), QStringLiteral("Переделка штуки %1 (заказ «%2», позиция %3)")
                                                        .arg(piece.remakeOf->pieceCode, piece.remakeOf->orderName,
                                                             QString::number(piece.remakeOf->positionNum))});
    }
    // An entry whose cut flag is false is a skipped position; it is listed too, with its own
    // wording.
    for (const PieceCut &cut : piece.cuts)
        events.append({QStringLiteral("cut"),
                       cutEvent(cut, cut.cut ? QStringLiteral("Порезана") : QStringLiteral("Позиция пропущена"))});
    if (piece.broken) {
        const BrokenPiece &broken = *piece.broken;
        events.append({QStringLiteral("broken"), QStringLiteral("%1 — Бой: %2. Отметила станция «%3»")
                                                     .arg(timeText(broken.markedAt), broken.reason, broken.markedBy)});
        // The remake order is tested first: once it is known, empty pieceLines no longer matter.
        // Without an order, empty pieceLines mean that the remake cannot be written, and filled
        // ones that it is still waiting.
        if (!broken.remakeOrder.isEmpty()) {
            events.append(
                {QStringLiteral("remake"), QStringLiteral("Отправлена на переделку: заказ «%1», позиция %2")
                                               .arg(broken.remakeOrder, QString::number(broken.remakePosition))});
        } else if (broken.pieceLines.isEmpty()) {
            events.append(
                {QStringLiteral("remake"), QStringLiteral("Переделку не записать: задание штуки уже было заменено")});
        } else {
            events.append({QStringLiteral("remake"), QStringLiteral("Ждёт записи в файл переделок")});
        }
        // Cuts of the remake are listed only for a piece booked broken, after the lines on its
        // breakage.
        for (const PieceCut &cut : piece.remakeCuts)
            events.append({QStringLiteral("recut"), cutEvent(cut, cut.cut ? QStringLiteral("Переделка порезана")
                                                                          : QStringLiteral("Переделка пропущена"))});
    }
    return events;
}

} // namespace

QByteArray piecePage(const PieceRecord &piece)
{
    const QString code = pieceCode(piece.identity);
    QString body = QStringLiteral("<table id=\"piece\">\n");
    body += fieldRow(QStringLiteral("Код"), escaped(code), QStringLiteral("piece-code"));
    body += fieldRow(QStringLiteral("Заказ"), escaped(piece.orderName), QStringLiteral("piece-order"));
    body +=
        fieldRow(QStringLiteral("Позиция"), QString::number(piece.identity.position), QStringLiteral("piece-position"));
    body += fieldRow(QStringLiteral("Экземпляр"), QString::number(piece.identity.copy));
    body += fieldRow(QStringLiteral("Размер"), escaped(sizeText(piece)), QStringLiteral("piece-size"));
    body += fieldRow(QStringLiteral("Станция"), escaped(piece.identity.station), QStringLiteral("piece-station"));
    // Skipped positions are passed over: with a skip followed by a cut, the time shown is that of
    // the second entry. The end of the list means the piece was not cut, and the state below
    // relies on the same result.
    const auto firstCut =
        std::find_if(piece.cuts.cbegin(), piece.cuts.cend(), [](const PieceCut &cut) { return cut.cut; });
    body += fieldRow(QStringLiteral("Порезана"),
                     firstCut == piece.cuts.cend() ? QStringLiteral("нет") : escaped(timeText(firstCut->time)),
                     QStringLiteral("piece-cut"));
    QString state = QStringLiteral("Порезана");
    // Breakage goes before the cut, so a broken piece never shows as merely cut or not cut. The
    // reason stands here only until a remake order exists; after that it is found in the history.
    if (piece.broken)
        state = piece.broken->remakeOrder.isEmpty() ? QStringLiteral("Бой: ") + piece.broken->reason
                                                    : QStringLiteral("Бой, отправлена на переделку");
    else if (firstCut == piece.cuts.cend())
        state = QStringLiteral("Не порезана");
    body += fieldRow(QStringLiteral("Состояние"), escaped(state), QStringLiteral("piece-state"));
    // pieceLink() returns markup, so its result is passed on without escaped(), which would show
    // the tags as text.
    if (piece.remakeOf)
        body += fieldRow(QStringLiteral("Переделка штуки"), pieceLink(piece.remakeOf->pieceCode),
                         QStringLiteral("piece-remake-of"));
    body += QStringLiteral("</table>\n<h2>Этикетка</h2>\n");
    // Three cases, and their order matters: a replaced job is reported first, then a loaded job
    // that has no sticker line for this piece, and only then are there fields to show.
    if (!piece.jobLoaded) {
        body += QStringLiteral("<p id=\"sticker-gone\" class=\"quiet\">Задание этой штуки заменено другим: полей "
                               "этикетки больше нет на станции.</p>\n");
    } else if (piece.stickerFields.isEmpty()) {
        body += QStringLiteral("<p id=\"sticker-gone\" class=\"quiet\">В задании нет строки этикетки этой "
                               "штуки.</p>\n");
    } else {
        body += QStringLiteral("<table id=\"sticker\">\n");
        for (qsizetype i = 0; i < piece.stickerFields.size(); ++i) {
            // Empty fields are left out but keep their number: "A", "" and "C" give the rows "Поле
            // 1" and "Поле 3".
            if (!piece.stickerFields.at(i).isEmpty())
                body += fieldRow(QStringLiteral("Поле %1").arg(i + 1), escaped(piece.stickerFields.at(i)));
        }
        body += QStringLiteral("</table>\n");
    }
    body += QStringLiteral("<h2>История</h2>\n<ol id=\"history\">\n");
    // The kind is one of the fixed words from history() and goes in as it is; the text is plain
    // and gets its only escaping here.
    for (const auto &[kind, text] : history(piece))
        body += QStringLiteral("<li class=\"%1\">%2</li>\n").arg(kind, escaped(text));
    body += QStringLiteral("</ol>\n");
    // The code is passed unescaped because page() escapes the title; escaping it here as well
    // would show "&amp;amp;" for an ampersand.
    return page(QStringLiteral("Штука ") + code, body);
}

QByteArray pieceMissingPage(const QString &code, bool damaged)
{
    const QString text = damaged ? QStringLiteral("Это не код штуки этого завода: код повреждён или с другого "
                                                  "завода.")
                                 : QStringLiteral("Штука с этим кодом не найдена: её резов нет в учёте станций.");
    // The asked code may be any text at all, so it is escaped and stays out of the title. One
    // arg() call fills both places, so a "%1" in the code is shown as typed.
    return page(QStringLiteral("Штука не найдена"),
                QStringLiteral("<p id=\"missing\">%1</p>\n<p>Код: <code id=\"asked-code\">%2</code></p>\n")
                    .arg(escaped(text), escaped(code)));
}

QByteArray pieceUnreachablePage(const QString &text)
{
    // The heading names no code, since nothing could be looked up; the given text is plain and is
    // escaped here.
    return page(QStringLiteral("Штука"), QStringLiteral("<p id=\"problem\">%1</p>\n").arg(escaped(text)));
}
