#include "roads/AlignSettings.h"

#include <algorithm>

#include "design/AlignmentQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/GradeModelCollectionQV.h"
#include "design/GradeModelQV.h"
#include "design/LXDocQV.h"
#include "design/ProfAlignCollectionQV.h"
#include "design/ProfAlignQV.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "design/ZonesQV.h"
#include "design/surface/SurfaceQV.h"
#include "platform/mfc/CmdUI.h"
#include "roads/AlignSettingsStartDlg.h"
#include "roads/AlignmentDlg.h"
#include "roads/ProfileEditor.h"
#include "roads/RoadTexts.h"
#include "roads/RoadsHost.h"
#include "roads/TemplateTool.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "tools/base/QVBaseApp.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/LiveObjects.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

enum Text {
    TextTitle = 20199, TextAlignmentTip = 20201, TextProfileTip = 20202, TextTemplateTip = 20203,
    TextSurfaceTip = 20204, TextStartTip = 20205, TextTitleFor = 20208, TextUnnamedProfile = 20209,
    TextProfileName = 20210, TextAskProfile = 20211, TextProfileTitle = 20212, TextUnnamedTemplate = 20216,
    TextTemplateName = 20217, TextAskTemplate = 20218, TextTemplateTitle = 20219, TextTemplateExistsTitle = 20223,
    TextTemplateExists = 20224, TextStart = 16379, TextNoLine = 16380, TextStake = 26578,
    TextStationLabel = 92400, TextEditAlignment = 92402, TextNewProfile = 92403, TextEditProfile = 92404,
    TextNewTemplate = 92405, TextEditTemplate = 92406, TextSurfaceManager = 92407, TextRoadOptions = 92408,
    TextSectionMode = 92409, TextTemplateMode = 92410, TextSurfaceMode = 92411, TextLineMode = 92412,
    TextLengthLabel = 92413, TextProfileLabel = 92414, TextProfileExists = 92415, TextSaveFailed = 92416,
};
constexpr int kImageMenu = 723, kImageStake = 637, kImageStakeDisabled = 3103, kImageOk = 594, kImageOkDisabled = 628;
constexpr int kSideLeft = 2, kSideRight = 1;

LXDocQV* designOf(const AlignmentQV* a) { return a ? dynamic_cast<LXDocQV*>(a->GetLXDocParent()) : nullptr; }

// The first coordinate geometry's length: its elements' lengths summed (0
// when it has none).
double firstGeometryLength(AlignmentQV* a)
{
    CoordGeomQV* g = a->GetCoordGeoms()->count() > 0 ? a->GetCoordGeoms()->GetFirst() : nullptr;
    double length = 0.0;
    if (g)
        for (const Object* e : g->GeomList())
            length += ElementLength(e);
    return length;
}

} // namespace

CAlignSettings::CAlignSettings(StkManager* manager, CWnd* parent)
    : CLayoutDialog(DlgBaseApp() && DlgBaseApp()->IsLandscape() ? TemplateLandscape : TemplatePortrait, parent),
      m_manager(manager), m_lineText(CLoadStr(TextNoLine)),
      m_startDlg(std::make_unique<CAlignSettings_StartDlg>(this, parent))
{
    // An editor with nothing to edit is greyed in its menu.
    MapUpdateCommand(CmdEditProfile, [this](CCmdUI* ui) { ui->Enable(m_alignment && m_alignment->RoadStaking().profile); });
    MapUpdateCommand(CmdEditTemplate, [this](CCmdUI* ui) { ui->Enable(m_alignment && m_alignment->RoadStaking().templ); });
}

CAlignSettings::~CAlignSettings()
{
    m_alignEditor.reset();
    m_profileEditor.reset();
    m_templateEditor.reset();
    m_startDlg.reset();
    if (IsCreated())
        DestroyWindow();
}

BOOL CAlignSettings::DestroyWindow()
{
    for (CBtn* b : {&m_menuStart, &m_menuProfile, &m_menuAlignment})
        if (b->IsCreated())
            b->Clear();
    return CXGDialog::DestroyWindow();
}

