/*
 * Keeps one starting position in two forms side by side, geodetic and the job's grid, and hands
 * the geodetic one to the caller. A field is parsed when it loses the focus, its value goes into
 * the form of the current mode, and the display is rewritten from the stored numbers. The other
 * form is brought up to date only by a mode change, a picked point or, in grid mode, OK. Callers
 * run DoModalWithTitle and read GetSeedPosition after IDOK.
 */
#include "gnss/dialogs/GPSDlgSeed.h"

#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/dialogs/GnssInfoHost.h"
#include "gnss/dialogs/GnssReferenceHost.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// The index in these two tables is the field's position on the page; the edit controls follow the
// same order, values in slots 0-2 and deviations in 3-5.
constexpr UINT kValueIds[3] = {CGPSDlgSeed::IdValue0, CGPSDlgSeed::IdValue1, CGPSDlgSeed::IdValue2};
constexpr UINT kDevIds[3] = {CGPSDlgSeed::IdDev0, CGPSDlgSeed::IdDev1, CGPSDlgSeed::IdDev2};

using g2ref::Units;

// The value goes to whichever of the three the job's order puts at the position.
void UpdateAt(int position, double value, double* north, double* east, double* elev)
{
    // Without unit settings the order is fixed as north, east, elevation.
    CSurveyUtilityBase* units = Units();
    if (!units) {
        double* at[3] = {north, east, elev};
        *at[position] = value;
    } else if (position == 0) {
        units->UpdateCoordValue0(value, north, east, elev);
    } else if (position == 1) {
        units->UpdateCoordValue1(value, north, east, elev);
    } else {
        units->UpdateCoordValue2(value, north, east, elev);
    }
}

// Fills three texts in the job's display order; out must have room for three.
void GridTexts(double north, double east, double elev, QString* out)
{
    if (CSurveyUtilityBase* units = Units()) {
        // The triple has to be stored first, since the texts are then read back from the units
        // object one position at a time.
        units->SetCoordValue(north, east, elev);
        for (int i = 0; i < 3; ++i)
            out[i] = units->GetCoordValue(i, 1, 0, -1);
        return;
    }
    // Plain fallback with three decimals: 12.3456 becomes 12.346.
    const double v[3] = {north, east, elev};
    for (int i = 0; i < 3; ++i)
        out[i] = QString::number(v[i], 'f', 3);
}

QString CoordLabel(int position, int style)
{
    CSurveyUtilityBase* units = Units();
    return units ? units->GetCoordLabel(position, style, 0, -1) : QString();
}

} // namespace

CGPSDlgSeed::CGPSDlgSeed(G2& manager, CWnd* pParent)
    : CXGDialog(DlgBaseApp() && DlgBaseApp()->IsLandscape() ? TemplateLandscape : Template, pParent), m_g2(manager)
{
    MapCommand(XGDlg::IdMiddle, [this] { OnPickPoint(); });
}

CGPSDlgSeed::~CGPSDlgSeed() = default;

// The flag and the title are stored before DoModal because OnInitDialog reads both while the
// window is being built.
int CGPSDlgSeed::DoModalWithTitle(int showDeviations, const QString& title)
{
    m_ShowDeviations = showDeviations;
    m_Title = title;
    return int(DoModal());
}

// The result is geodetic even when grid values were typed, as OnOK converts them first. A null
// pointer is ignored.
void CGPSDlgSeed::GetSeedPosition(G2DataPosGeod* out) const
{
    if (out)
        *out = m_Seed;
}

// An id that belongs to none of the six fields yields the first value field, so pass only value or
// deviation ids.
CEditEx& CGPSDlgSeed::Edit(UINT id)
{
    for (int i = 0; i < 3; ++i) {
        if (kValueIds[i] == id)
            return m_Edits[i];
        if (kDevIds[i] == id)
            return m_Edits[3 + i];
    }
    return m_Edits[0];
}

BOOL CGPSDlgSeed::OnInitDialog()
{
    SetTitle(m_Title.isEmpty() ? CLoadStr(TextTitle) : m_Title);
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(TextOk), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetMiddleButton(CLoadStr(TextPick), -1, -1);
    SetHelpPage(QStringLiteral("GPS_PyrloSkelvarQuickStart.htm"));
    // The controls start with empty rectangles; OnPaint gives them their places.
    m_ModeCombo.Create(this, CRect(), IdMode);
    static constexpr UINT labelIds[6] = {IdLabel0, IdLabel1, IdLabel2, IdDevLabel0, IdDevLabel1, IdDevLabel2};
    for (int i = 0; i < 3; ++i) {
        m_Edits[i].Create(this, CRect(), kValueIds[i]);
        m_Edits[3 + i].Create(this, CRect(), kDevIds[i]);
    }
    for (int i = 0; i < 6; ++i)
        m_Labels[i].Create(this, CRect(), labelIds[i]);
    m_CoordSys.Create(this, CRect(), IdCoordSys);
    CXGDialog::OnInitDialog();

    m_ModeCombo.AddItem(QStringLiteral("Geodetic"), 0);
    m_ModeCombo.AddItem(QStringLiteral("Cartesian"), 1);
    // The items and the selection must be in place before OnModeChanged, which reads the mode back
    // from the combo.
    m_ModeCombo.SelectByData(m_Mode, 1);
    OnModeChanged();
    for (CEditEx& e : m_Edits)
        e.Init(CEditEx::StyleLimit256);
    // OnPaint leaves out the rows of these same controls, so both places must test the flag alike.
    if (m_ShowDeviations == 0)
        for (int i = 3; i < 6; ++i) {
            m_Edits[i].ShowWindow(SW_HIDE);
            m_Labels[i].ShowWindow(SW_HIDE);
        }
    UpdateDisplay();
    return TRUE;
}

