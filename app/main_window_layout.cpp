#include "app/design_panel.h"
#include "app/failure_notice_view.h"
#include "app/main_window.h"
#include "app/maker_links.h"
#include "app/picture_box.h"
#include "core/trace_log.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

namespace {

QFont designFont(const QString &family, int pixelSize, bool bold = false, bool italic = false, bool underline = false)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

QLabel *label(const QString &text, const QFont &font, const QColor &colour = QColor())
{
    auto *control = new QLabel(text);
    control->setFont(font);
    if (colour.isValid()) {
        QPalette palette = control->palette();
        palette.setColor(QPalette::WindowText, colour);
        control->setPalette(palette);
    }
    return control;
}

QToolButton *pictureButton(const QIcon &icon, const QString &hint)
{
    auto *button = new QToolButton;
    button->setIcon(icon);
    button->setIconSize(QSize(44, 44));
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton *captionButton(const QString &caption, const QFont &font = QFont())
{
    auto *button = new QToolButton;
    button->setText(caption);
    button->setFont(font);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The maker's logo, drawn rather than shipped as a picture file.
QPixmap logoPicture()
{
    QPixmap pixmap(96, 95);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 70, 140));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(6, 6, 84, 83), 14, 14);
    painter.setPen(Qt::white);
    painter.setFont(designFont(QStringLiteral("Arial"), 60, true));
    painter.drawText(QRectF(6, 6, 84, 83), Qt::AlignCenter, QStringLiteral("V"));
    return pixmap;
}

} // namespace

