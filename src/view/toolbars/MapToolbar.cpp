// The map tool bar: a tapped location's coordinates, measuring between
// taps, storing the location and turning the instrument to it.

#include "view/toolbars/MapToolbar.h"

#include <algorithm>

#include "frame/BarScale.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Controls.h"
#include "setup/TraverseCtrl.h"
#include "tools/ShotCalc.h"
#include "tools/SurveyGeom.h"
#include "tools/controls/Btn.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/T2.h"
#include "ui/units/COrientate.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/toolbars/MapBarsHost.h"
#include "view/toolbars/PointBarsHost.h"

#include <QWidget>

namespace {

enum Text { TextMeasure = 23103, TextTurn = 23104, TextStore = 23105, TextClose = 23106, TextCoords = 23108,
            TextLegs = 23109 };
// Unscaled sizes; each passes through Scaled before it reaches a window.
constexpr int kBaseHeight = 68;
constexpr int kMaxWidth = 400;
constexpr int kFieldW = 300, kFieldH = 15;
constexpr int kMarkerImage = 1448;
constexpr int kStoreFlags = 4;
constexpr int kTurnKinds[] = {2, 256};

using baraccess::Scaled;

} // namespace

CMapToolbar::CMapToolbar(DockEdge edge) : CXGToolbar(FrameBar::MapTool, edge) {}

// Frees the buttons and then the fields while the bar they were created on still exists.
CMapToolbar::~CMapToolbar()
{
    m_measure.reset();
    m_turn.reset();
    m_store.reset();
    m_close.reset();
    m_coords.reset();
    m_measureField.reset();
}

// Wires the commands only. The controls are made by the first Start, so until then IsMeasuring
// answers false and WriteTexts returns at once. The update handlers run again whenever WriteTexts
// calls RunCommandUpdates.
BOOL CMapToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdMeasure, [this] { OnMeasure(); });
    MapCommand(IdTurn, [this] { OnTurn(); });
    MapCommand(IdStore, [this] { OnStore(); });
    MapCommand(IdClose, [this] { Close(); });
    RegisterCancelCommand(IdClose);
    MapUpdateCommand(IdMeasure, [](CCmdUI* ui) { ui->Enable(TRUE); });
    MapUpdateCommand(IdClose, [](CCmdUI* ui) { ui->Enable(TRUE); });
    // A tapped stored point carries its name; a bare location none.
    MapUpdateCommand(IdStore, [this](CCmdUI* ui) { ui->Enable(m_current.GetIdTxt().isEmpty() && m_current.Ref == 0); });
    MapUpdateCommand(IdTurn, [this](CCmdUI* ui) { ui->Enable(CanTurn() ? TRUE : FALSE); });
    return TRUE;
}

int CMapToolbar::Thickness() const
{
    return Scaled(kBaseHeight);
}

void CMapToolbar::CreateControls()
{
    auto field = [this](std::unique_ptr<CStatic>& c, UINT id) {
        c = std::make_unique<CStatic>();
        c->Create(this, CRect(), id);
        AddControl(id, c.get());
        c->ShowWindow(SW_SHOW);
    };
    field(m_coords, IdCoords);
    field(m_measureField, IdMeasureText);
    struct Spec
    {
        // A reference to the bar's own member, so filling in the table entry's button fills the
        // member itself even though the table is const.
        std::unique_ptr<CBtn>& button;
        UINT id;
        int text;
        int image;
        int toggle;
    };
    const Spec buttons[] = {
        {m_measure, IdMeasure, TextMeasure, 0, 1},
        {m_turn, IdTurn, TextTurn, 0, 0},
        {m_store, IdStore, TextStore, 0, 0},
        {m_close, IdClose, TextClose, 595, 0},
    };
    for (const Spec& s : buttons) {
        s.button = std::make_unique<CBtn>();
        s.button->AddButton(this, s.id, 0, CRect(), s.image, CLoadStr(s.text), s.toggle, 32, 1);
        // A button without an image shows its text instead; here only the close button has an
        // image.
        if (!s.image)
            s.button->SetWindowText(CLoadStr(s.text));
        if (s.toggle)
            s.button->SetCheckStyle(true);
        s.button->EnableLargeFont(TRUE);
        AddControl(s.id, s.button.get());
        s.button->ShowWindow(SW_SHOW);
    }
    m_controlsCreated = true;
}

void CMapToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    // A size message can come before the first Start, and LayOut uses the controls without testing
    // them for null.
    if (m_controlsCreated)
        LayOut();
}

// Puts the two text lines above a row of four buttons. At scale 1 with a client area of 400 by 68,
// h is 33 and y is 34; w is 2 * 57 = 114, so the first three buttons start at 1, 116 and 231, and
// close takes the remaining 53 from 346. The max keeps close at least one unit wide on a very
// narrow bar.
void CMapToolbar::LayOut()
{
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int width = std::min(client.Width(), Scaled(kMaxWidth));
    const int one = Scaled(1);
    const int h = client.Height() / 2 - one;
    const int w = 2 * (width / 7);
    const int y = client.Height() - one - h;
    int x = one;
    for (CBtn* b : {m_measure.get(), m_turn.get(), m_store.get()}) {
        b->MoveWindow(x, y, w, h);
        x += w + one;
    }
    m_close->MoveWindow(x, y, std::max(one, width - one - x), h);
    const int fieldW = std::min(Scaled(kFieldW), client.Width() - 2 * Scaled(2));
    m_coords->MoveWindow(Scaled(2), Scaled(2), fieldW, Scaled(kFieldH));
    m_measureField->MoveWindow(Scaled(2), Scaled(2) + Scaled(kFieldH), fieldW, Scaled(kFieldH));
}

bool CMapToolbar::IsMeasuring() const
{
    return m_measure && m_measure->GetCheck() == 1;
}

void CMapToolbar::DrawMarker(const Pnt& point)
{
    if (NDCModel* model = mapBarsHost().Model())
        model->DrawWorkAreaMarker(point, kMarkerImage, MarkerKind, 0, nullptr, 0.0, 0.0, 0);
}

// Takes each new tap as the current location and, while measuring, adds the leg from the tap
// before. A tap without coordinates breaks the chain: it becomes the previous location for the
// next tap, so that one adds no leg either, while the total so far is kept.
void CMapToolbar::Start(const Pnt* point)
{
    CXGToolbar::StartBar();
    if (!m_controlsCreated)
        CreateControls();
    CMapBarsHost& host = mapBarsHost();
    const bool measuring = IsMeasuring();
    // Must come before InitPnt, which wipes the location that the new leg starts from.
    if (measuring)
        m_previous = m_current;
    m_current.InitPnt();
    if (point)
        m_current = *point;
    NDCModel* model = host.Model();
    // Only the markers go. The construction lines of earlier legs stay on the map until measuring
    // is switched off or the bar is closed.
    if (model)
        model->ClearWorkAreaMarkers(MarkerKind);
    DrawMarker(m_current);

    CSurveyUtility* units = host.Units();
    if (units) {
        // The units object holds the coordinate pair it is given here, and the label and value
        // calls below read from it, so this has to come first.
        units->SetCoordValue(m_current);
        m_coordsText = CLoadStr(TextCoords).arg(units->GetCoordLabel(0), units->GetCoordValue(0),
                                                units->GetCoordLabel(1), units->GetCoordValue(1));
    }
    // A leg needs two located taps.
    if (measuring && m_previous.HasXY() && m_current.HasXY()) {
        DrawMarker(m_previous);
        if (model)
            model->DrawConstructionLine(&m_previous, &m_current, 5, 1, LineGroup);
        // The distance is a running total, but the direction is that of the latest leg alone: legs
        // of 30 and then 40 show 70 with the azimuth of the second. The total is kept in job units
        // and grows even when there is no units object to format it.
        m_accumulated += dist(m_previous, m_current);
        double azimuth = azm(m_previous, m_current);
        if (units) {
            // Only the displayed angle is shifted to the job's azimuth origin; the value from azm
            // is not kept.
            azimuth = units->ApplyAzimuthOrigin(azimuth);
            m_measureText = CLoadStr(TextLegs).arg(units->FormatLength(m_accumulated, 0, UL_Job, UL_Job, -1),
                                                   units->FormatAngle(azimuth, 1, UA_DecDeg, UA_Job, -1));
        }
    }
    if (NDCView* view = host.View())
        view->SafeUpdate(0);
    WriteTexts();
    LayOut();
    if (QWidget* w = GetWidget())
        w->raise();
}

