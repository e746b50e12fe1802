#pragma once

#include "totalstation/T2Radio.h"

namespace onboard {

// The controller on the instrument has no expansion port: the driver's radio
// module is this placeholder, which loads no library and is never available,
// so connection kind 9 is never chosen and no module is ever closed.
class CRadio_PS236EXT : public ::CRadio_PS236EXT
{
public:
    CRadio_PS236EXT() = default;
    ~CRadio_PS236EXT() override;
    bool IsAvailable() override { return m_available != 0; }

private:
    HMODULE m_libraryHandle = nullptr; // never set: nothing is loaded
    int m_available = 0;
    int m_reserved[5] = {};
};

// Makes every driver made from now on own the placeholder.
void InstallRadioCapPlaceholder();

} // namespace onboard
