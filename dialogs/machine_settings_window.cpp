/*
 * Builds a fixed-size settings window and carries each edit to the settings in memory, the
 * database and, for the zero, the controller. Showing the window copies the settings into the
 * controls; from then on the control signals drive the handlers. The zero and the maximum length
 * are written to the database first and to memory after, while the speed and the stored switches
 * change memory first and the row second. The controls must exist before their signals are
 * connected, and filling them from code fires the same signals as a touch does.
 */
#include "dialogs/machine_settings_window.h"

#include "controller/command_channel.h"
#include "core/handler_guard.h"
#include "core/number_format.h"
#include "core/station_settings.h"
#include "core/station_timer.h"
#include "core/trace_log.h"
#include "database/settings_store.h"
#include "dialogs/clickable_label.h"
#include "dialogs/dialog_icons.h"
#include "dialogs/glove_touch.h"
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

// Names and places a freshly made control and hands the same pointer back, so that creation and
// assignment fit in one expression. The template keeps the concrete type, so the result goes
// straight into a QLineEdit or QToolButton member. Ownership stays with the Qt parent the caller
// gave the control.
template <typename Control> Control *placed(Control *control, const QString &name, QRect geometry)
{
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

// A handle as wide as a fingertip on a thin groove: the stock handle is a
// sliver that a glove covers whole.
const QString GloveSliderStyle = QStringLiteral(
    "QSlider::groove:horizontal { height: 10px; background: #b4bfcc; border-radius: 5px; }"
    "QSlider::handle:horizontal { width: %1px; margin: -19px 0; background: #1f4e8c; border-radius: 8px; }");

} // namespace

// Qt::Window makes this a window of its own even when it has a parent, which then still deletes
// it. The references are kept for the window's whole life, so the settings, channel, database,
// trace, timer and messages must outlive it.
MachineSettingsWindow::MachineSettingsWindow(StationSettings &settings, CommandChannel &channel,
                                             StationDatabase &database, TraceLog &trace, StationTimer &testModeTimer,
                                             OperatorMessages &messages,
                                             std::function<void(QWidget *)> openStickerDesigner, QWidget *parent)
    : QWidget(parent, Qt::Window), m_settings(settings), m_channel(channel), m_database(database), m_trace(trace),
      m_testModeTimer(testModeTimer), m_messages(messages), m_openStickerDesigner(std::move(openStickerDesigner))
{
    // The layout comes first because connectHandlers needs the control pointers it fills. It also
    // means that the slider's starting value, set while building, reaches no handler and leaves
    // the speed in memory alone.
    buildLayout();
    connectHandlers();
}

