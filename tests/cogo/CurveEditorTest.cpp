// The curve calculator in the running program, driven through its combo and
// grid as a user does: solve modes and their rows, every mode against the
// closed form of one curve, map picks, typed and unknown point names, the
// stores of the end and centre points, and what an owner hears on OK and
// Cancel.

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "CogoFixture.h"
#include "cogo/CogoHost.h"
#include "cogo/CurveEditor.h"
#include "design/CurveQV.h"
#include "job/editpoints/DlgEditPnts.h"
#include "platform/graphics/Kit.h"
#include "platform/mfc/ModalScript.h"
#include "stakeout/StkManager.h"
#include "tools/lx/Center.h"
#include "tools/lx/End.h"
#include "tools/lx/PI.h"
#include "tools/lx/Start.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCModel.h"
#include "tools/controls/GridCell.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using R = CCurveEditor::Row;
constexpr double kPi = std::numbers::pi;

// The curve every mode solves: R 100, delta 60, clockwise from (1000, 2000)
// at azimuth 30.
constexpr double kR = 100.0;
constexpr double kDelta = 60.0;
constexpr double kE = 1000.0, kN = 2000.0, kDir = 30.0;
const double kLength = kR * kDelta * kPi / 180.0;
const double kChord = 2.0 * kR * std::sin(kDelta / 2.0 * kPi / 180.0);
const double kDegree1 = 100.0 / kR * 180.0 / kPi;
const double kDegree2 = 2.0 * std::asin(50.0 / kR) * 180.0 / kPi;
const double kCentreE = kE + kR * std::sin((kDir + 90.0) * kPi / 180.0);
const double kCentreN = kN + kR * std::cos((kDir + 90.0) * kPi / 180.0);
const double kEndE = kCentreE + kR * std::sin((kDir + 90.0 + 180.0 + kDelta) * kPi / 180.0);
const double kEndN = kCentreN + kR * std::cos((kDir + 90.0 + 180.0 + kDelta) * kPi / 180.0);
const double kTangent = kR * std::tan(kDelta / 2.0 * kPi / 180.0);

QString num(double v) { return QString::number(v, 'f', 9); }

// The program's host with the main window's pick recorded and answered by
// the test; everything else goes to the program.
class PickingHost : public CCogoHost
{
public:
    explicit PickingHost(CCogoHost* base) : m_base(base) {}
    CSurveyUtility* Units() override { return m_base->Units(); }
    NDCModel* Model() override { return m_base->Model(); }
    NDCView* View() override { return m_base->View(); }
    void PostShowMainMenu() override { ++mainMenus; }
    CCurveEditor* CurveEditor() override { return m_base->CurveEditor(); }
    int StorePoint(Pnt& point, int flags, const QString& title) override { return m_base->StorePoint(point, flags, title); }
    int EnterSelectPoint(int on, const QString& prompt, std::function<int(int, const Pnt*)> done) override
    {
        picks.emplace_back(on, prompt);
        if (on)
            pending = std::move(done);
        return 1;
    }
    int Pick(const Pnt* p, int code = 2382) { return pending ? pending(code, p) : -1; }

    std::vector<std::pair<int, QString>> picks;
    std::function<int(int, const Pnt*)> pending;
    int mainMenus = 0;

private:
    CCogoHost* m_base;
};

class FakeOwner : public CCurveEditorOwner
{
public:
    void ShowOwner() override { ++shown; }
    void OnElementChanged(Object* element, double change, int changed) override
    {
        calls.push_back({element, change, changed});
    }
    struct Call
    {
        Object* element;
        double change;
        int changed;
    };
    std::vector<Call> calls;
    int shown = 0;
};

