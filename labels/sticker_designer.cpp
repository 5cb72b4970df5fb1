#include "labels/sticker_designer.h"

#include "core/handler_guard.h"
#include "core/operator_messages.h"
#include "core/station_error.h"
#include "dialogs/glove_touch.h"
#include "labels/default_template.h"
#include "labels/sticker_design_canvas.h"
#include "labels/sticker_designer_controls.h"
#include "labels/sticker_fields.h"
#include "labels/sticker_layout.h"
#include "labels/sticker_object_editor.h"
#include "labels/sticker_piece.h"
#include "labels/sticker_renderer.h"
#include "labels/sticker_report.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScroller>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A position as the job import leaves it, for when none is current, with
// the piece code a sticker of this station carries.
StickerRow sampleRow(const QString &remnantMarker, const QString &pieceText)
{
    return {{pieceField(), pieceText},
            {QStringLiteral("STICKERSID"), QStringLiteral("1")},
            {QStringLiteral("COORDINATESID"), QStringLiteral("1")},
            {QStringLiteral("POLE01"), QStringLiteral("1200")},
            {QStringLiteral("POLE02"), QStringLiteral("800")},
            {QStringLiteral("POLE03"), QStringLiteral("123456")},
            {QStringLiteral("POLE04"), QStringLiteral("7")},
            {QStringLiteral("POLE07"), QStringLiteral("4LAM4")},
            {QStringLiteral("POLE08"), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))},
            {QStringLiteral("POLE12"), remnantMarker}};
}

// Read at arm's length by an installer at the machine.
constexpr int designerFontPx = 16;
// Enough warning lines to read without pushing the sticker off a small screen.
constexpr int shownWarnings = 3;

const QString designerTitle = QStringLiteral("Редактор этикетки");

// Through the palette, not a style sheet: a style sheet drops the designer's
// larger font from the label.
void showInRed(QLabel *label, bool red)
{
    // Starts from the parent's palette because the label's own may still be red from an earlier
    // call; this is how red == false brings back the normal colour.
    QPalette palette = label->parentWidget() ? label->parentWidget()->palette() : label->palette();
    if (red)
        palette.setColor(QPalette::WindowText, QColor(0xb0, 0, 0));
    label->setPalette(palette);
}

} // namespace

StickerDesigner::StickerDesigner(StickerReport &report, const QString &coordinatesId, QWidget *parent)
    : QDialog(parent), m_report(report),
      m_draft(report.stickerTemplate() ? *report.stickerTemplate() : defaultStickerTemplate())
{
    setWindowTitle(designerTitle);
    QFont designerFont = font();
    designerFont.setPixelSize(designerFontPx);
    setFont(designerFont);

    m_canvas = new StickerDesignCanvas(report.messages());
    m_canvas->setObjectName(QStringLiteral("stickerCanvas"));
    m_editor = new StickerObjectEditor(report.messages());
    m_editor->setObjectName(QStringLiteral("objectEditor"));
    m_warningText = new QLabel;
    m_warningText->setObjectName(QStringLiteral("warnings"));
    m_warningText->setTextFormat(Qt::PlainText); // object names and texts of the template file
    m_warningText->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(buildObjectColumn());
    top->addWidget(m_canvas, 1);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addLayout(top, 1);
    layout->addWidget(m_editor);
    layout->addWidget(m_warningText);
    layout->addLayout(buildButtonRow());
    // Below 1024 x 768 the designer does not fit: it scrolls rather than
    // squeeze or cut its controls.
    auto *scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("designerScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(content);
    sizeScrollBarsForGloves(scroller);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroller);

    loadPreviewData(coordinatesId);
    connectControls();
    fillObjectList();
    m_objects->setCurrentRow(0);
    refresh();
}

