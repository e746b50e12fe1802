// The point tool bar: one point of the job, of a design group or of a
// background drawing, and the commands that start from it.

#include "view/toolbars/PointTool.h"

#include <algorithm>

#include "frame/BarScale.h"
#include "frame/FrameMode.h"
#include "design/CgPointsQV.h"
#include "design/NameMap.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/points/CSvPnts.h"
#include "platform/mfc/CmdUI.h"
#include "setup/TraverseCtrl.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "totalstation/T2.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/COrientate.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCPickOperators.h"
#include "view/NDCView.h"
#include "view/dxf/NDCDxf.h"
#include "view/toolbars/MapBarsHost.h"
#include "view/toolbars/PointBarsHost.h"

#include <QWidget>

namespace {

enum Text {
    TextClose = 23838, TextDelete = 23839, TextOffset = 23841, TextShow = 23842, TextPrevious = 23843,
    TextNext = 23844, TextInverse = 23845, TextSeed = 23846, TextStore = 23847, TextList = 23848, TextNew = 23849,
    TextEdit = 23850, TextStake = 23851, TextDrawing = 23852, TextDrawingPrompt = 23853, TextAskDelete = 23859,
    TextSeedTitle = 23863, TextNoGeodetic1 = 23861, TextNoGeodetic2 = 23862, TextStoreDrawing = 23865,
    TextStoreDesign = 23866, TextJobPrompt = 23867, TextDesignPrompt = 23868, TextAskDeleteCoded = 23869,
    TextInsertPrompt = 16299, TextStoreInsert = 16301, TextStation = 15301, TextStationCoded = 15302,
    TextBacksight = 15303, TextBacksightCoded = 15304,
};
// Unscaled sizes, passed through Scaled where they are used.
constexpr int kBaseHeight = 68;
constexpr int kMaxWidth = 400;
constexpr int kRowHeight = 32;
constexpr int kStoreFlags = 4;
constexpr UINT kNewPointCommand = 1761;
constexpr int kImageStakeList = 3075, kImagePointList = 394;

using baraccess::Scaled;

// Buttons in the order of the bar's array.
struct ButtonSpec
{
    // One button's command id, images and text. An image of 0 makes it a text button, and a
    // disabled image of 0 means that none is set.
    UINT id;
    int image;
    int disabledImage;
    int text;
};
const ButtonSpec kButtons[] = {
    {CPointTool::IdList, kImagePointList, 3107, TextList},   {CPointTool::IdInverse, 653, 0, TextInverse},
    {CPointTool::IdNew, 3055, 3204, TextNew},                {CPointTool::IdEdit, 3098, 3200, TextEdit},
    {CPointTool::IdDelete, 3057, 3203, TextDelete},          {CPointTool::IdOffset, 649, 3104, TextOffset},
    {CPointTool::IdDrawing, 641, 3106, TextDrawing},         {CPointTool::IdClose, 2922, 0, TextClose},
    {CPointTool::IdShow, 603, 0, TextShow},                  {CPointTool::IdPrevious, 546, 0, TextPrevious},
    {CPointTool::IdNext, 547, 0, TextNext},                  {CPointTool::IdStore, 0, 0, TextStore},
    {CPointTool::IdStake, 637, 0, TextStake},                {CPointTool::IdSeed, 2647, 0, TextSeed},
};
// The index into this table is also the index into m_buttons, so that array needs at least as many
// places as there are entries here, now 14.
constexpr int kButtonCount = int(std::size(kButtons));

// The code wins and the description is used only when the code is empty. The point must not be
// null.
QString Label(const CgPoint* point)
{
    return point->getCode().isEmpty() ? point->getDesc() : point->getCode();
}

} // namespace

CPointTool::CPointTool(DockEdge edge) : CXGToolbar(FrameBar::PointTool, edge) {}

CPointTool::~CPointTool()
{
    // The controls' widgets go with the bar's own.
    for (auto& b : m_buttons)
        b.reset();
    m_name.reset();
}

