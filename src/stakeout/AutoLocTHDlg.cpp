// The layout target-height dialog.

#include "stakeout/AutoLocTHDlg.h"

#include <algorithm>

#include "stakeout/AutoLocTexts.h"
#include "stakeout/StakeHost.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr UINT kFieldIds[3] = {CAutoLocTHDlg::IdHeightA, CAutoLocTHDlg::IdHeightB, CAutoLocTHDlg::IdHeightC};
constexpr UINT kRadioIds[4] = {CAutoLocTHDlg::IdMode0, CAutoLocTHDlg::IdMode1, CAutoLocTHDlg::IdMode2,
                               CAutoLocTHDlg::IdMode3};
constexpr UINT kKindText = 256;
// A height is a length, never a station: read with operators its bad entry
// is reported as an entry, not as a station that could not be read.
constexpr int kHeightOperators = 1;

CSurveyUtility* units() { return stakeHost().Units(); }

QString formatMetres(double metres)
{
    CSurveyUtility* u = units();
    return u ? u->FormatLength(metres, 0, UL_Metre, UL_Job, -1) : QString::number(metres, 'f', 3);
}

} // namespace

CAutoLocTHDlg::CAutoLocTHDlg(CWnd* parent)
    : CLayoutDialog(DlgBaseApp() && DlgBaseApp()->GetScreenWidth() <= DlgBaseApp()->GetScreenHeight()
                        ? TemplatePortrait
                        : TemplateLandscape,
                    parent),
      m_record(std::make_unique<CTH_Data>())
{
}

CAutoLocTHDlg::~CAutoLocTHDlg() = default;

void CAutoLocTHDlg::SetTHData(const CTH_Data* record, int face)
{
    m_face = face;
    if (!record)
        return;
    m_record->SetMode(record->GetMode());
    m_record->SetAutoLoc(record->GetAutoLoc(0));
    for (int i = 0; i < 3; ++i) {
        m_record->SetHeight(i + 1, record->GetHeight(i + 1));
        m_texts[i] = formatMetres(record->GetHeight(i + 1));
    }
    m_mode = record->GetMode();
}

BOOL CAutoLocTHDlg::OnInitDialog()
{
    if (m_face == 1) {
        SetTitle(CLoadStr(AutoLocText::InaccessibleTitle));
        SetHelpPage(QStringLiteral("screen_inaccessible_point.htm"));
    } else {
        SetTitle(CLoadStr(AutoLocText::LaserDotTitle));
        SetHelpPage(QStringLiteral("screen_laser_dot_offset.htm"));
    }
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    m_caption.Create(this, CRect(), IdCaption);
    m_caption.SetWindowText(CLoadStr(m_face == 1 ? AutoLocText::HeightCaption : AutoLocText::LaserDotCaption));
    const int radioTexts[4] = {AutoLocText::OnTheDot, AutoLocText::HeightA, AutoLocText::HeightB,
                               AutoLocText::HeightC};
    for (int i = 0; i < 4; ++i) {
        m_radios[i].Create(this, CRect(), kRadioIds[i]);
        m_radios[i].SetWindowText(CLoadStr(radioTexts[i]));
    }
    for (int i = 0; i < 3; ++i) {
        m_fields[i].Create(this, CRect(), kFieldIds[i]);
        m_fields[i].Init(kKindText, this);
        m_fields[i].SetWindowText(m_texts[i]);
    }
    m_autoLoc.Create(this, CRect(), IdAutoLoc);
    // The check box keeps the template's caption on the laser-dot face.
    m_autoLoc.SetWindowText(CLoadStr(AutoLocText::IterateCheck));
    requestLayout();
    UpdateControls();
    return TRUE;
}

void CAutoLocTHDlg::layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(24);
    const int x = client.left + gap;
    const int width = std::max(1, client.Width() - 2 * gap);
    int y = client.top + GetHeaderHeight() + gap;
    m_caption.MoveWindow(x, y, width, row);
    y += row + gap;
    const int radioW = std::min(DlgScaleX(110), std::max(1, width / 2));
    const int fieldW = std::min(DlgScaleX(120), std::max(1, width - radioW - gap));
    m_radios[0].MoveWindow(x, y, radioW, row);
    y += row + gap;
    for (int i = 0; i < 3; ++i) {
        m_radios[i + 1].MoveWindow(x, y, radioW, row);
        m_fields[i].MoveWindow(x + radioW + gap, y, fieldW, row);
        y += row + gap;
    }
    m_autoLoc.MoveWindow(x, y, width, row);
}

void CAutoLocTHDlg::readControls()
{
    for (int i = 0; i < 3; ++i)
        if (m_fields[i].IsCreated())
            m_texts[i] = m_fields[i].GetWindowText();
    for (int i = 0; i < 4; ++i)
        if (m_radios[i].IsCreated() && m_radios[i].GetCheck())
            m_mode = i;
}

void CAutoLocTHDlg::UpdateControls()
{
    if (!m_autoLoc.IsCreated())
        return;
    // The flag shows as stored even where it does not apply.
    m_autoLoc.SetCheck(m_record->GetAutoLoc(0));
    m_autoLoc.EnableWindow(m_mode == 0 ? TRUE : FALSE);
    for (int i = 0; i < 4; ++i)
        m_radios[i].SetCheck(i == m_mode ? 1 : 0);
    for (int i = 0; i < 3; ++i)
        m_fields[i].SetWindowText(m_texts[i]);
}

void CAutoLocTHDlg::onFieldLeft(int index)
{
    readControls();
    CSurveyUtility* u = units();
    if (!u)
        return;
    QString error;
    bool ok = false;
    const double value = u->RecallDistance(m_texts[index], UL_Job, UL_Job, 0, &error, 0, kHeightOperators, &ok);
    if (!ok || !error.isEmpty())
        return;
    m_texts[index] = u->FormatLength(value, 0, UL_Job, UL_Job, -1);
    UpdateControls();
}

bool CAutoLocTHDlg::Validate()
{
    readControls();
    m_record->SetAutoLoc(m_autoLoc.IsCreated() ? m_autoLoc.GetCheck() : m_record->GetAutoLoc(0));
    CSurveyUtility* u = units();
    for (int i = 0; i < 3; ++i) {
        QString error;
        bool ok = false;
        const double metres =
            u ? u->RecallDistance(m_texts[i], UL_Job, UL_Metre, 1, &error, 0, kHeightOperators, &ok) : 0.0;
        if (!u || !ok || !error.isEmpty()) {
            if (m_fields[i].IsCreated()) {
                m_fields[i].SetFocus();
                m_fields[i].SetSel(0, -1);
            }
            return false;
        }
        m_record->SetHeight(i + 1, metres);
    }
    m_record->SetMode(m_mode);
    return true;
}

void CAutoLocTHDlg::OnOK()
{
    if (Validate())
        CXGDialog::OnOK();
}

LRESULT CAutoLocTHDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        const auto radio = std::find(std::begin(kRadioIds), std::end(kRadioIds), id);
        if (radio != std::end(kRadioIds) && code == BN_CLICKED) {
            for (int i = 0; i < 4; ++i)
                m_radios[i].SetCheck(kRadioIds[i] == id ? 1 : 0);
            readControls();
            m_record->SetAutoLoc(m_autoLoc.GetCheck());
            UpdateControls();
            return 0;
        }
        const auto field = std::find(std::begin(kFieldIds), std::end(kFieldIds), id);
        if (field != std::end(kFieldIds) && code == EN_KILLFOCUS) {
            onFieldLeft(int(field - std::begin(kFieldIds)));
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}
