#include "workflow/order_fingerprint.h"

#include <QCryptographicHash>
#include <QVariant>

QString orderFingerprint(const QString &name, const QString &comment, const QList<QSqlRecord> &positionRows)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A separator that no text of a job file holds keeps "ab"+"c" apart from "a"+"bc".
    const auto add = [&hash](const QString &text) {
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
    };
    add(name);
    add(comment);
    for (const QSqlRecord &row : positionRows) {
        for (int column = 1; column <= 8; ++column)
            add(row.value(column).toString());
        hash.addData(QByteArrayView("\x1e", 1));
    }
    return QString::fromLatin1(hash.result().toHex());
}
