#pragma once

#include <QObject>
#include <QStringList>

// The trace memo's lines. The main window shows them; the positioning,
// packet, import and settings code append to them. A station runs all shift
// and writes a dozen lines per position, so only the most recent lines are
// kept (the memo shows and saves the same ones); nothing else clears them.
class TraceLog : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static constexpr int MaxLines = 2000;

    void appendLine(const QString &line)
    {
        if (m_lines.size() == MaxLines)
            m_lines.removeFirst();
        m_lines.append(line);
        emit lineAppended(line);
    }

    const QStringList &lines() const { return m_lines; }

signals:
    void lineAppended(const QString &line);

private:
    QStringList m_lines;
};
