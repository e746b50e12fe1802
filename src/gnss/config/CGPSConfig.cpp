#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structAntennaG2.h"
#include "gnss/config/structAutoRecordG2.h"
#include "gnss/config/structCorrectionG2.h"
#include "gnss/config/structIntRTKG2.h"
#include "gnss/config/structInternetG2.h"
#include "gnss/config/structLBandG2.h"
#include "gnss/config/structMobileG2.h"
#include "gnss/config/structNTRIPG2.h"
#include "gnss/config/structNetServerG2.h"
#include "gnss/config/structNetworkG2.h"
#include "gnss/config/structOmniSTARG2.h"
#include "gnss/config/structPPPG2.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structRTCMTransformationG2.h"
#include "gnss/config/structRadioG2.h"
#include "gnss/config/structRawLoggingG2.h"
#include "gnss/config/structReferenceG2.h"
#include "gnss/config/structToleranceG2.h"

#include <algorithm>
#include <cmath>

#include "gnss/config/GPSConfigSettings.h"
#include "gnss/config/GnssConfigText.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr std::uint32_t kGenericNmeaModel = 0x400001u;
constexpr int kDemoNameText = 16542;

int instrumentType()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetInstrumentType() : 64;
}

bool viewDebug()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app && app->IsViewDebug();
}

bool usableIn(const G2ReceiverModel& row, std::uint32_t modes)
{
    return modes == 0 || (row.Modes & modes) == modes;
}

void resetPort(COMSetting& port)
{
    port.Port = 1;
    port.Baud = 38400;
    port.DataBits = 8;
    port.StopBits = 1;
    port.Parity = 0;
    port.Flow = 0;
    port.SetBluetooth(QString(), QString(), QString(), QString(), QString());
}

} // namespace

int GnssControllerModel()
{
    CQVBaseApp* app = QVGetBaseApp();
    if (!app)
        return 0;
    const auto* utility = dynamic_cast<const CSurveyUtility*>(app->UtilBase());
    return utility ? utility->ControllerModel : 0;
}

CGPSConfig::CGPSConfig()
    : m_Catalogue(G2BuildModelCatalogue(G2IsOnboardCatalogue())), m_Antennas([this] { return GetWorkingAntenna(); })
{
    ResetWorkingProfile();
}

CGPSConfig::~CGPSConfig()
{
    DeleteAllProfiles();
}

const structProfileG2* CGPSConfig::GetProfile(int index) const
{
    if (index < 0 || index >= GetProfileCount())
        return nullptr;
    return m_Profiles[size_t(index)].get();
}

int* CGPSConfig::selectedSlot(int mode)
{
    switch (mode) {
    case 4: return &m_SelectedRover;
    case 16: return &m_SelectedReference;
    case 32: return &m_SelectedDemo;
    default: return nullptr;
    }
}

int CGPSConfig::GetSelectedProfile(int mode) const
{
    const int* slot = const_cast<CGPSConfig*>(this)->selectedSlot(mode);
    return slot ? *slot : -1;
}

void CGPSConfig::SetSelectedProfile(int mode, int index)
{
    if (int* slot = selectedSlot(mode))
        *slot = index;
}