// Connects the commands and their enabling rules. The controls themselves are made later, when the
// first point is loaded.
BOOL CPointTool::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdList, [this] { OnPointList(); });
    MapCommand(IdInverse, [this] { OnInverse(); });
    MapCommand(IdNew, [this] { OnNewPoint(); });
    MapCommand(IdEdit, [this] { OnEdit(); });
    MapCommand(IdDelete, [this] { OnDelete(); });
    MapCommand(IdOffset, [this] { OnOffset(); });
    MapCommand(IdDrawing, [this] { OnDrawing(); });
    MapCommand(IdClose, [this] { Close(); });
    MapCommand(IdShow, [this] { CenterOnPoint(true); });
    MapCommand(IdPrevious, [this] { OnPrevious(); });
    MapCommand(IdNext, [this] { OnNext(); });
    MapCommand(IdStore, [this] { OnStore(); });
    MapCommand(IdStake, [this] { OnStake(); });
    MapCommand(IdSeed, [this] { OnSeed(); });
    RegisterCancelCommand(IdClose);

    // The rule is copied into the handler and evaluated at each RunCommandUpdates, not here. It
    // reads m_hasPoint, so Refresh has to run before UpdateControls for the buttons to match the
    // point shown.
    auto enable = [this](UINT id, std::function<bool()> rule) {
        MapUpdateCommand(id, [rule](CCmdUI* ui) { ui->Enable(rule() ? TRUE : FALSE); });
    };
    const auto always = [] { return true; };
    const auto hasPoint = [this] { return m_hasPoint == 1; };
    // Editing, deleting, offsetting, drawing and seeding work on points of the job, so a drawing
    // or design point has to be stored first.
    const auto ownPoint = [this] { return m_hasPoint == 1 && !Designated(); };
    enable(IdList, [this] { return !Designated(); });
    enable(IdNew, [this] { return !Designated(); });
    enable(IdStore, [this] { return Designated(); });
    enable(IdClose, always);
    for (UINT id : {UINT(IdInverse), UINT(IdShow), UINT(IdPrevious), UINT(IdNext), UINT(IdStake)})
        enable(id, hasPoint);
    for (UINT id : {UINT(IdEdit), UINT(IdDelete), UINT(IdOffset), UINT(IdDrawing), UINT(IdSeed)})
        enable(id, ownPoint);
    return TRUE;
}

int CPointTool::Thickness() const
{
    return Scaled(kBaseHeight);
}

// Returns the shown object or null once it is gone. Read the object through this method before
// using it, since m_point itself may still hold the old address.
CgPoint* CPointTool::GetPoint() const
{
    // A drawing point the pick made may be gone by now.
    return m_point && IsLiveObject(m_point) ? m_point : nullptr;
}

const CDxfInsert* CPointTool::GetInsert() const
{
    return m_insert && IsLiveObject(m_insert) ? m_insert : nullptr;
}

// An empty name or a missing job group gives null, the same answer as a name that isn't found.
CgPoint* CPointTool::FindJobPoint(const QString& name) const
{
    CgPointsQV* group = mapBarsHost().JobPointGroup();
    if (!group || name.isEmpty())
        return nullptr;
    return group->Lookup(name, NameMapPointRule);
}

// Creates the name field and the buttons without placing them; LayOut gives them their rectangles
// and Refresh decides which of them show.
void CPointTool::CreateControls()
{
    m_name = std::make_unique<CEditEx>();
    m_name->Create(this, CRect(), IdName);
    m_name->Init(CEditEx::StyleLimit256, this);
    AddControl(IdName, m_name.get());
    m_name->ShowWindow(SW_SHOW);
    for (int i = 0; i < kButtonCount; ++i) {
        const ButtonSpec& s = kButtons[i];
        auto& b = m_buttons[i];
        b = std::make_unique<CBtn>();
        b->AddButton(this, s.id, 0, CRect(), s.image, CLoadStr(s.text), 0, 32, 1);
        if (s.disabledImage)
            b->SetDisabledImage(s.disabledImage);
        if (!s.image)
            b->SetWindowText(CLoadStr(s.text));
        b->EnableLargeFont(TRUE);
        AddControl(s.id, b.get());
        // The seed command stays reachable by its id only.
        b->ShowWindow(s.id == IdSeed ? SW_HIDE : SW_SHOW);
    }
    // Set last, because WindowProc ignores the name field's notifications until then and LayOut
    // should not run on a half-made bar.
    m_controlsCreated = true;
}

