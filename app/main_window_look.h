#pragma once

#include <QList>
#include <QSize>

class QAbstractButton;
class QWidget;

// How big the main window's controls and figures are drawn. Everything is
// given at the size it has on a 1024 x 768 screen and grows with the window,
// so that the same arrangement fills any screen and a gloved finger always
// finds a target of at least TouchSize pixels.
class MainWindowLook
{
public:
    // The smallest touch target on the smallest screen the station serves.
    static constexpr int TouchSize = 48;

    // The scale for a window of this size: 1 up to the window of a 1024 x
    // 768 screen, growing with the shorter way of the window beyond it.
    static double controlScale(QSize window);
    // The big figures grow with the whole screen, not the shorter way only:
    // their digits take the share of the screen that 25 mm take on a 22-inch
    // 1920 x 1080 screen (about 99 of its 1080 lines).
    static int figureDigitHeight(QSize window);

    // A control whose font has this pixel size at scale 1.
    void font(QWidget *control, int pixelSize);
    // A control at least this size at scale 1 (either may be 0: free).
    void minimum(QWidget *control, QSize size);
    // A control of exactly this size at scale 1.
    void fixed(QWidget *control, QSize size);
    // A control of this width at scale 1, its height left to the layout.
    void fixedWidth(QWidget *control, int width);

    // A button whose picture has this side at scale 1.
    void icon(QAbstractButton *button, int side);

    // Applies the scale for a window of this size; nothing changes while the
    // scale stays the same.
    void apply(QSize window);

    double scale() const { return m_scale; }

private:
    struct Sized
    {
        QWidget *control;
        int pixelSize = 0; // 0: the font is not scaled
        QSize minimum;
        bool fixed = false;
        int fixedWidth = 0;
        int iconSide = 0;
    };
    Sized &entry(QWidget *control);
    void applyTo(const Sized &sized) const;
    int scaled(int value) const;

    QList<Sized> m_sized;
    double m_scale = 0;
};
