#include "app/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void showBox(QWidget *mainWindow, QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons)
{
    // Over the window the operator is working in, so that closing the box
    // hands the focus back there (the keypad keeps its entry).
    QWidget *parent = QApplication::activeWindow() ? QApplication::activeWindow() : mainWindow;
    QMessageBox box(icon, QApplication::applicationName(), text, buttons, parent);
    // The result is deliberately unused: every button only closes the box.
    box.exec();
}

} // namespace

void MessageBoxes::showError(const QString &text)
{
    showBox(m_parent, QMessageBox::Critical, text, QMessageBox::Ok);
}

void MessageBoxes::showErrorChoice(const QString &text)
{
    showBox(m_parent, QMessageBox::Critical, text, QMessageBox::Ok | QMessageBox::Cancel);
}

void MessageBoxes::showMessage(const QString &text)
{
    showBox(m_parent, QMessageBox::NoIcon, text, QMessageBox::Ok);
}
