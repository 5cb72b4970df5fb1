#pragma once

#include <QString>
#include <QUrl>

// The maker's web site: the logo opens its home page, the address label its
// contact page. The label shows the address as text.
inline QUrl makerHomePage()
{
    return QUrl(QStringLiteral("https://www.example.com/"));
}
inline QUrl makerContactPage()
{
    return QUrl(QStringLiteral("https://www.example.com/contacts"));
}
inline QString makerWebAddressText()
{
    return QStringLiteral("www.example.com");
}
