#include "app/message_boxes.h"

#include "dialogs/glove_touch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>
#include <memory>

namespace {

const QChar breakOpportunity = QChar(0x200B); // zero width space

// The text with a place to break after each "/", "_", "-" and "." of a word
// too wide for a line (a device or folder path): Qt breaks lines only
// between words and would cut such a word at the box's edge.
QString breakableText(const QString &text, const QFontMetrics &metrics, int lineWidth)
{
    QString result;
    qsizetype wordStart = 0;
    const auto addWord = [&](qsizetype end) {
        const QString word = text.mid(wordStart, end - wordStart);
        if (metrics.horizontalAdvance(word) <= lineWidth) {
            result += word;
            return;
        }
        for (const QChar c : word) {
            result += c;
            if (c == u'/' || c == u'_' || c == u'-' || c == u'.')
                result += breakOpportunity;
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace()) {
            addWord(i);
            result += text.at(i);
            wordStart = i + 1;
        }
    }
    addWord(text.size());
    return result;
}

QMessageBox *makeBox(QWidget *mainWindow, QMessageBox::Icon icon, const QString &text,
                     QMessageBox::StandardButtons buttons)
{
    // Over the window the operator is working in, so that closing the box
    // hands the focus back there (the keypad keeps its entry).
    QWidget *parent = QApplication::activeWindow() ? QApplication::activeWindow() : mainWindow;
    auto *box = new QMessageBox(icon, QApplication::applicationName(), text, buttons, parent);
    // The texts carry outside text (ports, folders, printers, engine messages):
    // never read as markup.
    box->setTextFormat(Qt::PlainText);
    // Read at arm's length and closed with a glove.
    QFont font = box->font();
    font.setPixelSize(20);
    box->setFont(font);
    // Buttons take the platform's own button font, not the box's.
    for (QAbstractButton *button : box->buttons())
        button->setFont(font);
    sizeForGloves(box);
    // Wide enough that each line of the message stays whole (Qt would wrap
    // the range refusal in the middle of its first line), yet within the
    // smallest screen of the line, where a longer line wraps.
    int widest = 0;
    const QFontMetrics metrics(font);
    for (const QString &line : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int labelWidth = std::clamp(widest + 8, 480, 860);
    box->setStyleSheet(box->styleSheet() +
                       QStringLiteral("QLabel#qt_msgbox_label { min-width: %1px; }").arg(labelWidth));
    if (const QString breakable = breakableText(text, metrics, labelWidth - 8); breakable != text) {
        box->setText(breakable);
        // Assistive tools read the message as written.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            label->setAccessibleName(text);
    }
    return box;
}

void showBox(QWidget *mainWindow, QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox *box = makeBox(mainWindow, icon, text, buttons);
    // Every button only closes the box, so nobody waits for the answer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

} // namespace

void MessageBoxes::showError(const QString &text)
{
    showBox(m_parent, QMessageBox::Critical, text, QMessageBox::Ok);
}

void MessageBoxes::showMessage(const QString &text)
{
    showBox(m_parent, QMessageBox::NoIcon, text, QMessageBox::Ok);
}

void MessageBoxes::showErrorBeforeExit(const QString &text)
{
    const std::unique_ptr<QMessageBox> box(makeBox(m_parent, QMessageBox::Critical, text, QMessageBox::Ok));
    // The only button closes the box: its result says nothing.
    box->exec();
}