CCheckBox& CAlignSettings::ModeBox(UINT id)
{
    switch (id) {
    case IdSectionMode: return m_sectionBox;
    case IdTemplateMode: return m_templateBox;
    case IdSurfaceMode: return m_surfaceBox;
    default: return m_lineBox;
    }
}

CBtn& CAlignSettings::MenuButton(UINT id)
{
    switch (id) {
    case IdMenuStart: return m_menuStart;
    case IdMenuProfile: return m_menuProfile;
    case IdMenuAlignment: return m_menuAlignment;
    case IdMenuTemplate: return m_menuTemplate;
    default: return m_menuSurface;
    }
}

BOOL CAlignSettings::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetMiddleButton(CLoadStr(TextStake), kImageStake, kImageStakeDisabled);
    SetHelpPage(QStringLiteral("road_settings.htm"));
    CXGDialog::OnInitDialog();
    if (m_alignment)
        SetTitle(CLoadStr(TextTitleFor) + m_alignment->getName());

    const struct
    {
        CBtn* button;
        UINT id;
        int tip;
        UINT menu;
    } menus[] = {{&m_menuStart, IdMenuStart, TextStartTip, MenuStart},
                 {&m_menuProfile, IdMenuProfile, TextProfileTip, MenuProfile},
                 {&m_menuAlignment, IdMenuAlignment, TextAlignmentTip, MenuAlignment},
                 {&m_menuTemplate, IdMenuTemplate, TextTemplateTip, MenuTemplate},
                 {&m_menuSurface, IdMenuSurface, TextSurfaceTip, MenuSurface}};
    for (const auto& m : menus) {
        m.button->AddButton(this, m.id, 0, CRect(), kImageMenu, CLoadStr(m.tip), 0, 16, 1);
        m.button->SetMenu(m.menu);
    }
    m_startButton.AddButton(this, IdStart, 0, CRect(), 0, CLoadStr(TextStart));
    m_startButton.SetWindowText(CLoadStr(TextStart));
    m_lineButton.AddButton(this, IdLine, 0, CRect(), 0, CLoadStr(TextNoLine));

    for (auto [box, id, text] : {std::tuple{&m_sectionBox, IdSectionMode, TextSectionMode},
                                 {&m_templateBox, IdTemplateMode, TextTemplateMode},
                                 {&m_surfaceBox, IdSurfaceMode, TextSurfaceMode}, {&m_lineBox, IdLineMode, TextLineMode}}) {
        box->Create(this, CRect(), id);
        box->SetWindowText(CLoadStr(text));
    }
    for (auto [combo, id] : {std::pair{&m_profileCombo, IdProfile}, {&m_templateCombo, IdTemplate},
                             {&m_sectionCombo, IdSection}, {&m_surfaceCombo, IdSurface}})
        combo->Create(this, CRect(), id);
    m_stationValue.Create(this, CRect(), IdStationText);
    m_lengthValue.Create(this, CRect(), IdLengthText);
    m_stationLabel.Create(this, CRect(), IdLabelStation);
    m_stationLabel.SetWindowText(CLoadStr(TextStationLabel));
    m_lengthLabel.Create(this, CRect(), IdLabelLength);
    m_lengthLabel.SetWindowText(CLoadStr(TextLengthLabel));
    m_profileLabel.Create(this, CRect(), IdLabelProfile);
    m_profileLabel.SetWindowText(CLoadStr(TextProfileLabel));
    if (m_alignment) {
        fillProfiles();
        fillTemplates();
        fillSections();
        roadsHost().FillSurfaceCombo(&m_surfaceCombo);
    }
    updateControls();
    writeControls();
    requestLayout();
    return TRUE;
}

// ---------------------------------------------------------------- subject

void CAlignSettings::ShowForAlignment(AlignmentQV* alignment, int fromList)
{
    m_fromList = fromList;
    m_previousWorkArea = roadsHost().SetWorkAreaObject(alignment);
    if (alignment != m_alignment) {
        m_sectionMode = m_templateMode = m_surfaceMode = m_lineMode = 0;
        m_refLine = nullptr;
        m_lineText = CLoadStr(TextNoLine);
    }
    m_alignment = alignment;
    if (alignment) {
        const RoadStakeFields& f = alignment->RoadStaking();
        m_profileText = f.profileName;
        m_templateText = f.templateName;
        m_sectionText = f.sectionLabel;
    }
    m_sectionsAvailable = m_templatesAvailable = 0;
    if (alignment)
        SetTitle(CLoadStr(TextTitleFor) + alignment->getName());
    Refresh(0, 0);
    writeControls();
}

