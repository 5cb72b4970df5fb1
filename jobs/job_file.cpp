#include "jobs/job_file.h"

#include "core/blank_trim.h"
#include "core/station_error.h"

#include <QStringDecoder>
#include <QStringView>

#include <array>
#include <charconv>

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

QString labelValue(QStringView field)
{
    // The sticker template writes field values into its own texts, where a
    // quote would end them: the labels have always shown "*" instead.
    QString value = trimBlanksAndControls(field.left(labelFieldWidth)).toString();
    value.replace(u'\'', u'*');
    return value;
}

// Written as the optimiser writes them: an optional sign, digits with "."
// separating the decimals, an optional exponent.
bool isDecimalNumber(QStringView text)
{
    qsizetype i = 0;
    const auto sign = [&] {
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
    };
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return i - from;
    };
    sign();
    const qsizetype whole = digits();
    qsizetype decimals = 0;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        decimals = digits();
    }
    if (whole == 0 && decimals == 0)
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        sign();
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

// The first Count fields of a ";"-separated part (one more field than there
// are ";"), and how many of them there are.
template <int Count> struct Fields
{
    std::array<QStringView, Count> at;
    int count = 0;
};

template <int Count> Fields<Count> firstFields(QStringView part)
{
    Fields<Count> fields;
    qsizetype start = 0;
    while (fields.count < Count) {
        const qsizetype separator = part.indexOf(u';', start);
        fields.at[fields.count++] = separator < 0 ? part.sliced(start) : part.sliced(start, separator - start);
        if (separator < 0)
            break;
        start = separator + 1;
    }
    return fields;
}

class LineParser
{
public:
    // keepRows false: every line is checked as it would be stored, and only
    // the positions are counted.
    LineParser(const QString &fileName, JobFile &job, bool keepRows)
        : m_fileName(fileName), m_job(job), m_keepRows(keepRows)
    {}

    void parse(int lineNumber, QStringView line);
    qsizetype positionCount() const { return m_positionCount; }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw StationError(jobLineError(m_fileName, m_lineNumber, what));
    }

    template <int Count> Fields<Count> fields(QStringView part, const QString &kind) const
    {
        const Fields<Count> list = firstFields<Count>(part);
        if (list.count < Count)
            fail(QStringLiteral("%1 полей через \";\": %2, нужно %3")
                     .arg(kind, QString::number(list.count), QString::number(Count)));
        return list;
    }

    double number(QStringView text, int column) const;
    void addPosition(QStringView part);
    void addLabel(QStringView part);
    void addRemainderLabel(QStringView line);
    void appendLabel(JobLabel &&label);

    QString m_fileName;
    JobFile &m_job;
    bool m_keepRows;
    int m_lineNumber = 0;
    qsizetype m_positionCount = 0;
};

