#include "captured_messages.h"

#include "shots.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

namespace {

QMessageBox *visibleMessageBox()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

void CapturedMessages::showError(const QString &text)
{
    route(text, &MessageBoxes::showError);
}

void CapturedMessages::showErrorChoice(const QString &text)
{
    route(text, &MessageBoxes::showErrorChoice);
}

void CapturedMessages::showMessage(const QString &text)
{
    route(text, &MessageBoxes::showMessage);
}

void CapturedMessages::route(const QString &text, void (MessageBoxes::*show)(const QString &))
{
    if (m_capturePath.isEmpty()) {
        QTextStream(stderr) << "station message: " << text << Qt::endl;
        m_unexpected << text;
        return;
    }
    // The box runs its own modal loop; a timer inside it takes the picture
    // once the box has been laid out and painted, then closes it.
    const QString path = m_capturePath;
    QTimer watcher;
    int seen = 0;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QMessageBox *box = visibleMessageBox();
        if (!box || ++seen < 3)
            return;
        watcher.stop();
        saveShot(box->grab().toImage(), path);
        box->done(0);
    });
    watcher.start(50);
    (m_boxes.*show)(text);
    m_capturePath.clear();
}
