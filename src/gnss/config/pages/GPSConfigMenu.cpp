// The profile store's configuration menu and the operations that open one
// page of the working profile, validate around it and save the settings.
#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/pages/GnssConfigServices.h"
#include "gnss/config/pages/PageGPSCfgAnt.h"
#include "gnss/config/pages/PageGPSCfgLnk.h"
#include "gnss/config/pages/PageGPSCfgMod.h"
#include "gnss/config/pages/PageGPSCfgRad.h"
#include "gnss/config/pages/PageGPSCfgRef.h"
#include "gnss/config/pages/PageGPSCfgSen.h"
#include "gnss/config/pages/PageGPSCfgTol.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/dialogs/GPSDlgLevel.h"
#include "gnss/dialogs/GPSDlgRadio.h"
#include "menus/Menu1Dlg.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/settings/SettingsXML.h"

namespace {

// Runs the menu through which a user edits the working profile. ShowConfigurationMenu builds its
// entries from the profile's mode and the receiver state, and hands the choice to one of the Edit
// methods. These reach their pages through the function objects in GnssConfigServices, so a page
// can be replaced or absent without a change here. After a choice the menu validates the profile,
// saves the settings and is built again. Some Edit methods also validate and save themselves, so
// that they work outside the menu too.
constexpr int TextMenuTitle = 26514, TextReceiver = 26515, TextTolerance = 26516, TextSelectTolerance = 26513;
constexpr int TextReference = 26524, TextAntenna = 26519, TextAutoRecord = 26517, TextBubble = 26529;
constexpr int TextToleranceTitle = 26528;
constexpr int ImageSelected = 594, ImageNotSelected = 561;

// The tolerance ids must stay consecutive: the menu adds an index of 0 to 2 to ItemTolerance1 and
// later subtracts it to get the index back.
enum MenuItem
{
    ItemReceiver = 0,
    ItemTolerance1 = 1,
    ItemTolerance3 = 3,
    ItemSelectTolerance = 4,
    ItemReference = 5,
    ItemAntenna = 6,
    ItemAutoRecord = 7,
    ItemBubble = 8,
    ItemModem = 9,
};

// Does nothing when there is no application or no settings store.
void SaveSettings()
{
    CQVBaseApp* app = DlgBaseApp();
    if (CSettingsXML* settings = app ? app->GetSettingsXml() : nullptr)
        settings->Save();
}

bool ViewDebug()
{
    CQVBaseApp* app = DlgBaseApp();
    return app && app->IsViewDebug() == 1;
}

// Null when there is no manager or the manager has no driver, so callers have to test the result.
G2Base* Driver(const CGPSConfig& config)
{
    G2* manager = config.GetManager();
    return manager ? manager->GetDriver() : nullptr;
}

bool ReceiverOnline(const CGPSConfig& config)
{
    G2* manager = config.GetManager();
    return manager && manager->IsReceiverOnline() == 1;
}

// Without a driver nothing is sent. The wait cursor covers the call to the driver and ends with
// the block.
void SendElevationMask(const CGPSConfig& config)
{
    if (G2Base* driver = Driver(config)) {
        PageWaitCursor wait;
        driver->SetElevationMask();
    }
}

// The text with the value where its "%s" stands; texts come from the
// language module and are never printf formats.
QString WithText(const QString& text, const QString& value)
{
    // Replaces the first "%s" alone: "Use %s" with "RTK" gives "Use RTK". A text without the mark
    // gets the value appended after a space, so a translation that lacks it still shows the value.
    QString out = text;
    const qsizetype at = out.indexOf(QLatin1String("%s"));
    return at < 0 ? out + QLatin1Char(' ') + value : out.replace(at, 2, value);
}

// An empty function object counts as a page that returned 0, which also keeps std::function from
// throwing on the call.
int Run(const std::function<int(CGPSConfig&, CWnd*)>& page, CGPSConfig& config, CWnd* parent)
{
    return page ? page(config, parent) : 0;
}

// The page, then the profile validated and the settings saved, whatever the
// page's result.
int RunThenSave(const std::function<int(CGPSConfig&, CWnd*)>& page, CGPSConfig& config, CWnd* parent)
{
    const int result = Run(page, config, parent);
    config.ValidateProfile();
    SaveSettings();
    return result;
}

// Pages on the manager (they connect or send), and pages on the profile alone.
template <class Page>
int ManagerPage(CGPSConfig& config, CWnd* parent)
{
    // Without a manager the page is not opened, and the result is 0.
    G2* manager = config.GetManager();
    if (!manager)
        return 0;
    Page page(*manager, parent);
    return page.DoModal();
}

template <class Page>
int ProfilePage(CGPSConfig& config, CWnd* parent)
{
    Page page(config, parent);
    return page.DoModal();
}

// Held while the correction-link page is open, released on every way out.
bool g_correctionLinkOpen = false;

} // namespace

