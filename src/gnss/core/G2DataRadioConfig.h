/*
 * Holds the settings a radio modem offers, as one list per setting, next to the values currently
 * in use. Selection is not stored per list: each entry carries its own flag, so clearing a list
 * also loses its selection. For the lists of plain options, four private templates do the adding,
 * selecting, indexing and reading back, and a macro wraps them in named public methods. The
 * methods defined here take no lock, so callers on several threads must arrange their own.
 */
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class G2DataRadioDeviceConfig
{
public:
    G2DataRadioDeviceConfig() = default;
    virtual ~G2DataRadioDeviceConfig() = default;
    int m_Int1 = 0;
    int m_Selected = 0;
    QString m_Name;
    int m_Ints[2] = {};
};

class G2DataRadioChannelConfig
{
public:
    G2DataRadioChannelConfig() = default;
    virtual ~G2DataRadioChannelConfig() = default;
    int m_Selected = 0;
    int m_Number = 0;
    QString m_Name;
    double m_Frequency = 0;
};

// The simple option entries: selected flag, value, display name.
#define QV_RADIO_OPTION(Type)                                                                                \
    class Type                                                                                               \
    {                                                                                                        \
    public:                                                                                                  \
        Type() = default;                                                                                    \
        virtual ~Type() = default;                                                                           \
        int m_Selected = 0;                                                                                  \
        int m_Value = 0;                                                                                     \
        QString m_Name;                                                                                      \
    };
// The option templates further down reach into m_Value, m_Name and m_Selected by name, so these
// members must keep their names and stay public. Separate classes, though alike inside, stop a
// power entry from being passed where a bandwidth entry is wanted.
QV_RADIO_OPTION(G2DataRadioProtocolConfig)
QV_RADIO_OPTION(G2DataRadioModulationConfig)
QV_RADIO_OPTION(G2DataRadioNetworkIDConfig)
QV_RADIO_OPTION(G2DataRadioLinkRateConfig)
QV_RADIO_OPTION(G2DataRadioPowerConfig)   // value in mW
QV_RADIO_OPTION(G2DataRadioBandwidthConfig)
QV_RADIO_OPTION(G2DataRadioSensitivityConfig)
#undef QV_RADIO_OPTION

// What the program knows of a receiver's UHF radio modem: the values it
// offers, which are in use, two information lines and current values.
class G2DataRadioConfig
{
public:
    G2DataRadioConfig();
    // The lists own their entries through unique_ptr, which cannot be copied, so a copy would need
    // a deliberate deep copy of every list.
    G2DataRadioConfig(const G2DataRadioConfig&) = delete;
    G2DataRadioConfig& operator=(const G2DataRadioConfig&) = delete;
    virtual ~G2DataRadioConfig();

    void Reset();   // keeps the device list

    // devices (keyed by index)
    void AddDevice(const G2DataRadioDeviceConfig& device);
    int SelectDevice(int index);
    int GetSelectedDeviceIndex() const;
    G2DataRadioDeviceConfig* GetDevice(int index) const;
    int GetDeviceCount() const { return static_cast<int>(m_Devices.size()); }
    // Destroys the entries, so pointers obtained earlier from GetDevice must not be used
    // afterwards.
    void RemoveAllDevices() { m_Devices.clear(); }

