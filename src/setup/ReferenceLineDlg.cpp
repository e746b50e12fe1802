/*
 * Finds an instrument station beside a reference line from typed values and two measured points.
 * Every input, typed or measured, ends in Refresh, which runs ReferenceLineGeometry::Compute and
 * shows the result. The work is done in a local frame with point 1 at 5000, 5000, 100. OnMeasure
 * hides the dialog and notes which point is wanted, and SetShot brings the observation back into
 * that slot. Store adds the five computed points to the job and makes the first two the
 * controller's station and backsight.
 */
#include "setup/ReferenceLineDlg.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "job/TDSRaw.h"
#include "platform/graphics/HDB.h"
#include "platform/mfc/MoreControls.h"
#include "job/points/CSvPnts.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "tools/DuzStat.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

constexpr int kTextTitle = 15050;
constexpr int kTextStore = 15051;
constexpr int kTextMap = 15052;
constexpr int kTextPoint1 = 26579;
constexpr int kTextPoint2 = 26580;
constexpr int kTextMeasure = 26581;
// Labels of direction, instrument height, distances 1, 2 and 3.
constexpr int kLabels[5] = {26582, 26583, 26584, 26585, 26586};
constexpr int kPromptPoint1 = 32135;
constexpr int kPromptPoint2 = 32136;
constexpr int kImageMap = 2712;
constexpr int kImageMapDisabled = 3199;
constexpr int kImageStation = 2866;
constexpr const char* kHelp = "reference-line.htm";
constexpr double kRadPerDeg = M_PI / 180.0;

using setupcommon::angleText;
using setupcommon::lengthText;
using setupcommon::parseLength;
using setupcommon::placeLabel;
using setupcommon::restoreBar;
using setupcommon::setPrompt;
using setupcommon::units;

TraverseCtrlHost& host() { return traverseHost(); }

// A distance of zero counts as not entered. Direction and height are tested with defined alone,
// because zero is a valid value for them.
bool usable(double v) { return defined(v) && v != 0.0; }

// The point from a station by an observation, its height carried from the
// instrument to the target.
Pnt observed(const Pnt& station, const Shot& s, double height)
{
    Pnt p;
    trav(station, s.GetHA(), hdist(s), p);
    // An undefined target height counts as 0. With a station at 100, a height difference of 2, an
    // instrument height of 1.5 and a target of 1.8, the point lies at 101.7.
    const double target = defined(s.GetTH()) ? s.GetTH() : 0.0;
    p.SetZ(station.GetZ() + vdist(s) + height - target);
    return p;
}

Pnt along(const Pnt& from, double azimuth, double distance)
{
    Pnt p;
    trav(from, azimuth, distance, p);
    return p;
}

} // namespace

