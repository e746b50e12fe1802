/*
 * Lets the user settle on one point and hands it to the callback given to Start, or leaves it for
 * the frame to collect. A typed name, a point list choice and a newly keyed point go through
 * m_pointName into Refresh, which looks the name up, while a map tap sets m_point itself before
 * refreshing. Refresh then redraws the sketch marker, the coordinate texts and the state of OK.
 * Accept and Cancel both undo the colour mode, sketch and prompt set up since Start before they
 * report. Start has to run first, because it creates the controls on first use.
 */
#include "view/toolbars/SelectPointToolbar.h"
#include "view/toolbars/MapViewBars.h"

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "design/CgPointsQV.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "tools/HiDpi.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "tools/lx/Start.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCPickOperators.h"
#include "view/NDCView.h"
#include "view/toolbars/MapBarsHost.h"

#include <QWidget>

namespace {

const QString kSketch = QStringLiteral("selectpointtoolbar");
constexpr int kBaseHeight = 104;
constexpr int kMaxWidth = 400;
constexpr int kRowHeight = 32;
constexpr int kNameCaptionW = 44, kNameFieldW = 96, kFieldH = 22;
constexpr int kLabelW = 28, kLabelH = 16;
constexpr int kAcceptSound = 6;

using baraccess::Scaled;

IFrameMapView* MapView()
{
    return mapBarsHost().MapView();
}

void Prompt(const QString& text)
{
    if (IFrameMapView* map = MapView())
        map->SetPromptText(text, 0);
}

} // namespace

CSelectPointToolbar::CSelectPointToolbar(DockEdge edge) : CXGToolbar(FrameBar::SelectPoint, edge) {}

CSelectPointToolbar::~CSelectPointToolbar()
{
    // The controls' widgets go with the bar's own.
    m_ok.reset();
    m_list.reset();
    m_new.reset();
    m_cancel.reset();
}

// Equal width and height count as not landscape, as does a missing application or screen object. A
// 480 by 800 screen gives false, an 800 by 480 one true.
bool CSelectPointToolbar::IsLandscape()
{
    const CHiDpi* hiDpi = QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
    return hiDpi && hiDpi->GetScreenWidth() > hiDpi->GetScreenHeight();
}

BOOL CSelectPointToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdOk, [this] { Accept(); });
    MapCommand(IdCancel, [this] { Cancel(); });
    MapCommand(IdList, [this] { OnPointList(); });
    MapCommand(IdNew, [this] { OnNewPoint(); });
    // Start does not reset this choice, so it carries over from one point request to the next.
    MapCommand(IdAutoAccept, [this] { m_autoAccept = m_auto && m_auto->GetCheck() ? 1 : 0; });
    // OK follows m_point alone. UpdateControls runs these handlers after each refresh, so the
    // button changes as soon as a typed name starts or stops matching a point.
    MapUpdateCommand(IdOk, [this](CCmdUI* ui) { ui->Enable(m_point != nullptr); });
    for (UINT id : {UINT(IdList), UINT(IdNew), UINT(IdCancel)})
        MapUpdateCommand(id, [](CCmdUI* ui) { ui->Enable(TRUE); });
    return TRUE;
}

int CSelectPointToolbar::Thickness() const
{
    return Scaled(kBaseHeight);
}

