/*
 * Takes a reference position typed as geodetic or grid values, or picked from the map, and starts
 * the base link with it. Both sets of members describe one position: the entry mode names the
 * source and Refresh derives the other set, so changes end in Refresh. A map pick hides the dialog
 * and comes back through the static instance to OnPointPicked. OnOK compares the position with the
 * receiver's own, sets the reference, offers to store a typed point and writes the base setup.
 */
#include "gnss/dialogs/GPSDlgRefKnown.h"

#include <cmath>
#include <memory>

#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Data.h"
#include "gnss/dialogs/GnssReferenceHost.h"
#include "gnss/store/G2PointStore.h"
#include "job/points/CSvPnts.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

CGPSDlgRefKnown* CGPSDlgRefKnown::s_instance = nullptr;

namespace {

constexpr int TextLatLabel = 26499, TextLonLabel = 26500, TextHeightLabel = 26501;
constexpr int TextGeodeticRadio = 92101, TextGridRadio = 92102, TextPickTip = 92103;
constexpr int ImagePick = 633;

using g2ref::Units;

bool Failed(CGPSPosition::Result r)
{
    return r == CGPSPosition::ConversionFailed;
}

} // namespace

CGPSDlgRefKnown::CGPSDlgRefKnown(G2& manager, CWnd* pParent)
    : CXGDialog(DlgBaseApp() && DlgBaseApp()->IsLandscape() ? TemplateLandscape : Template, pParent), m_g2(manager)
{
    s_instance = this;
    MapCommand(IdGeodetic, [this] { SetEntryMode(0); });
    MapCommand(IdGrid, [this] { SetEntryMode(1); });
    MapCommand(IdPick, [this] { OnPickFromMap(); });
}

CGPSDlgRefKnown::~CGPSDlgRefKnown()
{
    // Open builds the new dialog before the manager drops the earlier one, so s_instance may
    // already point to the new one when the earlier one is destroyed; it must not be cleared then.
    if (s_instance == this)
        s_instance = nullptr;
}

CGPSDlgRefKnown* CGPSDlgRefKnown::Open(G2& manager, CWnd* parent)
{
    auto made = std::make_unique<CGPSDlgRefKnown>(manager, parent);
    CGPSDlgRefKnown* dialog = made.get();
    manager.KeepReferenceDialog(0, std::move(made));
    dialog->ShowModeless(1);
    dialog->InitFromProfile();
    return dialog;
}

CEditEx& CGPSDlgRefKnown::Edit(UINT id)
{
    static constexpr UINT ids[6] = {IdLat, IdLon, IdHeight, IdGrid0, IdGrid1, IdGrid2};
    for (int i = 0; i < 6; ++i)
        if (ids[i] == id)
            return m_Edits[i];
    return m_Edits[0];
}

BOOL CGPSDlgRefKnown::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetLeftButton(CLoadStr(TextOk), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetHelpPage(QStringLiteral("Reference_Receiver_Position.htm"));
    m_Radio[0].Create(this, CRect(), IdGeodetic);
    m_Radio[0].SetWindowText(CLoadStr(TextGeodeticRadio));
    m_Radio[1].Create(this, CRect(), IdGrid);
    m_Radio[1].SetWindowText(CLoadStr(TextGridRadio));
    static constexpr UINT ids[6] = {IdLat, IdLon, IdHeight, IdGrid0, IdGrid1, IdGrid2};
    for (int i = 0; i < 6; ++i)
        m_Edits[i].Create(this, CRect(), ids[i]);
    static constexpr int geoTexts[3] = {TextLatLabel, TextLonLabel, TextHeightLabel};
    for (int i = 0; i < 3; ++i)
        m_GeoLabels[i].Create(this, CRect(), 0, CLoadStr(geoTexts[i]));
    static constexpr UINT labelIds[3] = {IdLabel0, IdLabel1, IdLabel2};
    for (int i = 0; i < 3; ++i)
        m_Labels[i].Create(this, CRect(), labelIds[i]);
    m_Pick.Initialize(this, IdPick, ImagePick, QString(), 0, 32, 1);
    m_Pick.SetTooltipText(CLoadStr(TextPickTip));
    CXGDialog::OnInitDialog();
    for (CEditEx& e : m_Edits)
        e.Init(CEditEx::StyleLimit256);
    // The grid labels and fields follow the job's display order, not a fixed north and east:
    // IdGrid0 holds whichever coordinate is shown first.
    if (CSurveyUtilityBase* units = Units())
        for (int i = 0; i < 3; ++i)
            m_Labels[i].SetWindowText(units->GetCoordLabel(i, 1, 0, -1));
    InitFromProfile();
    return TRUE;
}

