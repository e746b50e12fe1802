#include "gnss/drivers/other/HemisphereCommon.h"

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Base.h"

namespace hemisphere {

int SetProfileMask(G2Base& driver, int overLimit)
{
    const structProfileG2* p = driver.GetProfile();
    if (p && p->Selected_Tolerance >= 0 && p->Selected_Tolerance < 3)
        SendMask(driver, unsigned(p->Tolerance[p->Selected_Tolerance].SVElevation), overLimit);
    return 1;
}

int SendMask(G2Base& driver, unsigned mask, int overLimit)
{
    if (mask > 60)
        return overLimit;
    const QByteArray c = "$JMASK," + QByteArray::number(mask);
    if (driver.SendCommandLine(c.constData(), 0, -1, 1, 1000) != kAccepted)
        return 0;
    driver.m_ElevationMask = int(mask);
    return 1;
}

void ReadReceiverInfo(const QString& s, G2DataHardware& hardware, G2DataLBandInfo& lband)
{
    static const int kFields[5] = {2, 4, 5, 8, 9};
    for (int i = 0; i < 5; ++i)
        G2BaseHelpers::GetField(s, kFields[i], hardware.m_Info[i]);
    G2BaseHelpers::GetField(s, 2, lband.m_ServiceSerial);
}

void ReadBeamInUse(const QString& s, bool withAuto, G2DataLBandInfo& l)
{
    using H = G2BaseHelpers;
    QString t = s;
    t.replace(u' ', u',');
    double v = 0;
    if (withAuto && H::FieldText(t, 10) == u"AUTO")
        l.m_Frequency = 0;
    else if (H::GetFieldDouble(t, 3, &v) == 1)
        l.m_Frequency = v * 1000000.0;
    if (H::GetFieldDouble(t, 5, &v) == 1)
        l.m_Frequency2 = v * 1000000.0;
    H::GetFieldInt(t, 7, &l.m_BaudRate);
    l.m_LockTime = -1.0;
}

bool ReadServiceDate(QString text, G2DateTime* out)
{
    text.replace(u'/', u',');
    int month = 0, day = 0, year = 0;
    if (G2BaseHelpers::GetFieldInt(text, 1, &month) != 1 || G2BaseHelpers::GetFieldInt(text, 2, &day) != 1 ||
        G2BaseHelpers::GetFieldInt(text, 3, &year) != 1)
        return false;
    *out = G2DateTime(year, month, day, 0, 0, 0);
    return true;
}

} // namespace hemisphere
