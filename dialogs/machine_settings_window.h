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

// The machine settings window "Настройка параметров": the axis zero (set and
// homed at once), the maximum length, the default motor speed and the option
// switches. Each change reaches the settings in memory and their VARIABLES
// row, the speed when the window closes or its label is touched. It lives for
// the whole run, hidden until the main window's settings button shows it.
class MachineSettingsWindow : public QWidget
{
    Q_OBJECT
public:
    // openStickerDesigner shows the sticker designer over the window it is
    // given and returns at once (the designer never holds the caller).
    MachineSettingsWindow(StationSettings &settings, CommandChannel &channel, StationDatabase &database,
                          TraceLog &trace, StationTimer &testModeTimer, OperatorMessages &messages,
                          std::function<void(QWidget *)> openStickerDesigner, QWidget *parent = nullptr);

    QLabel *zeroCaptionTop = nullptr;
    QLabel *zeroCaptionBottom = nullptr;
    QLineEdit *zeroEntry = nullptr;
    QToolButton *setZeroButton = nullptr;
    QLabel *maxLengthCaptionTop = nullptr;
    QLabel *maxLengthCaptionBottom = nullptr;
    QLineEdit *maxLengthEntry = nullptr;
    QToolButton *storeMaxLengthButton = nullptr;
    QGroupBox *motorGroup = nullptr;
    QSlider *speedSlider = nullptr;
    QLabel *speedPercent = nullptr;
    QLabel *speedValue = nullptr;
    ClickableLabel *storeSpeedLabel = nullptr;
    QCheckBox *printStickersBox = nullptr;
    QToolButton *stickerDesignerButton = nullptr;
    QToolButton *shiftReportButton = nullptr;
    QCheckBox *autoNextBox = nullptr;
    QCheckBox *testModeBox = nullptr;
    QCheckBox *conversionBox = nullptr;
    QToolButton *closeButton = nullptr;

    void setZero();
    void storeMaxLength();
    void speedSliderMoved();
    void storeSpeed();
    void storeAutoNext();
    void storeConversion();
    void switchTestModeTimer();
    void showStickerDesigner();
    // The report button opens the shift report modally over the window it is given.
    void setShiftReportOpener(std::function<void(QWidget *)> openShiftReport);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void buildSpeedGroup();
    void connectHandlers();
    void showSettings();
    void storeSpeedOnClose();
    void showSpeed();
    // Stores one setting; a failure is reported with the window's fixed text
    // and the value in memory stays as set.
    void storeOrReport(const QString &key, const QString &value);

    StationSettings &m_settings;
    CommandChannel &m_channel;
    StationDatabase &m_database;
    TraceLog &m_trace;
    StationTimer &m_testModeTimer;
    OperatorMessages &m_messages;
    std::function<void(QWidget *)> m_openStickerDesigner;
    std::function<void(QWidget *)> m_openShiftReport;
};