// Fills in the standard pages. The templates give the manager pages and the profile pages one
// common signature, which lets Run and RunThenSave treat them alike.
GnssConfigServices GnssConfigServices::Defaults()
{
    GnssConfigServices s;
    s.receiverPage = ManagerPage<CPageGPSCfgSen>;
    s.antennaPage = ManagerPage<CPageGPSCfgAnt>;
    s.referencePage = ProfilePage<CPageGPSCfgRef>;
    s.tolerancePage = [](CGPSConfig& config, int index, CWnd* parent) {
        CPageGPSCfgTol page(config, parent);
        return page.DoModalForMode(index);
    };
    s.autoRecordPage = ProfilePage<CPageGPSCfgAuto>;
    s.correctionLinkPage = ManagerPage<CPageGPSCfgLnk>;
    s.modemPage = ProfilePage<CPageGPSCfgMod>;
    // The link information dialog sits above these pages; the application
    // fills linkInfoDialog (app/AppGnssTaskHost.cpp).
    s.radioPage = [](CGPSConfig& config, int linkType, CWnd* parent) {
        CPageGPSCfgRad page(config, parent);
        return page.DoModalForLink(linkType);
    };
    s.radioDialog = [](CGPSConfig& config, int, CWnd* parent) {
        CGPSDlgRadio dialog(config, parent);
        return dialog.DoModal();
    };
    s.levelDialog = [](CGPSConfig& config, std::uint32_t model, CWnd* parent) {
        if (G2* manager = config.GetManager()) {
            CGPSDlgLevel dialog(*manager, parent);
            dialog.DoModalForModel(model);
        }
    };
    return s;
}

GnssConfigServices& gnssConfigServices()
{
    // Built on first use and shared from then on. Callers get a reference to the one object, so an
    // entry replaced later takes effect at the next call through it.
    static GnssConfigServices s = GnssConfigServices::Defaults();
    return s;
}

// Compares whole values, not bits: a radio value of 0x1800 matches neither 0x800 nor 0x1000. A
// match in either list is enough.
bool UsesRadioChannelDialog(std::uint32_t radio, int correctionPort, std::uint32_t receiver)
{
    static constexpr std::uint32_t radios[] = {0x800,     0x1000,    0x40000,   2,      0x2000000, 0x10000,
                                               8,         0x4000000, 0x8000000, 0x8000, 0x80000,   0x1000000};
    static constexpr std::uint32_t receivers[] = {
        0x200001,   0x80210001, 0x100200,   0x30100,    0x31000,    0x30200,    0x80030008,
        0x80030040, 0x80030080, 0x80040010, 0x80040002, 0x30004,    0x30008,    0x80030002,
        0x80240010, 0x80240001, 0x80280001, 0x80100002, 0x80100004};
    if (std::find(std::begin(radios), std::end(radios), radio) != std::end(radios))
        return true;
    // With correction port 2 this radio does not decide the matter, and the receiver list still
    // can: receiver 0x30100 gives true, a receiver not listed gives false.
    if (radio == 0x2000 && correctionPort != 2)
        return true;
    return std::find(std::begin(receivers), std::end(receivers), receiver) != std::end(receivers);
}

// Neither validates nor saves; the menu loop does both after the item returns.
int CGPSConfig::EditReceiver(CWnd* parent)
{
    return Run(gnssConfigServices().receiverPage, *this, parent);
}

int CGPSConfig::EditAntenna(CWnd* parent)
{
    return RunThenSave(gnssConfigServices().antennaPage, *this, parent);
}