void CAlignSettings::Refresh(int save, int templateEdited)
{
    AlignmentQV* a = m_alignment;
    if (!a)
        return;
    double length = 0.0;
    m_startDlg->SetAlignment(a, &length);
    ShowStartStation();
    m_lengthText = roadtext::Length(firstGeometryLength(a));
    fillProfiles();
    fillTemplates();
    fillSections();
    roadsHost().FillSurfaceCombo(&m_surfaceCombo);

    RoadStakeFields& f = a->RoadStaking();
    if (save == 1) {
        SaveDesign();
        if (templateEdited == 1 && !m_templateText.isEmpty()) {
            setOnlyMode(&m_templateMode);
            f.crossSectMode = 0;
            f.templateMode = 1;
        }
    } else if (m_templateText.isEmpty() && !m_sectionText.isEmpty()) {
        setOnlyMode(&m_sectionMode);
        f.crossSectMode = 1;
        f.templateMode = 0;
    } else if (!m_templateText.isEmpty() && m_sectionText.isEmpty()) {
        setOnlyMode(&m_templateMode);
        f.crossSectMode = 0;
        f.templateMode = 1;
    }
    m_lengthText = roadtext::Length(a->GetLength());
    if (!f.sectionLabel.isEmpty())
        m_sectionText = f.sectionLabel;
    if (!f.templateName.isEmpty())
        m_templateText = f.templateName;
    if (!f.profileName.isEmpty())
        m_profileText = f.profileName;
    updateControls();
    writeControls();
}

void CAlignSettings::ShowStartStation()
{
    const double station = m_alignment && m_alignment->hasValue_StaStart() ? m_alignment->getStaStart() : 0.0;
    m_stationText = roadtext::Station(station);
    writeControls();
    updateControls();
    // A longer station takes room from the button beside it.
    requestLayout();
}

void CAlignSettings::ResetAlignment()
{
    m_alignment = nullptr;
    m_previousWorkArea = nullptr;
    m_refLine = nullptr;
    m_lineText = CLoadStr(TextNoLine);
    m_sectionMode = m_templateMode = m_surfaceMode = m_lineMode = 0;
    // The combos' entries point into the alignment's design.
    for (CComboEx* c : {&m_profileCombo, &m_templateCombo, &m_sectionCombo, &m_surfaceCombo})
        if (c->IsCreated())
            c->ResetContent();
    m_startDlg->ForgetAlignment(m_startDlg->Alignment());
}

void CAlignSettings::ForgetAlignment(const AlignmentQV* alignment)
{
    if (!alignment)
        return;
    if (m_previousWorkArea == alignment)
        m_previousWorkArea = nullptr;
    m_startDlg->ForgetAlignment(alignment);
    if (m_alignment == alignment) {
        ResetAlignment();
        if (IsCreated() && IsWindowVisible())
            HideModeless();
    }
}

// ---------------------------------------------------------------- combos

void CAlignSettings::fillProfiles()
{
    AlignmentQV* a = m_alignment;
    if (m_profileCombo.IsCreated())
        m_profileCombo.ResetContent();
    if (!a)
        return;
    RoadStakeFields& f = a->RoadStaking();
    if (f.profile && !IsLiveObject(f.profile))
        f.profile = nullptr;
    for (Object* p : a->GetProfiles()->map()) {
        auto* profile = dynamic_cast<Profile*>(p);
        if (!profile)
            continue;
        for (Object* v : profile->GetProfAlignCollection()->map()) {
            auto* vertical = dynamic_cast<ProfAlignQV*>(v);
            if (!vertical)
                continue;
            QString text = vertical->hasValue_Name() ? vertical->getName() : QString();
            if (text.isEmpty() && profile->hasValue_Name())
                text = profile->getName();
            if (text.isEmpty())
                text = CLoadStr(TextUnnamedProfile);
            if (!f.profile) {
                f.profile = vertical;
                f.profileName = text;
            }
            if (m_profileCombo.IsCreated()) {
                const int n = m_profileCombo.AddString(text);
                m_profileCombo.SetItemData(n, std::intptr_t(vertical));
            }
        }
    }
    if (m_profileCombo.IsCreated())
        for (int i = 0; i < m_profileCombo.GetCount(); ++i)
            if (m_profileCombo.GetItemData(i) == std::intptr_t(f.profile))
                m_profileCombo.SetCurSel(i);
}

