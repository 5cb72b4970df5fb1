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
// the detector has told the two apart. Times come from the station's clock,
// the one the station's timers run on: the user-interface thread never waits,
// so a key is handled within a millisecond or so of its arrival, and on the
// virtual clock a sequence of keys plays the same in every run.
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
    std::unique_ptr<ClockTicker> m_gapTimer;
    bool m_givingBack = false;
};
