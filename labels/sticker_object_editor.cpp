/*
 * Lets the installer edit one sticker object and reports a change as a whole object. Controls are
 * built first and connected after, so building them reports nothing. showObject stores the object
 * and fills the editors with their signals blocked; from then on a change in an editor runs
 * emitEdit, which lays the editor values over the stored object, stores the result and emits it
 * with a merge key. Picking a field in the chooser inserts text and so takes the same route
 * through the text editor's own signal.
 */
#include "labels/sticker_object_editor.h"

#include "core/handler_guard.h"
#include "core/number_format.h"
#include "labels/sticker_designer_controls.h"
#include "labels/sticker_fields.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <vector>

namespace {

// Millimetres in the station's number format (decimal comma whatever the
// machine's locale), typed or stepped in half millimetres.
class MillimetreBox : public QDoubleSpinBox
{
public:
    MillimetreBox(const QString &name, double minimum)
    {
        setObjectName(name);
        setRange(minimum, 1000);
        setDecimals(1);
        setSingleStep(0.5);
        setSuffix(QStringLiteral(" мм"));
    }

protected:
    QString textFromValue(double value) const override { return NumberFormat::fixed(value, decimals()); }

    double valueFromText(const QString &text) const override
    {
        try {
            return double(NumberFormat::parseReal(withoutSuffix(text)));
        } catch (const StationError &) {
            // Text that does not parse leaves the value as it was instead of resetting it.
            return value();
        }
    }

    QValidator::State validate(QString &text, int &) const override
    {
        const QString number = withoutSuffix(text);
        if (number.isEmpty())
            return QValidator::Intermediate;
        try {
            const double typed = double(NumberFormat::parseReal(number));
            // Out of range counts as unfinished rather than refused: with a minimum of 0.5, typing
            // "0,5" passes through "0", which must not be blocked.
            return typed >= minimum() && typed <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
        } catch (const StationError &) {
            // A half-typed number such as "12," is still on its way.
            return number.endsWith(u',') ? QValidator::Intermediate : QValidator::Invalid;
        }
    }

private:
    QString withoutSuffix(QString text) const
    {
        if (text.endsWith(suffix()))
            text.chop(suffix().size());
        return text.trimmed();
    }
};

QLabel *captionFor(const QString &text, QWidget *editor)
{
    auto *label = new QLabel(text);
    label->setBuddy(editor);
    return label;
}

} // namespace

StickerObjectEditor::StickerObjectEditor(OperatorMessages &messages, QWidget *parent)
    : QWidget(parent), m_messages(messages)
{
    buildControls();
    connectEditors();
}

