#pragma once

#include <QLabel>

// A big figure of the right column (the target, the actual position): the
// decimal separator stands at the same place in every figure of the column,
// so that target and actual read digit under digit. The label's text is the
// figure as the station writes it; assistive tools read that text.
class AlignedFigure : public QLabel
{
    Q_OBJECT
public:
    explicit AlignedFigure(const QString &text, QWidget *parent = nullptr);

    // The height of a digit in pixels; the font follows.
    void setDigitHeight(int pixels);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_digitHeight = 0;
};

// A text whose capitals are this many pixels high.
void setCapitalHeight(QWidget *control, int capitalHeight);

// A one-line state of the machine (the stop, the saw, the link, the
// database) that the operator reads from across the line: its capitals this
// many pixels high, and its height the same whatever it says, so that a new
// text moves nothing around it.
void sizeStateLine(QLabel *line, int capitalHeight);
