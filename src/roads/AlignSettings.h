#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "roads/AlignEditor.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/LayoutDialog.h"

class AlignmentQV;
class CAlignSettings_StartDlg;
class CAlignmentDlg;
class CProfileEditor;
class CTemplateTool;
class StkManager;
struct FigInfo;

// The road settings of one alignment: its start and length, where design
// elevations come from (profile with a template, the cross-section
// surfaces, a surface model or a reference line picked on the map), the
// editors of the alignment, its profiles and templates, and the start of
// staking. The choices live in the alignment's road-staking fields; OK
// writes the design document. Owned by the stake manager, one per run.
class CAlignSettings : public CLayoutDialog, public CAlignEditorOwner
{
public:
    static constexpr UINT TemplatePortrait = 2098, TemplateLandscape = 2641;
    enum : UINT {
        IdMenuStart = 1748, IdMenuProfile = 2796, IdMenuAlignment = 2797, IdMenuTemplate = 2798,
        IdMenuSurface = 2799, IdStart = 1151, IdLine = 1157, IdStationText = 821, IdLengthText = 747,
        IdProfile = 2613, IdTemplate = 2614, IdSection = 2615, IdSurface = 2616, IdSectionMode = 1202,
        IdTemplateMode = 1203, IdSurfaceMode = 1195, IdLineMode = 1194, IdLabelStation = 822,
        IdLabelLength = 748, IdLabelProfile = 2617,
    };
    enum : UINT {
        CmdEditAlignment = 1802, CmdNewProfile = 1799, CmdEditProfile = 1796, CmdNewTemplate = 1801,
        CmdEditTemplate = 1795, CmdSurfaceManager = 31517, CmdRoadOptions = 566,
        // The system's close command: the staking dialog sends it when
        // staking cannot start; the settings close as by Close.
        CmdClose = 8,
    };
    enum : UINT { MenuStart = 2643, MenuProfile = 2632, MenuAlignment = 2636, MenuTemplate = 2641, MenuSurface = 2642 };

    explicit CAlignSettings(StkManager* manager = nullptr, CWnd* parent = nullptr);
    ~CAlignSettings() override;

    // The list to go back to when the settings were opened from it.
    void SetAlignmentList(CAlignmentDlg* list) { m_list = list; }

    void ShowForAlignment(AlignmentQV* alignment, int fromList);
    // CAlignEditorOwner: reload from the alignment; save 1 writes the design
    // and, with templateEdited 1, chooses template mode.
    void Refresh(int save, int templateEdited) override;
    void SetReferenceLine(FigInfo* line);
    int IsSelectingLine() const { return m_selectingLine; }
    void ResetAlignment();
    // The alignment is going: nothing here keeps it.
    void ForgetAlignment(const AlignmentQV* alignment);
    CAlignEditor* GetAlignEditor();
    void ShowStartStation();
    // Writes the alignment's design document to its own file; false (after
    // telling the user) when the file could not be written.
    bool SaveDesign();

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnStake();
    void OnEditAlignment();
    void OnNewProfile();
    void OnEditProfile();
    void OnNewTemplate();
    void OnEditTemplate();
    void OnSurfaceManager();
    void OnRoadOptions();
    void OnSectionMode() { onMode(&m_sectionMode); }
    void OnTemplateMode() { onMode(&m_templateMode); }
    void OnSurfaceMode() { onMode(&m_surfaceMode); }
    void OnReferenceLineMode() { onMode(&m_lineMode); }
    void OnSelChangeProfile();
    void OnSelChangeTemplate();
    void OnSelChangeSection();
    void OnStart();
    void OnSelectLine();

    // State, for the owner and the tests.
    AlignmentQV* Alignment() const { return m_alignment; }
    int SectionMode() const { return m_sectionMode; }
    int TemplateMode() const { return m_templateMode; }
    int SurfaceMode() const { return m_surfaceMode; }
    int LineMode() const { return m_lineMode; }
    QString StartStationText() const { return m_stationText; }
    QString LengthText() const { return m_lengthText; }
    QString LineText() const { return m_lineText; }
    FigInfo* ReferenceLine() const { return m_refLine; }
    int OpenedFromList() const { return m_fromList; }
    CAlignSettings_StartDlg* StartDialog() const { return m_startDlg.get(); }
    CProfileEditor* ProfileEditor() const { return m_profileEditor.get(); }
    CTemplateTool* TemplateEditor() const { return m_templateEditor.get(); }
    CComboEx& ProfileCombo() { return m_profileCombo; }
    CComboEx& TemplateCombo() { return m_templateCombo; }
    CComboEx& SectionCombo() { return m_sectionCombo; }
    CComboEx& SurfaceCombo() { return m_surfaceCombo; }
    CCheckBox& ModeBox(UINT id);
    CBtn& MenuButton(UINT id);
    CBtn& StartButton() { return m_startButton; }
    CBtn& LineButton() { return m_lineButton; }

protected:
    void layout() override;

private:
    void fillProfiles();
    void fillTemplates();
    void fillSections();
    void updateControls();
    void readControls();
    void writeControls();
    void onMode(int* mode);
    void setOnlyMode(int* mode);
    void close();
    void hideForEditor();

    StkManager* m_manager;
    CAlignmentDlg* m_list = nullptr;
    CBtn m_menuStart, m_menuProfile, m_menuAlignment, m_menuTemplate, m_menuSurface;
    CBtn m_startButton, m_lineButton;
    QString m_stationText;
    CComboEx m_profileCombo, m_templateCombo, m_sectionCombo, m_surfaceCombo;
    QString m_templateText, m_sectionText, m_surfaceText, m_profileText, m_lengthText, m_lineText;
    int m_sectionMode = 0, m_templateMode = 0, m_surfaceMode = 0, m_lineMode = 0;
    AlignmentQV* m_alignment = nullptr;
    Object* m_previousWorkArea = nullptr;
    int m_sectionsAvailable = 0, m_templatesAvailable = 0;
    std::unique_ptr<CAlignEditor> m_alignEditor;
    std::unique_ptr<CProfileEditor> m_profileEditor;
    std::unique_ptr<CTemplateTool> m_templateEditor;
    std::unique_ptr<CAlignSettings_StartDlg> m_startDlg;
    int m_fromList = 0;
    FigInfo* m_refLine = nullptr;
    int m_selectingLine = 0;

    CCheckBox m_sectionBox, m_templateBox, m_surfaceBox, m_lineBox;
    CStatic m_stationValue, m_lengthValue, m_stationLabel, m_lengthLabel, m_profileLabel;
    bool m_updating = false;
};
