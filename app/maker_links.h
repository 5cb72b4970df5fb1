#pragma once

#include "app/station_release.h"

#include <QString>
#include <QUrl>

// The maker's web site: the logo opens its home page, the address label its
// contact page. The label shows the address as text.
inline QUrl makerHomePage()
{
    return QUrl(QStringLiteral(VARMET_HOME_PAGE));
}
inline QUrl makerContactPage()
{
    return QUrl(QStringLiteral(VARMET_CONTACT_PAGE));
}
inline QString makerWebAddressText()
{
    return QStringLiteral(VARMET_WEB_ADDRESS_TEXT);
}