void CAlignSettings::fillTemplates()
{
    AlignmentQV* a = m_alignment;
    LXDocQV* doc = designOf(a);
    if (!doc)
        return;
    if (m_templateCombo.IsCreated())
        m_templateCombo.ResetContent();
    RoadStakeFields& f = a->RoadStaking();
    if (f.templ && !IsLiveObject(f.templ))
        f.templ = nullptr;
    for (Object* m : doc->GetGradeModelCollection()->list()) {
        auto* model = dynamic_cast<GradeModelQV*>(m);
        if (!model)
            continue;
        for (Object* s : model->GetSurfaceCollection()->map()) {
            auto* surface = dynamic_cast<GradeSurfaceQV*>(s);
            if (!surface || !surface->hasValue_AlignmentRef() || surface->getAlignmentRef() != a->getName())
                continue;
            QString text = surface->hasValue_Name() ? surface->getName() : QString();
            if (text.isEmpty() && model->hasValue_Name())
                text = model->getName();
            if (text.isEmpty())
                text = CLoadStr(TextUnnamedTemplate);
            surface->setName(text);
            if (!f.templ) {
                f.templ = surface;
                f.templateName = text;
            }
            if (m_templateCombo.IsCreated()) {
                const int n = m_templateCombo.AddString(text);
                m_templateCombo.SetItemData(n, std::intptr_t(surface));
            }
            m_templatesAvailable = 1;
        }
    }
    m_templateText = f.templateName;
    if (m_templateCombo.IsCreated())
        for (int i = 0; i < m_templateCombo.GetCount(); ++i)
            if (m_templateCombo.GetItemData(i) == std::intptr_t(f.templ))
                m_templateCombo.SetCurSel(i);
}

void CAlignSettings::fillSections()
{
    AlignmentQV* a = m_alignment;
    if (!a)
        return;
    QStringList labels;
    a->GetCrossSectSurfaceNames(labels);
    RoadStakeFields& f = a->RoadStaking();
    if (!labels.isEmpty()) {
        m_sectionsAvailable = 1;
        if (f.sectionLabel.isEmpty())
            f.sectionLabel = labels.first();
    }
    m_sectionText = f.sectionLabel;
    if (!m_sectionCombo.IsCreated())
        return;
    m_sectionCombo.ResetContent();
    int chosen = -1;
    for (const QString& label : labels) {
        const int n = m_sectionCombo.AddString(label);
        if (label == f.sectionLabel)
            chosen = n;
    }
    m_sectionCombo.SetCurSel(chosen);
}

namespace {

// The combo's selected entry and its text; false when none or empty.
bool selected(const CComboBox& combo, int* index, QString* text)
{
    *index = combo.GetCurSel();
    *text = *index >= 0 ? combo.GetLBText(*index) : QString();
    return !text->isEmpty();
}

} // namespace

void CAlignSettings::OnSelChangeProfile()
{
    int n = -1;
    QString text;
    if (!m_alignment || !selected(m_profileCombo, &n, &text))
        return;
    m_profileText = text;
    m_alignment->RoadStaking().profileName = text;
    m_alignment->RoadStaking().profile = reinterpret_cast<ProfAlignQV*>(m_profileCombo.GetItemData(n));
}

void CAlignSettings::OnSelChangeTemplate()
{
    int n = -1;
    QString text;
    if (!m_alignment || !selected(m_templateCombo, &n, &text))
        return;
    m_templateText = text;
    m_alignment->RoadStaking().templateName = text;
    m_alignment->RoadStaking().templ = reinterpret_cast<GradeSurfaceQV*>(m_templateCombo.GetItemData(n));
}

