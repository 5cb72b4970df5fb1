#include "labels/sticker_designer.h"

#include "core/handler_guard.h"
#include "core/operator_messages.h"
#include "core/station_error.h"
#include "labels/default_template.h"
#include "labels/sticker_renderer.h"
#include "labels/sticker_report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <vector>

namespace {

// About 7 screen pixels per millimetre: the 13 px texts stay readable.
constexpr int previewDpi = 180;

StickerRow sampleRow(const QString &remnantMarker)
{
    return {{QStringLiteral("STICKERSID"), QStringLiteral("1")},
            {QStringLiteral("COORDINATESID"), QStringLiteral("1")},
            {QStringLiteral("POLE01"), QStringLiteral("1200")},
            {QStringLiteral("POLE02"), QStringLiteral("800")},
            {QStringLiteral("POLE03"), QStringLiteral("123456")},
            {QStringLiteral("POLE04"), QStringLiteral("7")},
            {QStringLiteral("POLE07"), QStringLiteral("4LAM4")},
            {QStringLiteral("POLE08"), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))},
            {QStringLiteral("POLE12"), remnantMarker}};
}

QDoubleSpinBox *millimetreBox(const QString &name, double minimum)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setRange(minimum, 1000);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" мм"));
    return box;
}

} // namespace

StickerDesigner::StickerDesigner(StickerReport &report, const QString &coordinatesId, QWidget *parent)
    : QDialog(parent), m_report(report),
      m_template(report.stickerTemplate() ? *report.stickerTemplate() : defaultStickerTemplate())
{
    setWindowTitle(QStringLiteral("Редактор этикетки"));
    buildControls();
    loadPreviewData(coordinatesId);
    for (const StickerBand &band : m_template.bands) {
        for (const StickerObject &item : band.objects)
            m_objects->addItem(item.name);
    }
    m_objects->setCurrentRow(0);
    showSelectedObject();
    refreshPreview();
}