    // channels (keyed by channel number)
    void AddChannel(int number, const QString& name, double frequency, int selected);
    void AddChannel(const G2DataRadioChannelConfig& channel);
    int SelectChannel(int number);
    int GetSelectedChannel() const;
    double GetSelectedChannelFrequency() const;
    void RemoveChannelAt(int index);
    G2DataRadioChannelConfig* GetChannel(int index) const;
    int GetChannelCount() const { return static_cast<int>(m_Channels.size()); }
    void RemoveAllChannels() { m_Channels.clear(); }

// One use of this macro writes five public methods around one vector. Their bodies may call the
// private templates declared below them, because member function bodies are compiled with the
// whole class in view. The Select methods return 1 when the value is in the list and 0 when it is
// not.
#define QV_RADIO_LIST(Name, Plural, Type, member)                                                           \
    void Add##Name(int value, const QString& name, int selected) { AddOption(member, value, name, selected); } \
    int Select##Name(int value) { return SelectOption(member, value); }                                     \
    Type* Get##Name(int index) const { return OptionAt(member, index); }                                    \
    int Get##Name##Count() const { return static_cast<int>(member.size()); }                                \
    void RemoveAll##Plural() { member.clear(); }
    QV_RADIO_LIST(Protocol, Protocols, G2DataRadioProtocolConfig, m_Protocols)
    QV_RADIO_LIST(Modulation, Modulations, G2DataRadioModulationConfig, m_Modulations)
    QV_RADIO_LIST(NetworkId, NetworkIds, G2DataRadioNetworkIDConfig, m_NetworkIds)
    QV_RADIO_LIST(LinkRate, LinkRates, G2DataRadioLinkRateConfig, m_LinkRates)
    QV_RADIO_LIST(Power, Powers, G2DataRadioPowerConfig, m_Powers)
    QV_RADIO_LIST(Bandwidth, Bandwidths, G2DataRadioBandwidthConfig, m_Bandwidths)
#undef QV_RADIO_LIST
    // No part of the system offers sensitivities; the list only answers.
    int SelectSensitivity(int value) { return SelectOption(m_Sensitivities, value); }
    // While the list is empty, any index gives null and the selected sensitivity reads as 0.
    G2DataRadioSensitivityConfig* GetSensitivity(int index) const { return OptionAt(m_Sensitivities, index); }
    int GetSensitivityCount() const { return static_cast<int>(m_Sensitivities.size()); }
    void RemoveAllSensitivities() { m_Sensitivities.clear(); }

    // For protocol, modulation, network id and link rate, -1 reports that nothing is selected, so
    // an entry with the value 0 can still be told apart from no selection.
    int GetSelectedProtocol() const { return SelectedValue(m_Protocols, -1); }
    QString GetSelectedProtocolName() const;
    int GetSelectedModulation() const { return SelectedValue(m_Modulations, -1); }
    int GetSelectedNetworkId() const { return SelectedValue(m_NetworkIds, -1); }
    int GetSelectedLinkRate() const { return SelectedValue(m_LinkRates, -1); }
    // Here the answer for no selection is 0, so a selected entry whose value is 0 looks the same
    // as none.
    int GetSelectedPower() const { return SelectedValue(m_Powers, 0); }
    int GetSelectedBandwidth() const { return SelectedValue(m_Bandwidths, 0); }
    int GetSelectedSensitivity() const { return SelectedValue(m_Sensitivities, 0); }
    int SelectNearestPower(int milliwatts);

    // Caption and name are one field: a caption set here is also what GetName returns.
    void SetCaption(const QString& caption) { m_Name = caption; }
    QString GetCaption() const { return m_Name; }
    QString GetName() const { return m_Name; }
    void SetInfoLine1(const QString& label, const QString& value);
    void SetInfoLine2(const QString& label, const QString& value);
    QString GetInfoValue1() const { return m_Info1Value; }
    QString GetInfoLabel1() const { return m_Info1Label; }
    QString GetInfoLabel2() const { return m_Info2Label; }
    QString GetInfoValue2() const { return m_Info2Value; }
    // The call-sign setting, known from then on.
    void SetCallSign(const QString& message, std::uint16_t interval, std::uint16_t largestInterval);
    // Returns the text without looking at m_CallSignPresent, so an empty result alone does not
    // tell whether a call sign is known.
    QString GetCallSignMessage() const { return m_Text11; }

