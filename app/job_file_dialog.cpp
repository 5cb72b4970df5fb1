#include "app/job_file_dialog.h"

#include "dialogs/glove_touch.h"

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScreen>
#include <QTreeView>

namespace {

// The file list's size and date columns in the station's locale. Qt's file
// model writes them in the machine's own (under LANG=C "13 Dec", "KiB").
class LocalFileDetails : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files || role != Qt::DisplayRole)
            return QIdentityProxyModel::data(index, role);
        const QFileInfo file = files->fileInfo(mapToSource(index));
        const QLocale locale;
        if (index.column() == SizeColumn && file.isFile())
            return locale.formattedDataSize(file.size(), 1, QLocale::DataSizeTraditionalFormat);
        if (index.column() == DateColumn)
            return locale.toString(file.lastModified(), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

private:
    // The columns of Qt's file model: name, size, type, date modified.
    static constexpr int SizeColumn = 1;
    static constexpr int DateColumn = 3;
};

} // namespace

JobFileDialog makeJobFileDialog(QWidget *parent)
{
    return [parent](const QString &initialFolder) {
        // Qt's own dialog on every system, so that its rows and buttons can
        // be sized for a glove.
        QFileDialog dialog(parent, QStringLiteral("Выбор задания"), initialFolder);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setProxyModel(new LocalFileDetails(&dialog));
        sizeForGloves(&dialog);
        // Qt's dialog brings back the column widths it was closed with, which
        // were laid out for other texts: the details are sized to what they
        // show now, so a size or date never shows cut short.
        if (auto *files = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
            for (int column = 1; column < files->header()->count(); ++column)
                files->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
        // Every part of Qt's dialog, whose lists and buttons bring fonts of their own.
        dialog.setStyleSheet(dialog.styleSheet() + QStringLiteral("QWidget { font-size: 18px; }"));
        for (QAbstractScrollArea *area : dialog.findChildren<QAbstractScrollArea *>())
            sizeScrollBarsForGloves(area);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            dialog.resize(screen->availableSize().boundedTo(QSize(960, 680)));
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.selectedFiles().value(0);
    };
}