void CGPSConfig::ResetWorkingProfile()
{
    structProfileG2& p = WorkingProfile;
    p.Description.clear();
    p.Model = kGenericNmeaModel;
    p.Mode = 1;
    p.PortID = 0;
    resetPort(p.Port);

    // The antenna height and the user antenna's values are the user's
    // measurements and stay.
    p.Antenna.Model = 0;
    p.Antenna.ModelOffset = 0;

    p.Reference = structReferenceG2();

    p.Correction = structCorrectionG2();
    resetPort(p.Correction.Port);

    p.Radio = structRadioG2();

    const int umts = p.Mobile.GSM.UMTS;
    p.Mobile = structMobileG2();
    p.Mobile.GSM.UMTS = umts;

    p.Internet = structInternetG2();
    p.PPP = structPPPG2();

    // Entry names of stored servers stay so the profile still names its server.
    {
        structNTRIPG2 fresh;
        std::copy(std::begin(p.NTRIP.Description), std::end(p.NTRIP.Description), std::begin(fresh.Description));
        p.NTRIP = fresh;
    }
    {
        structNetworkG2 fresh;
        std::copy(std::begin(p.Network.Description), std::end(p.Network.Description), std::begin(fresh.Description));
        p.Network = fresh;
    }
    p.NetServer = structNetServerG2();
    {
        structIntRTKG2 fresh;
        std::copy(std::begin(p.intRTK.Description), std::end(p.intRTK.Description), std::begin(fresh.Description));
        p.intRTK = fresh;
    }
    p.OmniSTAR = structOmniSTARG2();
    {
        structLBandG2 fresh;
        fresh.SourceAutoSwitch = p.LBand.SourceAutoSwitch;
        fresh.SourceMP = p.LBand.SourceMP;
        p.LBand = fresh;
    }
    p.RawLogging = structRawLoggingG2();

    p.Selected_Tolerance = 0;
    static const int kDescriptions[3] = {26512, 26518, 26520};
    static const int kSolutions[3] = {8, 2048, 0x8000};
    static const double kStdDev[3] = {5.0, 0.1, 0.03};
    for (int i = 0; i < 3; ++i) {
        structToleranceG2 t;
        t.Description = GnssConfigText(kDescriptions[i]);
        t.Solution = kSolutions[i];
        t.StdDevHorz = kStdDev[i];
        t.StdDevVert = kStdDev[i];
        p.Tolerance[i] = t;
    }
    p.AutoRecord = structAutoRecordG2();
    // NMEA output, dynamic DNS, the forwarding port, the electronic bubble
    // and the RTCM transformation choices are kept.
}

void CGPSConfig::AddProfile(const QString& name, int mode)
{
    WorkingProfile.Description = name;
    WorkingProfile.Mode = mode;
    auto copy = std::make_unique<structProfileG2>(WorkingProfile);
    if (copy->Model == kGenericNmeaModel && copy->Description == QLatin1String("Demo"))
        copy->Description = GnssConfigText(kDemoNameText);
    m_Profiles.push_back(std::move(copy));
    LoadProfile(GetProfileCount() - 1);
}

int CGPSConfig::LoadProfile(int index)
{
    if (const structProfileG2* p = GetProfile(index)) {
        WorkingProfile.CopyFrom(*p);
        SetSelectedProfile(p->Mode, index);
    }
    return SelectModel(WorkingProfile.Model, 0);
}

void CGPSConfig::LoadSelectedProfile(int mode)
{
    if (!selectedSlot(mode))
        return;
    const int index = GetSelectedProfile(mode);
    if (index != -1)
        LoadProfile(index);
}

int CGPSConfig::StoreWorkingProfile()
{
    const int index = GetSelectedProfile(WorkingProfile.Mode);
    structProfileG2* entry = index >= 0 && index < GetProfileCount() ? m_Profiles[size_t(index)].get() : nullptr;
    if (!entry)
        return 0;
    // A renamed working profile, or a selection left on another mode's
    // profile, is not the entry the working profile came from.
    if (entry->Description != WorkingProfile.Description || entry->Mode != WorkingProfile.Mode)
        return 0;
    entry->CopyFrom(WorkingProfile);
    return 1;
}

void CGPSConfig::DeleteProfile(int index)
{
    if (!GetProfile(index))
        return;
    m_Profiles.erase(m_Profiles.begin() + index);
    for (int mode : {4, 16, 32}) {
        int* slot = selectedSlot(mode);
        if (*slot > index) {
            --*slot;
        } else if (*slot == index) {
            *slot = -1;
            for (int i = 0; i < GetProfileCount(); ++i) {
                if (m_Profiles[size_t(i)]->Mode == mode) {
                    *slot = i;
                    break;
                }
            }
        }
    }
}

void CGPSConfig::DeleteAllProfiles()
{
    m_Profiles.clear();
}

void CGPSConfig::ResetProfiles()
{
    DeleteAllProfiles();
    m_SelectedDemo = m_SelectedRover = m_SelectedReference = 0;
    ResetWorkingProfile();
}