void CPointTool::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    if (m_controlsCreated)
        LayOut();
}

// Places two rows on a grid of seven columns. At scale 1 with a client area of 400 by 68, each
// column is 400 / 7 - 1 = 56 wide with a gap of 1, so columns 1, 2 and 7 start at 0, 57 and 342.
// The rows start at 1 and 35. The last column takes what the division leaves over: stake is 58
// wide instead of 56.
void CPointTool::LayOut()
{
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int width = std::min(client.Width(), Scaled(kMaxWidth));
    const int gap = Scaled(1);
    const int column = width / 7 - gap;
    const int h = Scaled(kRowHeight);
    auto x = [&](int col) { return (col - 1) * (column + gap); };
    auto button = [this](UINT id) -> CWnd* { return GetDlgItem(id); };
    auto place = [&](UINT id, int col, int y, int w) {
        if (CWnd* b = button(id))
            b->MoveWindow(x(col), y, w, h);
    };
    // The image follows the same host value that OnPointList uses to choose between the stake list
    // and the point picker, and it is read again at each layout.
    if (auto* list = static_cast<CBtn*>(button(IdList)))
        list->SetImage(pointBarsHost().TopoBarKind() == 1 ? kImageStakeList : kImagePointList);
    const int top = gap;
    const UINT topRow[] = {IdList, IdInverse, IdNew, IdEdit, IdDelete, IdOffset};
    for (int i = 0; i < 6; ++i)
        place(topRow[i], i + 1, top, column);
    place(IdDrawing, 7, top, width - gap - x(7));
    const int bottom = client.Height() - gap - h;
    place(IdClose, 1, bottom, column);
    place(IdShow, 2, bottom, column);
    // Store lies over columns 3 to 6, the same place as previous, the name field and next. That
    // works because Refresh shows either store or those three. In the example above it runs from
    // 114 to 341.
    place(IdStore, 3, bottom, 4 * column + 3 * gap);
    place(IdPrevious, 3, bottom, column);
    place(IdNext, 6, bottom, column);
    place(IdStake, 7, bottom, width - x(7));
    if (m_name) {
        const int fieldH = std::min(h, Scaled(24));
        // The field is lower than the buttons and lines up with their bottom edge: at scale 1 it
        // is 24 high and starts at 43 in a row that starts at 35.
        m_name->MoveWindow(x(4), bottom + h - fieldH, 2 * column + gap, fieldH);
    }
}