// Runs once, from the first Start. Controls are created with empty rectangles and get their real
// places from LayOut at the end.
void CSelectPointToolbar::CreateControls()
{
    const bool landscape = IsLandscape();
    auto label = [this](std::unique_ptr<CStatic>& c, UINT id, const QString& text) {
        c = std::make_unique<CStatic>();
        c->Create(this, CRect(), id);
        c->SetWindowText(text);
        AddControl(id, c.get());
        c->ShowWindow(SW_SHOW);
    };
    label(m_nameCaption, IdNameCaption, CLoadStr(TextNameCaption));
    label(m_codeCaption, IdCodeCaption, CLoadStr(TextCodeCaption));
    const UINT labels[3] = {IdLabel0, IdLabel1, IdLabel2};
    // The code text is the fourth value, so index 3 of m_value and m_values is the code and 0 to 2
    // are the coordinates.
    const UINT values[4] = {IdValue0, IdValue1, IdValue2, IdCode};
    for (int i = 0; i < 3; ++i)
        label(m_label[i], labels[i], QString());
    for (int i = 0; i < 4; ++i)
        label(m_value[i], values[i], QString());

    m_name = std::make_unique<CEditEx>();
    m_name->Create(this, CRect(), IdName);
    m_name->Init(CEditEx::StyleLimit256, this);
    AddControl(IdName, m_name.get());
    m_name->ShowWindow(SW_SHOW);

    m_auto = std::make_unique<CCheckBox>();
    m_auto->Create(this, CRect(), IdAutoAccept);
    m_auto->SetWindowText(CLoadStr(TextAutoAccept));
    AddControl(IdAutoAccept, m_auto.get());
    m_auto->SetCheck(m_autoAccept);
    m_auto->ShowWindow(SW_SHOW);

    struct Spec
    {
        // A reference to the bar's own member, so the loop below fills m_ok, m_list, m_new and
        // m_cancel directly.
        std::unique_ptr<CBtn>& button;
        UINT id;
        int text;
        int image;
    };
    const Spec buttons[] = {
        {m_ok, IdOk, TextOk, 594}, {m_list, IdList, TextList, 394},
        {m_new, IdNew, TextNew, 3055}, {m_cancel, IdCancel, TextCancel, 595},
    };
    for (const Spec& s : buttons) {
        s.button = std::make_unique<CBtn>();
        s.button->AddButton(this, s.id, 0, CRect(), landscape ? s.image : 0, CLoadStr(s.text), 0, 32, 1);
        s.button->SetWindowText(CLoadStr(s.text));
        s.button->EnableLargeFont(TRUE);
        if (s.id == IdOk)
            s.button->SetDisabledImage(landscape ? 628 : 0);
        AddControl(s.id, s.button.get());
        s.button->ShowWindow(SW_SHOW);
    }
    m_controlsCreated = true;
    LayOut();
}

void CSelectPointToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    // A size message can come before the first Start, when LayOut would dereference null control
    // pointers.
    if (m_controlsCreated)
        LayOut();
}

void CSelectPointToolbar::LayOut()
{
    const CRect client = GetClientRect();
    const int width = std::min(client.Width(), Scaled(kMaxWidth));
    // Four columns with a one pixel gap. With a width of 400 and no scaling, column is 99, the
    // buttons start at 0, 100, 200 and 300, and Cancel takes what is left: 400 - 1 - 300 = 99.
    const int column = width / 4 - 1;
    const int rowTop = client.Height() - Scaled(1) - Scaled(kRowHeight);
    const int rowH = Scaled(kRowHeight);
    m_ok->MoveWindow(0, rowTop, column, rowH);
    m_list->MoveWindow(column + 1, rowTop, column, rowH);
    m_new->MoveWindow(2 * (column + 1), rowTop, column, rowH);
    m_cancel->MoveWindow(3 * (column + 1), rowTop, width - Scaled(1) - 3 * (column + 1), rowH);

    const int captionX = Scaled(2), captionY = Scaled(2);
    m_nameCaption->MoveWindow(captionX, captionY, Scaled(kNameCaptionW), Scaled(kLabelH));
    const int nameX = captionX + Scaled(kNameCaptionW) + Scaled(4);
    m_name->MoveWindow(nameX, captionY, Scaled(kNameFieldW), Scaled(kFieldH));
    const int labelX = nameX + Scaled(kNameFieldW) + Scaled(2);
    const int valueX = labelX + Scaled(kLabelW) + Scaled(2);
    // The value texts use the full client width, not the capped button width, and never shrink
    // below 20 scaled units on a narrow bar.
    const int valueW = std::max(Scaled(20), client.Width() - valueX - Scaled(2));
    CStatic* labels[4] = {m_label[0].get(), m_label[1].get(), m_label[2].get(), m_codeCaption.get()};
    for (int i = 0; i < 4; ++i) {
        // Unscaled, the four rows start at 1, 18, 35 and 52. The last ends at 68, just above the
        // button row, which starts at 71 in a client area 104 high.
        const int y = Scaled(1) + i * (Scaled(kLabelH) + Scaled(1));
        labels[i]->MoveWindow(labelX, y, Scaled(kLabelW), Scaled(kLabelH));
        m_value[i]->MoveWindow(valueX, y, valueW, Scaled(kLabelH));
    }
    m_auto->MoveWindow(Scaled(5), Scaled(30), Scaled(kNameCaptionW + kNameFieldW), Scaled(kFieldH));
}