class CurveCalculator : public CogoApp
{
protected:
    void SetUp() override
    {
        CogoApp::SetUp();
        Units()->SetUnitLen(UL_Metre);
        Units()->SetPrecLen(3);
        Units()->SetUnitAng(UA_DecDeg);
        Units()->SetPrecAng(6);
        program = &cogoHost();
        picking = std::make_unique<PickingHost>(program);
        setCogoHost(picking.get());
        editor = picking->CurveEditor();
        ASSERT_NE(editor, nullptr);
        // The markers' pictures, which the test's program folder lacks.
        app->GetNdcModel()->SetBitmapLoader([](int) {
            QImage img(2, 2, QImage::Format_RGB888);
            img.fill(Qt::red);
            return img;
        });
    }
    void TearDown() override
    {
        if (editor)
            editor->HideModeless();
        // The program's own host again, so that it goes with the program.
        setCogoHost(program);
        picking.reset();
        CogoApp::TearDown();
    }

    // Standalone, as the menu opens it.
    void OpenStandalone()
    {
        app->GetStakeManager()->ShowCurveEditor();
        ASSERT_TRUE(editor->IsWindowVisible());
    }
    // As the grid hands over the end of a cell edit.
    void Type(int row, const QString& text) { editor->Grid().CommitEdit(row, 1, text, -1); }
    void Tap(int row, int col) { editor->Grid().OnViewClicked(row, col, false); }
    void ChooseMode(unsigned mask)
    {
        editor->Combo().SelectByData(int(mask), 1);
        ASSERT_EQ(editor->Combo().GetSelData(), int(mask));
        editor->WindowProc(WM_COMMAND, MAKELONG(WORD(CCurveEditor::IdCombo), CBN_SELCHANGE), 0);
    }
    void TypeStart()
    {
        Type(R::RowStartNorth, num(kN));
        Type(R::RowStartEast, num(kE));
        Type(R::RowDirStart, num(kDir));
    }
    // Every message box of a run, by its text.
    void QueueNotice(QStringList* seen)
    {
        ModalScript::QueueAnswer([seen](CDialog* d, const QString& text) {
            auto* p = dynamic_cast<CPrompt*>(d);
            *seen << (p ? p->GetMessage() : text);
            return IDOK;
        });
    }
    void ExpectTheCurve(const char* what)
    {
        SCOPED_TRACE(what);
        const CurveQV* w = editor->GetWorking();
        ASSERT_NE(w, nullptr);
        EXPECT_NEAR(w->getRadius(), kR, 1e-6);
        EXPECT_NEAR(w->getDelta(), kDelta, 1e-6);
        EXPECT_NEAR(w->getLength(), kLength, 1e-6);
        EXPECT_NEAR(w->getChord(), kChord, 1e-6);
        EXPECT_NEAR(w->getTangent(), kTangent, 1e-6);
        EXPECT_NEAR(w->degree1, kDegree1, 1e-6);
        EXPECT_NEAR(w->degree2, kDegree2, 1e-6);
        EXPECT_NEAR(w->getDirEnd(), kDir + kDelta, 1e-6);
        EXPECT_NEAR(w->getCenter()->getEasting(), kCentreE, 1e-6);
        EXPECT_NEAR(w->getCenter()->getNorthing(), kCentreN, 1e-6);
        EXPECT_NEAR(w->getEnd()->getEasting(), kEndE, 1e-6);
        EXPECT_NEAR(w->getEnd()->getNorthing(), kEndN, 1e-6);
        EXPECT_EQ(editor->RowText(R::RowEndNorth), Length(kEndN));
        EXPECT_EQ(editor->RowText(R::RowRadius), Length(kR));
    }
    size_t Markers(int kind, int bitmap)
    {
        NDCModel* model = app->GetNdcModel();
        const QString seg = hk::ShowSegment(model->GetSceneKey()) + QStringLiteral("/workarea/markers/%1/%2").arg(kind).arg(bitmap);
        return hk::SegmentExists(seg) ? hk::FindContents(seg, "image").size() : size_t(0);
    }
    // The sketch's lines from the centre.
    size_t ConstructionLines()
    {
        NDCModel* model = app->GetNdcModel();
        const QString seg = hk::ShowSegment(model->GetSceneKey()) + QStringLiteral("/workarea/constructionlines/98");
        return hk::SegmentExists(seg) ? hk::FindContents(seg, "line").size() : size_t(0);
    }

    CCogoHost* program = nullptr;
    std::unique_ptr<PickingHost> picking;
    CCurveEditor* editor = nullptr;
};

} // namespace

