#pragma once

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/config/TargetCollection.h"

namespace targettest {

// A driver that records what the targets ask of it.
class RecordingDriver : public T2
{
public:
    int connected = 0;
    std::vector<std::pair<int, int>> edmSets; // (mode, send)
    int updates = 0;

    int IsConnected() override { return connected; }
    int SetEdmMode(int index, int send, CProgressWnd*) override
    {
        edmSets.emplace_back(index, send);
        return 1;
    }
    int UpdateEdmMode(CProgressWnd*) override
    {
        ++updates;
        return 1;
    }
};

// The application as the targets see it: its driver, instrument type and
// settings store.
class TargetApp : public CQVBaseApp
{
public:
    RecordingDriver driver;
    int type = 2;
    CSettingsXML* store = nullptr;
    bool withDriver = true;

    // Makes the model of the code the driver's current one.
    void useModel(std::uint32_t code) { driver.SelectModel(code, 0); }

    T2* GetT2() override { return withDriver ? &driver : nullptr; }
    int GetInstrumentType() override { return type; }
    CSettingsXML* GetSettingsXml() override { return store; }
};

// Index of the first target of the name and family, -1 when there is none.
inline int indexOf(const CTargetCollection& list, const QString& name, int family)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i)->GetName() == name && list.GetAt(i)->GetManufacturer() == family)
            return i;
    return -1;
}

} // namespace targettest
