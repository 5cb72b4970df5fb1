#include "app/job_file_dialog.h"

#include <QFileDialog>

JobFileDialog makeJobFileDialog(QWidget *parent)
{
    return [parent](const QString &initialFolder) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Выбор задания"), initialFolder);
    };
}
