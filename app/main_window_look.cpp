#include "app/main_window_look.h"

#include <QAbstractButton>

#include <algorithm>
#include <cmath>

namespace {

// The window of a 1024 x 768 screen, less the task bar's 20 lines and a
// window manager's frame and title bar.
constexpr QSize BaseWindow(1000, 700);

// 25 mm digits on a 22-inch 1920 x 1080 screen (0.25 mm a pixel).
constexpr double FullHdDigitHeight = 99;

} // namespace

double MainWindowLook::controlScale(QSize window)
{
    const double across = double(window.width()) / BaseWindow.width();
    const double down = double(window.height()) / BaseWindow.height();
    // In steps of 1/50, so that a few pixels more or less lay nothing out anew.
    return std::max(1.0, std::floor(std::min(across, down) * 50) / 50);
}

int MainWindowLook::figureDigitHeight(QSize window)
{
    // The window is the screen less the task bar and the frame: about 60 lines.
    const double screenShare = std::min(window.width() / 1920.0, (window.height() + 60) / 1080.0);
    return int(std::ceil(FullHdDigitHeight * std::max(screenShare, 1024.0 / 1920.0)));
}

MainWindowLook::Sized &MainWindowLook::entry(QWidget *control)
{
    for (Sized &sized : m_sized) {
        if (sized.control == control)
            return sized;
    }
    m_sized.append(Sized{control, 0, QSize(), false, 0, 0});
    return m_sized.last();
}

void MainWindowLook::font(QWidget *control, int pixelSize)
{
    entry(control).pixelSize = pixelSize;
}

void MainWindowLook::minimum(QWidget *control, QSize size)
{
    entry(control).minimum = size;
}

void MainWindowLook::fixed(QWidget *control, QSize size)
{
    Sized &sized = entry(control);
    sized.minimum = size;
    sized.fixed = true;
}

void MainWindowLook::fixedWidth(QWidget *control, int width)
{
    entry(control).fixedWidth = width;
}

void MainWindowLook::icon(QAbstractButton *button, int side)
{
    entry(button).iconSide = side;
}

int MainWindowLook::scaled(int value) const
{
    return int(std::lround(value * m_scale));
}

void MainWindowLook::applyTo(const Sized &sized) const
{
    if (sized.pixelSize > 0) {
        QFont font = sized.control->font();
        font.setPixelSize(scaled(sized.pixelSize));
        sized.control->setFont(font);
    }
    const QSize size(scaled(sized.minimum.width()), scaled(sized.minimum.height()));
    if (sized.fixed)
        sized.control->setFixedSize(size);
    else if (sized.minimum.isValid())
        sized.control->setMinimumSize(size);
    if (sized.iconSide > 0)
        static_cast<QAbstractButton *>(sized.control)
            ->setIconSize(QSize(scaled(sized.iconSide), scaled(sized.iconSide)));
    if (sized.fixedWidth > 0)
        sized.control->setFixedWidth(scaled(sized.fixedWidth));
}

void MainWindowLook::apply(QSize window)
{
    const double scale = controlScale(window);
    if (scale == m_scale)
        return;
    m_scale = scale;
    for (const Sized &sized : std::as_const(m_sized))
        applyTo(sized);
}