int CGPSConfig::EditReferenceStation(CWnd* parent)
{
    return RunThenSave(gnssConfigServices().referencePage, *this, parent);
}

int CGPSConfig::EditToleranceMode(int index, CWnd* parent)
{
    const auto& page = gnssConfigServices().tolerancePage;
    // An index outside 0 to 2 opens no page and gives 0, but the steps below run all the same.
    const int result = page && index >= 0 && index <= 2 ? page(*this, index, parent) : 0;
    ValidateProfile();
    SaveSettings();
    // Sent last, once the profile has been validated and saved, and whatever the page returned.
    SendElevationMask(*this);
    return result;
}

int CGPSConfig::EditAutoRecord(CWnd* parent)
{
    return RunThenSave(gnssConfigServices().autoRecordPage, *this, parent);
}

int CGPSConfig::EditModem(CWnd* parent)
{
    return Run(gnssConfigServices().modemPage, *this, parent);
}

int CGPSConfig::EditRadio(int linkType, CWnd* parent)
{
    const structProfileG2& p = WorkingProfile;
    const GnssConfigServices& s = gnssConfigServices();
    // The channel dialog is considered for link type 4 alone; other types go to the radio page,
    // which is told the type.
    const bool dialog = linkType == 4 && UsesRadioChannelDialog(std::uint32_t(p.Radio.Model), p.Correction.Port.Port,
                                                                  p.Model);
    const auto& open = dialog ? s.radioDialog : s.radioPage;
    return open ? open(*this, linkType, parent) : 0;
}

int CGPSConfig::EditCorrectionLink(int stopLink, CWnd* parent)
{
    // The flag is shared by the whole program, not kept per config. A nested call returns 0, the
    // same result as when no page is set.
    if (g_correctionLinkOpen)
        return 0;
    struct Guard
    {
        // The destructor clears the flag even if a page throws; otherwise the link page could not
        // be opened again.
        Guard() { g_correctionLinkOpen = true; }
        ~Guard() { g_correctionLinkOpen = false; }
    };
    int result = 0;
    {
        Guard guard;
        ValidateProfile();
        G2Base* driver = Driver(*this);
        // The link is stopped before the page opens, and the inner block ends the wait cursor
        // before the user sees the page.
        if (stopLink && driver && driver->m_AlertFlag.load() == 1) {
            PageWaitCursor wait;
            driver->StopDataLink();
        }
        result = Run(gnssConfigServices().correctionLinkPage, *this, parent);
    }
    // The guard has ended by now, so the page could be opened again while the information dialog
    // is up.
    if (result == IDOK && WorkingProfile.RTCMTransformation.Enable == 1) {
        // Asks the manager again instead of reusing the earlier pointer, because the page works on
        // the manager in between. The reset precedes the dialog, which therefore opens after the
        // earlier messages are dropped.
        if (G2Base* driver = Driver(*this))
            driver->RtcmMessages().Reset();
        if (const auto& info = gnssConfigServices().linkInfoDialog)
            info(WorkingProfile.Correction.Mode, IsRtcmTransformationUsed(), parent);
    }
    return result;
}

void CGPSConfig::SelectToleranceMode(CWnd* parent)
{
    CMenu1Dlg menu(parent);
    menu.SetTitle(CLoadStr(TextToleranceTitle));
    menu.SetHelpPage(QStringLiteral("Tolerance_Modes.htm"));
    // The item id is the tolerance index itself, so the chosen id can be stored without
    // conversion.
    for (int i = 0; i < 3; ++i)
        menu.AddItem(WorkingProfile.Tolerance[i].Description, i,
                     WorkingProfile.Selected_Tolerance == i ? ImageSelected : ImageNotSelected, 0, 1);
    // Leaving the menu without a choice changes, saves and sends nothing.
    if (menu.RunMenu(0) != CMenu1Dlg::ResultChosen)
        return;
    const int chosen = menu.GetChosenId();
    if (chosen < 0 || chosen > 2)
        return;
    WorkingProfile.Selected_Tolerance = chosen;
    SaveSettings();
    SendElevationMask(*this);
}