// Solves the line from the direction and three distances, and also the station if both shots and
// the instrument height are there. Results from an earlier run are not erased, so callers have to
// test lineComputed and stationComputed before they use a point.
void ReferenceLineGeometry::Compute()
{
    lineComputed = stationComputed = 0;
    if (!usable(distance1) || !usable(distance2) || !usable(distance3) || !defined(direction))
        return;
    const Pnt origin(QString(), 5000.0, 5000.0, 100.0);
    const bool measured = shot1 && shot2 && defined(height) && defined(hdist(*shot1)) && defined(hdist(*shot2))
                          && defined(shot1->GetHA()) && defined(shot2->GetHA());
    point1 = origin;
    reference1 = along(origin, direction, distance1);
    // The distances add up along the line: with 10, 5 and 10 the reference points lie 10 and 15
    // from point 1, and point 2 lies at 25.
    reference2 = along(origin, direction, distance1 + distance2);
    if (measured) {
        // Both shots are reduced from a made-up station. Its position and the circle's zero
        // direction don't matter, because just distances, height differences and the side of the
        // line are taken from the result.
        const Pnt temporary(QString(), 1000.0, 1000.0, 100.0);
        const Pnt p1 = observed(temporary, *shot1, height);
        const Pnt p2 = observed(temporary, *shot2, height);
        const double s1 = dist(temporary, p1, 1), s2 = dist(temporary, p2, 1), b = dist(p1, p2, 1);
        // With measurements, point 2 goes to the measured distance b and not to the typed sum. The
        // difference becomes the misclosure: 25.00 typed against 24.98 measured gives 0.02.
        point2 = along(origin, direction, b);
        point2.SetZ(100.0 + p2.GetZ() - p1.GetZ());
        misclosure = distance1 + distance2 + distance3 - b;
        // The station's side of the line is the one the observations show:
        // seen from the instrument, point 2 clockwise from point 1 puts it
        // right of the line from 1 to 2.
        const double cross = (p2.GetX() - p1.GetX()) * (temporary.GetY() - p1.GetY())
                             - (p2.GetY() - p1.GetY()) * (temporary.GetX() - p1.GetX());
        // With p1 at 0, 0, p2 at 0, 10 and the instrument at 5, 5 the product is -50, which means
        // right. Zero means the station is on the line; the angle is then 0 or 180 and both sides
        // give the same point.
        stationRight = cross <= 0.0 ? 1 : 0;
        // The cosine rule gives the angle at point 1. Sides s1 = 3, b = 5 and s2 = 4 give 18 / 30
        // = 0.6, an angle of about 53.13 degrees. A side of zero would divide by zero and gives no
        // value instead.
        const double c = s1 > 0.0 && b > 0.0 ? (s1 * s1 + b * b - s2 * s2) / (2.0 * s1 * b) : NOVALUE;
        // Beyond rounding the three distances form no triangle: no station.
        if (defined(c) && std::fabs(c) <= 1.0 + 1e-9) {
            // Rounding can leave c just beyond 1, where acos has no result, so it is clamped
            // first.
            const double w = std::acos(std::clamp(c, -1.0, 1.0)) / kRadPerDeg;
            station = along(origin, normang(direction + (stationRight ? w : -w)), s1);
            // Carries the height difference between instrument station and point 1 into the local
            // frame. If p1 came out at 101.7, the station gets 100 + 100 - 101.7 = 98.3.
            station.SetZ(100.0 + temporary.GetZ() - p1.GetZ());
            stationComputed = 1;
        }
    } else {
        point2 = along(origin, direction, distance1 + distance2 + distance3);
    }
    // The line counts as computed even when no station was found, so it can be shown on the map
    // before anything is measured.
    lineComputed = 1;
}

// Chooses the landscape template if the screen is wider than high, and the portrait one otherwise
// or without an application object.
CReferenceLineDlg::CReferenceLineDlg(CWnd* parent)
    : CXGDialog(QVGetBaseApp() && QVGetBaseApp()->GetScreenHeight() < QVGetBaseApp()->GetScreenWidth()
                    ? TemplateLandscape
                    : TemplatePortrait,
                parent)
{
    SetTitle(CLoadStr(kTextTitle));
    m_geo.shot1 = &m_shot[0];
    m_geo.shot2 = &m_shot[1];
}

CReferenceLineDlg::~CReferenceLineDlg() = default;

// An id that is not listed gives the third distance field, so callers have to pass one of the five
// edit ids.
CEditEx& CReferenceLineDlg::Edit(UINT id)
{
    switch (id) {
    case IdDirection: return m_direction;
    case IdHeight: return m_height;
    case IdDistance1: return m_distance1;
    case IdDistance2: return m_distance2;
    default: return m_distance3;
    }
}

