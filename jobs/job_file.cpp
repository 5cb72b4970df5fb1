#include "jobs/job_file.h"

#include "core/blank_trim.h"
#include "core/station_error.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace {

// A line of this many characters or fewer carries nothing (from line 2 on),
// and a position part this short is no position.
constexpr qsizetype shortLimit = 10;
constexpr qsizetype positionLineLimit = 125;
constexpr qsizetype labelPartLimit = 1000;
constexpr qsizetype numberWidth = 10;
constexpr qsizetype labelFieldWidth = 32;
constexpr qsizetype stickerMarkWidth = 4;
constexpr int positionFieldCount = 6;
constexpr int remainderFieldCount = 4;

QString labelValue(const QString &field)
{
    // The sticker template writes field values into its own texts, where a
    // quote would end them: the labels have always shown "*" instead.
    QString value = trimBlanksAndControls(field.left(labelFieldWidth));
    value.replace(u'\'', u'*');
    return value;
}

class LineParser
{
public:
    LineParser(const QString &fileName, JobFile &job) : m_fileName(fileName), m_job(job) {}

    void parse(int lineNumber, const QString &line);

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw StationError(jobLineError(m_fileName, m_lineNumber, what));
    }

    QStringList fields(const QString &part, int needed, const QString &kind) const
    {
        QStringList list = part.split(u';');
        if (list.size() < needed)
            fail(QStringLiteral("%1 полей через \";\": %2, нужно %3")
                     .arg(kind, QString::number(list.size()), QString::number(needed)));
        return list;
    }

    double number(const QString &text, int column) const;
    void addPosition(const QString &part);
    void addLabel(const QString &part);
    void addRemainderLabel(const QString &line);
    void appendLabel(JobLabel label);

    QString m_fileName;
    JobFile &m_job;
    int m_lineNumber = 0;
};

void LineParser::parse(int lineNumber, const QString &line)
{
    m_lineNumber = lineNumber;
    if (line.size() <= shortLimit)
        return;
    const QChar first = line.front();
    const qsizetype hash = line.indexOf(u'#');
    QString positionPart;
    QString labelPart1;
    QString labelPart2;
    if (hash >= 0) {
        if (first != u'*')
            positionPart = trimBlanksAndControls(line.left(hash));
        // The first label does not stop at a second "#": that "#" and the
        // text up to the next ";" stay in the field it falls into, and the
        // text after it is a second label.
        const QString afterHash = line.mid(hash + 1, labelPartLimit);
        labelPart1 = trimBlanksAndControls(afterHash);
        const qsizetype secondHash = labelPart1.indexOf(u'#');
        if (secondHash >= 0)
            labelPart2 = trimBlanksAndControls(labelPart1.mid(secondHash + 1, labelPartLimit));
    } else if (first != u'$') {
        positionPart = trimBlanksAndControls(line.left(positionLineLimit));
    }

    if (positionPart.size() > shortLimit)
        addPosition(positionPart);
    if (!labelPart1.isEmpty())
        addLabel(labelPart1);
    if (!labelPart2.isEmpty())
        addLabel(labelPart2);
    if (first == u'$')
        addRemainderLabel(line);
}

double LineParser::number(const QString &text, int column) const
{
    // Written as the optimiser writes them: "." separates the decimals.
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    const QString name = u'K' + QString::number(column);
    if (text.isEmpty())
        fail(QStringLiteral("поле %1 пустое").arg(name));
    bool ok = false;
    const double value = pattern.match(text).hasMatch() ? text.toDouble(&ok) : 0;
    if (!ok || !qIsFinite(value))
        fail(QStringLiteral("%1 \"%2\" не число (дробную часть отделяйте точкой \".\")").arg(name, text));
    return value;
}

void LineParser::addPosition(const QString &part)
{
    const QStringList list = fields(part, positionFieldCount, QStringLiteral("в позиции"));
    JobPosition position;
    position.lineNumber = m_lineNumber;
    position.kText[0] = trimBlanksAndControls(list.at(0).left(numberWidth));
    position.axis = trimBlanksAndControls(list.at(1).left(1));
    position.kText[1] = trimBlanksAndControls(list.at(1).mid(1, numberWidth));
    for (int i = 2; i < positionFieldCount; ++i)
        position.kText[i] = trimBlanksAndControls(list.at(i).left(numberWidth));

    // The sticker mark rides on the sixth field: 12*A1 is K5 12 with mark A1;
    // the "*" and exactly four characters after it leave K5 (3*AB125 -> 35).
    QString &k5 = position.kText[5];
    const qsizetype star = k5.indexOf(u'*');
    if (star >= 0) {
        position.stickerMark = trimBlanksAndControls(k5.mid(star + 1, stickerMarkWidth));
        k5.remove(star, 1 + stickerMarkWidth);
        k5 = trimBlanksAndControls(k5);
    }
    for (int i = 0; i < positionFieldCount; ++i)
        position.k[i] = number(position.kText[i], i);

    position.num = int(m_job.positions.size()) + 1;
    m_job.positions.append(position);
}

void LineParser::addLabel(const QString &part)
{
    const QStringList list = fields(part, JobLabel::fieldCount, QStringLiteral("в этикетке"));
    JobLabel label;
    for (int i = 0; i < JobLabel::fieldCount; ++i)
        label.fields[i] = labelValue(list.at(i));
    appendLabel(label);
}

void LineParser::addRemainderLabel(const QString &line)
{
    const QStringList list = fields(line, remainderFieldCount, QStringLiteral("в строке остатка"));
    // The line names only sizes, cell and marker; the fields between come
    // from the label written before it in this file, so the sticker still
    // shows that label's order data.
    JobLabel label;
    if (!m_job.labels.isEmpty())
        label.fields = m_job.labels.constLast().fields;
    label.fields[0] = labelValue(list.at(1));
    label.fields[1] = labelValue(list.at(2));
    label.fields[2] = labelValue(list.at(3));
    label.fields[11] = labelValue(list.at(0));
    appendLabel(label);
}

void LineParser::appendLabel(JobLabel label)
{
    label.lineNumber = m_lineNumber;
    label.positionIndex = int(m_job.positions.size()) - 1;
    m_job.labels.append(label);
}

} // namespace

QString orderNameFromFileName(const QString &fileName)
{
    QString name = fileName;
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.remove(dot, 4);
    return name;
}

QString jobLineError(const QString &fileName, int lineNumber, const QString &what)
{
    return QStringLiteral("Файл задания %1, строка %2: %3. Исправьте файл и загрузите задание снова.")
        .arg(fileName, QString::number(lineNumber), what);
}

JobFile parseJobFile(const QString &fileName, const QByteArray &bytes)
{
    JobFile job;
    job.fileName = fileName;
    job.orderName = orderNameFromFileName(fileName);
    if (bytes.isEmpty())
        return job;

    QStringDecoder decoder("windows-1251");
    QString text = decoder.decode(bytes);
    // A final line break ends the last line; it does not start another one.
    if (text.endsWith(u'\n'))
        text.chop(1);
    const QStringList lines = text.split(u'\n');

    LineParser parser(fileName, job);
    int lineNumber = 0;
    for (QString line : lines) {
        ++lineNumber;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (lineNumber == 1)
            job.comment = line;
        else
            parser.parse(lineNumber, line);
    }
    return job;
}