// North, east and elevation are not taken from the profile; Refresh derives them because the mode
// is geodetic here.
void CGPSDlgRefKnown::InitFromProfile()
{
    const structReferenceG2& r = m_g2.GetConfig().WorkingProfile.Reference;
    m_Mode = 0;
    m_Lat = r.Latitude;
    m_Lon = r.Longitude;
    m_Height = r.Height;
    m_Picked = false;
    m_PickedPoint.InitPnt();
    Refresh();
}

// Nothing is converted for the switch itself: the set derived by the last Refresh simply becomes
// the source.
void CGPSDlgRefKnown::SetEntryMode(int mode)
{
    m_Mode = mode == 1 ? 1 : 0;
    Refresh();
}

void CGPSDlgRefKnown::Refresh()
{
    // North, east and elevation are held in metres, and only the set that is not the source is the
    // target of the conversion. The result in m_Failed disables OK and is tested again in OnOK.
    CGPSPosition& position = m_g2.GetPositionService();
    if (m_Mode == 0)
        m_Failed = Failed(position.WgsToGrid(m_Lat, m_Lon, m_Height, &m_North, &m_East, &m_Elev));
    else
        m_Failed = Failed(position.GridToWgs(m_North, m_East, m_Elev, &m_Lat, &m_Lon, &m_Height));

    // The failure text goes only into the derived fields; the source fields keep showing their
    // values so they can be corrected.
    if (m_Mode == 1 && m_Failed) {
        for (int i = 0; i < 3; ++i)
            m_Texts[i] = CLoadStr(TextNoConversion);
    } else {
        m_Texts[0] = g2ref::LatText(m_Lat);
        m_Texts[1] = g2ref::LonText(m_Lon);
        m_Texts[2] = g2ref::LengthText(m_Height);
    }
    if (m_Mode == 0 && m_Failed) {
        for (int i = 3; i < 6; ++i)
            m_Texts[i] = CLoadStr(TextNoConversion);
    } else if (CSurveyUtilityBase* units = Units()) {
        // The unit service takes the whole triple first, and the getters below then read it by
        // display position.
        units->SetCoordValue(m_North, m_East, m_Elev);
        for (int i = 0; i < 3; ++i)
            m_Texts[3 + i] = units->GetCoordValue(i, 1, 0, -1);
    } else {
        const double v[3] = {m_North, m_East, m_Elev};
        for (int i = 0; i < 3; ++i)
            m_Texts[3 + i] = QString::number(v[i], 'f', 3);
    }
    if (!IsCreated())
        return;
    m_Radio[0].SetCheck(m_Mode == 0);
    m_Radio[1].SetCheck(m_Mode == 1);
    for (int i = 0; i < 6; ++i) {
        // In mode 0, fields 0 to 2 compare true with true and are enabled, while 3 to 5 compare
        // false with true and are not; mode 1 reverses this.
        m_Edits[i].EnableWindow((i < 3) == (m_Mode == 0));
        m_Edits[i].SetWindowText(m_Texts[i]);
    }
    if (CBottomButton* ok = GetLeftButton())
        ok->EnableWindow(!m_Failed);
}