void StickerObjectEditor::buildControls()
{
    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("textEdit"));
    m_fieldChooser = touchComboBox(QStringLiteral("fieldChooser"));
    m_fieldChooser->setAccessibleName(QStringLiteral("Вставить поле"));
    // Entry 0 is a prompt without item data; insertField tells it from a field by that empty data
    // and returns to it after each pick.
    m_fieldChooser->addItem(QStringLiteral("Вставить поле…"));
    // The list shows the explanation, while the bare name rides along as item data for
    // insertField.
    for (const QString &field : stickerFieldNames())
        m_fieldChooser->addItem(fieldExplanation(field), field);
    // The long explanations show in the opened list; closed, the chooser
    // keeps a modest width.
    m_fieldChooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_fieldChooser->setMinimumContentsLength(14);
    m_fieldChooser->view()->setMinimumWidth(560);
    m_fieldNotes = new QLabel;
    m_fieldNotes->setObjectName(QStringLiteral("fieldNotes"));
    m_fieldNotes->setTextFormat(Qt::PlainText); // names out of the object's own text
    m_fieldNotes->setWordWrap(true);

    m_left = new MillimetreBox(QStringLiteral("leftBox"), 0);
    m_top = new MillimetreBox(QStringLiteral("topBox"), 0);
    // Sizes start at 0.5, unlike positions, so an object cannot be shrunk to nothing here.
    m_width = new MillimetreBox(QStringLiteral("widthBox"), 0.5);
    m_height = new MillimetreBox(QStringLiteral("heightBox"), 0.5);
    m_fontSize = new QSpinBox;
    m_fontSize->setObjectName(QStringLiteral("fontSizeBox"));
    m_fontSize->setRange(1, 200);
    m_fontSize->setSuffix(QStringLiteral(" px"));
    m_bold = touchButton(QStringLiteral("Жирный"), QStringLiteral("boldButton"));
    m_bold->setCheckable(true);
    m_horizontal = touchComboBox(QStringLiteral("horizontalAlignment"));
    // The order of the entries must match the values of HorizontalAlignment, and further down
    // those of VerticalAlignment: showObject and emitEdit cast between index and enum.
    m_horizontal->addItems({QStringLiteral("Влево"), QStringLiteral("По центру"), QStringLiteral("Вправо")});
    m_horizontal->setAccessibleName(QStringLiteral("Выравнивание по горизонтали"));
    m_vertical = touchComboBox(QStringLiteral("verticalAlignment"));
    m_vertical->addItems({QStringLiteral("Вверх"), QStringLiteral("По середине"), QStringLiteral("Вниз")});
    m_vertical->setAccessibleName(QStringLiteral("Выравнивание по вертикали"));
    for (QWidget *editor : std::initializer_list<QWidget *>{m_text, m_left, m_top, m_width, m_height, m_fontSize})
        editor->setMinimumHeight(touchSizePx);

    auto *textRow = new QHBoxLayout;
    textRow->addWidget(captionFor(QStringLiteral("Текст"), m_text));
    textRow->addWidget(m_text, 1);
    textRow->addWidget(m_fieldChooser);

    // Three groups a row, so that the editors fit a 1024 pixel wide screen.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    const auto place = [grid](int row, int column, const QString &caption, QAbstractSpinBox *box) {
        // Each group takes two grid columns, caption then box: group 2 lands in columns 4 and 5.
        grid->addWidget(captionFor(caption, box), row, 2 * column);
        grid->addWidget(withStepButtons(box, caption), row, 2 * column + 1);
    };
    place(0, 0, QStringLiteral("Слева"), m_left);
    place(0, 1, QStringLiteral("Сверху"), m_top);
    place(0, 2, QStringLiteral("Шрифт"), m_fontSize);
    grid->addWidget(m_bold, 0, 6);
    place(1, 0, QStringLiteral("Ширина"), m_width);
    place(1, 1, QStringLiteral("Высота"), m_height);
    auto *alignment = new QHBoxLayout;
    alignment->addWidget(m_horizontal);
    alignment->addWidget(m_vertical);
    grid->addLayout(alignment, 1, 4, 1, 3);
    // Column 7 holds nothing and takes the spare width, which keeps the groups together at the
    // left.
    grid->setColumnStretch(7, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(textRow);
    layout->addWidget(m_fieldNotes);
    layout->addLayout(grid);
}

void StickerObjectEditor::connectEditors()
{
    connectGuarded(m_text, &QLineEdit::textChanged, this, m_messages, [this](const QString &) {
        emitEdit(QStringLiteral("text"));
        explainFields();
    });
    // activated comes from a choice by the user, not from setCurrentIndex, so the reset inside
    // insertField does not call it again.
    connectGuarded(m_fieldChooser, &QComboBox::activated, this, m_messages, [this](int index) { insertField(index); });
    const QList<std::pair<QDoubleSpinBox *, QString>> boxes{{m_left, QStringLiteral("left")},
                                                            {m_top, QStringLiteral("top")},
                                                            {m_width, QStringLiteral("width")},
                                                            {m_height, QStringLiteral("height")}};
    for (const auto &[box, editor] : boxes) {
        // A copy: clang 14 cannot capture a structured binding.
        const QString key = editor;
        connectGuarded(box, &QDoubleSpinBox::valueChanged, this, m_messages, [this, key](double) { emitEdit(key); });
    }
    connectGuarded(m_fontSize, &QSpinBox::valueChanged, this, m_messages,
                   [this](int) { emitEdit(QStringLiteral("fontSize")); });
    // Bold and the alignments pass no editor name, so their merge key stays empty instead of
    // joining the edit to a run.
    connectGuarded(m_bold, &QPushButton::toggled, this, m_messages, [this](bool) { emitEdit(QString()); });
    for (QComboBox *box : {m_horizontal, m_vertical})
        connectGuarded(box, &QComboBox::currentIndexChanged, this, m_messages, [this](int) { emitEdit(QString()); });
}