TEST_F(CurveCalculator, StandaloneOpensAFreshCurveWithItsStoreButtons)
{
    OpenStandalone();
    EXPECT_EQ(editor->GetOwner(), nullptr);
    EXPECT_EQ(editor->GetTitle(), CLoadStr(CCurveEditor::TextStandaloneTitle));
    EXPECT_EQ(editor->GetButtonLayout(), 3);
    EXPECT_EQ(editor->Grid().GetRowCount(), int(R::RowCount));
    EXPECT_EQ(editor->Combo().GetCount(), CCurveEditor::ModeCount);
    for (int i = 0; i < CCurveEditor::ModeCount; ++i) {
        EXPECT_EQ(int(editor->Combo().GetItemData(i)), int(CCurveEditor::kModeMasks[i])) << i;
        EXPECT_EQ(editor->Combo().GetLBText(i), CLoadStr(CCurveEditor::TextFirstMode + i)) << i;
    }
    EXPECT_EQ(CCurveEditor::kModeMasks[11], 15u);
    EXPECT_EQ(editor->Combo().GetSelData(), 2105);
    EXPECT_TRUE(editor->StartName().isEmpty());
    EXPECT_EQ(editor->RowText(R::RowRadius), Length(0.0));
    EXPECT_EQ(editor->Grid().GetItemText(R::RowRotation, 1), CLoadStr(CCurveEditor::TextClockwise));
    for (int row : {R::RowCentreName, R::RowStartName, R::RowEndName})
        EXPECT_EQ(editor->Grid().GetItemImage(row, 0), CCurveEditor::ImagePick) << row;
    // No PI yet: its rows are empty.
    for (int row : {R::RowPIStation, R::RowPINorth, R::RowPIEast})
        EXPECT_TRUE(editor->RowText(row).isEmpty()) << row;
}

// Which rows each mode opens: by the mask's bits, the start direction always,
// the chord direction and the derived values never, the start point only
// without an owner.
TEST_F(CurveCalculator, RowsFollowTheModesMaskAndTheOwner)
{
    OpenStandalone();
    const quint32 rowBit[R::RowCount] = {8, 32, 16, 64, 128, 1024, 256, 512, 0, 2, 2, 2, 0, 0, 0, 0, 0, 4, 0, 4, 4};
    for (unsigned mask : CCurveEditor::kModeMasks) {
        SCOPED_TRACE(mask);
        ChooseMode(mask);
        for (int row = 0; row < R::RowCount; ++row) {
            bool want = row < 21 && rowBit[row] != 0 && (mask & rowBit[row]) != 0;
            if (row == R::RowDirStart || row == R::RowStartName || row == R::RowStartNorth || row == R::RowStartEast)
                want = true;
            EXPECT_EQ(editor->IsRowEditable(row), want) << row;
        }
    }
    // Mode 12 (three points) as the user sees it.
    ChooseMode(15);
    for (int row : {9, 10, 11, 17, 19, 20, 16})
        EXPECT_TRUE(editor->IsRowEditable(row)) << row;
    for (int row : {1, 2, 3, 4, 5, 6, 7})
        EXPECT_FALSE(editor->IsRowEditable(row)) << row;

    // A mask that no mode has leaves the combo where it was; the rows
    // still follow the bits.
    editor->GetWorking()->givenMask = 16 | 1 | 8 | 2048 | 64 | 4;
    Type(R::RowLength, QString());
    EXPECT_EQ(editor->Combo().GetSelData(), 15);
    EXPECT_TRUE(editor->IsRowEditable(R::RowChord));
    EXPECT_TRUE(editor->IsRowEditable(R::RowEndNorth));
    EXPECT_FALSE(editor->IsRowEditable(R::RowCentreNorth));

    // With an owner the start rows close.
    FakeOwner owner;
    CurveQV element;
    element.Init();
    editor->SetCurve(&element, &owner);
    EXPECT_EQ(editor->GetButtonLayout(), 1);
    EXPECT_EQ(editor->GetTitle(), CLoadStr(CCurveEditor::TextOwnerTitle));
    for (int row : {R::RowStartName, R::RowStartNorth, R::RowStartEast, R::RowStartStation})
        EXPECT_FALSE(editor->IsRowEditable(row)) << row;
    EXPECT_TRUE(editor->IsRowEditable(R::RowDirStart));
    editor->OnCancel();
}