// Converts from the form being left into the one being entered, then asks for a new layout and
// rewrites the fields.
void CGPSDlgSeed::OnModeChanged()
{
    m_Mode = m_ModeCombo.GetSelData() == 1 ? 1 : 0;
    if (m_Mode == 0)
        GridToGeodetic();
    else
        GeodeticToGrid();
    m_relayout = true;
    UpdateDisplay();
}

int CGPSDlgSeed::GeodeticToGrid()
{
    if (m_g2.GetPositionService().WgsToGrid(m_Seed.m_Lat, m_Seed.m_Lon, m_Seed.m_Height, &m_North, &m_East, &m_Elev)
        == CGPSPosition::ConversionFailed) {
        // All zero is also what GridToGeodetic recognises as no position, so a failed conversion
        // never passes for a usable grid point.
        m_North = m_East = m_Elev = 0;
        return 0;
    }
    return 1;
}

// Replaces latitude, longitude and height only; the standard deviations stay as they are.
int CGPSDlgSeed::GridToGeodetic()
{
    // An all-zero grid form is no position at all.
    if (m_North == 0 && m_East == 0 && m_Elev == 0) {
        m_Seed.m_Lat = m_Seed.m_Lon = m_Seed.m_Height = 0;
        return 0;
    }
    if (m_g2.GetPositionService().GridToWgs(m_North, m_East, m_Elev, &m_Seed.m_Lat, &m_Seed.m_Lon, &m_Seed.m_Height)
        == CGPSPosition::ConversionFailed) {
        m_Seed.m_Lat = m_Seed.m_Lon = m_Seed.m_Height = 0;
        return 0;
    }
    return 1;
}

// Builds all thirteen texts from the stored numbers first and copies them to the controls last, so
// text that was typed but not accepted disappears here.
void CGPSDlgSeed::UpdateDisplay()
{
    QString* values = m_Texts;
    QString* deviations = m_Texts + 3;
    QString* labels = m_Texts + 6;
    if (m_Mode == 0) {
        m_Texts[12].clear();
        labels[0] = CLoadStr(TextLat);
        labels[1] = CLoadStr(TextLon);
        labels[2] = CLoadStr(TextHeight);
        values[0] = g2ref::LatText(m_Seed.m_Lat);
        values[1] = g2ref::LonText(m_Seed.m_Lon);
        values[2] = g2ref::LengthText(m_Seed.m_Height);
        labels[3] = CLoadStr(TextSdLat);
        labels[4] = CLoadStr(TextSdLon);
        labels[5] = CLoadStr(TextSdHeight);
        deviations[0] = g2ref::LengthText(m_Seed.m_SdLat);
        deviations[1] = g2ref::LengthText(m_Seed.m_SdLon);
        deviations[2] = g2ref::LengthText(m_Seed.m_SdHeight);
    } else {
        const auto& name = gnssInfoHost().jobCoordSysName;
        m_Texts[12] = name ? name() : QString();
        for (int i = 0; i < 3; ++i)
            labels[i] = CoordLabel(i, 1);
        GridTexts(m_North, m_East, m_Elev, values);
        const QString prefix = CLoadStr(TextSdPrefix);
        labels[3] = prefix + CoordLabel(0, 2);
        labels[4] = prefix + CoordLabel(1, 2);
        labels[5] = prefix + CoordLabel(2, 0);
        // The deviations take the same path as the coordinates, latitude as north and longitude as
        // east. In a job that shows east first, the first deviation field therefore holds the
        // longitude's.
        GridTexts(m_Seed.m_SdLat, m_Seed.m_SdLon, m_Seed.m_SdHeight, deviations);
    }
    // The texts are complete by now, so GetText answers even while there is no window.
    if (!IsCreated())
        return;
    for (int i = 0; i < 6; ++i) {
        m_Edits[i].SetWindowText(m_Texts[i]);
        m_Labels[i].SetWindowText(m_Texts[6 + i]);
    }
    m_CoordSys.SetWindowText(m_Texts[12]);
}