void StickerObjectEditor::showObject(const StickerObject &object)
{
    // Kept whole, because emitEdit takes from it whatever the editors do not cover, such as the
    // name.
    m_object = object;
    const QList<QWidget *> editors{m_text,     m_left, m_top,        m_width,   m_height,
                                   m_fontSize, m_bold, m_horizontal, m_vertical};
    // Held until the function returns. An editor that signalled midway would run emitEdit while
    // later editors still show the previous object, and a mix of the two would be stored and
    // emitted.
    std::vector<QSignalBlocker> blockers;
    blockers.reserve(editors.size());
    for (QWidget *editor : editors)
        blockers.emplace_back(editor);
    // setText moves the cursor to the end, which would disturb typing when the same text comes
    // back.
    if (m_text->text() != object.text)
        m_text->setText(object.text);
    // Setting a box rewrites its text: not while the installer types in it.
    const auto show = [](auto *box, auto value) {
        if (box->value() != value)
            box->setValue(value);
    };
    show(m_left, object.leftMm);
    show(m_top, object.topMm);
    show(m_width, object.widthMm);
    show(m_height, object.heightMm);
    show(m_fontSize, object.font.pixelSize);
    m_bold->setChecked(object.font.bold);
    m_horizontal->setCurrentIndex(int(object.horizontal));
    m_vertical->setCurrentIndex(int(object.vertical));
    // The blocked text signal did not update the notes, so it is done here.
    explainFields();
}

void StickerObjectEditor::insertField(int chooserIndex)
{
    const QString field = m_fieldChooser->itemData(chooserIndex).toString();
    // Back to the prompt before anything else, so the closed chooser does not go on showing the
    // last field, and picking the prompt itself changes nothing.
    m_fieldChooser->setCurrentIndex(0);
    if (field.isEmpty())
        return;
    // Inserted where the cursor stands, as typed: the text's edit handler
    // takes it from here.
    m_text->insert(u'[' + field + u']');
    m_text->setFocus();
}

void StickerObjectEditor::explainFields()
{
    const QStringList fields = referencedFields(m_text->text());
    if (fields.isEmpty()) {
        m_fieldNotes->setText(QStringLiteral("Без полей: текст печатается как написан."));
        return;
    }
    QStringList notes;
    for (const QString &field : fields)
        notes << fieldExplanation(field);
    // A field repeated in the text, even in another case, gives equal lines, as fieldExplanation
    // upper-cases known names; one of them is kept.
    notes.removeDuplicates();
    m_fieldNotes->setText(notes.join(QStringLiteral("; ")));
}

void StickerObjectEditor::emitEdit(const QString &editor)
{
    StickerObject changed = m_object;
    changed.text = m_text->text();
    changed.leftMm = m_left->value();
    changed.topMm = m_top->value();
    changed.widthMm = m_width->value();
    changed.heightMm = m_height->value();
    changed.font.pixelSize = m_fontSize->value();
    changed.font.bold = m_bold->isChecked();
    changed.horizontal = HorizontalAlignment(m_horizontal->currentIndex());
    changed.vertical = VerticalAlignment(m_vertical->currentIndex());
    // Stored before the signal goes out, so a receiver that calls showObject in turn has the last
    // word, and the next edit builds on the current state.
    m_object = changed;
    // For an object named "Memo1" the left box gives "left:Memo1": its moves share a key, while
    // another editor or an object of another name gets its own.
    emit edited(changed, editor.isEmpty() ? QString() : editor + u':' + changed.name);
}