void CAlignSettings::OnSelChangeSection()
{
    int n = -1;
    QString text;
    if (!m_alignment || !selected(m_sectionCombo, &n, &text))
        return;
    m_sectionText = text;
    m_alignment->RoadStaking().sectionLabel = text;
    m_alignment->RoadStaking().crossSectMode = 1;
}

// ---------------------------------------------------------------- controls

void CAlignSettings::updateControls()
{
    AlignmentQV* a = m_alignment;
    if (!a || !m_sectionBox.IsCreated())
        return;
    m_menuStart.EnableWindow(a->HasValidStart() ? TRUE : FALSE);
    m_templateBox.EnableWindow(m_templatesAvailable ? TRUE : FALSE);
    m_sectionBox.EnableWindow(m_sectionsAvailable ? TRUE : FALSE);
    m_surfaceBox.EnableWindow(TRUE);
    m_lineBox.EnableWindow(TRUE);
    m_profileCombo.EnableWindow(!m_sectionMode && !m_surfaceMode && m_profileCombo.GetCount() > 0 ? TRUE : FALSE);
    m_templateCombo.EnableWindow(m_templatesAvailable && m_templateMode ? TRUE : FALSE);
    m_sectionCombo.EnableWindow(m_sectionsAvailable && m_sectionMode ? TRUE : FALSE);
    m_surfaceCombo.EnableWindow(m_surfaceMode ? TRUE : FALSE);
    const bool missingSection = !m_templateMode && !m_surfaceMode && m_sectionMode
                                && a->RoadStaking().sectionLabel.isEmpty();
    if (CBottomButton* stake = GetMiddleButton())
        stake->EnableWindow(a->GetLength() > 0.0 && !missingSection ? TRUE : FALSE);
}

void CAlignSettings::writeControls()
{
    if (!m_sectionBox.IsCreated())
        return;
    m_updating = true;
    m_stationValue.SetWindowText(m_stationText);
    m_lengthValue.SetWindowText(m_lengthText);
    m_lineButton.SetWindowText(m_lineText);
    m_sectionBox.SetCheck(m_sectionMode);
    m_templateBox.SetCheck(m_templateMode);
    m_surfaceBox.SetCheck(m_surfaceMode);
    m_lineBox.SetCheck(m_lineMode);
    m_updating = false;
}

void CAlignSettings::readControls()
{
    if (!m_sectionBox.IsCreated())
        return;
    m_sectionMode = m_sectionBox.GetCheck() == 1 ? 1 : 0;
    m_templateMode = m_templateBox.GetCheck() == 1 ? 1 : 0;
    m_surfaceMode = m_surfaceBox.GetCheck() == 1 ? 1 : 0;
    m_lineMode = m_lineBox.GetCheck() == 1 ? 1 : 0;
}

void CAlignSettings::setOnlyMode(int* mode)
{
    for (int* m : {&m_sectionMode, &m_templateMode, &m_surfaceMode, &m_lineMode})
        if (m != mode)
            *m = 0;
    if (mode)
        *mode = 1;
}

void CAlignSettings::onMode(int* mode)
{
    readControls();
    for (int* m : {&m_sectionMode, &m_templateMode, &m_surfaceMode, &m_lineMode})
        if (m != mode)
            *m = 0;
    if (mode == &m_templateMode)
        OnSelChangeTemplate();
    if (mode == &m_sectionMode)
        OnSelChangeSection();
    updateControls();
    writeControls();
}

// ---------------------------------------------------------------- staking

void CAlignSettings::OnStake()
{
    AlignmentQV* a = m_alignment;
    if (!a)
        return;
    RoadStakeFields& f = a->RoadStaking();
    if (m_surfaceMode) {
        const int n = m_surfaceCombo.GetCurSel();
        auto* surface = n >= 0 ? reinterpret_cast<SurfaceQV*>(m_surfaceCombo.GetItemData(n)) : nullptr;
        if (surface) {
            roadsHost().SetActiveSurface(surface);
            f.surface = surface;
        } else {
            m_surfaceMode = 0;
        }
    }
    if (!m_refLine)
        m_lineMode = 0;
    f.crossSectMode = m_sectionMode;
    f.surfaceMode = m_surfaceMode;
    f.templateMode = m_templateMode;
    f.refLineMode = m_lineMode;
    writeControls();
    updateControls();
    if (!m_manager || m_manager->CheckAlignmentLength(a) != 1)
        return;
    HideModeless();
    if (m_lineMode && m_refLine)
        m_manager->ShowStakeRefDlg(a, m_refLine);
    else
        m_manager->StakeAlignment(a, 1);
}