void StickerDesigner::buildControls()
{
    m_objects = new QListWidget;
    m_objects->setObjectName(QStringLiteral("objects"));
    m_objects->setMaximumWidth(160);

    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("text"));
    m_left = millimetreBox(QStringLiteral("left"), 0);
    m_top = millimetreBox(QStringLiteral("top"), 0);
    m_width = millimetreBox(QStringLiteral("width"), 0.5);
    m_height = millimetreBox(QStringLiteral("height"), 0.5);
    m_fontSize = new QSpinBox;
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    m_fontSize->setRange(1, 200);
    m_fontSize->setSuffix(QStringLiteral(" px"));
    m_bold = new QCheckBox(QStringLiteral("Жирный"));
    m_bold->setObjectName(QStringLiteral("bold"));
    m_horizontal = new QComboBox;
    m_horizontal->setObjectName(QStringLiteral("horizontal"));
    m_horizontal->addItems({QStringLiteral("Слева"), QStringLiteral("По центру"), QStringLiteral("Справа")});
    m_vertical = new QComboBox;
    m_vertical->setObjectName(QStringLiteral("vertical"));
    m_vertical->addItems({QStringLiteral("Сверху"), QStringLiteral("По центру"), QStringLiteral("Снизу")});

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Текст"), m_text);
    form->addRow(QStringLiteral("Слева"), m_left);
    form->addRow(QStringLiteral("Сверху"), m_top);
    form->addRow(QStringLiteral("Ширина"), m_width);
    form->addRow(QStringLiteral("Высота"), m_height);
    form->addRow(QStringLiteral("Шрифт"), m_fontSize);
    form->addRow(QString(), m_bold);
    form->addRow(QStringLiteral("По горизонтали"), m_horizontal);
    form->addRow(QStringLiteral("По вертикали"), m_vertical);

    m_data = new QComboBox;
    m_data->setObjectName(QStringLiteral("previewData"));
    m_previewLabel = new QLabel;
    m_previewLabel->setObjectName(QStringLiteral("preview"));
    m_previewLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));

    auto *buttons = new QDialogButtonBox;
    QPushButton *saveButton = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::ActionRole);
    saveButton->setObjectName(QStringLiteral("save"));
    QPushButton *closeButton = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);

    auto *editors = new QVBoxLayout;
    editors->addLayout(form);
    editors->addWidget(new QLabel(QStringLiteral("Данные для просмотра")));
    editors->addWidget(m_data);
    editors->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(m_objects);
    top->addLayout(editors);
    top->addWidget(m_previewLabel, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);

    OperatorMessages &messages = m_report.messages();
    const auto edit = [this] { applyEdit(); };
    connectGuarded(m_objects, &QListWidget::currentRowChanged, this, messages, [this](int) {
        showSelectedObject();
        refreshPreview();
    });
    connectGuarded(m_text, &QLineEdit::textChanged, this, messages, [edit](const QString &) { edit(); });
    for (QDoubleSpinBox *box : {m_left, m_top, m_width, m_height})
        connectGuarded(box, &QDoubleSpinBox::valueChanged, this, messages, [edit](double) { edit(); });
    connectGuarded(m_fontSize, &QSpinBox::valueChanged, this, messages, [edit](int) { edit(); });
    connectGuarded(m_bold, &QCheckBox::toggled, this, messages, [edit](bool) { edit(); });
    for (QComboBox *box : {m_horizontal, m_vertical})
        connectGuarded(box, &QComboBox::currentIndexChanged, this, messages, [edit](int) { edit(); });
    connectGuarded(m_data, &QComboBox::currentIndexChanged, this, messages, [this](int) { refreshPreview(); });
    connectGuarded(saveButton, &QPushButton::clicked, this, messages, [this](bool) { save(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void StickerDesigner::loadPreviewData(const QString &coordinatesId)
{
    QList<StickerRow> rows;
    try {
        rows = m_report.labelRows(coordinatesId, m_template);
    } catch (const StationError &error) {
        // No current position or no database: the samples stand in.
        showStatus(QStringLiteral("Данные позиции недоступны (") + error.message() +
                       QStringLiteral("), показан образец."),
                   false);
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_previewData << PreviewData{QStringLiteral("Текущая позиция, этикетка %1").arg(i + 1), rows.at(i)};
    m_previewData << PreviewData{QStringLiteral("Образец"), sampleRow(QString())}
                  << PreviewData{QStringLiteral("Образец остатка"), sampleRow(QStringLiteral("$"))};
    const QSignalBlocker blocker(m_data);
    for (const PreviewData &data : m_previewData)
        m_data->addItem(data.caption);
}

StickerObject *StickerDesigner::selectedObject()
{
    const QListWidgetItem *item = m_objects->currentItem();
    return item ? m_template.object(item->text()) : nullptr;
}

void StickerDesigner::selectObject(const QString &name)
{
    const QList<QListWidgetItem *> found = m_objects->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        m_objects->setCurrentItem(found.first());
}

void StickerDesigner::showSelectedObject()
{
    const StickerObject *item = selectedObject();
    if (!item)
        return;
    const QList<QWidget *> editors{m_text,     m_left, m_top,        m_width,   m_height,
                                   m_fontSize, m_bold, m_horizontal, m_vertical};
    // Filling the editors is not an edit.
    std::vector<QSignalBlocker> blockers;
    blockers.reserve(editors.size());
    for (QWidget *editor : editors)
        blockers.emplace_back(editor);
    m_text->setText(item->text);
    m_left->setValue(item->leftMm);
    m_top->setValue(item->topMm);
    m_width->setValue(item->widthMm);
    m_height->setValue(item->heightMm);
    m_fontSize->setValue(item->font.pixelSize);
    m_bold->setChecked(item->font.bold);
    m_horizontal->setCurrentIndex(int(item->horizontal));
    m_vertical->setCurrentIndex(int(item->vertical));
}

void StickerDesigner::applyEdit()
{
    StickerObject *item = selectedObject();
    if (!item)
        return;
    item->text = m_text->text();
    item->leftMm = m_left->value();
    item->topMm = m_top->value();
    item->widthMm = m_width->value();
    item->heightMm = m_height->value();
    item->font.pixelSize = m_fontSize->value();
    item->font.bold = m_bold->isChecked();
    item->horizontal = HorizontalAlignment(m_horizontal->currentIndex());
    item->vertical = VerticalAlignment(m_vertical->currentIndex());
    try {
        m_report.setStickerTemplate(m_template);
        showStatus(QString(), false);
    } catch (const StationError &error) {
        // Shown beside the editors while the operator types; the report
        // keeps the last valid template meanwhile.
        showStatus(error.message(), true);
    }
    refreshPreview();
}

void StickerDesigner::showStatus(const QString &text, bool problem)
{
    m_status->setStyleSheet(problem ? QStringLiteral("color: #b00000; font-weight: bold") : QString());
    m_status->setText(text);
}

void StickerDesigner::refreshPreview()
{
    const qsizetype index = qBound(qsizetype(0), qsizetype(m_data->currentIndex()), m_previewData.size() - 1);
    m_preview = renderBandImage(m_template, m_previewData.at(index).row, previewDpi);
    const double scale = previewDpi / 25.4;
    const StickerBand *title = m_template.band(StickerBand::Kind::ReportTitle);
    const double edgeMm = m_template.page.printableHeightMm() - (title ? title->heightMm : 0);

    QPainter painter(&m_preview);
    // What lies below the label's edge is shown, greyed, but never printed.
    const QRectF below(0, edgeMm * scale, m_preview.width(), m_preview.height() - edgeMm * scale);
    painter.fillRect(below, QColor(0, 0, 0, 40));
    painter.setPen(QPen(Qt::red, 2, Qt::DashLine));
    painter.drawLine(QPointF(0, edgeMm * scale), QPointF(m_preview.width(), edgeMm * scale));
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    painter.drawText(below.adjusted(6, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("край этикетки:\nниже не печатается"));
    if (const StickerObject *item = selectedObject()) {
        painter.setPen(QPen(QColor(0, 90, 220), 2));
        painter.drawRect(
            QRectF(item->leftMm * scale, item->topMm * scale, item->widthMm * scale, item->heightMm * scale));
    }
    painter.end();
    m_previewLabel->setPixmap(QPixmap::fromImage(m_preview));
}

void StickerDesigner::save()
{
    m_report.saveTemplate(m_template);
}

StickerDesigner *openStickerDesigner(StickerReport &report, const QString &coordinatesId, QWidget *parent)
{
    auto *designer = new StickerDesigner(report, coordinatesId, parent);
    designer->setAttribute(Qt::WA_DeleteOnClose);
    // Modal for the operator, but shown, not run: exec() would hold whatever
    // handler opened it (a click is often handled inside a command
    // sequence's pause) until the window closes. Edits reach the report as
    // they are made, so how the window closes changes nothing.
    designer->setWindowModality(Qt::ApplicationModal);
    designer->show();
    return designer;
}
