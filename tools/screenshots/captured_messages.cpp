#include "captured_messages.h"

#include "core/station_error.h"
#include "shots.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>

namespace {

// The visible box that shows text: the one just shown, not an older one
// still open.
QMessageBox *visibleBoxWith(const QString &text)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible() && box->text() == text)
            return box;
    }
    return nullptr;
}

} // namespace

CapturedMessages::CapturedMessages()
{
    m_watcher.setInterval(50);
    QObject::connect(&m_watcher, &QTimer::timeout, &m_watcher, [this] { grabWhenPainted(); });
}

void CapturedMessages::showError(const QString &text)
{
    route(text, &MessageBoxes::showError);
}

void CapturedMessages::showMessage(const QString &text)
{
    route(text, &MessageBoxes::showMessage);
}

void CapturedMessages::route(const QString &text, void (MessageBoxes::*show)(const QString &))
{
    // Only one box per request: a second message while the first is being
    // captured is as unexpected as any other.
    if (m_capturePath.isEmpty() || m_box) {
        QTextStream(stderr) << "station message: " << text << Qt::endl;
        m_unexpected << text;
        return;
    }
    // The box returns at once and stays open; the watcher takes the picture
    // from the event loop once the box has been laid out and painted.
    (m_boxes.*show)(text);
    m_box = visibleBoxWith(text);
    if (!m_box) {
        m_unexpected << QStringLiteral("no box shown for: ") + text;
        return;
    }
    m_ticksSeen = 0;
    m_watcher.start();
}

void CapturedMessages::grabWhenPainted()
{
    if (!m_box) {
        // Closed before it was grabbed: the picture is not taken and
        // captured() stays false.
        m_watcher.stop();
        return;
    }
    if (++m_ticksSeen < 3)
        return;
    m_watcher.stop();
    try {
        saveShot(m_box->grab().toImage(), m_capturePath);
        m_capturePath.clear();
    } catch (const StationError &error) {
        // From the event loop nothing can catch it: the run fails on it as
        // on any other unexpected message.
        m_unexpected << error.message();
    }
    m_box->done(0);
    m_box = nullptr;
}
