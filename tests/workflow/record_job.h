#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

// Order ORD1 in folder: four positions without labels (1000, 1234.5, 800
// and 2000 mm), each with its picture.
inline void writeFourPositionJob(const QString &folder)
{
    QFile job(QDir(folder).filePath(QStringLiteral("ORD1.txt")));
    QVERIFY(job.open(QIODevice::WriteOnly));
    job.write("ORD1;6000;3210;1;4M1\r\n1;X1000;915;1;0;1*A1\r\n1;X1234.5;915;1;0;2*A2\r\n"
              "1;X800;915;1;0;3*A3\r\n1;X2000;915;1;0;4*A4\r\n");
    for (int num = 1; num <= 4; ++num) {
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("ORD1_0%1.png").arg(num))));
    }
}