void MachineSettingsWindow::buildLayout()
{
    setObjectName(QStringLiteral("machineSettingsWindow"));
    setWindowTitle(QStringLiteral("Настройка параметров"));
    // Taller than designed: the check boxes and buttons are a gloved finger
    // high, and the close button has a row of its own.
    setFixedSize(781, 372);
    sizeForGloves(this);
    // The window itself takes the focus when shown, so no box starts in edit mode.
    setFocusPolicy(Qt::StrongFocus);
    // Needs the fixed size set above, since rect() is that size here. On a free area of 1920 by
    // 1040 at the origin the centre is (959, 519), the window's own centre is (390, 185), and the
    // window goes to (569, 334).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    const auto caption = [this](const QString &name, const QString &text, QRect geometry) {
        QLabel *label = placed(new QLabel(text, this), name, geometry);
        label->setFont(boldPixelFont(21));
        return label;
    };
    // The visible caption of a box is split over two labels, so the box gets its full name
    // separately for screen readers. The number it starts with only fills the box until
    // showSettings writes the stored value.
    const auto entry = [this](const QString &name, const QString &spokenName, QRect geometry) {
        QLineEdit *edit = placed(new QLineEdit(QStringLiteral("1234.5"), this), name, geometry);
        edit->setFont(boldPixelFont(37));
        edit->setAccessibleName(spokenName);
        return edit;
    };
    const auto pictureButton = [this](const QString &name, const QString &spokenName, const QIcon &icon,
                                      QRect geometry) {
        QToolButton *button = placed(new QToolButton(this), name, geometry);
        button->setIcon(icon);
        button->setIconSize(QSize(48, 48));
        button->setAccessibleName(spokenName);
        return button;
    };
    const auto textButton = [this](const QString &name, const QString &text, QRect geometry) {
        QToolButton *button = placed(new QToolButton(this), name, geometry);
        button->setText(text);
        button->setFont(boldPixelFont(20));
        return button;
    };
    const auto checkBox = [this](const QString &name, const QString &text, QRect geometry) {
        QCheckBox *box = placed(new QCheckBox(text, this), name, geometry);
        box->setFont(boldPixelFont(18));
        return box;
    };

    // Geometry is absolute, so a control that grows or moves needs its neighbours and the window's
    // fixed size checked by hand. The order of creation is also the default Tab order.
    zeroCaptionTop = caption(QStringLiteral("zeroCaptionTop"), QStringLiteral("Значение"), QRect(8, 30, 92, 26));
    zeroCaptionBottom = caption(QStringLiteral("zeroCaptionBottom"), QStringLiteral("ноля"), QRect(8, 56, 92, 26));
    zeroEntry = entry(QStringLiteral("zeroEntry"), QStringLiteral("Значение ноля"), QRect(104, 32, 177, 53));
    setZeroButton = pictureButton(QStringLiteral("setZeroButton"), QStringLiteral("Установить ноль"), setZeroIcon(),
                                  QRect(288, 32, 65, 57));

    maxLengthCaptionTop =
        caption(QStringLiteral("maxLengthCaptionTop"), QStringLiteral("Макс."), QRect(8, 102, 92, 26));
    maxLengthCaptionBottom =
        caption(QStringLiteral("maxLengthCaptionBottom"), QStringLiteral("длина"), QRect(8, 128, 92, 26));
    maxLengthEntry = entry(QStringLiteral("maxLengthEntry"), QStringLiteral("Макс. длина"), QRect(104, 104, 177, 53));
    storeMaxLengthButton = pictureButton(QStringLiteral("storeMaxLengthButton"),
                                         QStringLiteral("Сохранить макс. длину"), storeIcon(), QRect(288, 104, 65, 57));

    buildSpeedGroup();

    printStickersBox =
        checkBox(QStringLiteral("printStickersBox"), QStringLiteral("Печать этикеток"), QRect(364, 180, 405, 48));
    stickerDesignerButton = textButton(QStringLiteral("stickerDesignerButton"), QStringLiteral("Редактор этикетки"),
                                       QRect(364, 234, 200, 56));
    shiftReportButton =
        textButton(QStringLiteral("shiftReportButton"), QStringLiteral("Отчёт о резах"), QRect(569, 234, 200, 56));
    autoNextBox = checkBox(QStringLiteral("autoNextBox"), QStringLiteral("Авто переход на следующий поз."),
                           QRect(8, 172, 345, 48));
    testModeBox = checkBox(QStringLiteral("testModeBox"), QStringLiteral("Тестовый режим"), QRect(8, 226, 345, 48));
    conversionBox = checkBox(QStringLiteral("conversionBox"), QStringLiteral("Конвертация"), QRect(8, 280, 345, 48));
    closeButton = textButton(QStringLiteral("closeButton"), QStringLiteral("Закрыть"), QRect(569, 304, 200, 56));
}