// Creates m_objects and m_data, which the loading, connecting and refreshing steps use without a
// check.
QWidget *StickerDesigner::buildObjectColumn()
{
    m_objects = new QListWidget;
    m_objects->setObjectName(QStringLiteral("objectList"));
    giveTouchRows(m_objects);
    // Long texts end in "…" rather than widen the list; a finger drags the
    // list up and down.
    m_objects->setTextElideMode(Qt::ElideRight);
    m_objects->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScroller::grabGesture(m_objects->viewport(), QScroller::LeftMouseButtonGesture);
    m_data = touchComboBox(QStringLiteral("previewData"));

    auto *column = new QWidget;
    // Wide enough for "Текущая позиция, этикетка 1" in the closed chooser.
    column->setFixedWidth(290);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *objectsCaption = new QLabel(QStringLiteral("Объекты этикетки"));
    objectsCaption->setBuddy(m_objects);
    auto *dataCaption = new QLabel(QStringLiteral("Данные для просмотра"));
    dataCaption->setBuddy(m_data);
    layout->addWidget(objectsCaption);
    layout->addWidget(m_objects, 1);
    layout->addWidget(dataCaption);
    layout->addWidget(m_data);
    return column;
}

QLayout *StickerDesigner::buildButtonRow()
{
    m_undo = touchButton(QStringLiteral("Отменить"), QStringLiteral("undoButton"));
    m_undo->setShortcut(QKeySequence::Undo);
    m_moveOnto = touchButton(QStringLiteral("На этикетку"), QStringLiteral("moveOntoStickerButton"));
    m_moveOnto->setToolTip(QStringLiteral("Передвинуть объект в область печати"));
    m_save = touchButton(QStringLiteral("Сохранить"), QStringLiteral("saveButton"));
    m_close = touchButton(QStringLiteral("Закрыть"), QStringLiteral("closeButton"));
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setTextFormat(Qt::PlainText); // file paths and the disk's errors
    m_status->setWordWrap(true);
    for (QPushButton *button : {m_undo, m_moveOnto, m_save, m_close})
        button->setMinimumWidth(130);

    auto *row = new QHBoxLayout;
    row->addWidget(m_undo);
    row->addWidget(m_moveOnto);
    row->addWidget(m_status, 1);
    row->addWidget(m_save);
    row->addWidget(m_close);
    return row;
}

void StickerDesigner::connectControls()
{
    OperatorMessages &messages = m_report.messages();
    connectGuarded(m_objects, &QListWidget::currentRowChanged, this, messages, [this](int) { refresh(); });
    connectGuarded(m_data, &QComboBox::currentIndexChanged, this, messages, [this](int) { refresh(); });
    connectGuarded(m_editor, &StickerObjectEditor::edited, this, messages,
                   [this](const StickerObject &changed, const QString &mergeKey) { applyEdit(changed, mergeKey); });
    connectGuarded(m_canvas, &StickerDesignCanvas::objectPicked, this, messages,
                   [this](const QString &name) { selectObject(name); });
    // Each step of a drag reaches the draft under one merge key, "drag:" plus the object's name.
    // dragEnded closes the step there, because the next drag of the same object brings the same
    // key again.
    connectGuarded(m_canvas, &StickerDesignCanvas::objectDragged, this, messages, [this](const StickerObject &changed) {
        applyEdit(changed, QStringLiteral("drag:") + changed.name);
    });
    connectGuarded(m_canvas, &StickerDesignCanvas::dragEnded, this, messages, [this] { m_draft.closeStep(); });
    connectGuarded(m_undo, &QPushButton::clicked, this, messages, [this] { undo(); });
    connectGuarded(m_moveOnto, &QPushButton::clicked, this, messages, [this] { moveOntoSticker(); });
    connectGuarded(m_save, &QPushButton::clicked, this, messages, [this] { save(); });
    connectGuarded(m_close, &QPushButton::clicked, this, messages, [this] { close(); });
}

