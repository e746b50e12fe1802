#include "gnss/config/pages/PageGPSCfgAnt.h"
#include "gnss/config/structAntennaG2.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/pages/PageGPSCfgRef.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int ImageOk = 594, ImageOkDisabled = 628;
// Makes whose receivers apply their own antenna offsets.
constexpr std::uint32_t kMakesWithoutOffsets[] = {0x80010000u, 0x80020000u};

UINT AntennaTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (app && app->IsLandscape()) ? CPageGPSCfgAnt::TemplateAlternative : CPageGPSCfgAnt::TemplatePortrait;
}

QString Millimetres(double v)
{
    return QString::asprintf("%.1f", v);
}

} // namespace

CPageGPSCfgAnt::CPageGPSCfgAnt(G2& manager, CWnd* pParent) : CXGDialog(AntennaTemplate(), pParent), m_g2(manager) {}

CPageGPSCfgAnt::~CPageGPSCfgAnt() = default;

BOOL CPageGPSCfgAnt::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(5);
    SetLeftButton(GetDefaultLeftButtonText(), ImageOk, ImageOkDisabled);
    SetHelpPage(QStringLiteral("gps_antenna_configuration.htm"));
    m_antenna.Create(this, CRect(), IdAntenna);
    m_mark.Create(this, CRect(), IdMark);
    const UINT ids[5] = {IdHeight, IdL1, IdHorizontal, IdVertical, IdMarkName};
    for (int i = 0; i < 5; ++i)
        m_edits[i].Create(this, CRect(), ids[i]);
    const char* labels[4] = {"Antenna height", "L1 phase centre (mm)", "Horizontal offset (mm)",
                             "Vertical offset (mm)"};
    const UINT labelIds[4] = {0, 3391, 3392, 3393};
    for (int i = 0; i < 4; ++i)
        m_labels[i].Create(this, CRect(), labelIds[i], QString::fromLatin1(labels[i]));
    CXGDialog::OnInitDialog();
    for (CEditEx& e : m_edits)
        e.Init(CEditEx::StyleLimit256);
    m_edits[4].LimitText(MarkNameChars);
    m_pConfig = &m_g2.GetConfig();
    UpdateControls();
    return TRUE;
}

void CPageGPSCfgAnt::UpdateControls()
{
    if (!m_pConfig)
        return;
    const structAntennaG2 profile = m_pConfig->GetWorkingAntenna();
    G2AntennaList& catalogue = m_pConfig->GetAntennaList();

    // 1. the model's antennas that the catalogue knows
    m_antenna.ResetContent();
    for (std::uint32_t id : m_pConfig->GetCurrentModel().AntennaIds)
        if (id != 0)
            if (const std::optional<G2Antenna> a = catalogue.FindAntenna(int(id)))
                m_antenna.AddItem(a->Name, a->Id);
    if (FindEntryByData(m_antenna, profile.Model, 1) >= 0)
        m_antenna.SelectByData(profile.Model, 1);
    else if (m_antenna.GetCount() > 0)
        m_antenna.SetCurSel(0); // on screen only: the profile keeps its id

    // 2.-3. the current antenna and mark
    m_current = catalogue.GetCurrentAntenna(profile);
    if (m_current) {
        const G2AntennaOffset* mark = m_current->GetCurrentOffset(profile);
        const bool user = m_current->UserDefined != 0;
        m_mark.ShowWindow(user ? SW_HIDE : SW_SHOW);
        m_edits[4].ShowWindow(user ? SW_SHOW : SW_HIDE);
        for (int i = 1; i <= 3; ++i)
            m_edits[i].EnableWindow(user ? TRUE : FALSE);
        if (user) {
            m_texts[4] = mark ? mark->Name : QString();
        } else {
            m_mark.ResetContent();
            for (int i = 0; i < m_current->GetOffsetCount(); ++i)
                m_mark.AddItem(m_current->GetOffset(i)->Name, i);
            m_mark.SelectByData(profile.ModelOffset, 1);
        }
        CSurveyUtilityBase* units = PageUnits();
        m_texts[0] = units ? units->FormatLength(profile.Height, 0, UL_Metre, UL_Job, -1)
                           : QString::number(profile.Height, 'f', 3);
        if (m_g2.IsReceiverOnline() || !m_current->ReceiverSupplied) {
            m_texts[1] = Millimetres(m_current->L1Offset);
            m_texts[3] = Millimetres(mark ? mark->Vertical : 0.0);
            m_texts[2] = Millimetres(mark ? mark->Horizontal : 0.0);
        } else {
            for (int i = 1; i <= 3; ++i)
                m_texts[i] = QStringLiteral("TBD");
        }
        // 5.
        for (int i = 0; i < 5; ++i)
            m_edits[i].SetWindowText(m_texts[i]);
    }

    // 4. receivers that apply their own offsets
    const std::uint32_t make = CGPSConfig::GetMakeOfModel(m_pConfig->WorkingProfile.Model);
    const bool hideOffsets = std::find(std::begin(kMakesWithoutOffsets), std::end(kMakesWithoutOffsets), make)
                             != std::end(kMakesWithoutOffsets);
    for (int i = 1; i <= 3; ++i) {
        m_edits[i].ShowWindow(hideOffsets ? SW_HIDE : SW_SHOW);
        m_labels[i].ShowWindow(hideOffsets ? SW_HIDE : SW_SHOW);
    }
    m_relayout = true;
    Invalidate();
}