// Handles the name field's notifications itself and passes everything else to the base class.
// Typing looks the name up at each change, so the map follows while the user is still entering it.
LRESULT CPointTool::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdName) {
        const int code = HIWORD(wParam);
        // UpdateControls writes the field itself; without this test that write would be handled as
        // typing and lead back into Refresh and UpdateControls.
        if (m_refreshing || !m_controlsCreated)
            return 0;
        if (code == EN_CHANGE) {
            ReadName();
            Refresh();
            // The view zooms for the first match of an edit and afterwards only moves. If 1, 10
            // and 105 all exist, typing 105 zooms at the first digit and just centres for the next
            // two.
            CenterOnPoint(!m_zoomedThisEdit);
            UpdateControls();
        } else if (code == EN_KILLFOCUS) {
            ReadName();
            if (Refresh())
                CenterOnPoint(!m_zoomedThisEdit);
            // Leaving the field ends the edit, so the next name typed may zoom again.
            m_zoomedThisEdit = false;
            UpdateControls();
        }
        return 0;
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

void CPointTool::ReadName()
{
    if (m_name)
        m_pointName = m_name->GetWindowText().trimmed();
}

void CPointTool::SetPoint(CgPoint* point, const CDxfInsert* insert)
{
    if (!point)
        return;
    Pnt record = point->getPnt();
    // The record carries its object's address, which lets the other SetPoint find the object again
    // from the record alone.
    record.SetRef(std::intptr_t(point));
    Load(point, record, insert);
}

void CPointTool::SetPoint(const Pnt& point, const CDxfInsert* insert)
{
    auto* object = reinterpret_cast<Object*>(point.GetRef());
    // The reference is only a number that was once an address, so it is checked against the live
    // objects before the cast; dynamic_cast on a destroyed object is undefined. If the check
    // fails, the record's name is looked up in the job.
    auto* stored = object && IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
    Load(stored ? stored : FindJobPoint(point.GetIdTxt()), point, insert);
}

// Both SetPoint methods end here. The source is settled first because Refresh branches on it, and
// the controls are made before Refresh because it shows, hides and labels them.
void CPointTool::Load(CgPoint* object, const Pnt& record, const CDxfInsert* insert)
{
    m_insert = insert;
    m_hasPoint = 0;
    m_point = object;
    m_pointName = record.GetIdTxt();
    m_record = record;
    m_source = SourceJob;
    if (object) {
        m_record.SetRef(std::intptr_t(object));
        // A stored point belongs to the job only if its parent is the job's own group; under
        // another parent it counts as a design point. Without an object the source stays the job,
        // and Refresh looks for the name there.
        if (object->getKind() == NDCPickKind::StoredPoint)
            m_source = object->getParent() == static_cast<Object*>(mapBarsHost().JobPointGroup()) ? SourceJob
                                                                                                  : SourceDesign;
        else if (object->getKind() == NDCPickKind::DrawingItem)
            m_source = SourceDrawing;
    }
    m_zoomedThisEdit = false;
    CXGToolbar::StartBar();
    if (!m_controlsCreated)
        CreateControls();
    Refresh();
    UpdateControls();
    LayOut();
    if (QWidget* w = GetWidget())
        w->raise();
}

// Brings the prompt, the visible buttons, the sketch and m_hasPoint in line with the source and
// name, and returns m_hasPoint. It does not write the name field or run the enabling rules;
// callers follow it with UpdateControls for that.
int CPointTool::Refresh()
{
    m_hasPoint = 0;
    QString prompt;
    auto show = [this](UINT id, bool on) {
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    auto showStepping = [&](bool stepping) {
        show(IdPrevious, stepping);
        show(IdNext, stepping);
        show(IdName, stepping);
        show(IdStore, !stepping);
    };
    CgPoint* point = GetPoint();
    if (m_source == SourceDrawing) {
        // A drawing point counts as present from its record alone, whereas a design point also
        // needs its object to be alive.
        m_hasPoint = 1;
        const bool insert = GetInsert() != nullptr;
        prompt = CLoadStr(insert ? TextInsertPrompt : TextDrawingPrompt);
        if (CWnd* b = GetDlgItem(IdStore))
            b->SetWindowText(CLoadStr(insert ? TextStoreInsert : TextStoreDrawing));
        showStepping(false);
    } else if (m_source == SourceDesign) {
        m_hasPoint = point ? 1 : 0;
        if (point)
            prompt = CLoadStr(TextDesignPrompt).arg(point->getName(), Label(point));
        if (CWnd* b = GetDlgItem(IdStore))
            b->SetWindowText(CLoadStr(TextStoreDesign));
        showStepping(false);
    } else if (!m_pointName.isEmpty() && m_pointName != QLatin1String("0")) {
        showStepping(true);
        if (CgPoint* found = FindJobPoint(m_pointName)) {
            m_point = found;
            m_record = found->getPnt();
            m_record.SetRef(std::intptr_t(found));
            m_hasPoint = 1;
            prompt = CLoadStr(TextJobPrompt).arg(found->getName(), found->getCode());
        } else {
            // The record keeps its old values when the name isn't found; only the object is
            // dropped, and m_hasPoint stays 0.
            m_point = nullptr;
        }
    }
    if (NDCView* view = mapBarsHost().View())
        view->SetPromptText(prompt, 0);
    DrawSketch(m_hasPoint == 0);
    return m_hasPoint;
}

// Removes the old marker in each case and draws a new one only if a point is shown and the frame
// is in this bar's mode, so a late refresh puts no marker on the map of another mode.
void CPointTool::DrawSketch(bool clearOnly)
{
    CMapBarsHost& host = mapBarsHost();
    NDCModel* model = host.Model();
    if (!model)
        return;
    model->ClearSketch(QString::fromLatin1(Sketch));
    if (!clearOnly && m_hasPoint == 1 && host.FrameMode() == FrameModes::PointTool) {
        const hk::Key segment = model->ResetSketchSegment(QString::fromLatin1(Sketch));
        model->InsertSketchMarker(segment, &m_record, 1, QStringLiteral("(*)"), 4, 1, 2);
    }
    if (NDCView* view = host.View())
        view->SafeUpdate(0);
}

// Looks the name up in the job again. When nothing is found it returns before the zoom flag is
// set, so the first name that does match still gets its zoom.
void CPointTool::CenterOnPoint(bool zoom)
{
    CgPoint* found = FindJobPoint(m_pointName);
    NDCView* view = mapBarsHost().View();
    if (!found || !view)
        return;
    view->CenterOnPoint(found->getPnt(), 0);
    if (zoom) {
        view->ZoomStep(1);
        m_zoomedThisEdit = true;
    }
    view->SafeUpdate(1);
}

// The marker is removed and the remembered name cleared before the host leaves the mode.
void CPointTool::Close()
{
    if (NDCModel* model = mapBarsHost().Model())
        model->ClearSketch(QString::fromLatin1(Sketch));
    if (NDCView* view = mapBarsHost().View())
        view->SafeUpdate(0);
    CPointBarsHost& host = pointBarsHost();
    host.ClearSelectedPointName();
    host.LeavePointTool();
}

void CPointTool::UpdateControls()
{
    if (!m_controlsCreated)
        return;
    m_refreshing = true;
    // The comparison ignores surrounding blanks, as ReadName does, so a blank being typed isn't
    // removed and the field is not rewritten under the user's cursor.
    if (m_name->GetWindowText().trimmed() != m_pointName)
        m_name->SetWindowText(m_pointName);
    m_refreshing = false;
    RunCommandUpdates();
}

// Takes a close notice or a picked point and returns 1 if it used the notice, otherwise 0. An item
// that isn't a live point leaves the bar unchanged.
int CPointTool::OnPickNotify(int code, const void* item, int, int)
{
    if (code == NoticeClose) {
        Close();
        return 1;
    }
    if (code != Notice)
        return 0;
    auto* object = static_cast<Object*>(const_cast<void*>(item));
    // Liveness comes before the cast for the same reason as in SetPoint.
    auto* point = IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
    if (!point)
        return 0;
    SetPoint(point, nullptr);
    return 1;
}

// Takes the marker off the map before another bar or staking takes over, and before a point is
// deleted.
void CPointTool::ClearSketchForHandOver()
{
    if (NDCModel* model = mapBarsHost().Model())
        model->ClearSketch(QString::fromLatin1(Sketch));
    if (NDCView* view = mapBarsHost().View())
        view->SafeUpdate(0);
}

// Switches the bar to a job point by name. The object is left null for Refresh to find, and
// Refresh replaces the given record with the stored one if it exists. Callers run UpdateControls
// afterwards.
void CPointTool::TakeJobPoint(const Pnt& record)
{
    m_source = SourceJob;
    m_pointName = record.GetIdTxt();
    m_record = record;
    m_point = nullptr;
    Refresh();
}

void CPointTool::OnPointList()
{
    CPointBarsHost& host = pointBarsHost();
    if (host.TopoBarKind() == 1) {
        host.ShowStakeList();
    } else if (auto* point = static_cast<CgPoint*>(mapBarsHost().RunPointPicker(0))) {
        m_pointName = point->getName();
        Refresh();
    }
    UpdateControls();
}

void CPointTool::OnInverse()
{
    ClearSketchForHandOver();
    pointBarsHost().ShowInverse(GetPoint());
}

void CPointTool::OnNewPoint()
{
    CMapBarsHost& host = mapBarsHost();
    // Posted before the dialog opens, so the topo bar gets it even if the user then cancels.
    pointBarsHost().PostToTopoBar(kNewPointCommand);
    Pnt record;
    if (TraverseCtrl* traverse = host.Traverse())
        record.SetIdTxt(traverse->GetNextPointIdText());
    CDlgEditPnts dialog(nullptr);
    if (dialog.EditPoint(&record, kStoreFlags, nullptr, nullptr, QString()) != 1)
        return;
    if (CTDSRaw* raw = host.RawFile())
        raw->WriteSPRecord(record);
    TakeJobPoint(record);
    UpdateControls();
}

// The dialog works directly on m_record, so the copy made first serves both to undo a cancelled
// edit and to detect whether anything changed.
void CPointTool::OnEdit()
{
    const Pnt before = m_record;
    CDlgEditPnts dialog(nullptr);
    if (dialog.EditPoint(&m_record, 0, nullptr, nullptr, QString()) == 1) {
        // The coordinates are compared exactly, so the smallest change is written, while
        // confirming without a change adds no record to the raw file.
        const bool changed = m_record.GetIdTxt() != before.GetIdTxt() || m_record.GetDesc() != before.GetDesc()
                             || m_record.GetX() != before.GetX() || m_record.GetY() != before.GetY()
                             || m_record.GetZ() != before.GetZ();
        if (changed)
            if (CTDSRaw* raw = mapBarsHost().RawFile())
                raw->WriteSPRecord(m_record);
        // Only a new name calls for another lookup. If just the coordinates moved, the DrawSketch
        // at the end is enough to shift the marker.
        if (m_record.GetIdTxt() != m_pointName) {
            m_pointName = m_record.GetIdTxt();
            Refresh();
            UpdateControls();
        }
    } else {
        m_record = before;
    }
    DrawSketch(false);
}

// Asks, records and removes the point, then moves on to a neighbour: deleting 2 from 1, 2, 3 shows
// 3, and deleting the last one shows the one before it. When no other point is left, the bar is
// emptied.
void CPointTool::OnDelete()
{
    CgPoint* point = GetPoint();
    CMapBarsHost& host = mapBarsHost();
    CSvPnts* points = host.Points();
    if (!point || !points)
        return;
    // Copied now because the name is still needed after the object has been deleted.
    const QString name = point->getName(), code = point->getCode();
    int plain = TextAskDelete, coded = TextAskDeleteCoded;
    // A point in use by the current setup gets its own question. The station is tested first, so a
    // point that is both station and backsight is asked about as the station.
    if (TraverseCtrl* traverse = host.Traverse()) {
        const COrientate& setup = traverse->GetCurrentOrientation();
        if (setup.IsStationPoint(name))
            plain = TextStation, coded = TextStationCoded;
        else if (setup.IsBacksightPoint(name))
            plain = TextBacksight, coded = TextBacksightCoded;
    }
    const QString question = code.isEmpty() ? CLoadStr(plain).arg(name) : CLoadStr(coded).arg(name, code);
    CPrompt ask(CLoadStr(TextDelete), this);
    if (ask.AskYesNo(question, 1) != 1)
        return;
    // Both neighbours are found while the point still exists, since stepping starts from its
    // record.
    Pnt next = m_record, previous = m_record;
    const bool hasNext = points->GetNextPoint(next) == 1;
    const bool hasPrevious = points->GetPreviousPoint(previous) == 1;
    ClearSketchForHandOver();
    if (CTDSRaw* raw = host.RawFile())
        raw->WriteDPRecord(name);
    points->DeletePoint(point, 0);
    // DeletePoint has removed the object, so the pointer to it is dropped before anything reads
    // it.
    m_point = nullptr;
    // The name test rejects a neighbour that is the deleted point itself.
    if (hasNext && next.GetIdTxt() != name) {
        TakeJobPoint(next);
    } else if (hasPrevious && previous.GetIdTxt() != name) {
        TakeJobPoint(previous);
    } else {
        m_pointName.clear();
        m_record.InitPnt();
        Refresh();
    }
    UpdateControls();
}

void CPointTool::OnOffset()
{
    ClearSketchForHandOver();
    pointBarsHost().ShowOffsetToolbar(GetPoint());
}

void CPointTool::OnDrawing()
{
    ClearSketchForHandOver();
    pointBarsHost().ShowDrawToolbar(m_record);
}

void CPointTool::OnPrevious()
{
    CSvPnts* points = mapBarsHost().Points();
    // Steps on a copy, so when there is no earlier point the bar keeps the one it shows.
    Pnt record = m_record;
    if (!points || points->GetPreviousPoint(record) != 1)
        return;
    TakeJobPoint(record);
    UpdateControls();
}

void CPointTool::OnNext()
{
    CSvPnts* points = mapBarsHost().Points();
    Pnt record = m_record;
    if (!points || points->GetNextPoint(record) != 1)
        return;
    TakeJobPoint(record);
    UpdateControls();
}

// Stores a drawing or design point as a job point and then shows that job point.
void CPointTool::OnStore()
{
    CgPoint* point = GetPoint();
    // The enabling rule looks only at the source, so the object is tested here; it may have gone
    // since the button was enabled.
    if (!Designated() || !point)
        return;
    Pnt record = point->getPnt();
    // The new record must not refer back to the drawing or design object it was copied from.
    record.SetRef(0);
    // A drawing point is offered the name 1, while a design point is offered its own name.
    record.SetIdTxt(m_source == SourceDrawing ? QStringLiteral("1") : point->getName());
    // The proposal stands in the store dialog; the user may change it there.
    CDlgEditPnts dialog(nullptr);
    if (dialog.EditPoint(&record, kStoreFlags | CDlgEditPnts::FlagKeepIdAndCode, nullptr, nullptr, QString()) != 1)
        return;
    if (CTDSRaw* raw = mapBarsHost().RawFile())
        raw->WriteSPRecord(record);
    // The insert goes with the old source. TakeJobPoint then makes this a job point, which brings
    // the stepping buttons back in place of store.
    m_insert = nullptr;
    TakeJobPoint(record);
    LayOut();
    UpdateControls();
}

void CPointTool::OnStake()
{
    CPointBarsHost& host = pointBarsHost();
    T2* driver = host.Driver();
    if (driver && driver->IsLaserLayoutMode()) {
        // Cancelling the menu returns before the sketch is cleared, so the bar and its marker stay
        // as they were.
        if (host.ShowStakingMenu() == 0)
            return;
    } else {
        host.ResetPointStakeMode();
    }
    ClearSketchForHandOver();
    host.StakePoint(m_record);
}

void CPointTool::OnSeed()
{
    CgPoint* point = GetPoint();
    if (!point)
        return;
    // The receiver needs a geodetic position, so a point without one only brings up a notice
    // naming it.
    if (point->HasGeodetic() != 1) {
        CPrompt notice(CLoadStr(TextSeedTitle), this);
        notice.ShowNotice(CLoadStr(TextNoGeodetic1) + point->getName() + CLoadStr(TextNoGeodetic2), QString(),
                          QString(), 594, 628);
        return;
    }
    // The bar closes only once a seed has been handed over; if the chooser is left without one it
    // stays open on the same point.
    if (pointBarsHost().SeedGnss(point))
        Close();
}
