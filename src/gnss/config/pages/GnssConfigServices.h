#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class CGPSConfig;
class CWnd;

// What the profile store's configuration operations open and ask of the
// program. Defaults() opens the pages that exist; the program adds its
// flags, tests put their own pages behind any member. Page members return
// the page's result, 0 when nothing opened.
struct GnssConfigServices
{
    std::function<int(CGPSConfig&, CWnd*)> receiverPage;
    std::function<int(CGPSConfig&, CWnd*)> antennaPage;
    std::function<int(CGPSConfig&, CWnd*)> referencePage;
    std::function<int(CGPSConfig&, int index, CWnd*)> tolerancePage;
    std::function<int(CGPSConfig&, CWnd*)> autoRecordPage;
    std::function<int(CGPSConfig&, CWnd*)> modemPage;
    std::function<int(CGPSConfig&, CWnd*)> correctionLinkPage;
    // The profile's radio page, and the UHF channel dialog of the radios and
    // receivers that have one.
    std::function<int(CGPSConfig&, int linkType, CWnd*)> radioPage;
    std::function<int(CGPSConfig&, int linkType, CWnd*)> radioDialog;
    // The electronic bubble dialog for a receiver model of the profile
    // store's manager.
    std::function<void(CGPSConfig&, std::uint32_t model, CWnd*)> levelDialog;
    // What the correction link tells, after its page, when the RTCM
    // transformation is on.
    std::function<void(int linkType, int transformationUsed, CWnd*)> linkInfoDialog;
    // Administrator mode (1 on); warn 1 tells the user when it is off.
    // Empty: off.
    std::function<int(int warn)> requireAdminMode;
    // The application's flag that hides the receiver item; empty: 0.
    std::function<int()> receiverItemHidden;

    static GnssConfigServices Defaults();
};
GnssConfigServices& gnssConfigServices();

// The radio models and receiver models whose radio is set through the UHF
// channel dialog rather than the profile's radio page, for link type 4.
bool UsesRadioChannelDialog(std::uint32_t radioModel, int correctionPort, std::uint32_t receiverModel);