void CMapToolbar::WriteTexts()
{
    if (!m_controlsCreated)
        return;
    m_coords->SetWindowText(m_coordsText);
    m_measureField->SetWindowText(m_measureText);
    // The store and turn rules depend on the current location and the instrument, so they are
    // evaluated again with each change of text.
    RunCommandUpdates();
}

// Acts on the check state the button has now. Switching off drops the lines, the total and the
// text; switching on changes nothing yet, because the next Start uses the location already shown
// as the start of the first leg.
void CMapToolbar::OnMeasure()
{
    if (!IsMeasuring()) {
        if (NDCModel* model = mapBarsHost().Model())
            model->ClearConstructionLines(LineGroup);
        if (NDCView* view = mapBarsHost().View())
            view->SafeUpdate(0);
        m_accumulated = 0.0;
        m_measureText.clear();
    }
    WriteTexts();
}

void CMapToolbar::OnStore()
{
    if (!m_current.GetIdTxt().isEmpty() || !m_current.HasXY())
        return;
    // The dialog edits a copy, so cancelling leaves the current location as it was. Once stored,
    // the copy with its name replaces the location, and a named location is refused by the test
    // above and disables the store command.
    Pnt record = m_current;
    CDlgEditPnts dialog(nullptr);
    if (dialog.EditPoint(&record, kStoreFlags, nullptr, nullptr, QString()) != 1)
        return;
    if (CTDSRaw* raw = mapBarsHost().RawFile())
        raw->WriteSPRecord(record);
    m_current = record;
    WriteTexts();
}

// The kind is tested before the driver is asked for. The built-in host reports 64, which is not in
// the list, so without an installed host the answer is false.
bool CMapToolbar::CanTurn() const
{
    CPointBarsHost& host = pointBarsHost();
    const int kind = host.InstrumentType();
    if (std::find(std::begin(kTurnKinds), std::end(kTurnKinds), kind) == std::end(kTurnKinds))
        return false;
    T2* driver = host.Driver();
    return driver && driver->CanTurn() && driver->IsConnected() && driver->IsStationOriented();
}

// Computes the shot from the current station to the tapped location and sends its angles to the
// instrument. It does nothing without a driver, a traverse, units or a station, or when the shot
// can't be computed.
void CMapToolbar::OnTurn()
{
    CPointBarsHost& host = pointBarsHost();
    const int kind = host.InstrumentType();
    if (kind == 4 || kind == 16 || kind == 32)
        return;
    T2* driver = host.Driver();
    TraverseCtrl* traverse = mapBarsHost().Traverse();
    CSurveyUtility* units = mapBarsHost().Units();
    if (!driver || !traverse || !units)
        return;
    COrientate& setup = traverse->GetCurrentOrientation();
    const Pnt* station = setup.GetStationPnt();
    // The driver gives heights in metres while the points are in job units, so both heights are
    // converted before they enter the shot calculation.
    const double instrumentHeight = units->ConvertDistance(driver->GetTargetHeight(4), UL_Metre, UL_Job);
    const double targetHeight =
        units->ConvertDistance(driver->GetTargetHeight(driver->GetTargetSelection()), UL_Metre, UL_Job);
    Shot shot;
    if (!station
        || shotcalc_shotToPnt(setup.BacksightShot, setup.BacksightAzimuth, *station, instrumentHeight, targetHeight,
                              m_current, shot)
               != 1)
        return;
    shot.SetHA(units->ApplyAzimuthOrigin(shot.GetHA()));
    // Kept only after a successful calculation, so GetShot goes on returning the last shot that
    // was sent to the driver.
    m_shot = shot;
    driver->TurnTo(shot.GetHA(), shot.GetZA(), 1, nullptr);
}

// Removes the markers and lines this bar drew and refreshes the view before the host is told to
// leave the mode.
void CMapToolbar::Close()
{
    if (NDCModel* model = mapBarsHost().Model()) {
        model->ClearWorkAreaMarkers(MarkerKind);
        model->ClearConstructionLines(LineGroup);
    }
    if (NDCView* view = mapBarsHost().View())
        view->SafeUpdate(0);
    pointBarsHost().LeaveMapToolbar();
}