void StickerDesigner::loadPreviewData(const QString &coordinatesId)
{
    QList<StickerRow> rows;
    QString notice;
    if (coordinatesId.isEmpty()) {
        notice = QStringLiteral("Нет текущей позиции: показан образец.");
    } else {
        try {
            rows = m_report.labelRows(coordinatesId, m_draft.current());
            if (rows.isEmpty())
                notice = QStringLiteral("У текущей позиции нет строк этикетки: показан образец.");
        } catch (const StationError &error) {
            notice = QStringLiteral("Строки этикетки текущей позиции не прочитаны (") + error.message() +
                     QStringLiteral("): показан образец.");
        }
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_previewData << PreviewData{QStringLiteral("Текущая позиция, этикетка %1").arg(i + 1), rows.at(i)};
    const QString samplePiece = m_report.pieceText(7);
    m_previewData << PreviewData{QStringLiteral("Образец"), sampleRow(QString(), samplePiece)}
                  << PreviewData{QStringLiteral("Образец остатка"), sampleRow(QStringLiteral("$"), samplePiece)};
    for (const PreviewData &data : m_previewData)
        m_data->addItem(data.caption);
    m_notice = notice;
    showStatus(notice, false);
}

// Each object by what it shows, with its name and text under it; objects
// with a warning are marked. The entries are rewritten in place, so the list
// keeps its scroll position while an object is typed in or dragged.
void StickerDesigner::fillObjectList()
{
    // The pointers lead into the draft and hold only while it is unchanged, which is the case to
    // the end of this method. Objects of all bands are listed, while the canvas outlines those of
    // the data band alone.
    QList<const StickerObject *> objects;
    for (const StickerBand &band : m_draft.current().bands) {
        for (const StickerObject &item : band.objects)
            objects << &item;
    }
    // clear() and addItem() can change the current row, and the signal would start refresh() again
    // from inside refresh(), which calls this method.
    const QSignalBlocker blocker(m_objects);
    // Rebuilt only when the number of objects differs; otherwise the entries stay, and with them
    // the current row.
    if (m_objects->count() != objects.size()) {
        m_objects->clear();
        for (qsizetype i = 0; i < objects.size(); ++i)
            m_objects->addItem(QString());
    }
    for (int row = 0; row < m_objects->count(); ++row) {
        const StickerObject &item = *objects.at(row);
        const bool flagged = std::any_of(m_warnings.cbegin(), m_warnings.cend(),
                                         [&item](const PlacementWarning &w) { return w.object == item.name; });
        QListWidgetItem *entry = m_objects->item(row);
        entry->setText((flagged ? QStringLiteral("⚠ ") : QString()) + objectCaption(item) + u'\n' + item.name +
                       QStringLiteral(": ") + item.text.simplified());
        // The visible text carries a caption, a warning mark and the object's text, so the bare
        // name is stored separately for selectedName() and selectObject().
        entry->setData(Qt::UserRole, item.name);
        entry->setForeground(flagged ? QColor(0xb0, 0, 0) : palette().color(QPalette::Text));
    }
}

QString StickerDesigner::selectedName() const
{
    const QListWidgetItem *item = m_objects->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Changing the row sends currentRowChanged and so runs refresh() before this returns; the canvas
// has the new selection by the time its press handling continues. A name not in the list changes
// nothing.
void StickerDesigner::selectObject(const QString &name)
{
    for (int row = 0; row < m_objects->count(); ++row) {
        if (m_objects->item(row)->data(Qt::UserRole).toString() == name)
            m_objects->setCurrentRow(row);
    }
}

const StickerRow &StickerDesigner::previewRow() const
{
    // An index of -1, meaning no choice, becomes 0. The upper bound stays valid because the list
    // holds at least the samples.
    const qsizetype index = qBound(qsizetype(0), qsizetype(m_data->currentIndex()), m_previewData.size() - 1);
    return m_previewData.at(index).row;
}

// The way into the draft for typed edits, drags and moveOntoSticker(). The draft has to change
// first, as refresh() shows whatever it holds.
void StickerDesigner::applyEdit(const StickerObject &changed, const QString &mergeKey)
{
    m_draft.changeObject(changed, mergeKey);
    refresh();
}

void StickerDesigner::undo()
{
    m_draft.undo();
    refresh();
}

void StickerDesigner::refresh()
{
    const StickerTemplate &current = m_draft.current();
    m_warnings = checkPlacement(current, previewRow());
    fillObjectList();
    const QString selected = selectedName();
    QStringList flagged;
    bool selectedOffSticker = false;
    QStringList lines;
    for (const PlacementWarning &warning : m_warnings) {
        flagged << warning.object;
        if (warning.object == selected && (warning.kind == PlacementWarning::Kind::PastPrintableEdge ||
                                           warning.kind == PlacementWarning::Kind::OutsideSticker))
            selectedOffSticker = true;
        if (lines.size() < shownWarnings)
            lines << QStringLiteral("⚠ ") + warning.text;
    }
    if (m_warnings.size() > shownWarnings)
        lines << QStringLiteral("… и ещё %1 (отмечены в списке объектов)").arg(m_warnings.size() - shownWarnings);
    m_warningText->setText(lines.isEmpty() ? QStringLiteral("Всё помещается на этикетку.") : lines.join(u'\n'));
    showInRed(m_warningText, !lines.isEmpty());

    m_canvas->showSticker(current, previewRow(), selected, flagged);
    if (const StickerObject *item = current.object(selected))
        m_editor->showObject(*item);
    m_undo->setEnabled(m_draft.canUndo());
    m_moveOnto->setEnabled(selectedOffSticker);
    setWindowTitle(m_draft.isModified() ? designerTitle + QStringLiteral(" (не сохранено)") : designerTitle);
    try {
        validateStickerTemplate(current);
        if (m_status->property("problem").toBool())
            showStatus(m_notice, false);
    } catch (const StationError &error) {
        // Shown beside the editors while the installer types; printing keeps
        // the report's template, and Save refuses this one.
        showStatus(error.message(), true);
    }
}

// Brings the chosen object's ink inside the printable area by the shortest
// way, for an object dragged or loaded off the sticker.
void StickerDesigner::moveOntoSticker()
{
    const StickerTemplate &current = m_draft.current();
    const StickerObject *item = current.object(selectedName());
    if (!item)
        return;
    const StickerBand *title = current.band(StickerBand::Kind::ReportTitle);
    // In the data band's millimetres, as object positions are: the area begins above the band by
    // the title's height.
    const QRectF printable(0, -(title ? title->heightMm : 0), current.page.printableWidthMm(),
                           current.page.printableHeightMm());
    // Measures the text with its fields filled from the preview row, so the result depends on the
    // row chosen there. The ink may be smaller or larger than the object's box.
    const QRectF inked = inkedAreaMm(PlacedObject{item, expandFields(item->text, previewRow()), item->font, {}});
    // With an area of 0 to 60, ink from 50 to 70 moves by -10 and ink from -5 to 20 by +5. Ink
    // from 10 to 90 is too long to fit: the larger of -30 and -10 wins, so it starts at the area's
    // edge and runs over at the far end.
    const auto shift = [](double start, double end, double areaStart, double areaEnd) {
        if (end > areaEnd)
            return std::max(areaEnd - end, areaStart - start);
        return start < areaStart ? areaStart - start : 0.0;
    };
    StickerObject moved = *item;
    // The shift found for the ink is applied to the box. Positions stop at 0, as they do in a
    // canvas drag, even where the printable area begins higher because of a title.
    moved.leftMm =
        std::max(0.0, item->leftMm + shift(inked.left(), inked.right(), printable.left(), printable.right()));
    moved.topMm = std::max(0.0, item->topMm + shift(inked.top(), inked.bottom(), printable.top(), printable.bottom()));
    applyEdit(moved, QString());
}

// Returns false when the report refuses the template or cannot store it; the draft then stays
// marked as modified, and the closing question uses the result to keep the window open.
bool StickerDesigner::save()
{
    try {
        m_report.saveTemplate(m_draft.current());
    } catch (const StationError &error) {
        showStatus(QStringLiteral("Не сохранено: ") + error.message(), true);
        return false;
    }
    // Only after the report has taken the template, and before refresh(), which drops the unsaved
    // mark from the title.
    m_draft.markSaved();
    refresh();
    return true;
}

void StickerDesigner::showStatus(const QString &text, bool problem)
{
    // refresh() reads this property to tell a problem from a plain notice, so status texts have to
    // be set through this method.
    m_status->setProperty("problem", problem);
    showInRed(m_status, problem);
    m_status->setText(text);
}

void StickerDesigner::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        // Ignored before the question is asked and outside the guard, so the window stays open
        // even if asking fails.
        event->ignore();
        runGuarded(m_report.messages(), [this] { askBeforeClosing(); });
        return;
    }
    QDialog::closeEvent(event);
}