// ---------------------------------------------------------------- new profile and template

void CAlignSettings::OnNewProfile()
{
    AlignmentQV* a = m_alignment;
    if (!a)
        return;
    QString name = CLoadStr(TextProfileName).arg(m_profileCombo.GetCount() + 1);
    Profile* profile = nullptr;
    for (;;) {
        CPrompt prompt(CLoadStr(TextProfileTitle), this, 4);
        if (prompt.AskText(CLoadStr(TextAskProfile), name) != IDOK) {
            writeControls();
            return;
        }
        name = prompt.GetInputText();
        profile = a->GetProfiles()->findAs<Profile>(name);
        // A vertical profile of that name would be replaced and lost.
        if (name.isEmpty() || (profile && profile->GetProfAlignCollection()->find(name))) {
            CPrompt refusal(CLoadStr(TextProfileTitle), this, 4);
            refusal.ShowMessage(CLoadStr(TextProfileExists).arg(name), QString(), QString(), kImageOk, kImageOkDisabled);
            continue;
        }
        break;
    }
    if (!profile) {
        profile = new Profile(a->GetProfiles());
        profile->setName(name);
        a->GetProfiles()->setAt(name, profile);
    }
    auto* vertical = new ProfAlignQV(profile->GetProfAlignCollection());
    vertical->setName(name);
    profile->GetProfAlignCollection()->setAt(name, vertical);
    a->RoadStaking().profile = vertical;
    a->RoadStaking().profileName = name;
    m_profileText = name;
    fillProfiles();
    updateControls();
    OnEditProfile();
}

void CAlignSettings::OnNewTemplate()
{
    AlignmentQV* a = m_alignment;
    LXDocQV* doc = designOf(a);
    if (!doc)
        return;
    GradeModelCollectionQV* models = doc->GetGradeModelCollection();
    auto* model = dynamic_cast<GradeModelQV*>(models->at(0));
    const bool madeModel = !model;
    if (madeModel)
        model = new GradeModelQV(models);
    int number = 1;
    QString name = CLoadStr(TextTemplateName).arg(number);
    while (model->GetSurfaceCollection()->find(name))
        name = CLoadStr(TextTemplateName).arg(++number);
    CPrompt prompt(CLoadStr(TextTemplateTitle), this, 4);
    const bool accepted = prompt.AskText(CLoadStr(TextAskTemplate), name) == IDOK;
    const QString typed = prompt.GetInputText();
    if (!accepted || typed.isEmpty() || model->GetSurfaceCollection()->find(typed)) {
        if (accepted) {
            CPrompt refusal(CLoadStr(TextTemplateExistsTitle), this, 4);
            refusal.ShowMessage(CLoadStr(TextTemplateExists) + QLatin1Char(' ') + typed + QLatin1Char('.'), QString(),
                                QString(), kImageOk, kImageOkDisabled);
        }
        // A refused prompt leaves the design as it was.
        if (madeModel)
            delete model;
        writeControls();
        return;
    }
    if (madeModel) {
        model->CreateNDCSegment(QString());
        models->append(model);
    }
    auto* surface = new GradeSurfaceQV(model);
    surface->setName(typed);
    surface->setAlignmentRef(a->getName());
    model->GetSurfaceCollection()->setAt(typed, surface);
    for (int side : {kSideLeft, kSideRight}) {
        auto* zones = new ZonesQV(surface);
        zones->setSide(side);
        surface->GetZonesCollection()->append(zones);
    }
    a->RoadStaking().templateName = typed;
    a->RoadStaking().templ = surface;
    m_templateText = typed;
    m_templatesAvailable = 1;
    fillTemplates();
    updateControls();
    OnEditTemplate();
    writeControls();
}

// ---------------------------------------------------------------- editors

void CAlignSettings::hideForEditor()
{
    readControls();
    HideModeless();
}

