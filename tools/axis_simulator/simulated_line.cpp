/*
 * Owns the pseudo-terminal, its read notifier and the symbolic link as one unit that goes up and
 * down together. A non-null m_terminal means the line is up, and the other methods go by it.
 */
#include "simulated_line.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

SimulatedLine::SimulatedLine(const QString &linkPath, QObject *parent) : QObject(parent), m_linkPath(linkPath)
{
    bringBack();
}

SimulatedLine::~SimulatedLine()
{
    removeLink();
}

QString SimulatedLine::devicePath() const
{
    return m_terminal ? m_terminal->devicePath() : QString();
}

void SimulatedLine::send(const QByteArray &bytes)
{
    if (m_terminal)
        m_terminal->send(bytes);
}

void SimulatedLine::drop()
{
    if (!m_terminal)
        return;
    removeLink();
    // The notifier watches the terminal's descriptor, so it goes before the descriptor is closed.
    m_reader.reset();
    m_terminal.reset();
}

void SimulatedLine::bringBack()
{
    if (m_terminal)
        return;
    m_terminal = std::make_unique<PseudoTerminal>();
    m_reader = std::make_unique<QSocketNotifier>(m_terminal->masterFd(), QSocketNotifier::Read);
    connect(m_reader.get(), &QSocketNotifier::activated, this, [this] {
        const QByteArray bytes = m_terminal->receive();
        if (!bytes.isEmpty())
            emit received(bytes);
    });
    if (m_linkPath.isEmpty())
        return;
    // QFile::link() does not overwrite, so a link left from an earlier run has to go first.
    removeLink();
    if (!QFile::link(m_terminal->devicePath(), m_linkPath))
        throw std::runtime_error("cannot make the link " + m_linkPath.toStdString());
}

void SimulatedLine::removeLink()
{
    // The symlink test spares an ordinary file at that path; bringBack() then fails to make the
    // link and throws.
    if (!m_linkPath.isEmpty() && QFileInfo(m_linkPath).isSymLink())
        QFile::remove(m_linkPath);
}