void CGPSConfig::ShowConfigurationMenu(CWnd* parent)
{
    ValidateProfile();
    const GnssConfigServices& s = gnssConfigServices();
    // The menu is built anew on each pass, since a page may have changed the descriptions, the
    // mode or the connection.
    for (;;) {
        const structProfileG2& p = WorkingProfile;
        const int mode = p.Mode;
        // Mode 32 gets the rover entries but never the receiver entry below.
        const bool rover = mode == 4 || mode == 32;
        const bool online = ReceiverOnline(*this);
        const int selected = p.Selected_Tolerance;
        // Guards the array access below: an index out of range gives an empty description and
        // image 3000, while index 1 gives image 3514.
        const bool selectedValid = selected >= 0 && selected <= 2;

        CMenu1Dlg menu(parent);
        menu.SetTitle(CLoadStr(TextMenuTitle));
        menu.SetRightButton(menu.GetAltRightButtonText(), -1, -1);
        menu.SetHelpPage(
            QLatin1String(mode == 16 ? "gps_configuration_reference_.htm" : "gps_configuration_rover_.htm"));
        menu.SetShrinkToFit(1);
        // With no such service set, the item is not hidden.
        const bool receiverHidden = s.receiverItemHidden && s.receiverItemHidden() != 0;
        if (mode != 32 && !online && !receiverHidden)
            menu.AddItem(CLoadStr(TextReceiver), ItemReceiver, 2913, 0, 1);
        if (rover) {
            for (int i = 0; i < 3; ++i)
                menu.AddItem(CLoadStr(TextTolerance) + QLatin1String("\n[") + p.Tolerance[i].Description
                                 + QLatin1Char(']'),
                             ItemTolerance1 + i, 3513 + i, 0, 1);
            menu.AddItem(WithText(CLoadStr(TextSelectTolerance), selectedValid ? p.Tolerance[selected].Description
                                                                               : QString()),
                         ItemSelectTolerance, selectedValid ? 3513 + selected : 3000, 0, 1);
        }
        if (mode == 16)
            menu.AddItem(CLoadStr(TextReference), ItemReference, 3000, 0, 1);
        menu.AddItem(CLoadStr(TextAntenna), ItemAntenna, 3505, 0, 1);
        if (rover)
            menu.AddItem(CLoadStr(TextAutoRecord), ItemAutoRecord, 3244, 0, 1);
        G2Base* driver = Driver(*this);
        // HasTiltSensor is asked last, after the mode, the connection and the driver pointer have
        // been checked.
        if (mode == 4 && online && driver && driver->HasTiltSensor() == 1)
            menu.AddItem(CLoadStr(TextBubble), ItemBubble, 2858, 0, 1);
        if (ViewDebug())
            menu.AddItem(QStringLiteral("Modem (Debug Only)"), ItemModem, 0, 0, 1);

        // Only a chosen item acts; any other end leaves, so no loop outlives
        // a menu that could not run.
        if (menu.RunMenu(0) != CMenu1Dlg::ResultChosen)
            return;
        const int id = menu.GetChosenId();
        bool close = false;
        // With no such service set, access is refused, so the tolerance and reference pages stay
        // closed.
        auto admin = [&] { return s.requireAdminMode && s.requireAdminMode(1) == 1; };
        switch (id) {
        case ItemReceiver:
            EditReceiver(parent);
            // True when this visit to the page brought the receiver online. The loop then ends,
            // but after the validation and the save below.
            close = !online && ReceiverOnline(*this);
            break;
        case ItemTolerance1:
        case ItemTolerance1 + 1:
        case ItemTolerance3:
            if (admin())
                EditToleranceMode(id - ItemTolerance1, parent);
            break;
        case ItemSelectTolerance: SelectToleranceMode(parent); break;
        case ItemReference:
            if (admin())
                EditReferenceStation(parent);
            break;
        case ItemAntenna: EditAntenna(parent); break;
        case ItemAutoRecord: EditAutoRecord(parent); break;
        case ItemBubble:
            if (s.levelDialog)
                s.levelDialog(*this, p.Model, parent);
            break;
        case ItemModem: EditCorrectionLink(0, parent); break;
        default: break;
        }
        // Runs for every chosen item, also for one that was refused, and so covers the operations
        // that do not save by themselves.
        ValidateProfile();
        SaveSettings();
        if (close)
            return;
    }
}