BOOL CReferenceLineDlg::OnInitDialog()
{
    SetHelpPage(QString::fromLatin1(kHelp));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(kTextStore), -1, -1);
    SetMiddleButton(CLoadStr(kTextMap), kImageMap, kImageMapDisabled);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    for (int i = 0; i < 5; ++i)
        m_labels[i].Create(this, CRect(), 0, CLoadStr(kLabels[i]));
    m_label821.Create(this, CRect(), 821, CLoadStr(kTextPoint1));
    m_label823.Create(this, CRect(), 823, CLoadStr(kTextPoint2));
    m_direction.Create(this, CRect(), IdDirection);
    m_height.Create(this, CRect(), IdHeight);
    m_distance1.Create(this, CRect(), IdDistance1);
    m_distance2.Create(this, CRect(), IdDistance2);
    m_distance3.Create(this, CRect(), IdDistance3);
    m_result.Create(this, CRect(), IdResult);
    CXGDialog::OnInitDialog();
    for (int i = 0; i < 2; ++i) {
        m_measure[i].Initialize(this, i == 0 ? IdMeasure1 : IdMeasure2, 0, CLoadStr(kTextMeasure), 0, 32, 1);
        m_measure[i].SetWindowText(CLoadStr(kTextMeasure));
    }
    m_direction.Init(CEditEx::StyleLimit256 | CEditEx::StyleDirection);
    m_height.Init(CEditEx::StyleLimit256);
    for (CEditEx* e : {&m_distance1, &m_distance2, &m_distance3})
        e->Init(CEditEx::StyleLimit256 | CEditEx::StyleDistance);
    // Needs the windows created above. It shows values already present and leaves the store and
    // map buttons disabled until there is a result for them.
    Refresh();
    layout();
    return TRUE;
}

// Forgets the typed values and marks both shots as not measured. The old shots stay in m_shot but
// are not used without their mark.
void CReferenceLineDlg::Reset()
{
    m_geo.direction = m_geo.height = NOVALUE;
    m_geo.distance1 = m_geo.distance2 = m_geo.distance3 = NOVALUE;
    m_measured[0] = m_measured[1] = 0;
    m_measuring = 0;
    Refresh();
}

// Puts the observation into the slot chosen by the last OnMeasure, or the first slot after a
// Reset, and shows the dialog that OnMeasure had hidden.
void CReferenceLineDlg::SetShot(Shot shot)
{
    m_shot[m_measuring] = shot;
    m_measured[m_measuring] = 1;
    ShowModeless(1);
    Refresh();
}

// The common step after any change of input. A shot that is not measured is passed as a null
// pointer, which is what Compute tests, and the misclosure is shown only together with a station.
void CReferenceLineDlg::Refresh()
{
    m_geo.shot1 = m_measured[0] ? &m_shot[0] : nullptr;
    m_geo.shot2 = m_measured[1] ? &m_shot[1] : nullptr;
    m_geo.Compute();
    m_resultText = m_geo.stationComputed ? QStringLiteral("Error: %1").arg(lengthText(m_geo.misclosure)) : QString();
    showTexts();
}

// Writes the values to the fields, with an undefined one shown empty. Without a window it does
// nothing, so values can be set before the dialog exists.
void CReferenceLineDlg::showTexts()
{
    if (!GetSafeHwnd())
        return;
    auto length = [](double v) { return defined(v) ? lengthText(v) : QString(); };
    m_direction.SetWindowText(defined(m_geo.direction) ? angleText(m_geo.direction, 1) : QString());
    m_height.SetWindowText(length(m_geo.height));
    m_distance1.SetWindowText(length(m_geo.distance1));
    m_distance2.SetWindowText(length(m_geo.distance2));
    m_distance3.SetWindowText(length(m_geo.distance3));
    m_result.SetWindowText(m_resultText);
    // Storing needs a station, while the map is content with the line.
    if (CBottomButton* left = GetLeftButton())
        left->EnableWindow(m_geo.stationComputed ? TRUE : FALSE);
    if (CBottomButton* middle = GetMiddleButton())
        middle->EnableWindow(m_geo.lineComputed ? TRUE : FALSE);
    RefreshButtons();
}