void MachineSettingsWindow::buildSpeedGroup()
{
    motorGroup = placed(new QGroupBox(QStringLiteral("Настройка двигателя"), this), QStringLiteral("motorGroup"),
                        QRect(360, 24, 409, 150));
    // Children of motorGroup are placed relative to the group: the slider at (8, 32) in a group at
    // (360, 24) stands at (368, 56) in the window.
    speedSlider =
        placed(new QSlider(Qt::Horizontal, motorGroup), QStringLiteral("speedSlider"), QRect(8, 32, 257, GloveTouchPx));
    speedSlider->setRange(SlowestSpeed, FastestSpeed);
    speedSlider->setValue(SlowestSpeed);
    speedSlider->setTickPosition(QSlider::NoTicks);
    // %1 in the style is the handle's width. Its negative margin lets the handle reach 19 px above
    // and below the 10 px groove, 48 px in all, so the slider's own height must leave room for
    // that.
    speedSlider->setStyleSheet(GloveSliderStyle.arg(GloveTouchPx));
    speedSlider->setAccessibleName(QStringLiteral("Скорость двигателя"));
    speedPercent = placed(new QLabel(QStringLiteral("100 %"), motorGroup), QStringLiteral("speedPercent"),
                          QRect(276, 32, 125, 28));
    // Both speed labels hold filler text until showSpeed runs at the first show.
    speedValue = placed(new QLabel(QStringLiteral("Label16"), motorGroup), QStringLiteral("speedValue"),
                        QRect(276, 66, 125, 28));
    speedValue->setTextFormat(Qt::PlainText); // the database's text of the speed setting
    storeSpeedLabel = placed(new ClickableLabel(QStringLiteral("Глобальная скорость"), motorGroup),
                             QStringLiteral("storeSpeedLabel"), QRect(8, 90, 257, GloveTouchPx));
    // The cast gives the list a single element type; without it the mix of QLabel and
    // ClickableLabel pointers would not compile.
    for (QLabel *label : {speedPercent, speedValue, static_cast<QLabel *>(storeSpeedLabel)})
        label->setFont(boldPixelFont(21));
    storeSpeedLabel->setCursor(Qt::PointingHandCursor);
}

void MachineSettingsWindow::connectHandlers()
{
    // Handlers such as setZero let their exceptions out, for instance when an entry is not a
    // number, and Qt does not support exceptions leaving a slot. A new handler belongs behind
    // connectGuarded too.
    connectGuarded(setZeroButton, &QToolButton::clicked, this, m_messages, [this] { setZero(); });
    connectGuarded(storeMaxLengthButton, &QToolButton::clicked, this, m_messages, [this] { storeMaxLength(); });
    // valueChanged also fires when code moves the slider, but not when the new value equals the
    // old one. showSettings depends on both.
    connectGuarded(speedSlider, &QSlider::valueChanged, this, m_messages, [this](int) { speedSliderMoved(); });
    connectGuarded(storeSpeedLabel, &ClickableLabel::clicked, this, m_messages, [this] { storeSpeed(); });
    // Any change of these boxes runs their handler, also one made by the
    // window itself when it shows the stored options.
    connectGuarded(autoNextBox, &QCheckBox::toggled, this, m_messages, [this](bool) { storeAutoNext(); });
    connectGuarded(conversionBox, &QCheckBox::toggled, this, m_messages, [this](bool) { storeConversion(); });
    connectGuarded(testModeBox, &QCheckBox::toggled, this, m_messages, [this](bool) { switchTestModeTimer(); });
    connectGuarded(stickerDesignerButton, &QToolButton::clicked, this, m_messages, [this] { showStickerDesigner(); });
    // The opener is looked up at each click, so it may be set after construction; until then the
    // button does nothing.
    connectGuarded(shiftReportButton, &QToolButton::clicked, this, m_messages, [this] {
        if (m_openShiftReport)
            m_openShiftReport(this);
    });
    // Closing by the button is closing by the title bar: the speed is stored.
    connectGuarded(closeButton, &QToolButton::clicked, this, m_messages, [this] { close(); });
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
    // The store runs before the close is accepted, and a failed write is reported without keeping
    // the window open.
    runGuarded(m_messages, [this] { storeSpeedOnClose(); });
    event->accept();
}

// Refills the controls from the settings every time the station shows the window.
void MachineSettingsWindow::showSettings()
{
    setFocus();
    // If the box changes here, toggled runs storeConversion at once, which writes the value just
    // read back to memory and to its row. A box that already shows the value fires nothing. The
    // same holds for autoNextBox below.
    conversionBox->setChecked(m_settings.conversion);
    printStickersBox->setChecked(m_settings.printStickers);
    autoNextBox->setChecked(m_settings.autoNext);
    zeroEntry->setText(NumberFormat::general(m_settings.zeroMm));
    maxLengthEntry->setText(m_settings.maxLengthMm.text());
    // Moving the slider makes SPEEDDEFAULT follow it; a speed outside the
    // slider's range that leaves it where it stands keeps its own text.
    speedSlider->setValue(speedSliderPosition(m_settings.defaultSpeed.text()));
    // Needed although speedSliderMoved calls it too: a slider already in place sends no signal.
    // With "30000" stored and the slider at 25000, the text stays "30000" and the labels show it
    // with "120 %".
    showSpeed();
}

