#pragma once

#include "core/piece_code.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// Tells a 2D scanner from a person at the keyboard. A scanner in keyboard
// mode types its code as keys a few milliseconds apart and ends it with
// Enter; a person types slower, and rarely a piece's code. The first keys of
// every burst are held back until it is clear which one typed them: a gap
// longer than a scanner leaves, a key no scanner sends, or an Enter after too
// little text gives them back to the widget they were meant for.
//
// A scanner set to the Russian layout types a code's Latin letters as the
// Cyrillic letters on the same keys (and "/" as "."): each burst is read both
// as typed and as the keys it pressed.
class ScanDetector
{
public:
    // The most a scanner leaves between two keys of one code, by the keys'
    // own times.
    static constexpr int scannerGapMs = 35;
    // How long held keys wait for the next one before they go back to their
    // widget: longer than the gap, since the keys of one scan may reach the
    // station in bunches when its thread was busy for a moment (up to 27 ms
    // apart on a loaded machine), yet too short for a person to notice.
    static constexpr int longestHoldMs = 100;
    // The least a scanner's text has: a shorter fast burst is a person's.
    static constexpr int leastScanChars = 8;

    // A key press as the filter sees it: Qt's key code and its text.
    struct Key
    {
        int code = 0;
        QString text;
        bool plain = true; // no Ctrl, Alt or Meta, not a repeat of a held key
    };

    enum class Step
    {
        Pass,            // the key goes to its widget at once
        Hold,            // the key is held back
        Release,         // the held keys go back to their widgets, then this one
        ReleaseThenHold, // the held keys go back, this one starts a new burst
        Scanned,         // the held keys and this Enter were a scan: all are dropped
    };

    // atMs: when the key was pressed.
    Step press(const Key &key, qint64 atMs);
    // Whether the key would go into a scan now: a printable key, or the
    // Enter that may end the burst held.
    bool wouldTake(const Key &key) const;
    // No key came for longestHoldMs: whether held keys are to be given back.
    bool expire();
    bool holding() const { return m_keys > 0; }

    // The last scan: its text as typed, and its piece code when it is one of
    // ours (either reading of the keys).
    const QString &scannedText() const { return m_scannedText; }
    const std::optional<ParsedPieceCode> &scannedCode() const { return m_scannedCode; }

private:
    void add(const Key &key, qint64 atMs);
    void reset();

    int m_keys = 0;
    qint64 m_lastMs = 0;
    QString m_typed;   // the text as the keys' texts give it
    QString m_pressed; // the text the same keys give in the Latin layout
    QString m_scannedText;
    std::optional<ParsedPieceCode> m_scannedCode;
};