void StickerDesigner::reject()
{
    // Escape and the title bar's cross come here as well as Close.
    if (!mayClose()) {
        runGuarded(m_report.messages(), [this] { askBeforeClosing(); });
        return;
    }
    QDialog::reject();
}

void StickerDesigner::askBeforeClosing()
{
    // One question at a time: a further attempt to close brings the open one to the front.
    if (m_question) {
        m_question->raise();
        return;
    }
    m_question = new QMessageBox(QMessageBox::Question, designerTitle,
                                 QStringLiteral("Изменения этикетки не сохранены. Сохранить их перед закрытием?"),
                                 QMessageBox::NoButton, this);
    m_question->setObjectName(QStringLiteral("unsavedEditsQuestion"));
    m_question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *saveButton = m_question->addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
    QPushButton *discardButton = m_question->addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton *cancelButton = m_question->addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    m_question->setDefaultButton(saveButton);
    // Escape in the question counts as "Отмена", which leaves the designer open with its edits.
    m_question->setEscapeButton(cancelButton);
    for (QPushButton *button : {saveButton, discardButton, cancelButton})
        button->setMinimumSize(150, touchSizePx);
    connectGuarded(m_question.data(), &QMessageBox::buttonClicked, this, m_report.messages(),
                   [this, saveButton, discardButton](QAbstractButton *clicked) {
                       // The box can outlive this handler for a moment. Forgetting it now lets the
                       // next attempt to close ask afresh, for instance after a failed save.
                       m_question = nullptr;
                       // When saving fails the designer stays open, with the reason in its status
                       // line.
                       if (clicked == saveButton && !save())
                           return;
                       if (clicked != saveButton && clicked != discardButton)
                           return;
                       // Has to be set before close(), which runs through closeEvent() and its
                       // check again. After "Не сохранять" the draft still holds unsaved edits,
                       // and without the decision the same question would return.
                       m_closeDecided = true;
                       close();
                   });
    // open(), not exec(): the question must not hold whatever handler the
    // close arrived in (a click is often handled inside a command pause).
    m_question->open();
}

StickerDesigner *openStickerDesigner(StickerReport &report, const QString &coordinatesId, QWidget *parent)
{
    // A window of its own, not the opener's child: a child window takes the
    // opener's style sheet (the settings window's wide glove buttons and
    // check boxes), which made the designer wider than a 1024 pixel screen.
    // It still goes with the opener, whose report it works on.
    auto *designer = new StickerDesigner(report, coordinatesId, nullptr);
    designer->setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        QObject::connect(parent, &QObject::destroyed, designer, [designer] { delete designer; });
    // Modal for the operator, but shown, not run: exec() would hold whatever
    // handler opened it (a click is often handled inside a command
    // sequence's pause) until the window closes.
    designer->setWindowModality(Qt::ApplicationModal);
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen->availableGeometry().size();
    const QSize preferred(1280, 860);
    if (room.width() < preferred.width() || room.height() < preferred.height()) {
        // On a small screen the designer takes all of it.
        designer->showMaximized();
    } else {
        designer->resize(preferred);
        designer->show();
    }
    return designer;
}