void MachineSettingsWindow::storeSpeedOnClose()
{
    // Writes the text in memory, not the slider's position, so a stored speed outside the slider's
    // range survives a close if the slider never moved.
    storeOrReport(QStringLiteral("SPEEDDEFAULT"), m_settings.defaultSpeed.text());
}

void MachineSettingsWindow::showSpeed()
{
    speedPercent->setText(speedPercentText(m_settings.defaultSpeed.number()));
    speedValue->setText(m_settings.defaultSpeed.text());
}

// Sets the zero and homes the axis with it: the controller gets the new zero
// first, then, once the homing has gone out whole, the row and the setting in
// memory take it.
void MachineSettingsWindow::setZero()
{
    // The box is rewritten with a point before the check, so a refused entry stays visible in that
    // form for correction.
    const QString entry = pointDecimal(zeroEntry->text());
    zeroEntry->setText(entry);
    // Throws for a zero that does not parse or does not fit, before anything is given to the
    // channel.
    const long double zeroMm = checkedZeroMm(m_settings, entry);

    // The rest runs later, when the channel reports the outcome. zeroMm is captured by value
    // because this call has returned by then, and the box may hold something else.
    m_channel.play(m_channel.homeWithZero(zeroMm), [this, zeroMm](CommandScheduler::Outcome outcome) {
        // Unless the commands completed, the row and the memory keep the former zero.
        if (outcome != CommandScheduler::Outcome::Completed)
            return;
        const QString valueText = settingValueText(zeroMm);
        m_trace.appendLine(zeroStatementText(valueText));
        // A write that throws leaves the zero in memory unchanged, because the assignment comes
        // last.
        storeSetting(m_database, QStringLiteral("ZERO"), valueText);
        m_settings.zeroMm = zeroMm;
    });
}

void MachineSettingsWindow::storeMaxLength()
{
    const QString entry = pointDecimal(maxLengthEntry->text());
    maxLengthEntry->setText(entry);
    // Conversion and store both come before the assignment, so an exception from either leaves the
    // former limit in force.
    const QString maxLength = maxLengthFromEntry(entry);
    storeSetting(m_database, QStringLiteral("MAX_L"), maxLength);
    m_settings.maxLengthMm = maxLength;
}

// The speed reaches the controller with the working download that follows the
// next homing; the row is written when the window closes or storeSpeedLabel is touched.
void MachineSettingsWindow::speedSliderMoved()
{
    // Only memory changes here, so dragging the slider through many values causes no database
    // writes.
    m_settings.defaultSpeed = QString::number(speedSlider->value());
    showSpeed();
}

void MachineSettingsWindow::storeSpeed()
{
    // Calls storeSetting directly instead of storeOrReport: a failure leaves through the
    // exception, and the success message is shown only after the write.
    storeSetting(m_database, QStringLiteral("SPEEDDEFAULT"), m_settings.defaultSpeed.text());
    m_messages.showMessage(QStringLiteral("Скорость изменили!!!"));
}

void MachineSettingsWindow::storeAutoNext()
{
    // Memory is set first, so the switch takes effect for this run even if the row cannot be
    // written.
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
    // Nothing is stored for test mode, and showSettings does not touch its box, so the box and the
    // timer keep their state while the window is hidden.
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
    // The exception ends here, so switching an option or closing the window carries on after a
    // failed write. Only types derived from std::exception are caught; others go on to the guard
    // around the handler.
    try {
        storeSetting(m_database, key, value);
    } catch (const std::exception &) {
        m_messages.showMessage(QStringLiteral("Ошибка транзакции печати этикеток"));
    }
}
