/*
 * Builds the settings window at fixed pixel positions and carries values between its controls, the
 * settings in memory and the database. Each show by the station refills controls from
 * StationSettings, and the handlers carry changes back. The zero and the maximum length are stored
 * first and set in memory after that; the switches and the speed change in memory first. A control
 * changed by code runs the same handler as a touched one, so refilling the window can itself write
 * a setting.
 */
#include "configure_machine.h"

#include "clickable_label.h"
#include "command_channel.h"
#include "dialog_icons.h"
#include "handler_guard.h"
#include "machine_settings_values.h"
#include "number_format.h"
#include "settings_store.h"
#include "station_settings.h"
#include "station_state.h"
#include "station_timer.h"
#include "trace_log.h"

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

// Hands the control back with its own type, so that creating, naming, placing and assigning it to
// a member fit in one expression.
template <typename Control> Control *placed(Control *control, const QString &name, QRect geometry)
{
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

// The stored form of a switch. FormShow() compares with "1", so any other text shows as an
// unchecked box.
QString optionText(bool checked)
{
    return checked ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TConfigureMachine::TConfigureMachine(StationSettings &settings, StationState &state, CommandChannel &channel,
                                     StationDatabase &database, TraceLog &trace, StationTimer &Timer2,
                                     OperatorMessages &messages, std::function<void(QWidget *)> openStickerDesigner,
                                     QWidget *parent)
    : QWidget(parent, Qt::Window), m_settings(settings), m_state(state), m_channel(channel), m_database(database),
      m_trace(trace), m_timer2(Timer2), m_messages(messages), m_openStickerDesigner(std::move(openStickerDesigner))
{
    // The controls must exist before they are connected. The slider also gets its range and first
    // value while still unconnected; otherwise TrackBar4Change() would overwrite the stored speed
    // with SpeedSliderMin.
    buildLayout();
    connectHandlers();
}

void TConfigureMachine::buildLayout()
{
    setObjectName(QStringLiteral("ConfigureMachine"));
    setWindowTitle(QStringLiteral("Настройка параметров"));
    setFixedSize(781, 313);
    // The window itself takes the focus when shown, so no box starts in edit mode.
    setFocusPolicy(Qt::StrongFocus);
    // Centred in the area the desktop leaves free. With 1024 x 768 available from the corner, the
    // centres are (511, 383) and (390, 156), so the window goes to (121, 227).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    const auto caption = [this](const QString &name, const QString &text, QRect geometry) {
        QLabel *label = placed(new QLabel(text, this), name, geometry);
        label->setFont(boldPixelFont(21));
        return label;
    };
    const auto entry = [this](const QString &name, QRect geometry) {
        // The text only fills the box until the first FormShow() puts the stored value there.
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

    Label1 = caption(QStringLiteral("Label1"), QStringLiteral("Значение"), QRect(8, 30, 92, 26));
    Label3 = caption(QStringLiteral("Label3"), QStringLiteral("ноля"), QRect(8, 56, 92, 26));
    Edit1 = entry(QStringLiteral("Edit1"), QRect(104, 32, 177, 53));
    SpeedSetZero = pictureButton(QStringLiteral("SpeedSetZero"), setZeroIcon(), QRect(288, 32, 65, 57));

    Label4 = caption(QStringLiteral("Label4"), QStringLiteral("Макс."), QRect(8, 102, 92, 26));
    Label5 = caption(QStringLiteral("Label5"), QStringLiteral("длина"), QRect(8, 128, 92, 26));
    Edit2 = entry(QStringLiteral("Edit2"), QRect(104, 104, 177, 53));
    SpeedSetMaxLength = pictureButton(QStringLiteral("SpeedSetMaxLength"), storeIcon(), QRect(288, 104, 65, 57));

    buildSpeedGroup();

    CheckBox1 = placed(new QCheckBox(QStringLiteral("Печать этикеток"), this), QStringLiteral("CheckBox1"),
                       QRect(364, 141, 200, 22));
    SpeedButton3 = placed(new QToolButton(this), QStringLiteral("SpeedButton3"), QRect(364, 167, 161, 33));
    SpeedButton3->setText(QStringLiteral("Редактор этикетки"));
    AutoNext = placed(new QCheckBox(QStringLiteral("Авто переход на следующий поз."), this), QStringLiteral("AutoNext"),
                      QRect(104, 166, 250, 22));
    CheckTestMode = placed(new QCheckBox(QStringLiteral("TestMode"), this), QStringLiteral("CheckTestMode"),
                           QRect(104, 190, 250, 18));
    CheckBox2 = placed(new QCheckBox(QStringLiteral("Конвертация"), this), QStringLiteral("CheckBox2"),
                       QRect(104, 208, 250, 22));
}

void TConfigureMachine::buildSpeedGroup()
{
    GroupBox1 = placed(new QGroupBox(QStringLiteral("Настройка двигателя"), this), QStringLiteral("GroupBox1"),
                       QRect(360, 24, 409, 113));
    TrackBar4 = placed(new QSlider(Qt::Horizontal, GroupBox1), QStringLiteral("TrackBar4"), QRect(8, 24, 257, 33));
    TrackBar4->setRange(SpeedSliderMin, SpeedSliderMax);
    TrackBar4->setValue(SpeedSliderMin);
    TrackBar4->setTickPosition(QSlider::NoTicks);
    Label11 =
        placed(new QLabel(QStringLiteral("100 %"), GroupBox1), QStringLiteral("Label11"), QRect(276, 24, 125, 28));
    Label16 =
        placed(new QLabel(QStringLiteral("Label16"), GroupBox1), QStringLiteral("Label16"), QRect(276, 60, 125, 28));
    Label12 = placed(new ClickableLabel(QStringLiteral("Глобальная скорость"), GroupBox1), QStringLiteral("Label12"),
                     QRect(8, 64, 257, 28));
    // The cast gives the list a single element type, which the loop needs to deduce it.
    for (QLabel *label : {Label11, Label16, static_cast<QLabel *>(Label12)})
        label->setFont(boldPixelFont(21));
    Label12->setCursor(Qt::PointingHandCursor);
}

void TConfigureMachine::connectHandlers()
{
    connectGuarded(SpeedSetZero, &QToolButton::clicked, this, m_messages, [this] { SpeedSetZeroClick(); });
    connectGuarded(SpeedSetMaxLength, &QToolButton::clicked, this, m_messages, [this] { SpeedSetMaxLengthClick(); });
    connectGuarded(TrackBar4, &QSlider::valueChanged, this, m_messages, [this](int) { TrackBar4Change(); });
    connectGuarded(Label12, &ClickableLabel::clicked, this, m_messages, [this] { Label12Click(); });
    // Any change of these boxes runs their handler, also one made by the
    // window itself when it shows the stored options.
    connectGuarded(AutoNext, &QCheckBox::toggled, this, m_messages, [this](bool) { AutoNextClick(); });
    connectGuarded(CheckBox2, &QCheckBox::toggled, this, m_messages, [this](bool) { CheckBox2Click(); });
    connectGuarded(CheckTestMode, &QCheckBox::toggled, this, m_messages, [this](bool) { CheckTestModeClick(); });
    connectGuarded(SpeedButton3, &QToolButton::clicked, this, m_messages, [this] { SpeedButton3Click(); });
}

void TConfigureMachine::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show by the station refills the window: the window system
    // restoring it from minimised is no new show and keeps what was typed.
    if (!event->spontaneous())
        runGuarded(m_messages, [this] { FormShow(); });
}

void TConfigureMachine::closeEvent(QCloseEvent *event)
{
    runGuarded(m_messages, [this] { FormClose(); });
    event->accept();
}

// Refills the controls from the settings every time the station shows the window.
void TConfigureMachine::FormShow()
{
    // Takes the focus away from any box that had it when the window was last closed.
    setFocus();
    // setChecked() emits toggled only when the state changes. A box still clear from construction
    // whose option is "1" therefore runs its handler here, which sets "1" again and stores the
    // row; a box that already agrees writes nothing.
    CheckBox2->setChecked(m_settings.KONVERT == u"1");
    CheckBox1->setChecked(m_settings.PRNE == u"1");
    AutoNext->setChecked(m_settings.NEXT == u"1");
    // ZERO is kept as a number and formatted here; MAX_L is kept as text and shown as it stands.
    Edit1->setText(NumberFormat::general(m_settings.ZERO));
    Edit2->setText(m_settings.MAX_L);
    // Moving the slider makes SPEEDDEFAULT follow it; a speed outside the
    // slider's range that leaves it where it stands keeps its own text.
    TrackBar4->setValue(speedSliderPosition(m_settings.SPEEDDEFAULT));
    // Needed besides the slider's signal: when setValue() leaves the position unchanged, no
    // handler runs and the labels would keep their old text.
    showSpeed();
}

void TConfigureMachine::FormClose()
{
    storeOrReport(QStringLiteral("SPEEDDEFAULT"), m_settings.SPEEDDEFAULT);
}

// Reads the setting and not the slider, so that a speed the slider cannot reach is still shown as
// stored.
void TConfigureMachine::showSpeed()
{
    Label11->setText(speedPercentText(NumberFormat::parseInt(m_settings.SPEEDDEFAULT)));
    Label16->setText(m_settings.SPEEDDEFAULT);
}

// Sets the zero and homes the axis with it: the controller gets the new zero
// first, then the row and the setting in memory take it.
void TConfigureMachine::SpeedSetZeroClick()
{
    QString entry = Edit1->text();
    // A decimal comma is accepted: "12,5" becomes "12.5", and is written back so that the box
    // shows the text that is parsed.
    entry.replace(u',', u'.');
    Edit1->setText(entry);
    const long double zeroMm = zeroEntryMm(entry);
    // Stands before the homing, so that an exception from the check or the parsing leaves the
    // axis, the row and the setting as they were.
    requireAxisLength(m_settings, zeroMm, entry);

    m_channel.runSettingsZeroHoming(zeroMm);

    const QString valueText = settingValueText(zeroMm);
    // The statement text goes to the shared state and the trace ahead of the store, so the trace
    // also holds an attempt that then fails. The store itself works from the key and the value,
    // not from this text.
    m_state.SqlText = zeroStatementText(valueText);
    m_trace.appendLine(m_state.SqlText);
    storeSetting(m_database, QStringLiteral("ZERO"), valueText);
    // Reached only when the homing and the store have returned without an exception; until then
    // memory keeps the previous zero.
    m_settings.ZERO = zeroMm;
}

// No controller command here: the entry is normalised as for the zero, stored, and only then taken
// into memory, so a store that throws leaves MAX_L unchanged.
void TConfigureMachine::SpeedSetMaxLengthClick()
{
    QString entry = Edit2->text();
    entry.replace(u',', u'.');
    Edit2->setText(entry);
    const QString maxLength = maxLengthFromEntry(entry);
    storeSetting(m_database, QStringLiteral("MAX_L"), maxLength);
    m_settings.MAX_L = maxLength;
}

// The speed reaches the controller with the working download that follows the
// next homing; the row is written when the window closes or Label12 is touched.
void TConfigureMachine::TrackBar4Change()
{
    // A drag can run this for many positions in a row, so only memory changes here and no row is
    // written for each step.
    m_settings.SPEEDDEFAULT = QString::number(TrackBar4->value());
    showSpeed();
}

// Calls storeSetting() directly rather than storeOrReport(): an exception leaves the method before
// the confirmation, so the message appears only after a store that went through.
void TConfigureMachine::Label12Click()
{
    storeSetting(m_database, QStringLiteral("SPEEDDEFAULT"), m_settings.SPEEDDEFAULT);
    m_messages.showMessage(QStringLiteral("Скорость изменили!!!"));
}

// Runs for a touch and for a change made by FormShow() alike, so it takes the state from the box
// and not from who changed it.
void TConfigureMachine::AutoNextClick()
{
    m_settings.NEXT = optionText(AutoNext->isChecked());
    storeOrReport(QStringLiteral("NEXT"), m_settings.NEXT);
}

void TConfigureMachine::CheckBox2Click()
{
    m_settings.KONVERT = optionText(CheckBox2->isChecked());
    storeOrReport(QStringLiteral("KONVERT"), m_settings.KONVERT);
}

void TConfigureMachine::CheckTestModeClick()
{
    // Only the timer follows this box. No setting is stored and FormShow() leaves the box alone,
    // so its state lasts from one show to the next within a run.
    m_timer2.setEnabled(CheckTestMode->isChecked());
}

void TConfigureMachine::SpeedButton3Click()
{
    // Calling an empty std::function throws, so without a designer to open the button does
    // nothing.
    if (m_openStickerDesigner)
        m_openStickerDesigner(this);
}

void TConfigureMachine::storeOrReport(const QString &key, const QString &value)
{
    // Caught here and not left to the guard around the handler, so that FormClose() returns
    // normally and the window still closes when the row cannot be written.
    try {
        storeSetting(m_database, key, value);
    } catch (const std::exception &) {
        m_messages.showMessage(QStringLiteral("Ошибка транзакции печати этикеток"));
    }
}
