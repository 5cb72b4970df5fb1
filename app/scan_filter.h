#pragma once

#include "app/scan_detector.h"
#include "core/piece_code.h"

#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class ClockTicker;

// The application's one filter of key presses: a scanner's code never
// reaches a field or a button, whatever has the focus, and a person's
// typing reaches its widget as before, its first keys held back only until
// the detector has told the two apart. A key's pace is read from the time
// the window system stamped on it, so a moment the station's thread was busy
// does not split a scan; how long keys are held runs on the station's clock,
// as every timer of the station does, so that on the virtual clock a test's
// keys (which carry no stamp) play the same in every run.
class ScanFilter : public QObject
{
    Q_OBJECT
public:
    // Installs itself on the application for its lifetime.
    explicit ScanFilter(QObject *parent = nullptr);
    ~ScanFilter() override;

signals:
    // A code of ours was scanned.
    void pieceScanned(const ParsedPieceCode &code);
    // A scanner typed a text that is no code of ours (another plant's
    // label, a damaged code).
    void strangeCodeScanned(const QString &text);

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    struct HeldKey
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> press;
    };

    bool keyPressed(QObject *receiver, const QKeyEvent &event);
    void hold(QObject *receiver, const QKeyEvent &event);
    void giveBack();

    ScanDetector m_detector;
    QList<std::shared_ptr<HeldKey>> m_held;
    std::unique_ptr<ClockTicker> m_holdTimer;
    bool m_givingBack = false;
};
