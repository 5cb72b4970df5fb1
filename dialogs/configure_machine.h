#pragma once

#include <QWidget>

#include <functional>

class ClickableLabel;
class CommandChannel;
class OperatorMessages;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class StationDatabase;
class StationTimer;
class TraceLog;
struct StationSettings;
struct StationState;

// The machine settings window "Настройка параметров": the axis zero (set and
// homed at once), the maximum length, the default motor speed and the option
// switches. Each change reaches the settings in memory and their VARIABLES
// row, the speed when the window closes or its label is touched. It lives for
// the whole run, hidden until the main window's settings button shows it.
class TConfigureMachine : public QWidget
{
    Q_OBJECT
public:
    // openStickerDesigner opens the sticker designer modally over the window
    // it is given.
    TConfigureMachine(StationSettings &settings, StationState &state, CommandChannel &channel,
                      StationDatabase &database, TraceLog &trace, StationTimer &Timer2, OperatorMessages &messages,
                      std::function<void(QWidget *)> openStickerDesigner, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QToolButton *SpeedSetZero = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QToolButton *SpeedSetMaxLength = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QSlider *TrackBar4 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label16 = nullptr;
    ClickableLabel *Label12 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QCheckBox *AutoNext = nullptr;
    QCheckBox *CheckTestMode = nullptr;
    QCheckBox *CheckBox2 = nullptr;

    void SpeedSetZeroClick();
    void SpeedSetMaxLengthClick();
    void TrackBar4Change();
    void Label12Click();
    void AutoNextClick();
    void CheckBox2Click();
    void CheckTestModeClick();
    void SpeedButton3Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void buildSpeedGroup();
    void connectHandlers();
    void FormShow();
    void FormClose();
    void showSpeed();
    // Stores one setting; a failure is reported with the window's fixed text
    // and the value in memory stays as set.
    void storeOrReport(const QString &key, const QString &value);

    StationSettings &m_settings;
    StationState &m_state;
    CommandChannel &m_channel;
    StationDatabase &m_database;
    TraceLog &m_trace;
    StationTimer &m_timer2;
    OperatorMessages &m_messages;
    std::function<void(QWidget *)> m_openStickerDesigner;
};
