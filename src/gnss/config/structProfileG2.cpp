#include "gnss/config/structProfileG2.h"

#include <QDebug>

#include "gnss/config/CharText.h"

QString structProfileG2::TraceText() const
{
    // Addresses, ports and user names help when a link fails; passwords,
    // PINs and PUKs are left out on purpose.
    return QStringLiteral("GNSS profile \"%1\" model 0x%2 mode %3 port %4/%5 link %6 format %7 "
                          "NTRIP %8:%9/%10 user \"%11\" network %12:%13")
        .arg(Description)
        .arg(Model, 8, 16, QLatin1Char('0'))
        .arg(Mode)
        .arg(Port.Port)
        .arg(Port.Baud)
        .arg(Correction.Mode)
        .arg(Correction.Message)
        .arg(CharText::Get(NTRIP.IPAddress))
        .arg(NTRIP.Port)
        .arg(CharText::Get(NTRIP.CasterMountpoint))
        .arg(CharText::Get(NTRIP.Username))
        .arg(CharText::Get(Network.IPAddress))
        .arg(Network.Port);
}

QDebug operator<<(QDebug debug, const structProfileG2& profile)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << profile.TraceText();
    return debug;
}