void CGPSConfig::FillProfileCombo(CComboEx* combo, int mode)
{
    if (!combo)
        return;
    combo->ResetContent();
    for (int i = 0; i < GetProfileCount(); ++i) {
        if (m_Profiles[size_t(i)]->Mode == mode)
            combo->AddItem(m_Profiles[size_t(i)]->Description, i);
    }
    if (!selectedSlot(mode))
        return;
    combo->SelectByData(GetSelectedProfile(mode), 0);
    const int selected = combo->GetSelData(); // CB_ERR when the box is empty
    SetSelectedProfile(mode, selected);
    LoadProfile(selected);
}

QString CGPSConfig::GetCurrentProfileName(QString& out)
{
    const int type = instrumentType();
    if (const structProfileG2* p = GetProfile(GetSelectedProfile(type)))
        WorkingProfile.CopyFrom(*p);
    if (type == 32) {
        const QString demo = GnssConfigText(kDemoNameText);
        if (WorkingProfile.Description != demo)
            WorkingProfile.Description = demo;
    }
    out = WorkingProfile.Description;
    return out;
}

int CGPSConfig::SelectModel(std::uint32_t id, std::uint32_t modes)
{
    auto found = m_Catalogue.end();
    if (id & 0xFFFFu) {
        found = std::find_if(m_Catalogue.begin(), m_Catalogue.end(), [&](const G2ReceiverModel& row) {
            return row.ModelId == id && usableIn(row, modes);
        });
    }
    if (found == m_Catalogue.end()) {
        const std::uint32_t make = GetMakeOfModel(id);
        found = std::find_if(m_Catalogue.begin(), m_Catalogue.end(), [&](const G2ReceiverModel& row) {
            return row.Make() == make && usableIn(row, modes);
        });
    }
    if (found == m_Catalogue.end())
        return -1;
    CurrentModel = *found;
    // Debug runs may use the plain position receiver as a reference too.
    if (viewDebug() && found->Make() == 0x400000u)
        found->Modes = 0x14;
    return int(found->ModelId);
}

void CGPSConfig::FillModelCombo(CComboEx* combo, std::uint32_t modes, std::uint32_t make)
{
    if (!combo)
        return;
    combo->ResetContent();
    for (const G2ReceiverModel& row : m_Catalogue) {
        if (row.Make() == make && usableIn(row, modes))
            combo->AddItem(row.Name, int(row.ModelId));
    }
    const int selected = SelectModel(WorkingProfile.Model, modes);
    // No usable model of the make: the profile keeps its model rather than
    // taking the not-found code as one.
    if (selected == -1)
        return;
    WorkingProfile.Model = std::uint32_t(selected);
    combo->SelectByData(selected, 1);
}

void CGPSConfig::FillMakeCombo(CComboEx* combo)
{
    if (!combo)
        return;
    combo->ResetContent();
    for (const G2Make& make : G2MakeTable())
        combo->AddItem(QString::fromUtf8(make.Name), int(make.Id));
}

