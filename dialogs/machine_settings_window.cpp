#include "dialogs/machine_settings_window.h"

#include "controller/command_channel.h"
#include "core/handler_guard.h"
#include "core/number_format.h"
#include "core/role_name.h"
#include "core/station_settings.h"
#include "core/station_timer.h"
#include "core/trace_log.h"
#include "database/settings_store.h"
#include "dialogs/clickable_label.h"
#include "dialogs/dialog_icons.h"
#include "dialogs/machine_settings_values.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QToolButton>

namespace {

QFont boldPixelFont(int pixels)
{
    QFont font(QStringLiteral("Calibri"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

template <typename Control> Control *placed(Control *control, const QString &name, QRect geometry)
{
    control->setObjectName(name);
    control->setAccessibleName(roleWords(name));
    control->setGeometry(geometry);
    return control;
}

} // namespace

MachineSettingsWindow::MachineSettingsWindow(StationSettings &settings, CommandChannel &channel,
                                             StationDatabase &database, TraceLog &trace, StationTimer &testModeTimer,
                                             OperatorMessages &messages,
                                             std::function<void(QWidget *)> openStickerDesigner, QWidget *parent)
    : QWidget(parent, Qt::Window), m_settings(settings), m_channel(channel), m_database(database), m_trace(trace),
      m_testModeTimer(testModeTimer), m_messages(messages), m_openStickerDesigner(std::move(openStickerDesigner))
{
    buildLayout();
    connectHandlers();
}

void MachineSettingsWindow::buildLayout()
{
    setObjectName(QStringLiteral("machineSettingsWindow"));
    setWindowTitle(QStringLiteral("Настройка параметров"));
    setFixedSize(781, 313);
    // The window itself takes the focus when shown, so no box starts in edit mode.
    setFocusPolicy(Qt::StrongFocus);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    const auto caption = [this](const QString &name, const QString &text, QRect geometry) {
        QLabel *label = placed(new QLabel(text, this), name, geometry);
        label->setFont(boldPixelFont(21));
        return label;
    };
    const auto entry = [this](const QString &name, QRect geometry) {
        QLineEdit *edit = placed(new QLineEdit(QStringLiteral("1234.5"), this), name, geometry);
        edit->setFont(boldPixelFont(37));
        return edit;
    };
    const auto pictureButton = [this](const QString &name, const QIcon &icon, QRect geometry) {
        QToolButton *button = placed(new QToolButton(this), name, geometry);
        button->setIcon(icon);
        button->setIconSize(QSize(48, 48));
        return button;
    };

    zeroCaptionTop = caption(QStringLiteral("zeroCaptionTop"), QStringLiteral("Значение"), QRect(8, 30, 92, 26));
    zeroCaptionBottom = caption(QStringLiteral("zeroCaptionBottom"), QStringLiteral("ноля"), QRect(8, 56, 92, 26));
    zeroEntry = entry(QStringLiteral("zeroEntry"), QRect(104, 32, 177, 53));
    setZeroButton = pictureButton(QStringLiteral("setZeroButton"), setZeroIcon(), QRect(288, 32, 65, 57));

    maxLengthCaptionTop =
        caption(QStringLiteral("maxLengthCaptionTop"), QStringLiteral("Макс."), QRect(8, 102, 92, 26));
    maxLengthCaptionBottom =
        caption(QStringLiteral("maxLengthCaptionBottom"), QStringLiteral("длина"), QRect(8, 128, 92, 26));
    maxLengthEntry = entry(QStringLiteral("maxLengthEntry"), QRect(104, 104, 177, 53));
    storeMaxLengthButton = pictureButton(QStringLiteral("storeMaxLengthButton"), storeIcon(), QRect(288, 104, 65, 57));

    buildSpeedGroup();

    printStickersBox = placed(new QCheckBox(QStringLiteral("Печать этикеток"), this),
                              QStringLiteral("printStickersBox"), QRect(364, 141, 200, 22));
    stickerDesignerButton =
        placed(new QToolButton(this), QStringLiteral("stickerDesignerButton"), QRect(364, 167, 161, 33));
    stickerDesignerButton->setText(QStringLiteral("Редактор этикетки"));
    shiftReportButton = placed(new QToolButton(this), QStringLiteral("shiftReportButton"), QRect(532, 167, 161, 33));
    shiftReportButton->setText(QStringLiteral("Отчёт о резах"));
    autoNextBox = placed(new QCheckBox(QStringLiteral("Авто переход на следующий поз."), this),
                         QStringLiteral("autoNextBox"), QRect(104, 166, 250, 22));
    testModeBox = placed(new QCheckBox(QStringLiteral("TestMode"), this), QStringLiteral("testModeBox"),
                         QRect(104, 190, 250, 18));
    conversionBox = placed(new QCheckBox(QStringLiteral("Конвертация"), this), QStringLiteral("conversionBox"),
                           QRect(104, 208, 250, 22));
}

void MachineSettingsWindow::buildSpeedGroup()
{
    motorGroup = placed(new QGroupBox(QStringLiteral("Настройка двигателя"), this), QStringLiteral("motorGroup"),
                        QRect(360, 24, 409, 113));
    speedSlider = placed(new QSlider(Qt::Horizontal, motorGroup), QStringLiteral("speedSlider"), QRect(8, 24, 257, 33));
    speedSlider->setRange(SlowestSpeed, FastestSpeed);
    speedSlider->setValue(SlowestSpeed);
    speedSlider->setTickPosition(QSlider::NoTicks);
    speedPercent = placed(new QLabel(QStringLiteral("100 %"), motorGroup), QStringLiteral("speedPercent"),
                          QRect(276, 24, 125, 28));
    speedValue = placed(new QLabel(QStringLiteral("Label16"), motorGroup), QStringLiteral("speedValue"),
                        QRect(276, 60, 125, 28));
    storeSpeedLabel = placed(new ClickableLabel(QStringLiteral("Глобальная скорость"), motorGroup),
                             QStringLiteral("storeSpeedLabel"), QRect(8, 64, 257, 28));
    for (QLabel *label : {speedPercent, speedValue, static_cast<QLabel *>(storeSpeedLabel)})
        label->setFont(boldPixelFont(21));
    storeSpeedLabel->setCursor(Qt::PointingHandCursor);
}

void MachineSettingsWindow::connectHandlers()
{
    connectGuarded(setZeroButton, &QToolButton::clicked, this, m_messages, [this] { setZero(); });
    connectGuarded(storeMaxLengthButton, &QToolButton::clicked, this, m_messages, [this] { storeMaxLength(); });
    connectGuarded(speedSlider, &QSlider::valueChanged, this, m_messages, [this](int) { speedSliderMoved(); });
    connectGuarded(storeSpeedLabel, &ClickableLabel::clicked, this, m_messages, [this] { storeSpeed(); });
    // Any change of these boxes runs their handler, also one made by the
    // window itself when it shows the stored options.
    connectGuarded(autoNextBox, &QCheckBox::toggled, this, m_messages, [this](bool) { storeAutoNext(); });
    connectGuarded(conversionBox, &QCheckBox::toggled, this, m_messages, [this](bool) { storeConversion(); });
    connectGuarded(testModeBox, &QCheckBox::toggled, this, m_messages, [this](bool) { switchTestModeTimer(); });
    connectGuarded(stickerDesignerButton, &QToolButton::clicked, this, m_messages, [this] { showStickerDesigner(); });
    connectGuarded(shiftReportButton, &QToolButton::clicked, this, m_messages, [this] {
        if (m_openShiftReport)
            m_openShiftReport(this);
    });
}

void MachineSettingsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show by the station refills the window: the window system
    // restoring it from minimised is no new show and keeps what was typed.
    if (!event->spontaneous())
        runGuarded(m_messages, [this] { showSettings(); });
}

void MachineSettingsWindow::closeEvent(QCloseEvent *event)
{
    runGuarded(m_messages, [this] { storeSpeedOnClose(); });
    event->accept();
}

// Refills the controls from the settings every time the station shows the window.
void MachineSettingsWindow::showSettings()
{
    setFocus();
    conversionBox->setChecked(m_settings.conversion);
    printStickersBox->setChecked(m_settings.printStickers);
    autoNextBox->setChecked(m_settings.autoNext);
    zeroEntry->setText(NumberFormat::general(m_settings.zeroMm));
    maxLengthEntry->setText(m_settings.maxLengthMm.text());
    // Moving the slider makes SPEEDDEFAULT follow it; a speed outside the
    // slider's range that leaves it where it stands keeps its own text.
    speedSlider->setValue(speedSliderPosition(m_settings.defaultSpeed.text()));
    showSpeed();
}

void MachineSettingsWindow::storeSpeedOnClose()
{
    storeOrReport(QStringLiteral("SPEEDDEFAULT"), m_settings.defaultSpeed.text());
}

void MachineSettingsWindow::showSpeed()
{
    speedPercent->setText(speedPercentText(m_settings.defaultSpeed.number()));
    speedValue->setText(m_settings.defaultSpeed.text());
}

// Sets the zero and homes the axis with it: the controller gets the new zero
// first, then the row and the setting in memory take it.
void MachineSettingsWindow::setZero()
{
    QString entry = zeroEntry->text();
    entry.replace(u',', u'.');
    zeroEntry->setText(entry);
    const long double zeroMm = zeroEntryMm(entry);
    requireAxisLength(m_settings, zeroMm, entry);

    m_channel.homeWithZero(zeroMm);

    const QString valueText = settingValueText(zeroMm);
    m_trace.appendLine(zeroStatementText(valueText));
    storeSetting(m_database, QStringLiteral("ZERO"), valueText);
    m_settings.zeroMm = zeroMm;
}

void MachineSettingsWindow::storeMaxLength()
{
    QString entry = maxLengthEntry->text();
    entry.replace(u',', u'.');
    maxLengthEntry->setText(entry);
    const QString maxLength = maxLengthFromEntry(entry);
    storeSetting(m_database, QStringLiteral("MAX_L"), maxLength);
    m_settings.maxLengthMm = maxLength;
}

// The speed reaches the controller with the working download that follows the
// next homing; the row is written when the window closes or storeSpeedLabel is touched.
void MachineSettingsWindow::speedSliderMoved()
{
    m_settings.defaultSpeed = QString::number(speedSlider->value());
    showSpeed();
}

void MachineSettingsWindow::storeSpeed()
{
    storeSetting(m_database, QStringLiteral("SPEEDDEFAULT"), m_settings.defaultSpeed.text());
    m_messages.showMessage(QStringLiteral("Скорость изменили!!!"));
}

void MachineSettingsWindow::storeAutoNext()
{
    m_settings.autoNext = autoNextBox->isChecked();
    storeOrReport(QStringLiteral("NEXT"), optionText(m_settings.autoNext));
}

void MachineSettingsWindow::storeConversion()
{
    m_settings.conversion = conversionBox->isChecked();
    storeOrReport(QStringLiteral("KONVERT"), optionText(m_settings.conversion));
}

void MachineSettingsWindow::switchTestModeTimer()
{
    m_testModeTimer.setEnabled(testModeBox->isChecked());
}

void MachineSettingsWindow::showStickerDesigner()
{
    if (m_openStickerDesigner)
        m_openStickerDesigner(this);
}

void MachineSettingsWindow::setShiftReportOpener(std::function<void(QWidget *)> openShiftReport)
{
    m_openShiftReport = std::move(openShiftReport);
}

void MachineSettingsWindow::storeOrReport(const QString &key, const QString &value)
{
    try {
        storeSetting(m_database, key, value);
    } catch (const std::exception &) {
        m_messages.showMessage(QStringLiteral("Ошибка транзакции печати этикеток"));
    }
}
