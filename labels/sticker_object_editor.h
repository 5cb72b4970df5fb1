#pragma once

#include "labels/sticker_template.h"

#include <QWidget>

class OperatorMessages;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The editors of one object, sized for a gloved finger: its text with a
// chooser that inserts a field and says what each field holds, its position
// and size, its font size, bold and alignment.
class StickerObjectEditor : public QWidget
{
    Q_OBJECT
public:
    explicit StickerObjectEditor(OperatorMessages &messages, QWidget *parent = nullptr);

    // Fills the editors; filling them is not an edit.
    void showObject(const StickerObject &object);

signals:
    // The object as edited. Edits of one editor in a row share the merge key,
    // so the keystrokes of a text are undone together.
    void edited(const StickerObject &changed, const QString &mergeKey);

private:
    void buildControls();
    void connectEditors();
    void insertField(int chooserIndex);
    void explainFields();
    void emitEdit(const QString &editor);

    OperatorMessages &m_messages;
    StickerObject m_object;

    QLineEdit *m_text = nullptr;
    QComboBox *m_fieldChooser = nullptr;
    QLabel *m_fieldNotes = nullptr;
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QSpinBox *m_fontSize = nullptr;
    QPushButton *m_bold = nullptr;
    QComboBox *m_horizontal = nullptr;
    QComboBox *m_vertical = nullptr;
};