void MainWindow::buildLayout()
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Varmet"));
    setFont(designFont(QStringLiteral("MS Sans Serif"), 11));
    setAutoFillBackground(true);
    resize(1128, 687);

    auto *top = new DesignPanel(QStringLiteral("topStrip"), QSize(1128, 97), this);
    auto *client = new DesignPanel(QStringLiteral("clientArea"), QSize(902, 514), this);
    auto *right = new DesignPanel(QStringLiteral("rightColumn"), QSize(226, 514), this);
    auto *bottom = new DesignPanel(QStringLiteral("bottomStrip"), QSize(1128, 76), this);
    top->setFixedHeight(97);
    bottom->setFixedHeight(76);
    right->setFixedWidth(226);
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(client, 1);
    middle->addWidget(right);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(top);
    rows->addLayout(middle, 1);
    rows->addWidget(bottom);

    const QFont titleFont = designFont(QStringLiteral("Courier New"), 32, true, true);
    m_makerLogo = top->place(new QLabel, QStringLiteral("makerLogo"), QRect(0, 0, 96, 95));
    m_makerLogo->setPixmap(logoPicture());
    m_makerLogo->setCursor(Qt::PointingHandCursor);
    m_makerLogo->setToolTip(QStringLiteral("Логотип"));
    m_projectCaption = top->place(label(QStringLiteral("Задание:"), titleFont, Qt::red),
                                  QStringLiteral("projectCaption"), QRect(217, 8, 160, 34));
    m_projectTitle =
        top->place(label(QString(), titleFont, Qt::red), QStringLiteral("projectTitle"), QRect(376, 8, 560, 34));
    m_controllerTraceLine = top->place(label(QStringLiteral("Label_Info"), font()),
                                       QStringLiteral("controllerTraceLine"), QRect(221, 40, 540, 16));
    m_versionLabel = top->place(label(QStringLiteral("v." VARMET_VERSION "_ " VARMET_RELEASE_DATE), font()),
                                QStringLiteral("versionLabel"), QRect(221, 59, 200, 16));
    m_cycleFlagsLine = top->place(label(QStringLiteral("Label_Info"), font()), QStringLiteral("cycleFlagsLine"),
                                  QRect(781, 24, 340, 16));
    m_stageLabel =
        top->place(label(QStringLiteral("00000"), font()), QStringLiteral("stageLabel"), QRect(832, 72, 290, 16));
    // In the free strip right of the version and under controllerTraceLine.
    m_importProgress = top->place(new QProgressBar, QStringLiteral("importProgress"), QRect(430, 59, 340, 16));
    m_importProgress->setTextVisible(true);
    m_importProgress->hide();

    m_orderList = client->place(new QListWidget, QStringLiteral("orderList"), QRect(3, 2, 105, 281));
    m_orderList->setFont(designFont(QStringLiteral("Courier New"), 19, true));
    m_positionList = client->place(new QListWidget, QStringLiteral("positionList"), QRect(3, 289, 105, 320));
    m_positionList->setFont(designFont(QStringLiteral("Courier New"), 16, true));
    for (QListWidget *list : {m_orderList, m_positionList}) {
        list->setUniformItemSizes(true);
        // Only the start of an entry shows, as the operators know the lists.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setStyleSheet(QStringLiteral("QListWidget::item { height: 20px; }"));
    }
    m_positionPicture = client->place(new PictureBox, QStringLiteral("positionPicture"), QRect(114, 3, 782, 505),
                                      DesignPanel::Anchor::AllSides);
    // Over the top of the picture while something keeps failing (prints, the
    // cut record): one notice that counts, instead of a box per position.
    client->place(new FailureNoticeView(m_notice, m_messages, client), QStringLiteral("failureNotice"),
                  QRect(114, 3, 782, 84));

    QStyle *look = style();
    m_nextButton =
        bottom->place(pictureButton(look->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Следующий")),
                      QStringLiteral("nextButton"), QRect(8, 8, 97, 60));
    m_keypadButton =
        bottom->place(pictureButton(look->standardIcon(QStyle::SP_FileDialogListView), QStringLiteral("Ручной ввод")),
                      QStringLiteral("keypadButton"), QRect(112, 8, 97, 60));
    m_jobButton =
        bottom->place(pictureButton(look->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Выбор задания")),
                      QStringLiteral("jobButton"), QRect(216, 8, 97, 60));
    m_zeroButton = bottom->place(captionButton(QStringLiteral("0"), designFont(QStringLiteral("Arial"), 60, true)),
                                 QStringLiteral("zeroButton"), QRect(320, 8, 97, 60));
    m_zeroButton->setStyleSheet(QStringLiteral("color: green;"));
    m_zeroButton->setToolTip(QStringLiteral("Установка нуля"));
    m_settingsButton =
        bottom->place(pictureButton(look->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Настройка")),
                      QStringLiteral("settingsButton"), QRect(424, 8, 97, 60));
    m_sheetLabel = bottom->place(label(QStringLiteral("Лист:"), designFont(QStringLiteral("MS Sans Serif"), 32, true)),
                                 QStringLiteral("sheetLabel"), QRect(527, 6, 473, 37));
    m_webAddressLabel = bottom->place(
        label(makerWebAddressText(), designFont(QStringLiteral("Calibri"), 32, true, false, true), QColor(0, 0, 128)),
        QStringLiteral("webAddressLabel"), QRect(540, 32, 460, 40), DesignPanel::Anchor::Right);
    m_webAddressLabel->setCursor(Qt::PointingHandCursor);
    m_closeButton = bottom->place(captionButton(QStringLiteral("&Close")), QStringLiteral("closeButton"),
                                  QRect(1006, 8, 105, 60), DesignPanel::Anchor::Right);
    m_closeButton->setIcon(look->standardIcon(QStyle::SP_DialogCloseButton));
    m_closeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    const QFont figures = designFont(QStringLiteral("Arial"), 67, true);
    m_targetLength =
        right->place(label(QStringLiteral("0000.0"), figures), QStringLiteral("targetLength"), QRect(5, 1, 204, 78));
    m_actualPosition =
        right->place(label(QStringLiteral("0000.0"), figures), QStringLiteral("actualPosition"), QRect(5, 65, 204, 78));
    m_traceView = right->place(new QPlainTextEdit, QStringLiteral("traceView"), QRect(6, 135, 211, 69));
    m_traceView->setFont(designFont(QStringLiteral("Consolas"), 11));
    m_traceView->setReadOnly(true);
    m_traceView->setMaximumBlockCount(TraceLog::MaxLines);
    m_traceView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_traceView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_traceView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_traceView->hide();
    m_saveTraceButton = right->place(pictureButton(look->standardIcon(QStyle::SP_DialogSaveButton), QString()),
                                     QStringLiteral("saveTraceButton"), QRect(24, 224, 23, 22));
    m_saveTraceButton->setIconSize(QSize(16, 16));
    m_traceButton = right->place(pictureButton(look->standardIcon(QStyle::SP_FileDialogContentsView), QString()),
                                 QStringLiteral("traceButton"), QRect(184, 224, 23, 22));
    m_traceButton->setIconSize(QSize(16, 16));
    m_stopUpButton =
        right->place(captionButton(QStringLiteral("UPOR1")), QStringLiteral("stopUpButton"), QRect(20, 257, 89, 81));
    m_stopDownButton =
        right->place(captionButton(QStringLiteral("UPOR0")), QStringLiteral("stopDownButton"), QRect(121, 257, 89, 81));
    m_sawOffButton =
        right->place(captionButton(QStringLiteral("ON0")), QStringLiteral("sawOffButton"), QRect(20, 355, 89, 81));
    m_sawOnButton =
        right->place(captionButton(QStringLiteral("ON1")), QStringLiteral("sawOnButton"), QRect(121, 355, 89, 81));
    m_emergencyStopLabel =
        right->place(label(QString(), designFont(QStringLiteral("Times New Roman"), 27, true), Qt::red),
                     QStringLiteral("emergencyStopLabel"), QRect(5, 483, 216, 31));
    buildRecordLayout(right);
    // Below the emergency-stop notice, where the design draws nothing.
    m_linkIndicator = right->place(label(QString(), font()), QStringLiteral("linkIndicator"), QRect(8, 520, 212, 40));
}
