#pragma once

#include "labels/sticker_row.h"
#include "labels/sticker_template.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class StickerReport;

// The sticker designer: the template's objects with their text, position,
// size, font size, bold and alignment, and a preview of the whole data band
// with the label's edge marked. Every edit goes to the report at once, so
// the next sticker printed uses it; Save writes the template file.
// coordinatesId is the current position's: its label rows are offered for the
// preview beside the samples (empty: the samples alone).
class StickerDesigner : public QDialog
{
    Q_OBJECT
public:
    StickerDesigner(StickerReport &report, const QString &coordinatesId, QWidget *parent = nullptr);

    // The preview as shown: band, label edge and selected object marked.
    const QImage &previewImage() const { return m_preview; }
    void selectObject(const QString &name);

private:
    struct PreviewData
    {
        QString caption;
        StickerRow row;
    };

    void buildControls();
    void loadPreviewData(const QString &coordinatesId);
    void showSelectedObject();
    void applyEdit();
    void refreshPreview();
    void showStatus(const QString &text, bool problem);
    void save();
    StickerObject *selectedObject();

    StickerReport &m_report;
    StickerTemplate m_template;
    QList<PreviewData> m_previewData;
    QImage m_preview;

    QListWidget *m_objects = nullptr;
    QLineEdit *m_text = nullptr;
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QSpinBox *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr;
    QComboBox *m_horizontal = nullptr;
    QComboBox *m_vertical = nullptr;
    QComboBox *m_data = nullptr;
    QLabel *m_previewLabel = nullptr;
    QLabel *m_status = nullptr;
};

// Shows the designer on the station's report over parent and returns at once:
// it blocks the operator's other windows, never the caller (whose pause, the
// poll and the automatic cycle go on). It deletes itself when closed.
StickerDesigner *openStickerDesigner(StickerReport &report, const QString &coordinatesId, QWidget *parent);