// Takes a typed value into the geometry. An empty field removes the value and with it the results
// that depend on it; the refresh rewrites the text in the job's format.
void CReferenceLineDlg::OnKillFocus(UINT id)
{
    const QString text = Edit(id).GetWindowText();
    double value = NOVALUE;
    if (!text.trimmed().isEmpty()) {
        if (id == IdDirection) {
            CSurveyUtility* u = units();
            bool ok = false;
            // The text is read in the job's angle unit and kept in decimal degrees, since Compute
            // adds an angle in degrees to it. An unreadable direction becomes 0.
            value = u ? u->RecallDirection(text, UA_Job, UA_DecDeg, 1, nullptr, 0, 0, 0, &ok) : text.toDouble(&ok);
            if (!ok || !defined(value))
                value = 0.0;
        } else {
            value = parseLength(text);
        }
    }
    switch (id) {
    case IdDirection: m_geo.direction = value; break;
    case IdHeight: m_geo.height = value; break;
    case IdDistance1: m_geo.distance1 = value; break;
    case IdDistance2: m_geo.distance2 = value; break;
    case IdDistance3: m_geo.distance3 = value; break;
    default: return;
    }
    Refresh();
}

// Starts the measurement of point 1 (0) or point 2 (1). The index is kept because the shot arrives
// later, through SetShot, without saying which point it belongs to.
void CReferenceLineDlg::OnMeasure(int which)
{
    m_measuring = which;
    setPrompt(CLoadStr(which == 0 ? kPromptPoint1 : kPromptPoint2));
    if (host().showTopoToolbars)
        host().showTopoToolbars(0);
    HideModeless();
}

// Draws the sketch before the dialog hides, then hands the dialog to the map bar.
void CReferenceLineDlg::OnMap()
{
    DrawSketch(0);
    setPrompt(QString());
    HideModeless();
    if (host().showMapViewBar)
        host().showMapViewBar(this);
}

// Replaces the sketch on the map, or just removes it when clearOnly is 1. The old one is cleared
// first in both cases, so repeated calls don't stack.
void CReferenceLineDlg::DrawSketch(int clearOnly)
{
    NDCView* view = host().mapView ? host().mapView() : nullptr;
    NDCModel* model = view ? view->GetNdcModel() : nullptr;
    if (!model)
        return;
    const QString name = QString::fromLatin1(SketchName);
    model->ClearSketch(name);
    if (clearOnly != 1 && m_geo.lineComputed) {
        const hk::Key key = model->ResetSketchSegment(name);
        model->InsertSketchMarker(key, &m_geo.reference1, 1, QStringLiteral("(*)"), 3, 0, 2);
        model->InsertSketchMarker(key, &m_geo.reference2, 1, QStringLiteral("(*)"), 3, 0, 2);
        model->InsertStyledLine(key, &m_geo.point1, &m_geo.point2, 3, QStringLiteral("----"), 1, 1);
        if (m_geo.stationComputed) {
            // The image marker call takes no key, unlike the calls above, so the segment has to be
            // open around it and closed again afterwards.
            hk::OpenSegmentByKey(key);
            model->InsertImageMarker(m_geo.station, kImageStation, 0);
            hk::CloseSegment();
        }
        view->ZoomToObject(key);
    }
    view->SafeUpdate(0);
}

