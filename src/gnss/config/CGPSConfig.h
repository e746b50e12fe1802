#pragma once

#include <atomic>

#include <QString>
#include <QPair>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "gnss/config/G2Antenna.h"
#include "gnss/config/G2ReceiverModel.h"
#include "gnss/config/structAntennaG2.h"
#include "gnss/config/structProfileG2.h"

class CBTDeviceCollection;
class CComboBox;
class CComboEx;
class CSettingsXML;
class CSettingsSection;
class CGPSProfilesSection;
class CTDSRaw;
class CWnd;
class G2;
class TiXmlElement;

// The GNSS profile store: every GNSS instrument profile of every mode in one
// list, the selected profile of each mode, the working profile (the one in
// use and under edit) and a copy of the catalogue row of the receiver model
// in use. The GNSS manager owns the one store of the program.
//
// Profile modes are the instrument-type codes: 4 rover, 16 reference,
// 32 rover demo. A selected index is a position in the whole list; -1 none.
class CGPSConfig
{
public:
    CGPSConfig();
    ~CGPSConfig();
    CGPSConfig(const CGPSConfig&) = delete;
    CGPSConfig& operator=(const CGPSConfig&) = delete;

    // The profile in use; pages and drivers change it in place.
    structProfileG2 WorkingProfile;
    // Copy of the catalogue row of the selected model; drivers may narrow
    // what it offers for the connected receiver.
    G2ReceiverModel CurrentModel;
    // Which variant of its model the connected receiver reported (0x10000,
    // 0x20000); 0 until one answers. Written by the reader thread.
    std::atomic<int> ReceiverVariant{0};
    // Option bits of the receiver in use; a rover of the Pirella drivers
    // keeps 0x800 alone when it is set.
    std::uint32_t OptionFlags = 0;

    structProfileG2& GetWorkingProfile() { return WorkingProfile; }
    const G2ReceiverModel& GetCurrentModel() const { return CurrentModel; }

    // --- the list ---
    int GetProfileCount() const { return int(m_Profiles.size()); }
    // Null when no profile is at the index.
    const structProfileG2* GetProfile(int index) const;
    // Selected index of mode 4, 16 or 32; -1 for any other mode.
    int GetSelectedProfile(int mode) const;
    void SetSelectedProfile(int mode, int index);

    void ResetWorkingProfile();
    // Appends a copy of the working profile under the name and mode and makes
    // it the working profile and its mode's selection. A model 0x400001
    // profile named exactly "Demo" is listed under the demo profile's name.
    void AddProfile(const QString& name, int mode);
    // Copies the profile at the index into the working profile and selects it
    // for its mode; then selects the working model. Returns that selection.
    int LoadProfile(int index);
    void LoadSelectedProfile(int mode);
    // Puts the working profile back into its mode's selected entry. 1 when
    // stored; 0 when nothing was stored (no entry, or one of another name or
    // mode: the entry is not the one the working profile came from).
    int StoreWorkingProfile();
    // Removes the profile; each mode's selection stays on its profile, and a
    // deleted selection moves to the first remaining profile of its mode.
    void DeleteProfile(int index);
    void DeleteAllProfiles();
    void ResetProfiles();
    // Names of the mode's profiles, list index as item data; for modes 4, 16
    // and 32 the selected one is chosen and loaded.
    void FillProfileCombo(CComboEx* combo, int mode);
    // Name of the selected profile of the active instrument type.
    QString GetCurrentProfileName(QString& out);

    // --- the receiver model catalogue ---
    static std::uint32_t GetMakeOfModel(std::uint32_t id) { return id & 0xFFFF0000u; }
    // The model id found (as an int), or -1 when the make has no usable row;
    // modes 0 accepts every row.
    int SelectModel(std::uint32_t id, std::uint32_t modes);
    void FillModelCombo(CComboEx* combo, std::uint32_t modes, std::uint32_t make);
    void FillMakeCombo(CComboEx* combo);
    // Any list: the profile pages also fill the property tree's lists.
    void FillCorrectionFormatCombo(CComboBox* combo);
    const std::vector<G2ReceiverModel>& GetCatalogue() const { return m_Catalogue; }
    // Puts the row in place of the row with its model id, or adds it at the
    // end; the copy of the current row is not touched until SelectModel.
    void ReplaceCatalogueRow(const G2ReceiverModel& row);

    // 2, 4, ... 1024 for port index 0 to 9; 1 for any other index.
    static std::uint32_t GetPortBit(int index);
    int IsRtcmTransformationUsed() const;
    // Brings the working profile into line with the current model row.
    void ValidateProfile();
    void CreateSampleProfiles();

