#pragma once
// Points the library at the distribution dictionaries of the source tree and
// at a fresh user dictionary folder.

#include "platform/csmap/CsMap.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QString>

namespace cstest {

inline QString mainDictionary()
{
    return QStringLiteral(QV_SOURCE_DIR "/resources/csmap");
}

inline void useFolders(const qvtest::TempFolder &user)
{
    CS_setMainDictionary(mainDictionary().toUtf8().constData());
    CS_altdr((user.path() + "/").toUtf8().constData());
}

inline std::string lastMessage()
{
    char buf[cs_ERRMSG_MAX];
    CS_errmsg(buf, sizeof buf);
    return buf;
}

} // namespace cstest
