// The tape layout dialog: three points, three distances and their sketch.

#include "stakeout/TapeDlg.h"

#include <algorithm>

#include "platform/mfc/MoreControls.h"
#include "stakeout/StakeHost.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

enum Text { TextTitle = 15097, TextAB = 15098, TextOk = 15052, TextCaptionA = 24921, TextCaptionB = 24922,
            TextCaptionC = 24923, TextCaptionAC = 24924, TextCaptionBC = 24925 };
constexpr int kOkImage = 2712, kOkDisabledImage = 3199;
constexpr int kKindPoint = 56;
constexpr unsigned kShowMainMenu = 2589;
// A field's place in this table is also its index in m_points, m_ids and m_fields, so IdC stands
// for m_points[2]. kResultIds pairs with m_results in the same way: A-B, A-C, B-C. Reordering
// either table alone would mix up points and distances.
constexpr UINT kIds[3] = {CTapeDlg::IdA, CTapeDlg::IdB, CTapeDlg::IdC};
constexpr UINT kResultIds[3] = {CTapeDlg::IdAB, CTapeDlg::IdAC, CTapeDlg::IdBC};

NDCView* mapView()
{
    return QVGetBaseApp() ? QVGetBaseApp()->GetHoopsView() : nullptr;
}

} // namespace

// A square screen counts as portrait, and without an application object the landscape template is
// taken.
CTapeDlg::CTapeDlg(CWnd* parent)
    : CLayoutDialog(DlgBaseApp() && DlgBaseApp()->GetScreenWidth() <= DlgBaseApp()->GetScreenHeight()
                        ? TemplatePortrait
                        : TemplateLandscape,
                    parent)
{
}

CTapeDlg::~CTapeDlg() = default;

// The points and their texts outlive hiding, so recomputing here brings back the distances and the
// sketch that OnCancel erased.
bool CTapeDlg::Show()
{
    if (!ShowModeless(1))
        return false;
    Recompute();
    return true;
}

BOOL CTapeDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("Tape Layout.htm"));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextOk), kOkImage, kOkDisabledImage);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    CXGDialog::OnInitDialog();
    const int captions[3] = {TextCaptionA, TextCaptionB, TextCaptionC};
    for (int i = 0; i < 3; ++i) {
        m_captions[i].Create(this, CRect(), UINT(-1));
        m_captions[i].SetWindowText(CLoadStr(captions[i]));
        m_fields[i].Create(this, CRect(), kIds[i]);
        m_fields[i].Init(UINT(kKindPoint), this);
        // m_ids belongs to the dialog object and not to the window, so a window created again
        // starts with the ids typed before.
        m_fields[i].SetWindowText(m_ids[i]);
        m_resultFields[i].Create(this, CRect(), kResultIds[i]);
    }
    // The A-B text carries its own caption; the tape distances get theirs.
    m_resultCaptions[0].Create(this, CRect(), UINT(-1));
    m_resultCaptions[0].SetWindowText(CLoadStr(TextCaptionAC));
    m_resultCaptions[1].Create(this, CRect(), UINT(-1));
    m_resultCaptions[1].SetWindowText(CLoadStr(TextCaptionBC));
    requestLayout();
    Recompute();
    return TRUE;
}

// Lays out three rows, each with a point on the left and a result on the right. With a client 300
// wide from 0 and a scale of 1, the field gets min(120, 100) = 100, results start at 4 + 70 + 4 +
// 100 + 8 = 186 and have 300 - 4 - 186 = 110 left. A-C and B-C give 40 of that to their captions.
void CTapeDlg::layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(24);
    const int caption = DlgScaleX(70);
    const int field = std::min(DlgScaleX(120), std::max(1, client.Width() / 3));
    const int x = client.left + gap;
    const int resultX = x + caption + gap + field + 2 * gap;
    const int resultCaption = DlgScaleX(40);
    const int resultW = std::max(1, client.right - gap - resultX);
    int y = client.top + GetHeaderHeight() + gap;
    for (int i = 0; i < 3; ++i) {
        m_captions[i].MoveWindow(x, y, caption, row);
        m_fields[i].MoveWindow(x + caption + gap, y, field, row);
        if (i == 0) {
            m_resultFields[i].MoveWindow(resultX, y, resultW, row);
        } else {
            m_resultCaptions[i - 1].MoveWindow(resultX, y, resultCaption, row);
            m_resultFields[i].MoveWindow(resultX + resultCaption, y, std::max(1, resultW - resultCaption), row);
        }
        y += row + gap;
    }
}

