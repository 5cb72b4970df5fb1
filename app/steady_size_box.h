#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

// Holds a word-wrapping label whose text changes often while its size does
// not: the link indicator, whose time of the last report moves on once a
// second. A label asks the layout around it again at every new text, and in
// the main window that lays out every wrapping label of the window anew and
// measures the scrolled content. Here the request stops at the box, which
// passes it on only when the label's height at its width has changed (more
// lines, another font); a new text of the same height repaints the label and
// nothing else. Horizontally the label takes what the layout gives it.
class SteadySizeBox : public QWidget
{
    Q_OBJECT
public:
    explicit SteadySizeBox(QLabel *label, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // Whether after takes the room of before: it differs from it only in
    // digits at the same places, and the digits of a font share one advance
    // width so that figures line up in columns.
    static bool sameRoom(const QString &before, const QString &after);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void passOnIfResized();
    void noteMeasured();

    QLabel *m_label;
    // The label's text and its height at the box's width, as the layout
    // around last heard them; none after a new font or style.
    std::optional<QString> m_textMeasured;
    int m_heightTold = -1;
};