    int m_Int1 = 0;
    int m_Ints2[3] = {};   // [2] transmit power asked for, mW
    QString m_Name;
    int m_Info1Present = 0;
    QString m_Info1Label;
    QString m_Info1Value;
    int m_Info2Present = 0;
    QString m_Info2Label;
    QString m_Info2Value;
    double m_CurrentFrequency = 0; // Hz
    int m_CurrentFrequencyPresent = 0;
    double m_Doubles8[2] = {}; // lower and upper frequency limits, Hz
    int m_Int8 = 0;            // 1 when the limits are known
    // One row per setting, with the value in column 0 and its flag in column 1: m_Pairs9[1][0] is
    // the squelch value and m_Pairs9[1][1] says whether it is present.
    int m_Pairs9[3][2] = {};   // FEC, squelch, scrambling: value, present
    double m_Double10 = 0;
    int m_Pair10[2] = {};      // repeater: value, present
    int m_Antenna[2] = {};     // value, present
    QString m_Text11;          // call-sign message
    std::uint16_t m_Words12[2] = {}; // call-sign interval and largest interval, min
    int m_CallSignPresent = 0;
    int m_Int13 = 0;           // 1 when the eight channel frequencies may be edited

private:
    // Appends without searching for an equal value and without touching the flags of other
    // entries. Duplicates are therefore kept, and two entries can be flagged at once until the
    // next SelectOption.
    template <typename T>
    static void AddOption(std::vector<std::unique_ptr<T>>& list, int value, const QString& name, int selected)
    {
        auto e = std::make_unique<T>();
        e->m_Value = value;
        e->m_Name = name;
        e->m_Selected = selected;
        list.push_back(std::move(e));
    }
    // Rewrites the flag of every entry, so the old selection goes even when the new value is
    // missing. With values 4, 8, 8, selecting 8 gives flags 0, 1, 1 and returns 1; selecting 5
    // then gives 0, 0, 0 and returns 0.
    template <typename T>
    static int SelectOption(std::vector<std::unique_ptr<T>>& list, int value)
    {
        int found = 0;
        for (auto& e : list) {
            e->m_Selected = e->m_Value == value ? 1 : 0;
            found = found || e->m_Selected;
        }
        return found;
    }
    // The list keeps ownership of the entry returned. A const list still hands out a modifiable
    // entry, since constness does not pass through unique_ptr.
    template <typename T>
    static T* OptionAt(const std::vector<std::unique_ptr<T>>& list, int index)
    {
        // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
        if (index < 0 || index >= static_cast<int>(list.size()))
            return nullptr;
        return list[static_cast<std::size_t>(index)].get();
    }
    // Walks to the end without stopping, so the last flagged entry wins: 10 and 20 both flagged
    // give 20. Only a flag of exactly 1 counts.
    template <typename T>
    static int SelectedValue(const std::vector<std::unique_ptr<T>>& list, int none)
    {
        int r = none;
        for (const auto& e : list)
            if (e->m_Selected == 1)
                r = e->m_Value;
        return r;
    }

    // Entries live on the heap behind unique_ptr, so an entry's address stays the same while its
    // vector grows.
    std::vector<std::unique_ptr<G2DataRadioDeviceConfig>> m_Devices;
    std::vector<std::unique_ptr<G2DataRadioChannelConfig>> m_Channels;
    std::vector<std::unique_ptr<G2DataRadioProtocolConfig>> m_Protocols;
    std::vector<std::unique_ptr<G2DataRadioModulationConfig>> m_Modulations;
    std::vector<std::unique_ptr<G2DataRadioNetworkIDConfig>> m_NetworkIds;
    std::vector<std::unique_ptr<G2DataRadioLinkRateConfig>> m_LinkRates;
    std::vector<std::unique_ptr<G2DataRadioPowerConfig>> m_Powers;
    std::vector<std::unique_ptr<G2DataRadioBandwidthConfig>> m_Bandwidths;
    std::vector<std::unique_ptr<G2DataRadioSensitivityConfig>> m_Sensitivities;
};
