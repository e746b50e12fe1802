/*
 * Keeps a radio's settings as plain values plus lists of owned option records, where the current
 * choice is an m_Selected flag of 1 inside a record, not an index beside the list. The Add methods
 * append and leave the flags of earlier records alone, while the Select methods rewrite the flags
 * of a whole list. The getters scan for the flag on every call. Reset empties the settings and
 * option lists but keeps the devices.
 */
#include "gnss/core/G2DataRadioConfig.h"

#include <cstdlib>

G2DataRadioConfig::G2DataRadioConfig()
{
    Reset();
}

G2DataRadioConfig::~G2DataRadioConfig()
{
    Reset();
    RemoveAllDevices();
}

// Clearing the lists destroys their records, so a channel pointer obtained earlier must not be
// used afterwards.
void G2DataRadioConfig::Reset()
{
    m_Int1 = 0;
    for (int& v : m_Ints2)
        v = 0;
    m_Name = QStringLiteral("Radio Setup");
    m_Info1Present = 0;
    m_Info1Label.clear();
    m_Info1Value.clear();
    m_Info2Present = 0;
    m_Info2Label.clear();
    m_Info2Value.clear();
    m_CurrentFrequency = 0;
    m_CurrentFrequencyPresent = 0;
    m_Doubles8[0] = m_Doubles8[1] = 0;
    m_Int8 = 0;
    for (auto& p : m_Pairs9)
        p[0] = p[1] = 0;
    m_Double10 = 0;
    m_Pair10[0] = m_Pair10[1] = 0;
    m_Antenna[0] = m_Antenna[1] = 0;
    m_CallSignPresent = 0;
    m_Text11.clear();
    m_Words12[0] = m_Words12[1] = 0;
    m_Int13 = 0;
    m_Channels.clear();
    m_Protocols.clear();
    m_Modulations.clear();
    m_NetworkIds.clear();
    m_LinkRates.clear();
    m_Powers.clear();
    m_Bandwidths.clear();
    m_Sensitivities.clear();
}

void G2DataRadioConfig::AddDevice(const G2DataRadioDeviceConfig& device)
{
    m_Devices.push_back(std::make_unique<G2DataRadioDeviceConfig>(device));
}

// An index that matches no device, such as -1, still clears every flag and returns 0.
int G2DataRadioConfig::SelectDevice(int index)
{
    int found = 0;
    for (int i = 0; i < static_cast<int>(m_Devices.size()); ++i) {
        m_Devices[static_cast<std::size_t>(i)]->m_Selected = i == index ? 1 : 0;
        found = found || i == index;
    }
    return found;
}

int G2DataRadioConfig::GetSelectedDeviceIndex() const
{
    for (int i = 0; i < static_cast<int>(m_Devices.size()); ++i)
        if (m_Devices[static_cast<std::size_t>(i)]->m_Selected == 1)
            return i;
    return -1;
}

G2DataRadioDeviceConfig* G2DataRadioConfig::GetDevice(int index) const
{
    return OptionAt(m_Devices, index);
}

void G2DataRadioConfig::AddChannel(int number, const QString& name, double frequency, int selected)
{
    auto c = std::make_unique<G2DataRadioChannelConfig>();
    c->m_Number = number;
    c->m_Name = name;
    c->m_Frequency = frequency;
    c->m_Selected = selected;
    m_Channels.push_back(std::move(c));
}

void G2DataRadioConfig::AddChannel(const G2DataRadioChannelConfig& channel)
{
    m_Channels.push_back(std::make_unique<G2DataRadioChannelConfig>(channel));
}

// Matches the channel's number, not its position: channels sharing the number are all selected,
// and an unknown number leaves none selected and returns 0.
int G2DataRadioConfig::SelectChannel(int number)
{
    int found = 0;
    for (auto& c : m_Channels) {
        c->m_Selected = c->m_Number == number ? 1 : 0;
        found = found || c->m_Selected;
    }
    return found;
}

// The scan runs to the end, so the last flagged channel wins: with 3 and then 7 both added as
// selected, the result is 7. Without one it is -1.
int G2DataRadioConfig::GetSelectedChannel() const
{
    int r = -1;
    for (const auto& c : m_Channels)
        if (c->m_Selected == 1)
            r = c->m_Number;
    return r;
}

double G2DataRadioConfig::GetSelectedChannelFrequency() const
{
    double r = 0;
    for (const auto& c : m_Channels)
        if (c->m_Selected == 1)
            r = c->m_Frequency;
    return r;
}

void G2DataRadioConfig::RemoveChannelAt(int index)
{
    if (index >= 0 && index < static_cast<int>(m_Channels.size()))
        m_Channels.erase(m_Channels.begin() + index);
    // Runs even when the index was out of range and nothing was erased, so the selection moves to
    // the first channel either way.
    if (!m_Channels.empty())
        SelectChannel(m_Channels.front()->m_Number);
}

G2DataRadioChannelConfig* G2DataRadioConfig::GetChannel(int index) const
{
    return OptionAt(m_Channels, index);
}

QString G2DataRadioConfig::GetSelectedProtocolName() const
{
    QString r;
    for (const auto& p : m_Protocols)
        if (p->m_Selected == 1)
            r = p->m_Name;
    return r;
}

int G2DataRadioConfig::SelectNearestPower(int milliwatts)
{
    if (m_Powers.empty())
        return 0;
    std::size_t best = 0;
    long long bestDistance = 0;
    for (std::size_t i = 0; i < m_Powers.size(); ++i) {
        // Widened before subtracting, so that two distant values cannot overflow an int.
        const long long d = std::llabs(static_cast<long long>(milliwatts) - m_Powers[i]->m_Value);
        // The strict comparison keeps the earlier entry on a tie: 750 against 500 and then 1000 is
        // 250 from both and selects 500.
        if (i == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
        m_Powers[i]->m_Selected = 0;
    }
    m_Powers[best]->m_Selected = 1;
    return 1;
}

void G2DataRadioConfig::SetInfoLine1(const QString& label, const QString& value)
{
    m_Info1Label = label;
    m_Info1Value = value;
    m_Info1Present = 1;
}

void G2DataRadioConfig::SetInfoLine2(const QString& label, const QString& value)
{
    m_Info2Label = label;
    m_Info2Value = value;
    m_Info2Present = 1;
}

// An empty message still counts as present; Reset clears the mark.
void G2DataRadioConfig::SetCallSign(const QString& message, std::uint16_t interval, std::uint16_t largestInterval)
{
    m_Text11 = message;
    m_Words12[0] = interval;
    m_Words12[1] = largestInterval;
    m_CallSignPresent = 1;
}
