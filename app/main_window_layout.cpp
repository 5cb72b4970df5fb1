#include "app/failure_notice_view.h"
#include "app/main_window.h"
#include "app/main_window_buttons.h"
#include "app/main_window_figures.h"
#include "app/maker_links.h"
#include "app/picture_box.h"
#include "app/steady_size_box.h"
#include "core/trace_log.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace {

// The measure fitToWindow() also uses for list rows and scroll bars, so that buttons and rows suit
// the same gloved finger.
constexpr int Touch = MainWindowLook::TouchSize;

// Carries family and style but no size. setFont() replaces the whole font, so the callers set this
// one first and give the size through m_look.font() after it; the other way round the size would
// be lost.
QFont fontOf(const QString &family, bool bold = false, bool italic = false, bool underline = false)
{
    QFont font(family);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

// Returns the control with its own type, so that making, naming and storing it fit in one
// expression. Tests look controls up by these names, so a renamed control is a broken test.
template <typename Control> Control *named(Control *control, const QString &name)
{
    control->setObjectName(name);
    return control;
}

// Changes one role in a copy of the palette and puts the copy back, which leaves the other colours
// as they were. WindowText is the role a label draws its text in; a button uses ButtonText, so
// this does nothing for a button's text.
void colour(QWidget *control, const QColor &colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colour);
    control->setPalette(palette);
}