// Each mode gets its two values typed through the grid, and the one curve
// comes out; then, keeping the values, every other mode gives it again.
TEST_F(CurveCalculator, EveryModeSolvesTheClosedForm)
{
    struct Case
    {
        unsigned mask;
        std::vector<std::pair<int, double>> typed;
    };
    const Case cases[] = {
        {3097, {{R::RowRadius, kR}, {R::RowDelta, kDelta}}},
        {2137, {{R::RowChord, kChord}, {R::RowRadius, kR}}},
        {2105, {{R::RowLength, kLength}, {R::RowRadius, kR}}},
        {3337, {{R::RowDegree1, kDegree1}, {R::RowDelta, kDelta}}},
        {2377, {{R::RowDegree1, kDegree1}, {R::RowChord, kChord}}},
        {2345, {{R::RowDegree1, kDegree1}, {R::RowLength, kLength}}},
        {3593, {{R::RowDegree2, kDegree2}, {R::RowDelta, kDelta}}},
        {2633, {{R::RowDegree2, kDegree2}, {R::RowChord, kChord}}},
        {2601, {{R::RowDegree2, kDegree2}, {R::RowLength, kLength}}},
        {3145, {{R::RowChord, kChord}, {R::RowDelta, kDelta}}},
        {3113, {{R::RowLength, kLength}, {R::RowDelta, kDelta}}},
        {15,
         {{R::RowCentreNorth, kCentreN}, {R::RowCentreEast, kCentreE}, {R::RowEndNorth, kEndN}, {R::RowEndEast, kEndE}}},
        {3083, {{R::RowCentreNorth, kCentreN}, {R::RowCentreEast, kCentreE}, {R::RowDelta, kDelta}}},
        {2123, {{R::RowCentreNorth, kCentreN}, {R::RowCentreEast, kCentreE}, {R::RowChord, kChord}}},
        {2091, {{R::RowCentreNorth, kCentreN}, {R::RowCentreEast, kCentreE}, {R::RowLength, kLength}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        OpenStandalone();
        ChooseMode(c.mask);
        TypeStart();
        // Nothing solves before the mode's values are in, and no notice
        // comes (an unanswered one fails the test).
        for (const auto& [row, v] : c.typed)
            Type(row, num(v));
        ExpectTheCurve("typed");
        EXPECT_EQ(editor->RowText(R::RowEndStation), Units()->FormatLength(kLength, 1, 0, 0, -1));
        EXPECT_EQ(editor->RowText(R::RowPIStation), Units()->FormatLength(kTangent, 1, 0, 0, -1));
        EXPECT_EQ(Markers(7, 1443), 1u);
        EXPECT_EQ(Markers(8, 1445), 1u);
        EXPECT_EQ(ConstructionLines(), 2u);
    }
    for (unsigned mask : CCurveEditor::kModeMasks) {
        ChooseMode(mask);
        ExpectTheCurve(std::to_string(mask).c_str());
    }
}

TEST_F(CurveCalculator, RotationCellAndRadiusZero)
{
    OpenStandalone();
    TypeStart();
    Type(R::RowLength, num(kLength));
    // Radius 0: nothing to solve, no notice, no solver: the end stays put.
    Type(R::RowRadius, "0");
    EXPECT_FALSE(editor->GetWorking()->getEnd()->hasPosition());
    Type(R::RowRadius, num(kR));
    ExpectTheCurve("clockwise");
    auto* rot = dynamic_cast<CGridCellCombo*>(editor->Grid().GetCell(R::RowRotation, 1));
    ASSERT_NE(rot, nullptr);
    EXPECT_EQ(rot->GetOptions(), QStringList({"Clockwise", "Counter-clockwise"}));
    EXPECT_EQ(rot->GetStyle(), DWORD(CBS_DROPDOWNLIST));
    Type(R::RowRotation, "Counter-clockwise");
    EXPECT_EQ(editor->GetWorking()->getRotCode(), 2);
    EXPECT_EQ(editor->Grid().GetItemText(R::RowRotation, 1), "Counter-clockwise");
    // Counter-clockwise: the centre lies left of the start direction.
    EXPECT_NEAR(editor->GetWorking()->getCenter()->getEasting(), kE + kR * std::sin((kDir - 90.0) * kPi / 180.0), 1e-6);
    Type(R::RowRotation, "CLOCKWISE");
    EXPECT_EQ(editor->GetWorking()->getRotCode(), 1);
    Type(R::RowRotation, "anything else");
    EXPECT_EQ(editor->GetWorking()->getRotCode(), 2);
}

// A curve the values cannot make: the notice, and the grid and the sketch
// keep what they showed. Unreadable texts are reported by the parser and
// change nothing.
TEST_F(CurveCalculator, UnsolvableAndUnreadableValuesKeepTheCurve)
{
    OpenStandalone();
    TypeStart();
    Type(R::RowLength, num(kLength));
    Type(R::RowRadius, num(kR));
    ChooseMode(2137);
    QStringList seen;
    QueueNotice(&seen);
    Type(R::RowChord, "250"); // longer than the diameter
    EXPECT_EQ(seen, QStringList({CLoadStr(CCurveEditor::TextUnsolved)}));
    EXPECT_EQ(editor->RowText(R::RowEndNorth), Length(kEndN));
    EXPECT_EQ(Markers(8, 1445), 1u);
    Type(R::RowChord, num(kChord));

    QStringList told;
    Units()->SetMessageHook([&told](const UnitsMessage& m) { told << m.title; });
    for (int row : {R::RowRadius, R::RowChord, R::RowDirStart, R::RowStartNorth})
        Type(row, "x1y");
    Units()->SetMessageHook(nullptr);
    EXPECT_EQ(told, QStringList({CLoadStr(15594), CLoadStr(15594), CLoadStr(15595), CLoadStr(15594)}));
    ExpectTheCurve("after unreadable texts");
}

// Points by job name, by typed coordinates and by a map pick.
TEST_F(CurveCalculator, PointRowsByNameCoordinatesAndPick)
{
    Point("PC1", kE, kN);
    Point("CC1", kCentreE, kCentreN);
    Point("PT1", kEndE, kEndN);
    OpenStandalone();
    ChooseMode(15);
    Type(R::RowStartName, "PC1");
    EXPECT_EQ(editor->StartName(), "PC1");
    Type(R::RowCentreName, "CC1");
    // An unknown name: the notice names it and the coordinates stay.
    QStringList seen;
    QueueNotice(&seen);
    Type(R::RowEndName, "NOPE");
    EXPECT_EQ(seen, QStringList({"Point NOPE is not in the job."}));
    EXPECT_TRUE(editor->EndName().isEmpty());
    EXPECT_FALSE(editor->GetWorking()->getEnd()->hasPosition());
    // The end picked on the map.
    Tap(R::RowEndName, 0);
    ASSERT_EQ(picking->picks.size(), 1u);
    EXPECT_EQ(picking->picks[0], std::make_pair(1, CLoadStr(CCurveEditor::TextPickEnd)));
    EXPECT_FALSE(editor->IsWindowVisible());
    Pnt picked("PT1", kEndE, kEndN, NOVALUE);
    picking->Pick(&picked);
    EXPECT_EQ(picking->picks.back().first, 0);
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(editor->EndName(), "PT1");
    Type(R::RowDirStart, num(kDir));
    ExpectTheCurve("three points");
    // Typed coordinates are no longer the job point.
    Type(R::RowEndEast, num(kEndE));
    EXPECT_TRUE(editor->EndName().isEmpty());
    EXPECT_EQ(editor->StartName(), "PC1");
    // A pick given up, and a pick on a row that is read-only, change nothing.
    Tap(R::RowCentreName, 0);
    picking->Pick(nullptr, 2472);
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(editor->CentreName(), "CC1");
    ChooseMode(3097);
    const size_t picks = picking->picks.size();
    Tap(R::RowCentreName, 0);
    EXPECT_EQ(picking->picks.size(), picks);
}

// OK stores the end, the middle button the centre, each through the store
// dialog with the next name; the calculator stays open. Cancel goes back to
// the main menu.
TEST_F(CurveCalculator, StandaloneStoresTheEndAndTheCentre)
{
    OpenStandalone();
    TypeStart();
    Type(R::RowLength, num(kLength));
    Type(R::RowRadius, num(kR));
    std::vector<int> flags;
    auto store = [&](const char* name) {
        ModalScript::QueueAnswer([name](CDialog* d, const QString&) {
            auto* edit = dynamic_cast<CDlgEditPnts*>(d);
            if (!edit)
                return IDCANCEL;
            edit->PointIdEdit().SetWindowText(name);
            return IDOK;
        });
    };
    store("END1");
    editor->WindowProc(WM_COMMAND, IDOK, 0);
    store("CTR1");
    editor->WindowProc(WM_COMMAND, CCurveEditor::IdStoreCentre, 0);
    EXPECT_TRUE(editor->IsWindowVisible());
    CgPoint* end = doc->GetPoints()->FindPoint("END1");
    CgPoint* centre = doc->GetPoints()->FindPoint("CTR1");
    ASSERT_NE(end, nullptr);
    ASSERT_NE(centre, nullptr);
    EXPECT_NEAR(end->getEasting(), kEndE, 1e-6);
    EXPECT_NEAR(end->getNorthing(), kEndN, 1e-6);
    EXPECT_NEAR(centre->getEasting(), kCentreE, 1e-6);
    EXPECT_NEAR(centre->getNorthing(), kCentreN, 1e-6);
    // A store cancelled stores nothing.
    const int before = doc->GetPoints()->GetPointCount();
    ModalScript::QueueAnswer(IDCANCEL);
    editor->WindowProc(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), before);
    editor->WindowProc(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_EQ(picking->mainMenus, 1);
    EXPECT_EQ(Markers(7, 1443), 0u);
    EXPECT_EQ(ConstructionLines(), 0u);
}

// With an owner, OK copies the working curve and reports no turn; Cancel
// leaves the element as it was and reports no turn either, even after the
// start direction was edited.
TEST_F(CurveCalculator, OwnerHearsNoTurnAfterOkOrCancel)
{
    CurveQV element;
    element.Init();
    element.getStart()->setEasting(kE);
    element.getStart()->setNorthing(kN);
    element.setDirStart(kDir);
    element.setRadius(50.0);
    element.setLength(20.0);
    ASSERT_EQ(element.CalcCurv(), 1);
    const CurveQV original(element);
    FakeOwner owner;
    struct Case
    {
        const char* name;
        UINT button;
    };
    for (const Case& c : {Case{"cancel", UINT(IDCANCEL)}, Case{"ok", UINT(IDOK)}}) {
        SCOPED_TRACE(c.name);
        editor->ShowModeless(1);
        editor->SetCurve(&element, &owner);
        Type(R::RowDirStart, "75");
        Type(R::RowRadius, num(kR));
        owner.calls.clear();
        editor->WindowProc(WM_COMMAND, c.button, 0);
        ASSERT_EQ(owner.calls.size(), 1u);
        EXPECT_EQ(owner.calls[0].element, &element);
        EXPECT_EQ(owner.calls[0].change, 0.0);
        EXPECT_EQ(owner.calls[0].changed, 0);
        EXPECT_FALSE(editor->IsWindowVisible());
        if (c.button == IDCANCEL) {
            EXPECT_EQ(element.getDirStart(), original.getDirStart());
            EXPECT_EQ(element.getRadius(), original.getRadius());
        } else {
            EXPECT_NEAR(element.getDirStart(), 75.0, 1e-9);
            EXPECT_NEAR(element.getRadius(), kR, 1e-9);
        }
    }
    EXPECT_EQ(owner.shown, 2);
    EXPECT_EQ(picking->mainMenus, 0);
}