    // --- Settings.xml and the older Korvath.ini ---
    // The section GNSS_Profiles under the root: the working profile is stored
    // back first. Secrets are written sealed.
    void WriteSettings(TiXmlElement* parent);
    // Finds GNSS_Profiles under the root and reads it; without one the
    // profiles held stay. Paired devices' stored Bluetooth texts win.
    void ReadSettings(const TiXmlElement* parent, CBTDeviceCollection* devices);
    void ReadSettingsSection(const TiXmlElement* section, CBTDeviceCollection* devices);
    // Carries the GNSS%02d sections of an older Korvath.ini into the list
    // (only when the file has INSTRUMENT and GNSS01) and saves the store.
    // An empty path is the program folder's file. Defined with the pages:
    // the correction servers belong to the manager.
    struct LegacyImport
    {
        int profiles = 0;       // sections imported
        int servers = 0;        // correction servers added
        int saved = 0;          // Settings.xml written afterwards
        int instrumentType = 0; // INSTRUMENT Type when not 0
        QStringList sections;   // the GNSS%02d sections taken
        // The taken sections and INSTRUMENT as they stood, so a caller can
        // keep them in the file while Settings.xml could not be saved.
        QList<QPair<QString, QList<QPair<QString, QString>>>> groups;
    };
    LegacyImport ImportLegacySettings(const QString& path, CSettingsXML* store);
    // One section of the ini store into the working profile.
    void ImportLegacyProfile(const QString& section, CBTDeviceCollection* devices);
    // Secrets sealed by older controllers cannot be opened here; they read
    // as empty. The number met since the last call, then 0.
    int TakeLegacySecretCount();
    static bool IsLegacyProtected(const QString& stored);
    // The store's view of the section GNSS_Profiles, made on first call.
    CSettingsSection* GetSettingsSection(CSettingsXML* store);

    // Words the drivers read. ReceiverLinkMode 2: the controller reaches the
    // receiver through a Bluetooth PAN socket; the newer Tolvane set-up sets
    // it and the word after it to 1 on every controller but model 1. The
    // antenna switches (1) let the one receiver model that has it switch its
    // radio's or modem's antenna. Not stored: 0 until set.
    std::atomic<int> ReceiverLinkMode{0};
    std::atomic<int> ReceiverLinkOption{0};
    std::atomic<int> RadioAntennaSwitch{0};
    std::atomic<int> ModemAntennaSwitch{0};

    // --- the antenna catalogue and the antenna height ---
    G2AntennaList& GetAntennaList() { return m_Antennas; }
    // The working profile's antenna fields. Drivers read them from their
    // threads, so while a receiver is connected they change only through
    // SetWorkingAntenna.
    structAntennaG2 GetWorkingAntenna() const;
    void SetWorkingAntenna(const structAntennaG2& antenna);
    // The working profile's antenna height in metres: type 0 as entered,
    // 1 vertical to the L1 phase centre, 2 vertical to the ARP. 0.0 when the
    // antenna or its mark is missing, the entered height is shorter than a
    // slant mark's radius, or the type is unknown; then *reduced is false,
    // so callers need not take the 0.0 for a real height.
    double GetAntennaHeight(int type, bool* reduced = nullptr);

    // --- the configuration menu, the pages it opens, the tolerance notes ---
    // Defined with the pages (gnss/config/pages, library qv_gnss_pages): they
    // open pages and reach the manager, both of which sit above this store.
    // The manager that owns this store; null for a store of its own.
    void SetManager(G2* manager) { m_Manager = manager; }
    G2* GetManager() const { return m_Manager; }
    void ShowConfigurationMenu(CWnd* parent);
    void SelectToleranceMode(CWnd* parent);
    // Each returns the page's result (IDOK, IDCANCEL), 0 when none opened.
    int EditReceiver(CWnd* parent);
    int EditAntenna(CWnd* parent);
    int EditReferenceStation(CWnd* parent);
    int EditToleranceMode(int index, CWnd* parent);
    int EditAutoRecord(CWnd* parent);
    int EditModem(CWnd* parent = nullptr);
    int EditRadio(int linkType, CWnd* parent);
    int EditCorrectionLink(int stopLink, CWnd* parent);
    // The selected tolerance mode's real-time and post-processing notes.
    void GetToleranceNotes(CTDSRaw& raw, QString& realTime, QString& postProcess);
    // Writes both notes when either differs from those last written; a note
    // that could not be written is not taken as written. 1 when written.
    int LogToleranceNotes(CTDSRaw& raw);
    // Forgets the notes last written, so the next point writes them again.
    void ClearToleranceNotes()
    {
        m_LastRealTimeNote.clear();
        m_LastPostProcessNote.clear();
    }

private:
    int* selectedSlot(int mode);

    G2* m_Manager = nullptr;
    int m_LegacySecrets = 0;
    std::unique_ptr<CGPSProfilesSection> m_Section;
    QString m_LastRealTimeNote;
    QString m_LastPostProcessNote;

    // Each store has its own catalogue: the debug mode widens rows of it.
    std::vector<G2ReceiverModel> m_Catalogue;
    std::vector<std::unique_ptr<structProfileG2>> m_Profiles;
    int m_SelectedDemo = 0;
    int m_SelectedRover = 0;
    int m_SelectedReference = 0;
    mutable std::mutex m_AntennaLock;
    // Built last: it reads the working profile through this store.
    G2AntennaList m_Antennas;
};

// The controller hardware code of the running program (0 when unknown).
int GnssControllerModel();