void LineParser::parse(int lineNumber, QStringView line)
{
    m_lineNumber = lineNumber;
    if (line.size() <= shortLimit)
        return;
    const QChar first = line.front();
    const qsizetype hash = line.indexOf(u'#');
    QStringView positionPart;
    QStringView labelPart1;
    QStringView labelPart2;
    if (hash >= 0) {
        if (first != u'*')
            positionPart = trimBlanksAndControls(line.left(hash));
        // The first label does not stop at a second "#": that "#" and the
        // text up to the next ";" stay in the field it falls into, and the
        // text after it is a second label.
        labelPart1 = trimBlanksAndControls(line.mid(hash + 1, labelPartLimit));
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

double LineParser::number(QStringView text, int column) const
{
    const QString name = u'K' + QString::number(column);
    if (text.isEmpty())
        fail(QStringLiteral("поле %1 пустое").arg(name));
    // What passes the check is plain ASCII, read as the C library reads it.
    std::array<char, 2 * numberWidth> ascii{};
    double value = 0;
    bool ok = isDecimalNumber(text) && text.size() < qsizetype(ascii.size());
    if (ok) {
        const qsizetype sign = text.front() == u'+' ? 1 : 0;
        const QStringView digits = text.sliced(sign);
        for (qsizetype i = 0; i < digits.size(); ++i)
            ascii[i] = char(digits[i].unicode());
        const std::from_chars_result result = std::from_chars(ascii.data(), ascii.data() + digits.size(), value);
        ok = result.ec == std::errc() && qIsFinite(value);
    }
    if (!ok)
        fail(QStringLiteral("%1 \"%2\" не число (дробную часть отделяйте точкой \".\")").arg(name, text));
    return value;
}

void LineParser::addPosition(QStringView part)
{
    const Fields<positionFieldCount> list = fields<positionFieldCount>(part, QStringLiteral("в позиции"));
    JobPosition position;
    position.lineNumber = m_lineNumber;
    position.kText[0] = trimBlanksAndControls(list.at[0].left(numberWidth)).toString();
    position.axis = trimBlanksAndControls(list.at[1].left(1)).toString();
    position.kText[1] = trimBlanksAndControls(list.at[1].mid(1, numberWidth)).toString();
    for (int i = 2; i < positionFieldCount; ++i)
        position.kText[i] = trimBlanksAndControls(list.at[i].left(numberWidth)).toString();

    // The sticker mark rides on the sixth field: 12*A1 is K5 12 with mark A1;
    // the "*" and exactly four characters after it leave K5 (3*AB125 -> 35).
    QString &k5 = position.kText[5];
    const qsizetype star = k5.indexOf(u'*');
    if (star >= 0) {
        position.stickerMark = trimBlanksAndControls(QStringView(k5).mid(star + 1, stickerMarkWidth)).toString();
        k5.remove(star, 1 + stickerMarkWidth);
        k5 = trimBlanksAndControls(k5);
    }
    for (int i = 0; i < positionFieldCount; ++i)
        position.k[i] = number(position.kText[i], i);

    position.num = int(++m_positionCount);
    if (m_keepRows)
        m_job.positions.append(std::move(position));
}

void LineParser::addLabel(QStringView part)
{
    const Fields<JobLabel::fieldCount> list = fields<JobLabel::fieldCount>(part, QStringLiteral("в этикетке"));
    if (!m_keepRows)
        return;
    JobLabel label;
    for (int i = 0; i < JobLabel::fieldCount; ++i)
        label.fields[i] = labelValue(list.at[i]);
    appendLabel(std::move(label));
}

void LineParser::addRemainderLabel(QStringView line)
{
    const Fields<remainderFieldCount> list = fields<remainderFieldCount>(line, QStringLiteral("в строке остатка"));
    if (!m_keepRows)
        return;
    // The line names only sizes, cell and marker; the fields between come
    // from the label written before it in this file, so the sticker still
    // shows that label's order data.
    JobLabel label;
    if (!m_job.labels.isEmpty())
        label.fields = m_job.labels.constLast().fields;
    label.fields[0] = labelValue(list.at[1]);
    label.fields[1] = labelValue(list.at[2]);
    label.fields[2] = labelValue(list.at[3]);
    label.fields[11] = labelValue(list.at[0]);
    appendLabel(std::move(label));
}

void LineParser::appendLabel(JobLabel &&label)
{
    label.lineNumber = m_lineNumber;
    label.positionIndex = int(m_positionCount) - 1;
    m_job.labels.append(std::move(label));
}

// Parses the lines of a file; keepRows false only checks them.
qsizetype parseLines(JobFile &job, const QByteArray &bytes, bool keepRows)
{
    if (bytes.isEmpty())
        return 0;
    QStringDecoder decoder("windows-1251");
    const QString text = decoder.decode(bytes);
    LineParser parser(job.fileName, job, keepRows);
    int lineNumber = 0;
    qsizetype start = 0;
    // A final line break ends the last line; it does not start another one.
    while (start < text.size() || (start == 0 && text.isEmpty())) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).sliced(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        ++lineNumber;
        if (lineNumber == 1)
            job.comment = line.toString();
        else
            parser.parse(lineNumber, line);
        start = end + 1;
    }
    return parser.positionCount();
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
    parseLines(job, bytes, true);
    return job;
}

qsizetype checkJobFile(const QString &fileName, const QByteArray &bytes)
{
    JobFile job;
    job.fileName = fileName;
    return parseLines(job, bytes, false);
}
