#include "gnss/config/GnssConfigText.h"

#include "tools/base/QVBaseApp.h"

namespace {

// The English wording, for a run without a language module; the module's
// table gnssconfig.txt holds the same texts.
QString englishText(int id)
{
    switch (id) {
    case 16542: return QStringLiteral("GNSS Demo");
    case 26512: return QStringLiteral("Autonomous");
    case 26518: return QStringLiteral("RTK Float");
    case 26520: return QStringLiteral("RTK Fixed");
    case 26521: return QStringLiteral("Differential");
    case 27169: return QStringLiteral("Automatic");
    default: return QString();
    }
}

} // namespace

QString GnssConfigText(int id)
{
    const QString text = CLoadStr(id);
    return text.isEmpty() ? englishText(id) : text;
}
