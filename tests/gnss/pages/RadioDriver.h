#pragma once
// A receiver with a radio or L-band device behind it: the test driver reads
// the device with "RADIO?" and writes it with one line "RADIO SET ..." that
// carries every value written, so the played receiver sees exactly what the
// page or dialog chose. The receiver answers "OK" or "ERR".

#include <QByteArray>
#include <atomic>
#include <functional>

#include "PlayedReceiver.h"
#include "gnss/core/G2DataRadioConfig.h"
#include "gnss/core/RadioModemSetup.h"

namespace pagetest {

struct RadioScript
{
    RadioModemSetup block;                           // what the device holds
    std::function<void(G2DataRadioConfig&)> record;  // the same, as the driver's record
    int reads = 0;
    int writes = 0;
};

inline QByteArray DescribeBlock(const RadioModemSetup& b)
{
    return QByteArray("RADIO SET hz=") + QByteArray::number(b.m_Frequency, 'f', 0) +
           " channel=" + QByteArray::number(b.m_CurrentChannel) + " protocol=" + QByteArray::number(b.m_Protocol) +
           " spacing=" + QByteArray::number(b.m_ChannelSpacing) + " scrambling=" + QByteArray::number(b.m_Scrambling) +
           " mw=" + QByteArray::number(b.m_Power) + " rate=" + QByteArray::number(b.m_LinkRate);
}

inline QByteArray DescribeRecord(G2DataRadioConfig& r)
{
    QByteArray line = "RADIO SET hz=" + QByteArray::number(r.m_CurrentFrequency, 'f', 0) +
                      " channel=" + QByteArray::number(r.GetSelectedChannel()) +
                      " protocol=" + QByteArray::number(r.GetSelectedProtocol()) +
                      " spacing=" + QByteArray::number(r.GetSelectedBandwidth()) +
                      " mw=" + QByteArray::number(r.GetSelectedPower()) + " fec=" + QByteArray::number(r.m_Pairs9[0][0]) +
                      " device=" + QByteArray::number(r.GetSelectedDeviceIndex()) + " channels=";
    for (int i = 0; i < r.GetChannelCount(); ++i)
        line += QByteArray::number(r.GetChannel(i)->m_Number) + ':' +
                QByteArray::number(r.GetChannel(i)->m_Frequency, 'f', 0) + ',';
    return line;
}

class RadioDriver : public HelloDriver
{
public:
    RadioDriver(DriverScript* base, RadioScript* radio) : HelloDriver(base), m_radio(radio) {}
    ~RadioDriver() override { Shutdown(); }
    // The link start's settling pause has nothing to wait for here.
    void Pause(int) override {}
    int ProcessReceivedData(const char* frame, int length, int* verdict) override
    {
        if (QByteArray(frame, length) == "ERR") {
            *verdict = kRefused;
            return 1;
        }
        return HelloDriver::ProcessReceivedData(frame, length, verdict);
    }
    // Link action 3 reads, 4 writes; the block when one is given, else the
    // driver's own record.
    int StartDataLink(int action, HWND window, double, double, double, int) override
    {
        auto* block = reinterpret_cast<RadioModemSetup*>(window);
        if (action == 3) {
            ++m_radio->reads;
            if (SendCommand("RADIO?\r\n", 0, 1, 1, 0) != kAccepted)
                return 0;
            if (block)
                *block = m_radio->block;
            else {
                m_RadioConfig.Reset();
                m_RadioConfig.RemoveAllDevices();
                if (m_radio->record)
                    m_radio->record(m_RadioConfig);
            }
            return 1;
        }
        if (action == 4) {
            ++m_radio->writes;
            const QByteArray line = (block ? DescribeBlock(*block) : DescribeRecord(m_RadioConfig)) + "\r\n";
            if (SendCommand(line.constData(), int(line.size()), 1, 1, 0) != kAccepted)
                return 0;
            if (block)
                m_radio->block = *block;
            return 1;
        }
        return 0;
    }

private:
    RadioScript* m_radio;
};

// The played receiver with the radio driver; writes are answered by
// "OK" unless refuseWrites is set.
class RadioTest : public PlayedReceiverTest
{
protected:
    void SetUp() override
    {
        PlayedReceiverTest::SetUp();
        G2RegisterDriverClass(kClass, [this] { return new RadioDriver(&driver, &radio); });
        rx.script("RADIO?", {"OK"});
        rx.answerOthers([this](const QByteArray& line) {
            if (!line.startsWith("RADIO SET"))
                return QByteArray();
            return refuseWrites.load() ? QByteArray("ERR\r\n") : QByteArray("OK\r\n");
        });
    }
    int errorsShown() const
    {
        int n = 0;
        for (const QString& e : waitErrors)
            n += e.isEmpty() ? 0 : 1;
        return n;
    }
    QList<QByteArray> writesSeen() const
    {
        QList<QByteArray> out;
        for (const QByteArray& l : rx.received())
            if (l.startsWith("RADIO SET"))
                out << l;
        return out;
    }

    RadioScript radio;
    std::atomic<bool> refuseWrites{false};
};

} // namespace pagetest