void CPageGPSCfgAnt::SendAntenna()
{
    if (m_g2.IsReceiverOnline() != 1)
        return;
    G2Base* driver = m_g2.GetDriver();
    if (!driver)
        return;
    QString error;
    {
        PageWaitCursor wait;
        if (driver->SetAntenna(&error) != 0 || driver->SetAntenna(&error) != 0)
            return;
    }
    CPrompt prompt(GetTitle(), this, 4);
    prompt.ShowMessage(error.isEmpty() ? CLoadStr(TextRefused) : error, QString(), QString(), ImageOk,
                       ImageOkDisabled);
}

void CPageGPSCfgAnt::OnFieldKillFocus(int index)
{
    structAntennaG2 a = m_pConfig->GetWorkingAntenna();
    const QString text = m_edits[index].GetWindowText();
    if (index == 4) {
        // The name waits for the next list change or the button.
        a.User0OffsetDesc = text.left(MarkNameChars);
        m_pConfig->SetWorkingAntenna(a);
        return;
    }
    CSurveyUtilityBase* units = PageUnits();
    bool ok = false;
    if (index == 0) {
        const double metres =
            units ? units->RecallDistance(text, UL_Job, UL_Metre, 1, nullptr, 0, 0, &ok) : text.toDouble(&ok);
        if (ok && std::isfinite(metres))
            a.Height = metres;
    } else {
        const double mm = units ? units->ParseNumber(text, &ok) : text.trimmed().toDouble(&ok);
        // "TBD" and other unreadable text leave the stored value.
        if (ok && std::isfinite(mm))
            (index == 1 ? a.User0APCL1 : index == 2 ? a.User0OffsetHorz : a.User0OffsetVert) = mm;
    }
    m_pConfig->SetWorkingAntenna(a);
    UpdateControls();
}

void CPageGPSCfgAnt::OnOK()
{
    SendAntenna();
    CXGDialog::OnOK();
}

LRESULT CPageGPSCfgAnt::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_pConfig) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (code == CBN_SELCHANGE && (id == IdAntenna || id == IdMark)) {
            structAntennaG2 a = m_pConfig->GetWorkingAntenna();
            if (id == IdAntenna) {
                // A list of one entry announces it when filled: no choice.
                if (m_antenna.GetSelData() == a.Model)
                    return 0;
                a.Model = m_antenna.GetSelData();
                a.ModelOffset = 0;
            } else {
                if (m_mark.GetSelData() == a.ModelOffset)
                    return 0;
                a.ModelOffset = m_mark.GetSelData();
            }
            m_pConfig->SetWorkingAntenna(a);
            SendAntenna();
            UpdateControls();
            return 0;
        }
        if (code == EN_KILLFOCUS) {
            const UINT ids[5] = {IdHeight, IdL1, IdHorizontal, IdVertical, IdMarkName};
            for (int i = 0; i < 5; ++i)
                if (id == ids[i]) {
                    OnFieldKillFocus(i);
                    return 0;
                }
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CPageGPSCfgAnt::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        // Antenna, then mark list or mark name, height and the three offsets.
        CWnd* markField = m_mark.GetWidget()->isHidden() ? static_cast<CWnd*>(&m_edits[4]) : &m_mark;
        CStaticEx* labels[6] = {nullptr, nullptr, &m_labels[0], &m_labels[1], &m_labels[2], &m_labels[3]};
        CWnd* fields[6] = {&m_antenna, markField, &m_edits[0], &m_edits[1], &m_edits[2], &m_edits[3]};
        const int rows = m_edits[1].GetWidget()->isHidden() ? 3 : 6;
        LayoutLabelledRows(*this, labels, fields, rows);
        m_relayout = false;
    }
}
