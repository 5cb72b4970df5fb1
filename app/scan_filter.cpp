#include "app/scan_filter.h"

#include "core/station_clock.h"

#include <QCoreApplication>

namespace {

ScanDetector::Key keyOf(const QKeyEvent &event)
{
    constexpr Qt::KeyboardModifiers shortcutModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return {event.key(), event.text(), !(event.modifiers() & shortcutModifiers) && !event.isAutoRepeat()};
}

// When the key was pressed: the time the window system stamped on it, which
// a busy moment of the station does not shift; the station's clock for a
// key made by the station or a test, which carries none.
qint64 pressedAtMs(const QKeyEvent &event)
{
    return event.timestamp() != 0 ? qint64(event.timestamp()) : stationClock().nowNs() / 1000000;
}

} // namespace

ScanFilter::ScanFilter(QObject *parent)
    : QObject(parent), m_holdTimer(stationClock().makeTicker([this] {
          if (m_detector.expire())
              giveBack();
          m_holdTimer->stop();
      }))
{
    QCoreApplication::instance()->installEventFilter(this);
}

ScanFilter::~ScanFilter()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool ScanFilter::eventFilter(QObject *receiver, QEvent *event)
{
    if (m_givingBack)
        return false;
    const auto *key = dynamic_cast<const QKeyEvent *>(event);
    if (!key)
        return false;
    if (event->type() == QEvent::KeyPress)
        return keyPressed(receiver, *key);
    // A key a scan may take is no shortcut: a button's shortcut would act
    // before the detector knows whose key it is.
    if (event->type() == QEvent::ShortcutOverride && m_detector.wouldTake(keyOf(*key))) {
        event->accept();
        return true;
    }
    return false;
}

bool ScanFilter::keyPressed(QObject *receiver, const QKeyEvent &event)
{
    switch (m_detector.press(keyOf(event), pressedAtMs(event))) {
    case ScanDetector::Step::Pass:
        return false;
    case ScanDetector::Step::Hold:
        hold(receiver, event);
        return true;
    case ScanDetector::Step::Release:
        giveBack();
        return false;
    case ScanDetector::Step::ReleaseThenHold:
        giveBack();
        hold(receiver, event);
        return true;
    case ScanDetector::Step::Scanned:
        m_held.clear();
        m_holdTimer->stop();
        if (const std::optional<ParsedPieceCode> &code = m_detector.scannedCode())
            emit pieceScanned(*code);
        else
            emit strangeCodeScanned(m_detector.scannedText());
        return true;
    }
    return false;
}

void ScanFilter::hold(QObject *receiver, const QKeyEvent &event)
{
    m_held.append(std::make_shared<HeldKey>(HeldKey{receiver, std::unique_ptr<QKeyEvent>(event.clone())}));
    m_holdTimer->start(ScanDetector::longestHoldMs);
}

// The held keys go to the widgets they were meant for, in their order.
void ScanFilter::giveBack()
{
    m_holdTimer->stop();
    const QList<std::shared_ptr<HeldKey>> held = std::exchange(m_held, {});
    m_givingBack = true;
    for (const std::shared_ptr<HeldKey> &key : held) {
        if (key->receiver)
            QCoreApplication::sendEvent(key->receiver, key->press.get());
    }
    m_givingBack = false;
}
