#pragma once

#include "labels/sticker_template.h"

#include <QList>
#include <QString>

// The designer's working copy of the template. Printing keeps the report's
// template until the draft is saved, so a half-done layout never reaches a
// sticker. Each edit can be undone; a run of edits with the same merge key
// (the keystrokes of one text, the moves of one drag) is one undo step.
class StickerDraft
{
public:
    explicit StickerDraft(const StickerTemplate &start);

    const StickerTemplate &current() const { return m_current; }
    // Differs from what was last saved (or opened).
    bool isModified() const { return m_current != m_saved; }

    // Replaces the object of the same name. An empty merge key always starts
    // a new undo step; a change that alters nothing is not an edit.
    void changeObject(const StickerObject &changed, const QString &mergeKey = QString());
    // The next edit starts a new undo step whatever its merge key.
    void closeStep() { m_openStep.clear(); }

    bool canUndo() const { return !m_undo.isEmpty(); }
    void undo();

    void markSaved() { m_saved = m_current; }

private:
    StickerTemplate m_saved;
    StickerTemplate m_current;
    QList<StickerTemplate> m_undo;
    QString m_openStep;
};