// Answers from the stored strings, not from the controls, so it works without a window. An unknown
// id gives a null string.
QString CTapeDlg::ResultText(UINT id) const
{
    for (int i = 0; i < 3; ++i)
        if (kResultIds[i] == id)
            return m_results[i];
    return QString();
}

void CTapeDlg::OnPointField(UINT id, bool focusLost)
{
    // The distance from the start of the table is the index: IdB gives 1, and an id that is not
    // found gives 3, which the next test turns away.
    const int which = int(std::find(std::begin(kIds), std::end(kIds), id) - std::begin(kIds));
    if (which >= 3)
        return;
    m_ids[which] = m_fields[which].GetWindowText().trimmed();
    CSurveyUtility* units = stakeHost().Units();
    CgPoint* found = nullptr;
    // Any failure ends in a null point: no unit service, an empty field or an id that does not
    // resolve. The old point is therefore dropped as soon as its text stops matching, and its
    // distances vanish with it.
    if (!units || m_ids[which].isEmpty() || !units->ResolvePoint(m_ids[which], &found, focusLost ? 1 : 0))
        found = nullptr;
    m_points[which] = found;
    Recompute();
}

void CTapeDlg::Recompute()
{
    CSurveyUtility* units = stakeHost().Units();
    auto length = [units](const CgPoint* a, const CgPoint* b) {
        const double d = dist(a->getPnt(), b->getPnt(), 1);
        // Without the unit service the plain number is shown with three decimals, so 12.5 reads
        // 12.500.
        return units ? units->FormatLength(d, 0, UL_Job, UL_Job, -1) : QString::number(d, 'f', 3);
    };
    // Emptied first, so that a distance whose point has gone does not stay on display.
    for (QString& r : m_results)
        r.clear();
    const CgPoint* a = m_points[0];
    const CgPoint* b = m_points[1];
    const CgPoint* c = m_points[2];
    // C counts only once A and B are both known; with just A and C all three results stay empty.
    if (a && b) {
        m_results[0] = CLoadStr(TextAB).arg(length(a, b));
        if (c) {
            m_results[1] = length(a, c);
            m_results[2] = length(b, c);
        }
    }
    // The controls may not exist yet; the strings are kept all the same for ResultText.
    for (int i = 0; i < 3; ++i)
        if (m_resultFields[i].IsCreated())
            m_resultFields[i].SetWindowText(m_results[i]);
    DrawSketch(false);
}

// Clears the whole sketch and, unless only erasing, builds it again from the current points, so
// repeated calls do not pile up markers. The view is updated in both cases, which makes an erasure
// show too.
void CTapeDlg::DrawSketch(bool eraseOnly)
{
    NDCView* view = mapView();
    NDCModel* model = view ? view->GetNdcModel() : nullptr;
    if (!model)
        return;
    const QString sketch = QString::fromLatin1(Sketch);
    model->ClearSketch(sketch);
    if (!eraseOnly) {
        const hk::Key segment = model->ResetSketchSegment(sketch);
        const QString symbol = QStringLiteral("(*)"), line = QStringLiteral("----");
        const CgPoint* a = m_points[0];
        const CgPoint* b = m_points[1];
        const CgPoint* c = m_points[2];
        // A and B are marked independently, so the first one resolved shows before there is a line
        // to draw. C gets its marker only with the full triangle.
        for (const CgPoint* p : {a, b})
            if (p)
                model->InsertSketchMarkerAtCgPoint(segment, p, 5, symbol, 4, 1, 1);
        if (a && b) {
            model->InsertStyledLineAtCgPoints(segment, a, b, 1, line, 2, 0);
            if (c) {
                model->InsertSketchMarkerAtCgPoint(segment, c, 5, symbol, 4, 1, 3);
                model->InsertStyledLineAtCgPoints(segment, a, c, 3, line, 1, 0);
                model->InsertStyledLineAtCgPoints(segment, b, c, 3, line, 1, 0);
            }
        }
    }
    view->SafeUpdate(0);
}

LRESULT CTapeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds)) {
            // Each keystroke resolves the text with the flag 0, and leaving the field does it
            // again with 1. Other notifications from these three fields are swallowed by the
            // return below.
            if (code == EN_CHANGE || code == EN_KILLFOCUS)
                OnPointField(id, code == EN_KILLFOCUS);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// Leaves the triangle in the map after the dialog is hidden, whereas OnCancel erases it. Neither
// of them forgets the points.
void CTapeDlg::OnOK()
{
    DrawSketch(false);
    HideModeless();
    stakeHost().ShowMapViewBar(this);
}

void CTapeDlg::OnCancel()
{
    DrawSketch(true);
    HideModeless();
    stakeHost().PostFrameCommand(kShowMainMenu);
}