void CGPSDlgRefKnown::OnFieldKillFocus(UINT id)
{
    const QString text = Edit(id).GetWindowText();
    bool ok = false;
    double value = 0;
    if (id == IdLat)
        value = g2ref::ParseLat(text, &ok);
    else if (id == IdLon)
        value = g2ref::ParseLon(text, &ok);
    else
        value = g2ref::ParseLength(text, &ok);
    // A refused entry keeps the earlier value; the unit service said why.
    if (ok) {
        // Without a unit service a typed grid value is dropped, since it is the service that puts
        // a display position's value into the right member.
        CSurveyUtilityBase* units = Units();
        switch (id) {
        case IdLat: m_Lat = value; break;
        case IdLon: m_Lon = value; break;
        case IdHeight: m_Height = value; break;
        case IdGrid0:
            if (units)
                units->UpdateCoordValue0(value, &m_North, &m_East, &m_Elev);
            break;
        case IdGrid1:
            if (units)
                units->UpdateCoordValue1(value, &m_North, &m_East, &m_Elev);
            break;
        case IdGrid2:
            if (units)
                units->UpdateCoordValue2(value, &m_North, &m_East, &m_Elev);
            break;
        default: break;
        }
        // A typed value no longer stands for the picked point, so OnOK will offer to store it as a
        // new one.
        m_Picked = false;
        m_PickedPoint.InitPnt();
    }
    // Also runs after a refused entry and puts the earlier value back into the field.
    Refresh();
}

void CGPSDlgRefKnown::OnPickFromMap()
{
    const auto& enter = g2ReferenceHost().enterSelectPoint;
    auto done = [](const Pnt* point) {
        // The dialog may have been replaced while the map was picking.
        if (CGPSDlgRefKnown* dialog = CGPSDlgRefKnown::Instance())
            dialog->OnPointPicked(point);
    };
    // Every path of OnPointPicked shows the dialog again, also after the direct call made when the
    // host offers no picking.
    HideModeless();
    if (enter)
        enter(CLoadStr(TextPickPrompt), done);
    else
        done(nullptr);
}

void CGPSDlgRefKnown::OnPointPicked(const Pnt* picked)
{
    // Cleared first, so a cancelled or unconvertible pick leaves no point name behind for OnOK.
    m_Picked = false;
    m_PickedPoint.InitPnt();
    if (const auto& leave = g2ReferenceHost().leaveSelectPoint)
        leave();
    if (!picked) {
        ShowModeless(1);
        return;
    }
    const auto& store = g2StoreHost().pointStore;
    CSvPnts* points = store ? store() : nullptr;
    CgPoint* job = points ? points->FindPoint(picked->GetIdTxt()) : nullptr;
    // Kept in locals until the conversion has worked, so a failure leaves the dialog's position
    // unchanged.
    double lat = 0, lon = 0, height = 0;
    if (job && job->HasGeodetic() == 1) {
        lat = job->GetLat();
        lon = job->GetLon();
        height = job->GetHgt();
    } else {
        const Pnt grid = job ? job->getPnt() : *picked;
        const CGPSPosition::Result r =
            m_g2.GetPositionService().GridToWgs(g2ref::JobToMetres(grid.GetY()), g2ref::JobToMetres(grid.GetX()),
                                                g2ref::JobToMetres(grid.GetZ()), &lat, &lon, &height);
        if (Failed(r)) {
            CPrompt notice(GetTitle(), this, 4);
            notice.ShowNotice(CLoadStr(TextPickNotConverted), QString(), QString(), XGDlg::ImageOk,
                              XGDlg::ImageOkDisabled);
            ShowModeless(1);
            return;
        }
        if (job)
            job->SetGeodetic(lat, lon, height, 0, 0, 0);
    }
    m_Picked = true;
    m_PickedPoint = job ? job->getPnt() : *picked;
    m_Lat = lat;
    m_Lon = lon;
    m_Height = height;
    // The geodetic values are now the source, so Refresh derives the grid fields from them even if
    // the user was in grid mode.
    m_Mode = 0;
    Refresh();
    ShowModeless(1);
}

