#include "app/scan_detector.h"

namespace {

// No code of ours, nor an address of one, is anywhere near this long: a
// burst that gets there is given back.
constexpr int mostScanChars = 400;

// The Russian layout's characters and the Latin layout's on the same keys.
constexpr QStringView russianKeys = u"йцукенгшщзхъфывапролджэячсмитьбю.ёЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ,Ё\"№;:?";
constexpr QStringView latinKeys = u"qwertyuiop[]asdfghjkl;'zxcvbnm,./`QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?~@#$^&";
static_assert(russianKeys.size() == latinKeys.size());

QString latinOnSameKeys(const ScanDetector::Key &key)
{
    // A key without text (some platforms) still names its letter by its code.
    const QString text = key.text.isEmpty() ? QString(QChar(key.code)) : key.text;
    QString latin;
    for (const QChar character : text) {
        const qsizetype at = russianKeys.indexOf(character);
        latin += at < 0 ? character : latinKeys.at(at);
    }
    return latin;
}

bool isEnter(const ScanDetector::Key &key)
{
    return key.code == Qt::Key_Return || key.code == Qt::Key_Enter;
}

// Shift, Ctrl and the like pressed alone: a scanner presses Shift for each
// capital, so they neither end a burst nor belong to it.
bool isModifier(const ScanDetector::Key &key)
{
    return (key.code >= Qt::Key_Shift && key.code <= Qt::Key_ScrollLock) || key.code == Qt::Key_AltGr;
}

// What a scanner may type: printable characters, no shortcuts, no repeats.
bool mayBeScanned(const ScanDetector::Key &key)
{
    return key.plain && !key.text.isEmpty() && key.text.at(0).isPrint();
}

} // namespace

ScanDetector::Step ScanDetector::press(const Key &key, qint64 atMs)
{
    if (isModifier(key))
        return Step::Pass;
    const bool inTime = holding() && atMs >= m_lastMs && atMs - m_lastMs <= scannerGapMs;
    if (isEnter(key)) {
        if (!holding())
            return Step::Pass;
        m_scannedCode = parsePieceCode(m_typed);
        if (!m_scannedCode)
            m_scannedCode = parsePieceCode(m_pressed);
        const bool scanned = inTime && key.plain && (m_scannedCode || m_typed.size() >= leastScanChars);
        m_scannedText = scanned ? m_typed : QString();
        if (!scanned)
            m_scannedCode.reset();
        reset();
        return scanned ? Step::Scanned : Step::Release;
    }
    if (!mayBeScanned(key) || (holding() && m_typed.size() >= mostScanChars)) {
        if (!holding())
            return Step::Pass;
        reset();
        return Step::Release;
    }
    if (!holding()) {
        add(key, atMs);
        return Step::Hold;
    }
    if (!inTime) {
        reset();
        add(key, atMs);
        return Step::ReleaseThenHold;
    }
    add(key, atMs);
    return Step::Hold;
}

bool ScanDetector::wouldTake(const Key &key) const
{
    return isEnter(key) ? holding() : mayBeScanned(key);
}

bool ScanDetector::expire()
{
    if (!holding())
        return false;
    reset();
    return true;
}

void ScanDetector::add(const Key &key, qint64 atMs)
{
    ++m_keys;
    m_lastMs = atMs;
    m_typed += key.text;
    m_pressed += latinOnSameKeys(key);
}

void ScanDetector::reset()
{
    m_keys = 0;
    m_typed.clear();
    m_pressed.clear();
}