// A label that shows its text as it is: job folder names, sheet lines and
// the controller's lines come from outside and may look like markup.
QLabel *plainLabel(const QString &name, const QString &text)
{
    auto *label = named(new QLabel(text), name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A label whose text may be longer than its place: it wraps instead of
// widening the window.
QLabel *wrappingLabel(const QString &name, const QString &text = QString())
{
    QLabel *label = plainLabel(name, text);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A one-line trace label: what does not fit its place is cut, the window
// keeps its width.
QLabel *traceLabel(const QString &name, const QString &text)
{
    QLabel *label = plainLabel(name, text);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A line of the machine's state: our own words, centred, on one line; its
// font and height follow the figures.
QLabel *stateLine(const QString &name)
{
    QLabel *label = plainLabel(name, QString());
    label->setAlignment(Qt::AlignCenter);
    label->setFont(fontOf(QStringLiteral("Arial"), true));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

// A picture button: the hint is also the name assistive tools read, since
// the picture says nothing to them.
QToolButton *pictureButton(const QString &name, const QIcon &icon, const QString &hint)
{
    auto *button = named(new QToolButton, name);
    button->setIcon(icon);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    // A click leaves the keyboard focus where it was, for example in a list, and the space bar
    // cannot press the button by accident.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return button;
}

// Giving the owner to the constructor installs the layout on it, so what is added later becomes
// the owner's child without a further call.
QVBoxLayout *column(QWidget *owner, int spacing = 2)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(spacing);
    return layout;
}

// The maker's logo, drawn rather than shipped as a picture file.
QPixmap logoPicture(int side)
{
    // Every measure is a share of the side, so the drawing looks the same at any size. At 192 the
    // box starts at 11.5 and is 169 wide, and the letter is 120 px high in font size.
    QPixmap pixmap(side, side);
    // A new pixmap holds undefined pixels; without this fill the corners outside the rounded box
    // could show rubbish.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 70, 140));
    painter.setPen(Qt::NoPen);
    const QRectF box(side * 0.06, side * 0.06, side * 0.88, side * 0.88);
    painter.drawRoundedRect(box, side * 0.15, side * 0.15);
    painter.setPen(Qt::white);
    QFont letter = fontOf(QStringLiteral("Arial"), true);
    letter.setPixelSize(side * 5 / 8);
    painter.setFont(letter);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("V"));
    return pixmap;
}

} // namespace

// Runs once, from buildControls(), before the connect functions use the pointers set here. The
// strips and columns are built first and the scroll area last, since the scroll area's pointer is
// what marks the controls as made.
void MainWindow::buildLayout()
{
    setFont(fontOf(QStringLiteral("MS Sans Serif")));
    m_look.font(this, 13);
    setAutoFillBackground(true);

    auto *content = named(new QWidget, QStringLiteral("windowContent"));
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(buildTopStrip());
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    // With a stretch of 1 here and on the row itself, the lists and the picture take the width and
    // height that the right column and the two strips leave over.
    middle->addWidget(buildClientArea(), 1);
    middle->addWidget(buildRightColumn());
    rows->addLayout(middle, 1);
    rows->addWidget(buildBottomStrip());

    // hasControls() tests this pointer, and resizeEvent() calls fitToWindow() only when it is set.
    // Set any earlier, it would let a resize reach labels and figures that are still null.
    m_scrollArea = named(new QScrollArea, QStringLiteral("windowScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The content follows the size of the view and stops at its own minimum, where the scroll bars
    // take over. Without this it would keep its first size and not grow with the window.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setWidget(content);
    m_screenTooSmallNotice = wrappingLabel(
        QStringLiteral("screenTooSmallNotice"),
        QStringLiteral("Экран меньше, чем нужно станции (не меньше 1024 × 768): часть окна видна только с прокруткой"));
    m_screenTooSmallNotice->setStyleSheet(QStringLiteral("background: #fff3b0; color: #600000; font-weight: bold;"));
    // Hidden until fitToWindow() finds the window narrower or lower than the content's minimum
    // size.
    m_screenTooSmallNotice->hide();
    auto *window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    // The notice stands outside the scroll area, so it stays in sight wherever the content is
    // scrolled to.
    window->addWidget(m_screenTooSmallNotice);
    window->addWidget(m_scrollArea, 1);
}

// Logo, project title and the trace lines of the poll, as in the design: the
// title across the top, the controller's line and the version under it on
// the left, the cycle flags and the stage on the right.
QWidget *MainWindow::buildTopStrip()
{
    auto *strip = named(new QWidget, QStringLiteral("topStrip"));
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(2, 2, 4, 2);

    m_makerLogo = named(new QLabel, QStringLiteral("makerLogo"));
    m_makerLogo->setCursor(Qt::PointingHandCursor);
    m_makerLogo->setToolTip(QStringLiteral("Логотип"));
    m_makerLogo->setAccessibleName(QStringLiteral("Логотип"));
    m_makerLogo->setScaledContents(true);
    m_makerLogo->setPixmap(logoPicture(192));
    m_look.fixed(m_makerLogo, QSize(80, 80));
    layout->addWidget(m_makerLogo);

    auto *lines = new QGridLayout;
    lines->setVerticalSpacing(0);
    layout->addLayout(lines, 1);
    const QFont titleFont = fontOf(QStringLiteral("Courier New"), true, true);
    m_projectCaption = named(new QLabel(QStringLiteral("Задание:")), QStringLiteral("projectCaption"));
    m_projectTitle = wrappingLabel(QStringLiteral("projectTitle"));
    for (QLabel *title : {m_projectCaption, m_projectTitle}) {
        title->setFont(titleFont);
        colour(title, Qt::red);
        m_look.font(title, 30);
    }
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(16);
    titleRow->addWidget(m_projectCaption);
    titleRow->addWidget(m_projectTitle, 1);
    lines->addLayout(titleRow, 0, 0, 1, 3);

    m_controllerTraceLine = traceLabel(QStringLiteral("controllerTraceLine"), QStringLiteral("Label_Info"));
    m_cycleFlagsLine = traceLabel(QStringLiteral("cycleFlagsLine"), QStringLiteral("Label_Info"));
    m_versionLabel =
        named(new QLabel(QStringLiteral("v." VARMET_VERSION "_ " VARMET_RELEASE_DATE)), QStringLiteral("versionLabel"));
    m_stageLabel = traceLabel(QStringLiteral("stageLabel"), QStringLiteral("00000"));
    m_importProgress = named(new QProgressBar, QStringLiteral("importProgress"));
    m_importProgress->setAccessibleName(QStringLiteral("Загрузка задания"));
    m_importProgress->setTextVisible(true);
    m_importProgress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_importProgress->hide();
    lines->addWidget(m_controllerTraceLine, 1, 0, 1, 2);
    lines->addWidget(m_cycleFlagsLine, 1, 2);
    // The time of the link's last report, small: the link's state itself
    // stands large at the strip's right end.
    m_linkReportTime = plainLabel(QStringLiteral("linkReportTime"), QString());
    m_linkReportTime->setAlignment(Qt::AlignCenter);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(m_importProgress, 1);
    // Its time moves on every second; the text keeps its room.
    progressRow->addWidget(new SteadySizeBox(m_linkReportTime));
    lines->addWidget(m_versionLabel, 2, 0);
    lines->addLayout(progressRow, 2, 1);
    lines->addWidget(m_stageLabel, 2, 2);
    lines->setColumnStretch(1, 1);
    lines->setColumnStretch(2, 1);
    for (QLabel *line : {m_controllerTraceLine, m_cycleFlagsLine, m_versionLabel, m_stageLabel, m_linkReportTime})
        m_look.font(line, 13);
    m_look.font(m_importProgress, 13);

    // The link to the controller and the database, read from across the line.
    auto *states = new QVBoxLayout;
    states->setSpacing(0);
    m_linkIndicator = stateLine(QStringLiteral("linkIndicator"));
    m_databaseIndicator = stateLine(QStringLiteral("databaseIndicator"));
    states->addWidget(m_linkIndicator);
    states->addWidget(m_databaseIndicator);
    states->addStretch();
    layout->addLayout(states);
    return strip;
}

// The order list above the position list on the left, the position picture
// filling the rest, the failure notice over the top of the picture.
QWidget *MainWindow::buildClientArea()
{
    auto *area = named(new QWidget, QStringLiteral("clientArea"));
    auto *layout = new QHBoxLayout(area);
    layout->setContentsMargins(3, 2, 3, 2);
    auto *lists = new QVBoxLayout;
    layout->addLayout(lists);
    m_orderList = named(new QListWidget, QStringLiteral("orderList"));
    m_orderList->setAccessibleName(QStringLiteral("Список заказов"));
    m_positionList = named(new QListWidget, QStringLiteral("positionList"));
    m_positionList->setAccessibleName(QStringLiteral("Список позиций"));
    for (QListWidget *list : {m_orderList, m_positionList}) {
        list->setFont(fontOf(QStringLiteral("Courier New"), true));
        m_look.font(list, 19);
        m_look.fixedWidth(list, 180);
        // An entry longer than the list is wide goes on over more lines
        // rather than being cut: names and lengths always show whole.
        list->setWordWrap(true);
        list->setTextElideMode(Qt::ElideNone);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setResizeMode(QListView::Adjust);
    }
    lists->addWidget(m_orderList, 281);
    lists->addWidget(m_positionList, 320);

    m_positionPicture = named(new PictureBox, QStringLiteral("positionPicture"));
    m_positionPicture->setAccessibleName(QStringLiteral("Рисунок позиции"));
    m_positionPicture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_positionPicture, 1);
    // Over the foot of the picture, read from across the line.
    m_nextStepLine = wrappingLabel(QStringLiteral("nextStepLine"));
    m_nextStepLine->setParent(m_positionPicture);
    m_nextStepLine->setAlignment(Qt::AlignCenter);
    m_nextStepLine->setFont(fontOf(QStringLiteral("Arial"), true));
    m_nextStepLine->setStyleSheet(QStringLiteral("background: rgba(255, 255, 235, 230); color: #00307f;"));
    // Over the top of the picture while something keeps failing (prints, the
    // cut record): one notice that counts, instead of a box per position. It
    // follows the picture's size and leaves the layout alone.
    new FailureNoticeView(m_notice, m_messages, m_positionPicture);
    return area;
}

// Target and actual position in big figures, each under its caption; the
// trace memo with its two buttons; the stop and saw buttons; the record's
// lines, the emergency-stop notice and the link.
QWidget *MainWindow::buildRightColumn()
{
    auto *right = named(new QWidget, QStringLiteral("rightColumn"));
    right->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    QVBoxLayout *layout = column(right);

    m_targetCaption = named(new QLabel(QStringLiteral("Задано")), QStringLiteral("targetCaption"));
    m_targetLength = named(new AlignedFigure(QStringLiteral("0000,0")), QStringLiteral("targetLength"));
    m_actualCaption = named(new QLabel(QStringLiteral("Факт")), QStringLiteral("actualCaption"));
    m_actualPosition = named(new AlignedFigure(QStringLiteral("0000,0")), QStringLiteral("actualPosition"));
    for (QLabel *caption : {m_targetCaption, m_actualCaption}) {
        caption->setFont(fontOf(QStringLiteral("Arial"), true));
        m_look.font(caption, 18);
    }
    layout->addWidget(m_targetCaption);
    layout->addWidget(m_targetLength);
    layout->addWidget(m_actualCaption);
    layout->addWidget(m_actualPosition);

    m_traceView = named(new QPlainTextEdit, QStringLiteral("traceView"));
    m_traceView->setAccessibleName(QStringLiteral("Журнал команд"));
    m_traceView->setFont(fontOf(QStringLiteral("Consolas")));
    m_look.font(m_traceView, 11);
    m_traceView->setReadOnly(true);
    m_traceView->setMaximumBlockCount(TraceLog::MaxLines);
    m_traceView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_traceView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_traceView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_traceView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_traceView->hide();
    layout->addWidget(m_traceView, 1);

    // The small trace buttons beside the stop and saw buttons.
    QStyle *look = style();
    m_saveTraceButton =
        pictureButton(QStringLiteral("saveTraceButton"), look->standardIcon(QStyle::SP_DialogSaveButton),
                      QStringLiteral("Сохранить журнал команд"));
    m_traceButton = pictureButton(QStringLiteral("traceButton"), look->standardIcon(QStyle::SP_FileDialogContentsView),
                                  QStringLiteral("Показать или скрыть журнал команд"));

    auto *machine = new QGridLayout;
    m_stopUpButton = named(new CommandButton(QStringLiteral("Упор\nвверх"), QStringLiteral("UPOR1")),
                           QStringLiteral("stopUpButton"));
    m_stopDownButton = named(new CommandButton(QStringLiteral("Упор\nвниз"), QStringLiteral("UPOR0")),
                             QStringLiteral("stopDownButton"));
    m_sawOffButton =
        named(new CommandButton(QStringLiteral("Пила\nвыкл"), QStringLiteral("ON0")), QStringLiteral("sawOffButton"));
    m_sawOnButton =
        named(new CommandButton(QStringLiteral("Пила\nвкл"), QStringLiteral("ON1")), QStringLiteral("sawOnButton"));
    machine->addWidget(m_stopUpButton, 0, 0);
    machine->addWidget(m_stopDownButton, 0, 1);
    machine->addWidget(m_sawOffButton, 1, 0);
    machine->addWidget(m_sawOnButton, 1, 1);
    machine->addWidget(m_saveTraceButton, 0, 2);
    machine->addWidget(m_traceButton, 1, 2);
    for (CommandButton *button : {m_stopUpButton, m_stopDownButton, m_sawOffButton, m_sawOnButton}) {
        button->setAccessibleName(button->text().replace(u'\n', u' '));
        button->setFont(fontOf(QStringLiteral("Arial"), true));
        m_look.font(button, 19);
        m_look.minimum(button, QSize(Touch, 60));
    }
    for (QToolButton *button : {m_saveTraceButton, m_traceButton}) {
        m_look.fixed(button, QSize(Touch, Touch));
        m_look.icon(button, 30);
    }
    layout->addLayout(machine);
    m_stopStateLine = stateLine(QStringLiteral("stopStateLine"));
    m_sawStateLine = stateLine(QStringLiteral("sawStateLine"));
    layout->addWidget(m_stopStateLine);
    layout->addWidget(m_sawStateLine);
    m_machineStateLine = wrappingLabel(QStringLiteral("machineStateLine"));
    m_machineStateLine->setFont(fontOf(QStringLiteral("Arial"), true));
    m_look.font(m_machineStateLine, 16);
    layout->addWidget(m_machineStateLine);
    layout->addWidget(buildRecordLines());

    m_emergencyStopLabel = wrappingLabel(QStringLiteral("emergencyStopLabel"));
    m_emergencyStopLabel->setFont(fontOf(QStringLiteral("Times New Roman"), true));
    colour(m_emergencyStopLabel, Qt::red);
    m_look.font(m_emergencyStopLabel, 27);
    layout->addWidget(m_emergencyStopLabel);
    // Under everything else of the column, in the room its stretch leaves:
    // nothing moves for it.
    m_breakButton = named(new QToolButton, QStringLiteral("breakButton"));
    m_breakButton->setText(QStringLiteral("Бой"));
    m_breakButton->setFocusPolicy(Qt::NoFocus);
    m_breakButton->setFont(fontOf(QStringLiteral("Arial"), true));
    m_breakButton->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_breakButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_look.font(m_breakButton, 19);
    m_look.minimum(m_breakButton, QSize(Touch, Touch));
    layout->addWidget(m_breakButton);
    layout->addStretch();
    return right;
}

// The picture buttons, the sheet text with the maker's address under it,
// and Close at the right end.
QWidget *MainWindow::buildBottomStrip()
{
    auto *strip = named(new QWidget, QStringLiteral("bottomStrip"));
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(6, 4, 6, 4);
    QStyle *look = style();
    m_nextButton = pictureButton(QStringLiteral("nextButton"), look->standardIcon(QStyle::SP_ArrowForward),
                                 QStringLiteral("Следующий"));
    m_keypadButton = pictureButton(QStringLiteral("keypadButton"), look->standardIcon(QStyle::SP_FileDialogListView),
                                   QStringLiteral("Ручной ввод"));
    m_jobButton = pictureButton(QStringLiteral("jobButton"), look->standardIcon(QStyle::SP_DialogOpenButton),
                                QStringLiteral("Выбор задания"));
    // With an empty icon a tool button shows its text, here the "0" set below. The accessible name
    // remains the hint, so assistive tools read the purpose and not a bare digit.
    m_zeroButton = pictureButton(QStringLiteral("zeroButton"), QIcon(), QStringLiteral("Установка нуля"));
    m_zeroButton->setText(QStringLiteral("0"));
    m_zeroButton->setFont(fontOf(QStringLiteral("Arial"), true));
    // A style sheet rather than colour(), which sets the role for label text and would leave the
    // digit unchanged.
    m_zeroButton->setStyleSheet(QStringLiteral("color: green;"));
    m_look.font(m_zeroButton, 50);
    m_settingsButton =
        pictureButton(QStringLiteral("settingsButton"), look->standardIcon(QStyle::SP_FileDialogDetailedView),
                      QStringLiteral("Настройка"));
    // The order in this list is the order on screen, from left to right.
    for (QToolButton *button : {m_nextButton, m_keypadButton, m_jobButton, m_zeroButton, m_settingsButton}) {
        m_look.fixed(button, QSize(84, 62));
        m_look.icon(button, 40);
        layout->addWidget(button);
    }

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    // Wraps, since sheetChanged replaces the whole text, "Лист:" included, with one of any length.
    m_sheetLabel = wrappingLabel(QStringLiteral("sheetLabel"), QStringLiteral("Лист:"));
    m_sheetLabel->setFont(fontOf(QStringLiteral("MS Sans Serif"), true));
    m_look.font(m_sheetLabel, 28);
    // A plain label made to look like a link by underline, colour and hand cursor. The click is
    // caught by the filter that connectButtons() puts on it.
    m_webAddressLabel = named(new QLabel(makerWebAddressText()), QStringLiteral("webAddressLabel"));
    m_webAddressLabel->setFont(fontOf(QStringLiteral("Calibri"), true, false, true));
    colour(m_webAddressLabel, QColor(0, 0, 128));
    m_webAddressLabel->setCursor(Qt::PointingHandCursor);
    m_webAddressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_look.font(m_webAddressLabel, 18);
    texts->addWidget(m_sheetLabel);
    // Aligned in the layout too, which keeps the label as wide as its text: only the address
    // itself takes the click, not the empty space to its left.
    texts->addWidget(m_webAddressLabel, 0, Qt::AlignRight);
    layout->addSpacing(6);
    // The texts take all the width between the picture buttons and Close, which pushes Close to
    // the right end.
    layout->addLayout(texts, 1);

    m_closeButton =
        named(new CommandButton(QStringLiteral("Выход"), QStringLiteral("Close")), QStringLiteral("closeButton"));
    // Must follow the constructor, which sets the text: setText() replaces the shortcut with the
    // one marked in the new text, or with none. A later change of the words would need this line
    // again. The shortcut works although the button never takes the focus.
    m_closeButton->setShortcut(QKeySequence(QStringLiteral("Alt+C")));
    m_closeButton->setFont(fontOf(QStringLiteral("Arial"), true));
    m_look.font(m_closeButton, 22);
    m_look.fixed(m_closeButton, QSize(110, 62));
    layout->addWidget(m_closeButton);
    return strip;
}
