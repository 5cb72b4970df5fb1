#include "design_panel.h"
#include "main_window.h"
#include "maker_links.h"
#include "picture_box.h"
#include "trace_log.h"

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

void TForm1::buildLayout()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Varmet"));
    setFont(designFont(QStringLiteral("MS Sans Serif"), 11));
    setAutoFillBackground(true);
    resize(1128, 687);

    auto *top = new DesignPanel(QStringLiteral("Panel1"), QSize(1128, 97), this);
    auto *client = new DesignPanel(QStringLiteral("Panel2"), QSize(902, 514), this);
    auto *right = new DesignPanel(QStringLiteral("Panel4"), QSize(226, 514), this);
    auto *bottom = new DesignPanel(QStringLiteral("Panel3"), QSize(1128, 76), this);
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
    Logo1 = top->place(new QLabel, QStringLiteral("Logo1"), QRect(0, 0, 96, 95));
    Logo1->setPixmap(logoPicture());
    Logo1->setCursor(Qt::PointingHandCursor);
    Logo1->setToolTip(QStringLiteral("Логотип"));
    Label14 = top->place(label(QStringLiteral("Задание:"), titleFont, Qt::red), QStringLiteral("Label14"),
                         QRect(217, 8, 160, 34));
    Label13 = top->place(label(QString(), titleFont, Qt::red), QStringLiteral("Label13"), QRect(376, 8, 560, 34));
    Label_Info =
        top->place(label(QStringLiteral("Label_Info"), font()), QStringLiteral("Label_Info"), QRect(221, 40, 540, 16));
    Label5 = top->place(label(QStringLiteral("v.1.9.9_ 20.09.2023"), font()), QStringLiteral("Label5"),
                        QRect(221, 59, 200, 16));
    Label8 = top->place(label(QStringLiteral("Label_Info"), font()), QStringLiteral("Label8"), QRect(781, 24, 340, 16));
    Label7 = top->place(label(QStringLiteral("00000"), font()), QStringLiteral("Label7"), QRect(832, 72, 290, 16));
    // In the free strip right of the version and under Label_Info.
    importProgress = top->place(new QProgressBar, QStringLiteral("importProgress"), QRect(430, 59, 340, 16));
    importProgress->setTextVisible(true);
    importProgress->hide();

    ListBox1 = client->place(new QListWidget, QStringLiteral("ListBox1"), QRect(3, 2, 105, 281));
    ListBox1->setFont(designFont(QStringLiteral("Courier New"), 19, true));
    ListBox2 = client->place(new QListWidget, QStringLiteral("ListBox2"), QRect(3, 289, 105, 320));
    ListBox2->setFont(designFont(QStringLiteral("Courier New"), 16, true));
    for (QListWidget *list : {ListBox1, ListBox2}) {
        list->setUniformItemSizes(true);
        // Only the start of an entry shows, as the operators know the lists.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setStyleSheet(QStringLiteral("QListWidget::item { height: 20px; }"));
    }
    Image1 =
        client->place(new PictureBox, QStringLiteral("Image1"), QRect(114, 3, 782, 505), DesignPanel::Anchor::AllSides);

    QStyle *look = style();
    SpeedNext = bottom->place(pictureButton(look->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Следующий")),
                              QStringLiteral("SpeedNext"), QRect(8, 8, 97, 60));
    ButtonHand =
        bottom->place(pictureButton(look->standardIcon(QStyle::SP_FileDialogListView), QStringLiteral("Ручной ввод")),
                      QStringLiteral("ButtonHand"), QRect(112, 8, 97, 60));
    SpeedProject =
        bottom->place(pictureButton(look->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Выбор задания")),
                      QStringLiteral("SpeedProject"), QRect(216, 8, 97, 60));
    SpeedZeros = bottom->place(captionButton(QStringLiteral("0"), designFont(QStringLiteral("Arial"), 60, true)),
                               QStringLiteral("SpeedZeros"), QRect(320, 8, 97, 60));
    SpeedZeros->setStyleSheet(QStringLiteral("color: green;"));
    SpeedZeros->setToolTip(QStringLiteral("Установка нуля"));
    SpeedSetting =
        bottom->place(pictureButton(look->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Настройка")),
                      QStringLiteral("SpeedSetting"), QRect(424, 8, 97, 60));
    Label4 = bottom->place(label(QStringLiteral("Лист:"), designFont(QStringLiteral("MS Sans Serif"), 32, true)),
                           QStringLiteral("Label4"), QRect(527, 6, 473, 37));
    Label2 = bottom->place(
        label(makerWebAddressText(), designFont(QStringLiteral("Calibri"), 32, true, false, true), QColor(0, 0, 128)),
        QStringLiteral("Label2"), QRect(540, 32, 460, 40), DesignPanel::Anchor::Right);
    Label2->setCursor(Qt::PointingHandCursor);
    BitClose = bottom->place(captionButton(QStringLiteral("&Close")), QStringLiteral("BitClose"),
                             QRect(1006, 8, 105, 60), DesignPanel::Anchor::Right);
    BitClose->setIcon(look->standardIcon(QStyle::SP_DialogCloseButton));
    BitClose->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    const QFont figures = designFont(QStringLiteral("Arial"), 67, true);
    Label1 = right->place(label(QStringLiteral("0000.0"), figures), QStringLiteral("Label1"), QRect(5, 1, 204, 78));
    Label_CurrPoz =
        right->place(label(QStringLiteral("0000.0"), figures), QStringLiteral("Label_CurrPoz"), QRect(5, 65, 204, 78));
    Memo1 = right->place(new QPlainTextEdit, QStringLiteral("Memo1"), QRect(6, 135, 211, 69));
    Memo1->setFont(designFont(QStringLiteral("Consolas"), 11));
    Memo1->setReadOnly(true);
    Memo1->setMaximumBlockCount(TraceLog::MaxLines);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->hide();
    SpeedButton1 = right->place(pictureButton(look->standardIcon(QStyle::SP_DialogSaveButton), QString()),
                                QStringLiteral("SpeedButton1"), QRect(24, 224, 23, 22));
    SpeedButton1->setIconSize(QSize(16, 16));
    SpeedButton2 = right->place(pictureButton(look->standardIcon(QStyle::SP_FileDialogContentsView), QString()),
                                QStringLiteral("SpeedButton2"), QRect(184, 224, 23, 22));
    SpeedButton2->setIconSize(QSize(16, 16));
    SpeedButton6 =
        right->place(captionButton(QStringLiteral("UPOR1")), QStringLiteral("SpeedButton6"), QRect(20, 257, 89, 81));
    SpeedButton8 =
        right->place(captionButton(QStringLiteral("UPOR0")), QStringLiteral("SpeedButton8"), QRect(121, 257, 89, 81));
    SpeedButton14 =
        right->place(captionButton(QStringLiteral("ON0")), QStringLiteral("SpeedButton14"), QRect(20, 355, 89, 81));
    SpeedButton12 =
        right->place(captionButton(QStringLiteral("ON1")), QStringLiteral("SpeedButton12"), QRect(121, 355, 89, 81));
    Label6 = right->place(label(QString(), designFont(QStringLiteral("Times New Roman"), 27, true), Qt::red),
                          QStringLiteral("Label6"), QRect(5, 483, 216, 31));
}
