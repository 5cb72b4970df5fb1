#pragma once

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

// The smaller side of a scroll bar's two arrows as its style lays them out:
// a style sheet can widen a bar and still leave its arrows short.
inline int shortestScrollArrowSide(const QScrollBar &bar)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.pageStep = bar.pageStep();
    option.sliderPosition = option.sliderValue = bar.value();
    int shortest = std::min(bar.width(), bar.height());
    for (const QStyle::SubControl arrow : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const QRect rect = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, &bar);
        shortest = std::min({shortest, rect.width(), rect.height()});
    }
    return shortest;
}
