#include "labels/sticker_draft.h"

#include "core/station_error.h"

StickerDraft::StickerDraft(const StickerTemplate &start) : m_saved(start), m_current(start) {}

void StickerDraft::changeObject(const StickerObject &changed, const QString &mergeKey)
{
    StickerObject *item = m_current.object(changed.name);
    if (!item)
        throw StationError(QStringLiteral("в шаблоне нет объекта «") + changed.name + u'»');
    if (*item == changed)
        return;
    if (mergeKey.isEmpty() || mergeKey != m_openStep)
        m_undo.append(m_current);
    m_openStep = mergeKey;
    // The undo copy shares the template's lists until one side writes: the
    // object is looked up again so that the write detaches from the copy.
    *m_current.object(changed.name) = changed;
}

void StickerDraft::undo()
{
    if (m_undo.isEmpty())
        return;
    m_current = m_undo.takeLast();
    m_openStep.clear();
}
