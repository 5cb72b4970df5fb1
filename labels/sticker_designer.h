#pragma once

#include "labels/sticker_draft.h"
#include "labels/sticker_placement.h"
#include "labels/sticker_row.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QListWidget;
class QMessageBox;
class QPushButton;
class StickerDesignCanvas;
class StickerObjectEditor;
class StickerReport;

// The sticker designer: the template's objects listed by what they show, the
// sticker as it prints with the objects to drag and resize, the editors of
// the chosen object, and warnings for what would print cut or not at all.
// Edits stay in the designer until Save: printing goes on with the report's
// template meanwhile. Closing with unsaved edits asks first.
// coordinatesId is the current position's: its label rows are offered for the
// preview beside the samples (empty: no position is current, the samples
// alone).
class StickerDesigner : public QDialog
{
    Q_OBJECT
public:
    StickerDesigner(StickerReport &report, const QString &coordinatesId, QWidget *parent = nullptr);

    void selectObject(const QString &name);
    const StickerTemplate &draft() const { return m_draft.current(); }
    const QList<PlacementWarning> &warnings() const { return m_warnings; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct PreviewData
    {
        QString caption;
        StickerRow row;
    };

    QWidget *buildObjectColumn();
    QLayout *buildButtonRow();
    void connectControls();
    void loadPreviewData(const QString &coordinatesId);
    void fillObjectList();
    QString selectedName() const;
    const StickerRow &previewRow() const;
    void applyEdit(const StickerObject &changed, const QString &mergeKey);
    void refresh();
    void moveOntoSticker();
    void undo();
    bool save();
    void showStatus(const QString &text, bool problem);
    // Asks whether to save before closing; the window stays open meanwhile
    // and nothing waits for the answer.
    void askBeforeClosing();
    bool mayClose() const { return m_closeDecided || !m_draft.isModified(); }

    StickerReport &m_report;
    StickerDraft m_draft;
    QList<PreviewData> m_previewData;
    QList<PlacementWarning> m_warnings;
    // Where the preview data came from, shown while nothing is wrong.
    QString m_notice;
    bool m_closeDecided = false;

    QListWidget *m_objects = nullptr;
    QComboBox *m_data = nullptr;
    StickerDesignCanvas *m_canvas = nullptr;
    StickerObjectEditor *m_editor = nullptr;
    QLabel *m_warningText = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_moveOnto = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    QPointer<QMessageBox> m_question;
};

// Shows the designer on the station's report over parent and returns at once:
// it blocks the operator's other windows, never the caller (whose pause, the
// poll and the automatic cycle go on). It deletes itself when closed.
StickerDesigner *openStickerDesigner(StickerReport &report, const QString &coordinatesId, QWidget *parent);