// A true result can also mean that the distance could not be measured; only a measured distance
// above MaxDistance holds OnOK back.
bool CGPSDlgRefKnown::CheckDistance()
{
    G2Data data;
    // Without a usable receiver position there is nothing to measure from:
    // a receiver that has no fix yet publishes 0, 0, 0.
    if (m_g2.GetCurrentData(&data) != 1 || data.m_Valid != 1 || data.m_Position.m_SolutionType == G2SolNone)
        return true;
    CGPSPosition& position = m_g2.GetPositionService();
    const G2DataPosGeod& g = data.m_Position.m_Geod;
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
    if (Failed(position.LlhToXyz(m_Lat, m_Lon, m_Height, &x1, &y1, &z1))
        || Failed(position.LlhToXyz(g.m_Lat, g.m_Lon, g.m_Height, &x2, &y2, &z2)))
        return true;
    // Straight line between the two XYZ positions, so a height difference counts too.
    const double distance = std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) + (z1 - z2) * (z1 - z2));
    if (!(distance > MaxDistance))
        return true;
    CPrompt notice(GetTitle(), this, 4);
    // The text takes thousands of metres: 12345.678 m is shown as 12.345678.
    notice.ShowNotice(g2ref::Filled(TextTooFar, {QString::number(distance * 0.001, 'f', 6)}), QString(), QString(),
                      XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    return false;
}

void CGPSDlgRefKnown::OnOK()
{
    if (m_Failed || !CheckDistance())
        return;
    g2ref::SetReferencePosition(m_g2, m_Lat, m_Lon, m_Height, false);

    Pnt record;
    record.SetX(g2ref::MetresToJob(m_East));
    record.SetY(g2ref::MetresToJob(m_North));
    record.SetZ(g2ref::MetresToJob(m_Elev));
    record.SetDefined(1);
    // A picked point is not offered for storing again. Any result but 1 blanks the name, so the
    // base setup carries the coordinates without naming a point that was not stored.
    if (!m_Picked
        && g2ref::StoreBasePoint(record, m_Lat, m_Lon, m_Height, TextStoreAsk, TextStoreTitle, GetTitle(), this) != 1)
        record.SetIdTxt(QString());
    g2ref::ConfirmAntenna(m_g2);
    // The record was built from the dialog's own coordinates, so the picked point's name has to be
    // added before the base setup is written.
    if (m_Picked)
        record.SetIdTxt(m_PickedPoint.GetIdTxt());
    g2ref::WriteBaseSetup(m_g2, &record, m_Lat, m_Lon, m_Height);
    Invalidate();
    g2ref::StartBaseLink(m_g2);
    CXGDialog::OnOK();
}

LRESULT CGPSDlgRefKnown::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the focus loss of the six value fields is taken here; other commands, among them the
    // radio buttons and the pick button, go on to the base class.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        const UINT id = LOWORD(wParam);
        for (UINT known : {IdLat, IdLon, IdHeight, IdGrid0, IdGrid1, IdGrid2})
            if (id == known) {
                OnFieldKillFocus(id);
                return 0;
            }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CGPSDlgRefKnown::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!base && !m_relayout)
        return;
    g2ref::PlaceRows(*this, {{nullptr, &m_Radio[0], &m_Radio[1]},
                             {&m_GeoLabels[0], &m_Edits[0]},
                             {&m_GeoLabels[1], &m_Edits[1]},
                             {&m_GeoLabels[2], &m_Edits[2]},
                             {&m_Labels[0], &m_Edits[3]},
                             {&m_Labels[1], &m_Edits[4]},
                             {&m_Labels[2], &m_Edits[5]},
                             {nullptr, &m_Pick}});
    m_relayout = false;
}