CAlignEditor* CAlignSettings::GetAlignEditor()
{
    if (!m_alignEditor)
        m_alignEditor = std::make_unique<CAlignEditor>(GetParent());
    return m_alignEditor.get();
}

void CAlignSettings::OnEditAlignment()
{
    if (!m_alignment)
        return;
    CAlignEditor* editor = GetAlignEditor();
    hideForEditor();
    editor->ShowModeless(1);
    editor->SetAlignment(m_alignment, this);
}

void CAlignSettings::OnEditProfile()
{
    AlignmentQV* a = m_alignment;
    if (!a || !a->RoadStaking().profile)
        return;
    if (!m_profileEditor)
        m_profileEditor = std::make_unique<CProfileEditor>(GetParent());
    hideForEditor();
    m_profileEditor->ShowModeless(1);
    m_profileEditor->Open(a, a->RoadStaking().profile, this);
}

void CAlignSettings::OnEditTemplate()
{
    AlignmentQV* a = m_alignment;
    if (!a || !a->RoadStaking().templ)
        return;
    if (!m_templateEditor)
        m_templateEditor = std::make_unique<CTemplateTool>(GetParent());
    hideForEditor();
    m_templateEditor->ShowModeless(1);
    m_templateEditor->Open(a, this);
}

void CAlignSettings::OnSurfaceManager() { roadsHost().ShowSurfaceManager(&m_surfaceCombo); }

void CAlignSettings::OnRoadOptions() { roadsHost().ShowSettingsPage(2); }

void CAlignSettings::OnStart()
{
    if (!m_alignment)
        return;
    HideModeless();
    double length = 0.0;
    m_startDlg->SetAlignment(m_alignment, &length);
    m_startDlg->ShowModeless(1);
}

// ---------------------------------------------------------------- reference line

void CAlignSettings::OnSelectLine()
{
    readControls();
    HideModeless();
    m_selectingLine = 1;
    if (!roadsHost().SelectLineForSettings()) {
        // No line selection to wait for: back at once.
        m_selectingLine = 0;
        ShowModeless(1);
    }
}

void CAlignSettings::SetReferenceLine(FigInfo* line)
{
    m_selectingLine = 0;
    m_refLine = line;
    CAlignStakeRefLogic* logic = m_manager ? m_manager->GetRefLineLogic() : nullptr;
    if (line && (line->kind == 6 || line->first)) {
        m_lineMode = 1;
        if (logic)
            logic->SetAlignment(stakeHost().Units(), m_alignment, line);
    } else {
        m_lineMode = 0;
        m_refLine = nullptr;
        if (logic)
            logic->ClearRefLine();
    }
    m_lineText = CLoadStr(TextNoLine);
    if (logic && m_refLine) {
        QString name;
        logic->GetRefLineName(name);
        if (!name.isEmpty())
            m_lineText = name;
    }
    m_sectionMode = m_templateMode = m_surfaceMode = 0;
    updateControls();
    writeControls();
    ShowModeless(1);
}

// ---------------------------------------------------------------- closing

bool CAlignSettings::SaveDesign()
{
    LXDocQV* doc = designOf(m_alignment);
    if (!doc)
        return true;
    if (doc->SaveToFile(doc->GetLXDocFileName(), 1, 0, 0, 1, 1, 1) == 1)
        return true;
    CPrompt prompt(CLoadStr(TextTitle), this, 4);
    prompt.ShowMessage(CLoadStr(TextSaveFailed).arg(doc->GetLXDocFileName()), QString(), QString(), kImageOk,
                       kImageOkDisabled);
    return false;
}

void CAlignSettings::OnOK()
{
    AlignmentQV* a = m_alignment;
    if (!a)
        return;
    a->UpdateElementStarts(1);
    a->DrawElements();
    SaveDesign();
    close();
}

void CAlignSettings::OnCancel()
{
    roadsHost().SetWorkAreaObject(m_previousWorkArea);
    close();
}

void CAlignSettings::close()
{
    HideModeless();
    if (m_fromList && m_list)
        m_list->ShowModeless(1);
    else
        roadsHost().RestoreFullScreen();
}