void CGPSConfig::FillCorrectionFormatCombo(CComboBox* combo)
{
    if (!combo)
        return;
    combo->ResetContent();
    const std::uint32_t f = CurrentModel.CorrectionFormats;
    auto addItem = [&](const QString& text, std::uint32_t data) {
        const int index = combo->AddString(text);
        if (index >= 0)
            combo->SetItemData(index, int(data));
    };
    auto add = [&](std::uint32_t need, const QString& text, std::uint32_t data) {
        if (f & need)
            addItem(text, data);
    };
    if (WorkingProfile.Mode == 4) {
        add(0x800, GnssConfigText(27169), 0x800);
        add(1, QStringLiteral("RTCM 2"), 1);
        add(0x2 | 0x2000 | 0x20 | 0x40, QStringLiteral("RTCM 3"), 2);
        if (f & (4 | 8))
            addItem(f & 0x1000 ? QStringLiteral("CMR/CMR+/sCMRx") : QStringLiteral("CMR/CMR+"), 4);
        add(0x10, QStringLiteral("Tolvane"), 0x10);
        add(0x200, QStringLiteral("Tolvane 4G"), 0x200);
        add(0x80, QStringLiteral("Pyrlo Tesk"), 0x80);
        add(0x4000, QStringLiteral("Novatel X"), 0x4000);
        add(0x8000, CurrentModel.OwnFormatName, 0x8000);
        return;
    }
    add(1, QStringLiteral("RTCM 2"), 1);
    add(2, QStringLiteral("RTCM 3"), 2);
    add(0x2000, QStringLiteral("RTCM 3 (MSM)"), 0x2000);
    add(0x20, QStringLiteral("RTCM 3 (MSM4)"), 0x20);
    add(0x40, QStringLiteral("RTCM 3 (MSM5)"), 0x40);
    add(4, QStringLiteral("CMR"), 4);
    add(8, QStringLiteral("CMR+"), 8);
    add(0x1000, QStringLiteral("sCMRx"), 0x1000);
    add(0x10, QStringLiteral("Tolvane"), 0x10);
    add(0x200, QStringLiteral("Tolvane 4G"), 0x200);
    add(0x80, QStringLiteral("Pyrlo Tesk"), 0x80);
    add(0x400, QStringLiteral("Hemisphere ROX"), 0x400);
    add(0x4000, QStringLiteral("Novatel X"), 0x4000);
    add(0x8000, CurrentModel.OwnFormatName, 0x8000);
}

std::uint32_t CGPSConfig::GetPortBit(int index)
{
    return index >= 0 && index <= 9 ? (1u << (index + 1)) : 1u;
}

int CGPSConfig::IsRtcmTransformationUsed() const
{
    const structRTCMTransformationG2& t = WorkingProfile.RTCMTransformation;
    return t.Enable == 1 && (t.UseGeoid == 1 || t.UseProjection == 1 || t.UseTransformation == 1) ? 1 : 0;
}

void CGPSConfig::ReplaceCatalogueRow(const G2ReceiverModel& row)
{
    for (G2ReceiverModel& r : m_Catalogue)
        if (r.ModelId == row.ModelId) {
            r = row;
            return;
        }
    m_Catalogue.push_back(row);
}

void CGPSConfig::ValidateProfile()
{
    structProfileG2& p = WorkingProfile;
    const G2ReceiverModel& row = CurrentModel;

    if (row.FixedPort) {
        p.Port.Port = row.Port;
        p.Port.Baud = row.Baud;
        p.Port.DataBits = row.DataBits;
        p.Port.StopBits = row.StopBits;
        p.Port.Parity = row.Parity;
    }
    if (row.ReferenceId == 0 && instrumentType() == 4)
        p.Reference.ID = -1;
    if (row.PostProcessing == 0 && !viewDebug()) {
        for (structToleranceG2& t : p.Tolerance)
            t.PostProcess = 0;
    }
    for (structToleranceG2& t : p.Tolerance) {
        if (p.Mode == 16) {
            t.Solution = 8;
        } else if (std::uint32_t(t.Solution) & ~row.SolutionTypes) {
            if (row.SolutionTypes & 0x8000)
                t.Solution = 0x8000;
            else if (row.SolutionTypes & 0x800)
                t.Solution = 0x800;
            else if (row.SolutionTypes & 0x20)
                t.Solution = 0x20;
            else
                t.Solution = 8;
        }
    }
    bool antennaListed = false;
    for (std::uint32_t id : row.AntennaIds) {
        if (id >= 100 && std::uint32_t(p.Antenna.Model) == id)
            antennaListed = true;
    }
    if (!antennaListed) {
        p.Antenna.Model = int(row.AntennaIds[0]);
        p.Antenna.ModelOffset = 0;
    }
    if (std::uint32_t(p.Correction.Mode) & ~row.LinkTypes)
        p.Correction.Mode = 1;
    if (p.Correction.Mode == 4 && (std::uint32_t(p.Radio.Model) & ~row.RadioModels))
        p.Correction.Mode = 1;
    if (std::uint32_t(p.Mobile.Mode) & ~row.NetworkModes) {
        p.Mobile.Mode = 1;
        if (row.NetworkModes & 2)
            p.Mobile.Mode = 2;
        if (row.NetworkModes & 4)
            p.Mobile.Mode = 4;
        if (row.NetworkModes & 8)
            p.Mobile.Mode = 8;
    }
}