// Text that does not parse changes nothing: the closing UpdateDisplay puts the last accepted value
// back in the field.
void CGPSDlgSeed::OnValueKillFocus(UINT id)
{
    const QString text = Edit(id).GetWindowText();
    const int position = id == IdValue0 ? 0 : id == IdValue1 ? 1 : 2;
    bool ok = false;
    if (m_Mode == 0) {
        const double value = position == 0   ? g2ref::ParseLat(text, &ok)
                             : position == 1 ? g2ref::ParseLon(text, &ok)
                                             : g2ref::ParseLength(text, &ok);
        double* target[3] = {&m_Seed.m_Lat, &m_Seed.m_Lon, &m_Seed.m_Height};
        if (ok)
            *target[position] = value;
    } else {
        // In grid mode all three fields are lengths, and the job's coordinate order decides which
        // member receives the value.
        const double value = g2ref::ParseLength(text, &ok);
        if (ok)
            UpdateAt(position, value, &m_North, &m_East, &m_Elev);
    }
    UpdateDisplay();
}

void CGPSDlgSeed::OnDeviationKillFocus(UINT id)
{
    const int position = id == IdDev0 ? 0 : id == IdDev1 ? 1 : 2;
    bool ok = false;
    // Deviations are lengths in both modes, for latitude and longitude too, so no angle is parsed
    // here.
    const double value = g2ref::ParseLength(Edit(id).GetWindowText(), &ok);
    if (ok) {
        if (m_Mode == 0) {
            double* target[3] = {&m_Seed.m_SdLat, &m_Seed.m_SdLon, &m_Seed.m_SdHeight};
            *target[position] = value;
        } else {
            // Must use the same order as the display in UpdateDisplay, or a typed deviation would
            // reappear in another field.
            UpdateAt(position, value, &m_Seed.m_SdLat, &m_Seed.m_SdLon, &m_Seed.m_SdHeight);
        }
    }
    UpdateDisplay();
}

void CGPSDlgSeed::OnPickPoint()
{
    const auto& picker = g2ReferenceHost().runPointPicker;
    CgPoint* point = picker ? picker() : nullptr;
    // No picker or no choice leaves the present position untouched.
    if (!point)
        return;
    // A point with geodetic coordinates is taken as it is, with its deviations, and the grid form
    // is derived from it.
    if (point->HasGeodetic() == 1) {
        m_Seed.m_Lat = point->GetLat();
        m_Seed.m_Lon = point->GetLon();
        m_Seed.m_Height = point->GetHgt();
        m_Seed.m_SdLat = point->GetLatStdDev();
        m_Seed.m_SdLon = point->GetLonStdDev();
        m_Seed.m_SdHeight = point->GetHgtStdDev();
        GeodeticToGrid();
    } else {
        const Pnt grid = point->getPnt();
        // The job's Y is the northing and X the easting, both in job units, while the members here
        // hold metres.
        m_North = g2ref::JobToMetres(grid.GetY());
        m_East = g2ref::JobToMetres(grid.GetX());
        m_Elev = g2ref::JobToMetres(grid.GetZ());
        // Cleared so that deviations of an earlier position do not stay with this point.
        m_Seed.m_SdLat = m_Seed.m_SdLon = m_Seed.m_SdHeight = 0;
        GridToGeodetic();
    }
    UpdateDisplay();
}

// In grid mode the conversion is more than a check: typed grid values have changed only the grid
// members, and this call carries them into m_Seed. In geodetic mode a single non-zero value is
// enough, so 0, 10, 0 is accepted.
void CGPSDlgSeed::OnOK()
{
    // A seed at 0, 0, 0 would send the receiver off the coast of Africa: it
    // is no position, in either mode.
    const bool confirmed = m_Mode == 0
                             ? !(m_Seed.m_Lat == 0 && m_Seed.m_Lon == 0 && m_Seed.m_Height == 0)
                             : GridToGeodetic() == 1;
    if (!confirmed) {
        CPrompt notice(GetTitle(), this, 4);
        notice.ShowNotice(CLoadStr(TextNoPosition), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        // Returning before the base's OnOK keeps the dialog open for another try.
        return;
    }
    CXGDialog::OnOK();
}

// Handles the combo's selection change and the loss of focus in the six fields; every other
// message goes on to the base.
LRESULT CGPSDlgSeed::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (code == CBN_SELCHANGE && id == IdMode) {
            OnModeChanged();
            return 0;
        }
        if (code == EN_KILLFOCUS) {
            for (int i = 0; i < 3; ++i) {
                if (id == kValueIds[i]) {
                    OnValueKillFocus(id);
                    return 0;
                }
                if (id == kDevIds[i]) {
                    OnDeviationKillFocus(id);
                    return 0;
                }
            }
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CGPSDlgSeed::OnPaint(CDC& dc)
{
    // Read before the base paints, because the decision below needs the flag as it stood then.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!base && !m_relayout)
        return;
    std::vector<std::vector<CWnd*>> rows = {{nullptr, &m_ModeCombo}};
    for (int i = 0; i < 3; ++i)
        rows.push_back({&m_Labels[i], &m_Edits[i]});
    if (m_ShowDeviations != 0)
        for (int i = 3; i < 6; ++i)
            rows.push_back({&m_Labels[i], &m_Edits[i]});
    rows.push_back({nullptr, &m_CoordSys});
    g2ref::PlaceRows(*this, rows);
    m_relayout = false;
}