LRESULT CSelectPointToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every command from the name field ends here, but just a text change or loss of focus
    // triggers a new lookup. Changes that UpdateControls makes itself are skipped through
    // m_refreshing, otherwise they would start another refresh.
    if (message == WM_COMMAND && LOWORD(wParam) == IdName) {
        if ((HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == EN_KILLFOCUS) && !m_refreshing) {
            ReadName();
            Refresh();
        }
        return 0;
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

void CSelectPointToolbar::ReadName()
{
    if (m_name)
        m_pointName = m_name->GetWindowText().trimmed();
}

void CSelectPointToolbar::Start(const QString& title, const QString& defaultName, Callback callback, int storeFlag,
                                int pickerMode)
{
    Prompt(title);
    m_storeFlag = storeFlag;
    m_title = title;
    m_defaultName = defaultName;
    m_pointName = defaultName;
    m_callback = std::move(callback);
    m_pickerMode = pickerMode;
    // Dropping the earlier point forces Refresh to look the default name up. Otherwise a point
    // left from the last request would be kept if it had the same name.
    m_point = nullptr;
    CXGToolbar::StartBar();
    if (!m_controlsCreated)
        CreateControls();
    SaveColourState();
    Refresh();
    if (m_name)
        m_name->SetFocus();
    if (QWidget* w = GetWidget())
        w->raise();
}

void CSelectPointToolbar::SaveColourState()
{
    // The value returned by the switch is kept and passed back by RestoreColourState when the
    // choice ends.
    m_savedColourState = SwitchModelColourMode(1);
}

void CSelectPointToolbar::RestoreColourState()
{
    SwitchModelColourMode(m_savedColourState);
}

void CSelectPointToolbar::Refresh()
{
    CSurveyUtility* units = mapBarsHost().Units();
    for (int i = 0; i < 3; ++i)
        m_labels[i] = units ? units->GetCoordLabel(i) : QString();
    // The chosen point keeps itself while its name stands (a design or
    // drawing point is not in the store); any other name is looked up.
    if (!m_point || !IsLiveObject(m_point) || m_point->getName() != m_pointName) {
        CgPoint* found = nullptr;
        // An empty name, missing units or a failed lookup all leave m_point null, which clears the
        // texts and disables OK. With point 7 chosen, typing 71 no longer matches its name, so 71
        // is looked up afresh.
        m_point = units && !m_pointName.isEmpty() && units->ResolvePoint(m_pointName, &found, 0) ? found : nullptr;
    }
    if (m_point && units) {
        DrawSketch(m_point);
        // The coordinates must be set first, since the loop below reads them back one by one as
        // display texts.
        units->SetCoordValue(m_point->getPnt());
        for (int i = 0; i < 3; ++i)
            m_values[i] = units->GetCoordValue(i);
        m_values[3] = m_point->getCode();
    } else {
        DrawSketch(nullptr);
        for (QString& v : m_values)
            v.clear();
    }
    UpdateControls();
}

void CSelectPointToolbar::UpdateControls()
{
    if (!m_controlsCreated)
        return;
    // Taken before anything changes, because the command updates further down may move the focus.
    const bool nameHadFocus = CWnd::GetFocus() == m_name.get();
    m_refreshing = true;
    for (int i = 0; i < 3; ++i)
        m_label[i]->SetWindowText(m_labels[i]);
    for (int i = 0; i < 4; ++i)
        m_value[i]->SetWindowText(m_values[i]);
    // The trimmed texts are compared so that typing is not disturbed: "12 " already equals the
    // name "12", and the field keeps its trailing space.
    if (m_name->GetWindowText().trimmed() != m_pointName)
        m_name->SetWindowText(m_pointName);
    m_refreshing = false;
    RunCommandUpdates();
    // enabling OK or disabling it may move the focus: the name field keeps it
    if (nameHadFocus && CWnd::GetFocus() != m_name.get())
        m_name->SetFocus();
}

void CSelectPointToolbar::DrawSketch(const CgPoint* point)
{
    CMapBarsHost& host = mapBarsHost();
    NDCModel* model = host.Model();
    if (!model)
        return;
    // Clearing first keeps at most one marker in the sketch. A null point therefore just removes
    // the old one.
    model->ClearSketch(kSketch);
    if (point) {
        const hk::Key segment = model->ResetSketchSegment(kSketch);
        model->InsertSketchMarkerAtCgPoint(segment, point, 1, QStringLiteral("(*)"), 4, 1, 2);
    }
    if (NDCView* view = host.View())
        view->SafeUpdate(0);
}

// Returns 0 for notices that are not a point pick, and 1 once the pick has been dealt with, even
// if it left no point chosen.
int CSelectPointToolbar::OnPickNotify(int code, const void* item, int, int kind)
{
    if (code != Notice || kind != 2)
        return 0;
    // Only a point the pick operator handed over, and only while it exists.
    auto* object = static_cast<Object*>(const_cast<void*>(item));
    // The live check has to come before dynamic_cast, which reads the object itself.
    CgPoint* picked = IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
    // A refused or cancelled storing gives null here, which also empties the name field.
    m_point = CheckPoint(picked);
    m_pointName = m_point ? m_point->getName() : QString();
    Refresh();
    if (m_point && m_autoAccept == 1) {
        Accept();
        return 1;
    }
    // the tap went to the map: typing goes on in the name field
    if (m_name)
        m_name->SetFocus();
    return 1;
}

CgPoint* CSelectPointToolbar::CheckPoint(CgPoint* point)
{
    if (!point)
        return nullptr;
    // Zero means there is nothing to ask, and the point is returned unchanged. The same happens
    // for any point unless Start was given a storeFlag of 1.
    int message = 0;
    CMapBarsHost& host = mapBarsHost();
    const Object* jobGroup = static_cast<Object*>(host.JobPointGroup());
    if (point->getKind() == NDCPickKind::DrawingItem)
        message = TextDrawingPoint;
    else if (point->getKind() == NDCPickKind::StoredPoint && point->getParent() != jobGroup)
        message = TextDesignPoint;
    if (!message || m_storeFlag != 1)
        return point;

    CPrompt ask(m_title, this);
    if (ask.AskYesNo(CLoadStr(message), 1) != 1)
        return nullptr;
    // The dialog works on this copy, and the point handed back is the stored one, not the design
    // or drawing point that was tapped.
    Pnt record = point->getPnt();
    CDlgEditPnts dialog(nullptr);
    if (dialog.EditPoint(&record, kStoreFlags, nullptr, nullptr, QString()) != 1)
        return nullptr;
    // Reached after the dialog was accepted, so a cancelled edit writes no raw record.
    if (CTDSRaw* raw = host.RawFile())
        raw->WriteSPRecord(record);
    return dialog.GetStoredPoint();
}

void CSelectPointToolbar::ClearAfterChoice()
{
    RestoreColourState();
    DrawSketch(nullptr);
    Prompt(QString());
}

void CSelectPointToolbar::Accept()
{
    if (!m_point)
        return;
    // Cleaning up before the callback keeps it from erasing a prompt or sketch that the callback
    // puts up.
    ClearAfterChoice();
    mapBarsHost().PlayAppSound(kAcceptSound);
    if (m_callback)
        m_callback(Notice, m_point);
    else
        mapBarsHost().LeaveSelectPoint();
}

int CSelectPointToolbar::Cancel()
{
    // Cleared before anyone is told, so GetChosenPoint gives null to a caller that asks after a
    // cancel.
    m_point = nullptr;
    ClearAfterChoice();
    if (m_callback)
        return m_callback(NoticeCancel, nullptr);
    mapBarsHost().LeaveSelectPoint();
    return 0;
}

void CSelectPointToolbar::OnPointList()
{
    auto* point = static_cast<CgPoint*>(mapBarsHost().RunPointPicker(m_pickerMode));
    if (!point)
        return;
    m_pointName = point->getName();
    Refresh();
    // A name that Refresh could not resolve leaves the bar open, even with automatic acceptance
    // on.
    if (m_point && m_autoAccept == 1)
        Accept();
}

void CSelectPointToolbar::OnNewPoint()
{
    Pnt record;
    CDlgEditPnts dialog(nullptr);
    if (dialog.EditPoint(&record, kStoreFlags, nullptr, nullptr, QString()) != 1)
        return;
    if (CTDSRaw* raw = mapBarsHost().RawFile())
        raw->WriteSPRecord(record);
    // The new point is taken up by its name, through the same lookup as a typed one.
    m_pointName = record.GetIdTxt();
    Refresh();
    if (m_point && m_autoAccept == 1)
        Accept();
}

QString CSelectPointToolbar::GetSelectedName() const
{
    // Typed text that matches no point is not returned; the name given to Start is used instead,
    // as it is after Cancel.
    return m_point ? m_point->getName() : m_defaultName;
}

const Pnt* CSelectPointToolbar::GetChosenPoint() const
{
    if (!m_point)
        return nullptr;
    // The caller gets a pointer into the bar, and the next call overwrites what it points to. Copy
    // the record if it is needed for longer.
    m_chosen = m_point->getPnt();
    return &m_chosen;
}