void CGPSConfig::CreateSampleProfiles()
{
    const int controller = GnssControllerModel();
    auto catalogueName = [this](std::uint32_t id) {
        for (const G2ReceiverModel& row : m_Catalogue) {
            if (row.ModelId == id)
                return row.Name;
        }
        return QStringLiteral("0x%1").arg(id, 8, 16, QLatin1Char('0'));
    };
    auto internal = [&](std::uint32_t model, int port, int baud, const QString& name) {
        ResetWorkingProfile();
        WorkingProfile.Model = model;
        WorkingProfile.Port.Port = port;
        WorkingProfile.Port.Baud = baud;
        AddProfile(name, 4);
    };
    const QString internalName = QStringLiteral("Internal GNSS");

    ResetWorkingProfile();
    AddProfile(GnssConfigText(kDemoNameText), 32);

    switch (controller) {
    case 1:
        ResetWorkingProfile();
        WorkingProfile.Port.Port = 4;
        WorkingProfile.Port.Baud = 0;
        for (int i = 1; i < 3; ++i) {
            structToleranceG2& t = WorkingProfile.Tolerance[i];
            t.Description = GnssConfigText(26521);
            t.Solution = 32;
            t.StdDevHorz = 2.0;
            t.StdDevVert = 2.0;
        }
        AddProfile(internalName, 4);
        break;
    case 17: internal(0x30020u, 5, 57600, catalogueName(0x30020u)); break;
    case 20: internal(0x80000004u, 3, 38400, catalogueName(0x80000004u)); break;
    case 21: internal(0x80000002u, 3, 38400, catalogueName(0x80000002u)); break;
    case 2: internal(kGenericNmeaModel, 8, 0, internalName); break;
    case 11: internal(0x200002u, 2, 115200, internalName); break;
    case 16:
    case 18:
    case 30: internal(kGenericNmeaModel, 3, 9600, internalName); break;
    case 26: internal(kGenericNmeaModel, 2, 9600, internalName); break;
    default: break;
    }

    if (controller != 20 && controller != 21) {
        ResetWorkingProfile();
        AddProfile(QStringLiteral("Rover Sample"), 4);
        AddProfile(QStringLiteral("Reference Sample"), 16);
    }
}

structAntennaG2 CGPSConfig::GetWorkingAntenna() const
{
    std::lock_guard lock(m_AntennaLock);
    return WorkingProfile.Antenna;
}

void CGPSConfig::SetWorkingAntenna(const structAntennaG2& antenna)
{
    std::lock_guard lock(m_AntennaLock);
    WorkingProfile.Antenna = antenna;
}

double CGPSConfig::GetAntennaHeight(int type, bool* reduced)
{
    if (reduced)
        *reduced = false;
    // One snapshot of the fields, so the mark, height and user values agree.
    const structAntennaG2 fields = GetWorkingAntenna();
    const std::optional<G2Antenna> antenna = m_Antennas.GetCurrentAntenna(fields);
    if (!antenna)
        return 0.0;
    const G2AntennaOffset* mark = antenna->GetCurrentOffset(fields);
    if (!mark)
        return 0.0;
    const double h = fields.Height;
    const double sign = h < 0.0 ? -1.0 : 1.0;
    const double radius = mark->Horizontal * 0.001;
    const double d = h * h - radius * radius;
    switch (type) {
    case 0:
        if (reduced)
            *reduced = true;
        return h;
    case 1:
    case 2: {
        if (d < 0.0)
            return 0.0;
        if (reduced)
            *reduced = true;
        const double offsetMm = type == 1 ? mark->Vertical + antenna->L1Offset : mark->Vertical;
        return (offsetMm * 0.001 + std::sqrt(d)) * sign;
    }
    default: return 0.0;
    }
}