LRESULT CAlignSettings::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && !m_updating) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case XGDlg::IdMiddle: OnStake(); return 0;
        case CmdEditAlignment: OnEditAlignment(); return 0;
        case CmdNewProfile: OnNewProfile(); return 0;
        case CmdEditProfile: OnEditProfile(); return 0;
        case CmdNewTemplate: OnNewTemplate(); return 0;
        case CmdEditTemplate: OnEditTemplate(); return 0;
        case CmdSurfaceManager: OnSurfaceManager(); return 0;
        case CmdRoadOptions: OnRoadOptions(); return 0;
        case CmdClose: close(); return 0;
        case IdSectionMode: OnSectionMode(); return 0;
        case IdTemplateMode: OnTemplateMode(); return 0;
        case IdSurfaceMode: OnSurfaceMode(); return 0;
        case IdLineMode: OnReferenceLineMode(); return 0;
        case IdStart: OnStart(); return 0;
        case IdLine: OnSelectLine(); return 0;
        case IdMenuStart:
        case IdMenuProfile:
        case IdMenuAlignment:
        case IdMenuTemplate:
        case IdMenuSurface: MenuButton(id).OpenMenu(); return 0;
        case IdProfile:
            if (code == CBN_SELCHANGE)
                OnSelChangeProfile();
            return 0;
        case IdTemplate:
            if (code == CBN_SELCHANGE)
                OnSelChangeTemplate();
            return 0;
        case IdSection:
            if (code == CBN_SELCHANGE)
                OnSelChangeSection();
            return 0;
        case IdSurface: return 0;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- layout

void CAlignSettings::layout()
{
    if (!m_sectionBox.IsCreated())
        return;
    CRect rect = GetClientRect();
    const int gap = DlgScaleX(3), rowGap = DlgScaleY(4);
    const int top = rect.top + GetHeaderHeight() + rowGap;
    const int bottom = rect.bottom - GetButtonBarHeight() - rowGap;
    const int row = std::max(1, std::min(DlgScaleY(26), (bottom - top) / 7 - rowGap));
    // Wide enough for the menus' captions on two lines where a button has
    // no image to show.
    const int menuW = DlgScaleX(72);
    const int x0 = rect.left + gap;
    const int caption = std::min(DlgScaleX(130), int(rect.Width()) / 3);
    const int valueX = x0 + caption + gap;
    const int menuX = int(rect.right) - gap - menuW;
    const int valueW = std::max(1, menuX - gap - valueX);
    int y = top;
    auto line = [&](CWnd* label, CWnd* value, CWnd* menu) {
        label->MoveWindow(x0, y, caption, row);
        if (auto* combo = dynamic_cast<CComboBox*>(value))
            combo->PlaceWindow(valueX, y, valueW, row);
        else
            value->MoveWindow(valueX, y, valueW, row);
        if (menu)
            menu->MoveWindow(menuX, y, menuW, row);
        y += row + rowGap;
    };
    // Start station with its button, then the length with the alignment menu.
    m_stationLabel.MoveWindow(x0, y, caption, row);
    // The station keeps the room its text needs ("1000.000m", not
    // "1000.000r"); its button takes what is left, down to a third.
    int stationW = valueW - std::min(DlgScaleX(80), valueW / 2) - gap;
    if (const QWidget* w = m_stationValue.GetWidget())
        stationW = std::max(stationW, w->fontMetrics().horizontalAdvance(m_stationValue.GetWindowText()) + gap);
    stationW = std::min(stationW, valueW - gap - valueW / 3);
    const int startW = valueW - stationW - gap;
    m_stationValue.MoveWindow(valueX, y, stationW, row);
    m_startButton.MoveWindow(valueX + valueW - startW, y, startW, row);
    m_menuStart.MoveWindow(menuX, y, menuW, row);
    y += row + rowGap;
    line(&m_lengthLabel, &m_lengthValue, &m_menuAlignment);
    line(&m_profileLabel, &m_profileCombo, &m_menuProfile);
    line(&m_templateBox, &m_templateCombo, &m_menuTemplate);
    line(&m_sectionBox, &m_sectionCombo, nullptr);
    line(&m_surfaceBox, &m_surfaceCombo, &m_menuSurface);
    line(&m_lineBox, &m_lineButton, nullptr);
}
