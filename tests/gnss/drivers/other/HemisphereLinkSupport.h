#pragma once

// The link, module and logging operations of both Hemisphere drivers against
// the scripted receiver: drivers whose pauses are noted instead of slept,
// the wait texts they show, and the lines their output start sends.

#include <QStringList>

#include <mutex>

#include "HemisphereTestSupport.h"

namespace hemisphere {

constexpr std::uint32_t kRelayModel = 0x40004, kFlashModel = 0x80400001, kLinkModel = 0x80220001;

// Pauses of the operations are the connection thread's; here they are noted.
template <class Base>
class Fast : public Base
{
public:
    using Base::Base;
    ~Fast() override { this->Shutdown(); }
    QList<int> pauses() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_pauses;
    }
    using Base::Send;

protected:
    void Pause(int ms) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_pauses.append(ms);
    }

private:
    mutable std::mutex m_lock;
    QList<int> m_pauses;
};

using Fast1 = Fast<G2Hemisphere>;
using Fast2 = Fast<G2Hemisphere2>;

// The wait box's texts and errors, and the message boxes, as the driver set them.
struct Waits
{
    G2DriverServices saved = driverServices();
    mutable std::mutex lock;
    QStringList texts, errors, boxes;
    Waits()
    {
        driverServices().setWaitText = [this](const QString& t) {
            std::lock_guard<std::mutex> g(lock);
            texts.append(t);
        };
        driverServices().setWaitError = [this](const QString& t) {
            std::lock_guard<std::mutex> g(lock);
            errors.append(t);
        };
        driverServices().showMessage = [this](const QString& title, const QString& t, int, int) {
            std::lock_guard<std::mutex> g(lock);
            boxes << title << t;
        };
    }
    ~Waits() { driverServices() = saved; }
};

// What StartPositionOutput of the second class sends, by model and link.
inline Lines outputLines(std::uint32_t model, int link)
{
    if (model == kRelayModel) {
        Lines out;
        if (link == 32)
            out << "$JASC,D1,1";
        if (link != 1)
            out << "$JASC,PSAT,RTKSTAT,1";
        return out + Lines{"$JBIN,1,1", "$JASC,GPGST,1", "$JASC,GPGGA,1", "$JASC,GNGSA,1"};
    }
    return {"$JASC,PSAT,RTKSTAT,1", "$JBIN,1,1",     "$JASC,D1,1",    "$JASC,GPGGA,1", "$JASC,GPGST,1",
            "$JASC,GNGSA,1",        "$JASC,GPGSV,1", "$JASC,GLGSV,1", "$JASC,GAGSV,1", "$JASC,GBGSV,1"};
}

const Lines kRoverSet = {"$JDIFFX,INCLUDE,RTCM3,RTCM2,EDIF,ROX,DFX,CMR", "$JDIFFX,EXCLUDE,OMNIHP,OMNIVBS,SBAS",
                         "$JHP,MODE,IGNORECONV,YES", "$JHP,LIMIT,0.0"};
const Lines kRoverInput = {"$JMODE,BASE,NO", "$JRTK,5,0", "$JDIFF,RTK"};

// A status line of the GSM module as it comes back through the relay.
inline QByteArray gsmStatus(int state, int connection = 0, int value = 0)
{
    return "$JRELAY,PORTC,$>GSM,STATUS," + QByteArray::number(state) + ",READY," + QByteArray::number(connection) +
           ',' + QByteArray::number(value);
}

const QByteArray kGsmStatus = "$JRELAY,PORTC,$GSM,STATUS";

} // namespace hemisphere