// Writes the solution to the job and the controller. It returns 1 when all is stored, and 0 when
// there is no station, controller or point store, or when a point is not accepted.
int CReferenceLineDlg::Store()
{
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    CSvPnts* points = host().pointStore ? host().pointStore() : nullptr;
    if (!m_geo.stationComputed || !ctrl || !points)
        return 0;
    COrientate& o = ctrl->GetCurrentOrientation();
    o.Clear();
    // Point 1 becomes the backsight, so its shot is the backsight observation.
    o.BacksightShot = m_shot[0];
    o.BacksightObserved = 1;
    o.InstrumentHeight = m_geo.height;
    o.HeightSet = 1;
    o.StationSet = 1;
    // The order matters: the loop below makes entry 0 the station and entry 1 the backsight.
    Pnt* stored[5] = {&m_geo.station, &m_geo.point1, &m_geo.reference1, &m_geo.reference2, &m_geo.point2};
    for (int i = 0; i < 5; ++i) {
        Pnt p = *stored[i];
        QString id = ctrl->GetNextPointIdText();
        // A name already in use is replaced by a free one, and with no proposed name the search
        // starts at 1, so no existing point is taken over.
        if (id.isEmpty() || points->PointExists(id, 0))
            id = points->GetNextFreeName(id.isEmpty() ? QStringLiteral("1") : id);
        p.SetIdTxt(id);
        if (points->AddPoint(&p, 0, 1, crds_roleCalcd, 0, 0, 1, 0, 0, 1, 0) != 1)
            return 0;
        stored[i]->SetIdTxt(id);
        // Moves the proposal on, so the next round of the loop and the next measured point get a
        // fresh name.
        ctrl->SetNextPointIdText(points->GetNextFreeName(id), 0, 1);
        if (i == 0)
            o.SetStationPoint(id);
        else if (i == 1)
            o.SetBacksightPoint(id);
    }
    // The circle reading of point 1 turned into the local frame: the
    // azimuth from the computed station to point 1, not the reading itself.
    o.BacksightAzimuth = ApplyJobAzimuthOrigin(azm(m_geo.station, m_geo.point1));
    // Written after the points and the azimuth are in the orientation, so that the record has the
    // finished set-up.
    if (CTDSRaw* raw = host().rawFile ? host().rawFile() : nullptr)
        raw->WriteCurrentSetup();
    ctrl->DrawSetup();
    return 1;
}

// The dialog closes through OnCancel after a successful store. Otherwise it stays open with its
// values.
void CReferenceLineDlg::OnOK()
{
    if (Store() == 1)
        OnCancel();
}

// The common way out. It removes the sketch and the prompt, brings back the toolbars that
// OnMeasure turned off and hides the dialog without destroying it, so the values remain until
// Reset.
void CReferenceLineDlg::OnCancel()
{
    DrawSketch(1);
    setPrompt(QString());
    if (host().showTopoToolbars)
        host().showTopoToolbars(1);
    restoreBar();
    HideModeless();
}

BOOL CReferenceLineDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdMeasure1: OnMeasure(0); return TRUE;
    case IdMeasure2: OnMeasure(1); return TRUE;
    case XGDlg::IdMiddle: OnMap(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

// Commits one of the five inputs when it loses focus; the result field is output and is left out.
// Nothing is read before initialisation has ended.
LRESULT CReferenceLineDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && IsInitialised() && HIWORD(wParam) == EN_KILLFOCUS) {
        const UINT id = LOWORD(wParam);
        if (id == IdDirection || id == IdHeight || id == IdDistance1 || id == IdDistance2 || id == IdDistance3)
            OnKillFocus(id);
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CReferenceLineDlg::OnPaint(CDC& dc)
{
    const bool relayout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (relayout)
        layout();
}

void CReferenceLineDlg::layout()
{
    // Eight rows: two measure buttons, five inputs and the result.
    setupcommon::FormRows f(*this, 8);
    CStaticEx* pointLabels[2] = {&m_label821, &m_label823};
    for (int i = 0; i < 2; ++i)
        f.labelled(*pointLabels[i], m_measure[i]);
    CEditEx* edits[5] = {&m_direction, &m_height, &m_distance1, &m_distance2, &m_distance3};
    for (int i = 0; i < 5; ++i)
        f.labelled(m_labels[i], *edits[i]);
    // The calls above have moved f.top down to the last row, which the result fills over its whole
    // width.
    placeLabel(m_result, f.left, f.top, f.width, f.row);
}
