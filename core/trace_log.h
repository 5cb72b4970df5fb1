#pragma once

#include <QObject>
#include <QStringList>

// The trace memo's lines: every line appended stays until the program ends.
// The main window shows them; the positioning, packet, import and settings
// code append to them.
class TraceLog : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void appendLine(const QString &line)
    {
        m_lines.append(line);
        emit lineAppended(line);
    }

    const QStringList &lines() const { return m_lines; }

signals:
    void lineAppended(const QString &line);

private:
    QStringList m_lines;
};
