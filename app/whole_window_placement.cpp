#include "app/whole_window_placement.h"

#include <QEvent>
#include <QMargins>
#include <QWidget>

namespace {

// Watches the window for the frame the window manager puts around it.
class FrameWatch : public QObject
{
public:
    FrameWatch(QWidget *window, const QRect &area) : QObject(window), m_window(window), m_area(area) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            fitFrame();
        return false;
    }

private:
    void fitFrame()
    {
        // A maximised or full-screen window is the window manager's to size.
        if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            return;
        const QRect frame = m_window->frameGeometry();
        const QRect inner = m_window->geometry();
        const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                               frame.bottom() - inner.bottom());
        if (margins == m_fittedMargins)
            return;
        m_fittedMargins = margins;
        m_window->resize(m_area.size().shrunkBy(margins));
        m_window->move(m_area.topLeft());
    }

    QWidget *m_window;
    QRect m_area;
    QMargins m_fittedMargins;
};

} // namespace

void placeWholeWindow(QWidget *window, const QRect &area)
{
    // On a window, move() places the frame's corner, setGeometry() the
    // inner corner.
    window->move(area.topLeft());
    window->resize(area.size());
    window->installEventFilter(new FrameWatch(window, area));
}
