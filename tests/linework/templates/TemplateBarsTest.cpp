// The template bars in the running program: a template opened through the
// chooser, placed on a typed and on a picked target, its base chosen among
// its markers and stored as new job points and figures that a reopened
// project still has; the save bar's window selection, figure picks and a
// save through the chooser, a save that fails; each bar on the screen.
#include <QDir>
#include <QFile>
#include <QWidget>

#include "app/PickBarsFixture.h"
#include "app/AppFixture.h"
#include "linework/figures/CFigures.h"
#include "linework/templates/TemplateFile.h"
#include "linework/templates/TemplateToolbars.h"
#include "setup/TraverseCtrl.h"
#include "support/FileChooserScript.h"
#include "tools/SegmentPnt.h"
#include "tools/controls/EditEx.h"
#include "tools/figures/FigInfo.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using Open = CTemplateOpenToolbar;
using Save = CTemplateSaveToolbar;

// Formats one coordinate for the expected strings: three decimals, or "-" when the value is the
// no-value marker, so a point without elevation reads "5.000 10.000 -" instead of showing a huge
// negative number.
QString z(double v)
{
    return IsNoValue(v) ? QStringLiteral("-") : QString::number(v, 'f', 3);
}

// A, the base, at 10 m; P 10 m north of it at 12 m; Q 5 m east without
// elevation; a closed figure A-P-Q-A and a clockwise arc about A from P to Q.
const QByteArray kTemplate = "Points_Start\n  Point,A,0,0,10,BASE\n  Point,P,10,0,12,\n  Point,Q,0,5,-99999999.0000,\n"
                             "Points_End\n\nFigures_Start\n  Figure_Start\n    Node,A,Tangent\n    Node,P,Tangent\n"
                             "    Node,Q,Tangent\n    Node,A,Tangent\n  Figure_End\n  Figure_Start\n    Node,P,Tangent\n"
                             "    Node,A,Arc-CW\n    Node,Q,Tangent\n  Figure_End\nFigures_End\n\n";

// Fixture for both bars. Expected positions are compared as text in the order north, east,
// elevation, while Pnt is built as east, north, elevation: Pnt("T", 20, 10, 50) reads back as
// "10.000 20.000 50.000".
class TemplateBars : public PickBarsApp
{
protected:
    void SetUp() override
    {
        PickBarsApp::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for
        // here before app, frame and doc are used.
        if (HasFatalFailure())
            return;
        app->GetUtility()->SetUnitLen(UL_Metre);
        app->GetUtility()->SetPrecLen(3);
        // Fixes the first free point id, so that stored template points get the predictable names
        // 100, 101 and so on.
        app->GetTraverseCtrl()->SetNextPointId(QStringLiteral("100"), 0, 0);
        folder = app->GetProjectFolder();
        ASSERT_FALSE(folder.isEmpty());
        // T, at east 20 and north 10 with elevation 50, is the target in most placements and also
        // the first point of JobFigure.
        JobPoint(Pnt("T", 20, 10, 50));
        // The frame hands out the bars by their slot; the cast yields null if another type sits
        // there, which the asserts below turn into a stop of the test.
        open = dynamic_cast<Open*>(frame->GetBar(FrameBar::TemplateImport));
        save = dynamic_cast<Save*>(frame->GetBar(FrameBar::TemplateExport));
        ASSERT_NE(open, nullptr);
        ASSERT_NE(save, nullptr);
    }
    bool UseProgramView() const override { return true; }

    QString File(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder).filePath(name);
        cmdtest::WriteFile(path, bytes);
        return path;
    }
    // Opens a template through the scripted chooser. The answer must be queued before the bar is
    // shown, because the chooser runs inside ShowTemplateOpenToolbar. A failed ASSERT leaves only
    // this helper, not the calling test.
    void EnterOpen(const QString& path)
    {
        qvtest::ChooserRun seen;
        qvtest::QueueChooseFile(path, &seen);
        ASSERT_EQ(frame->ShowTemplateOpenToolbar(1), 1);
        ASSERT_EQ(frame->GetMode(), FrameModes::TemplateImport);
        EXPECT_EQ(seen.flags, CFileBrowseQV::FlagOpen);
        EXPECT_EQ(seen.start, folder);
        EXPECT_EQ(seen.title, CLoadStr(templatetext::OpenTitle));
    }
    // The open bar's placed points as "name n e z".
    QString Placed()
    {
        QStringList out;
        for (const TemplateItem* item : open->Template()->Items())
            if (item->kind == CTemplateFile::KindPoint) {
                // The placed copy holds the position after shift and rotation; the source keeps
                // the coordinates read from the file.
                const Pnt p = item->placed->getPnt();
                out << QStringLiteral("%1 %2 %3 %4").arg(item->placed->getName(), z(p.GetY()), z(p.GetX()), z(p.GetZ()));
            }
        return out.join(QLatin1String(", "));
    }
    // Looks a point up by its name in the template, not by its placed name. Zero means not found,
    // so callers check for it before relying on the marker.
    std::intptr_t MarkerOf(const QString& name)
    {
        for (const TemplateItem* item : open->Template()->Items())
            if (item->kind == CTemplateFile::KindPoint && item->source->getName() == name)
                return item->markerKey;
        return 0;
    }
    // The job's figures as "id/type ..." lines, in number order.
    QString JobFigures()
    {
        // The map sorts by figure number, so the text does not depend on the order of the linked
        // list and can be compared before and after a reopen.
        QMap<int, QString> lines;
        for (const FigInfo* f = app->GetFigures()->GetFirstFigure(); f; f = f->next) {
            QString line;
            for (const SegmentPnt* n = f->first; n; n = n->next)
                line += QStringLiteral(" %1/%2").arg(n->pnt.GetIdTxt()).arg(n->type);
            lines.insert(f->number, line.trimmed());
        }
        return QStringList(lines.values()).join(QLatin1Char('\n'));
    }
    QString JobPointText(const QString& name)
    {
        Pnt p;
        if (!doc->GetPoints()->LookupPnt(p, name))
            return QStringLiteral("none");
        return QStringLiteral("%1 %2 %3").arg(z(p.GetY()), z(p.GetX()), z(p.GetZ()));
    }
    // Three job points and a figure through them for the save bar.
    FigInfo* JobFigure()
    {
        // U lies at the origin and V at east -10, north 5. Together with T, all three elevations
        // differ, so a mixed-up point shows in the expected text.
        JobPoint(Pnt("U", 0, 0, 5, "KERB"));
        JobPoint(Pnt("V", -10, 5, 6, "KERB"));
        FigInfo* f = nullptr;
        for (const char* name : {"T", "U", "V"}) {
            Pnt p;
            EXPECT_EQ(doc->GetPoints()->LookupPnt(p, name), 1);
            p.SetIdTxt(name);
            // The first call gets a null figure and starts one; each later call passes on the
            // figure returned before, so T, U and V end up in a single figure.
            f = app->GetFigures()->AddPointToFigure(p, CFigures::ActionLine, nullptr, f);
        }
        return f;
    }

    QString folder;
    Open* open = nullptr;
    Save* save = nullptr;
};

TEST_F(TemplateBars, TypedAndPickedTargetsPlaceAlikeAndTheStoredFiguresOutliveAReopen)
{
    EnterOpen(File("site.tpl", kTemplate));
    EXPECT_EQ(open->GetStep(), 1);
    EXPECT_FALSE(Enabled(open, Open::IdNext)) << "no target yet";

    Type(open, Open::IdPoint, "T");
    ASSERT_NE(open->GetTarget(), nullptr);
    // The base A (elevation 10) lands on T (elevation 50), which lifts everything by 40: P goes
    // from 12 to 52. Q has no elevation and keeps none.
    const QString typed = Placed();
    EXPECT_EQ(typed, "A 10.000 20.000 50.000, P 20.000 20.000 52.000, Q 10.000 25.000 -");
    EXPECT_EQ(SketchMarkers(kTemplateSketch), 4) << "three template points and the target";
    EXPECT_TRUE(Enabled(open, Open::IdNext));

    // Emptying the field drops the target and the sketch with it, so the tap that follows has to
    // build the placement anew.
    Type(open, Open::IdPoint, "");
    EXPECT_EQ(open->GetTarget(), nullptr);
    EXPECT_EQ(SketchMarkers(kTemplateSketch), 0);
    Tap(20, 10);
    ASSERT_NE(open->GetTarget(), nullptr);
    EXPECT_EQ(open->PointField().GetWindowText(), "T");
    EXPECT_EQ(Placed(), typed) << "picked as typed";

    // Rotation is clockwise about the target: P, 10 north of the base, moves to 10 east (20
    // becomes 30), and Q, 5 east, moves to 5 south (10 becomes 5).
    Type(open, Open::IdRotation, "90");
    EXPECT_DOUBLE_EQ(open->GetRotation(), 90);
    EXPECT_EQ(Placed(), "A 10.000 20.000 50.000, P 10.000 30.000 52.000, Q 5.000 20.000 -");

    Command(open, Open::IdNext);
    // In the second step the target is fixed and its field disabled; only the base can still
    // change, and the same button now stores.
    ASSERT_EQ(open->GetStep(), 2);
    EXPECT_EQ(open->GetDlgItem(Open::IdNext)->GetWindowText(), CLoadStr(templatetext::Store));
    EXPECT_FALSE(open->PointField().IsWindowEnabled());
    // P becomes the base: a tap on its marker, which the map hands over as
    // the marker's key without an object. Sketch markers lie in the scene
    // shifted to the model's origin.
    ASSERT_NE(MarkerOf("P"), 0);
    // East 30, north 10 is where the rotation above has put P.
    Pnt onP("", 30, 10, 0);
    app->GetNdcModel()->ShiftPntToOrigin(onP);
    Tap(onP.GetX(), onP.GetY());
    // P now sits on T, so the lift is 50 - 12 = 38 and A gets 48. The 90 degrees stay in force: A,
    // 10 south of P in the template, comes out 10 west of T.
    EXPECT_EQ(Placed(), "A 10.000 10.000 48.000, P 10.000 20.000 50.000, Q 5.000 10.000 -");

    Command(open, Open::IdNext);
    EXPECT_NE(frame->GetMode(), FrameModes::TemplateImport);
    EXPECT_LE(SketchMarkers(kTemplateSketch), 0) << "the sketch goes with the bar";
    // New ids are handed out in template order and skip the base, whose place T takes: A becomes
    // 100, Q becomes 101, and 102 stays free.
    EXPECT_EQ(JobPointText("100"), "10.000 10.000 48.000");
    EXPECT_EQ(JobPointText("101"), "5.000 10.000 -");
    EXPECT_EQ(JobPointText("102"), "none") << "the base is never stored";
    EXPECT_EQ(app->GetTraverseCtrl()->GetNextPointIdText(), "102");
    const QString figures = JobFigures();
    // The first line is the closed figure A-P-Q-A with P replaced by T. In the second, type 1
    // stands on 100, the centre node that the template marks Arc-CW.
    EXPECT_EQ(figures, "100/0 T/0 101/0 100/0\nT/0 100/1 101/0");

    // Closed (the figures go with the document), then opened again.
    app->GetDocTemplate()->OpenDocumentFile(QString(), TRUE);
    // The fresh document has no figures, so the match after reopening can only come from what the
    // project stored.
    EXPECT_EQ(JobFigures(), "");
    apptest::QueueOpenProject("Site1");
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
    EXPECT_EQ(JobFigures(), figures);
}

TEST_F(TemplateBars, UnknownTargetsAndRotationsThatDoNotParse)
{
    EnterOpen(File("site.tpl", kTemplate));
    Type(open, Open::IdPoint, "NOPE");
    EXPECT_EQ(open->GetTarget(), nullptr);
    EXPECT_FALSE(Enabled(open, Open::IdNext));
    EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "no message while typing an id";

    Type(open, Open::IdPoint, "T");
    QStringList told;
    // Focus, change and focus loss are sent one by one, to tell what happens while typing from
    // what happens on leaving the field. The message is queued only after the change, as none is
    // expected before.
    Command(open, Open::IdRotation, EN_SETFOCUS);
    open->RotationField().SetWindowText("abc");
    Command(open, Open::IdRotation, EN_CHANGE);
    EXPECT_DOUBLE_EQ(open->GetRotation(), 0);
    QueueTold(told, 1);
    Command(open, Open::IdRotation, EN_KILLFOCUS);
    EXPECT_EQ(told.size(), 1) << "the parser tells on leaving the field";
    EXPECT_DOUBLE_EQ(open->GetRotation(), 0);
    EXPECT_EQ(Placed(), "A 10.000 20.000 50.000, P 20.000 20.000 52.000, Q 10.000 25.000 -");
    Command(open, Open::IdClose);
    EXPECT_NE(frame->GetMode(), FrameModes::TemplateImport);
    EXPECT_LE(SketchMarkers(kTemplateSketch), 0);
}

TEST_F(TemplateBars, ATemplateThatCannotBeUsedIsToldAndTheBarCloses)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty.tpl", ""}, {"junk.tpl", "Figures_Start\nNode,X,Tangent\n"}};
    // The first file has no content, the second a figure node naming a point that is never
    // defined. Both must return 0, leave the mode and name the file in one message.
    for (const auto& c : cases) {
        const QString path = File(c.name, c.bytes);
        qvtest::QueueChooseFile(path);
        QStringList told;
        QueueTold(told, 1);
        EXPECT_EQ(frame->ShowTemplateOpenToolbar(1), 0) << c.name;
        EXPECT_NE(frame->GetMode(), FrameModes::TemplateImport) << c.name;
        ASSERT_EQ(told.size(), 1) << c.name;
        EXPECT_TRUE(told[0].contains(c.name)) << told[0].toStdString();
    }
    // A file taken away between choosing and reading.
    const QString gone = File("gone.tpl", kTemplate);
    // The callback removes the file once the chooser is being answered, so the path is valid when
    // picked and fails on reading.
    qvtest::QueueChooseFile(gone, nullptr, [&] { QFile::remove(gone); });
    QStringList told;
    QueueTold(told, 1);
    EXPECT_EQ(frame->ShowTemplateOpenToolbar(1), 0);
    EXPECT_EQ(told.size(), 1);
    // Cancelled: nothing to tell.
    ModalScript::QueueAnswer([](CDialog*, const QString&) { return IDCANCEL; });
    EXPECT_EQ(frame->ShowTemplateOpenToolbar(1), 0);
    // A cancel returns 0 just as a failure does; an empty queue shows that the chooser did appear
    // and took the answer.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(TemplateBars, TheSaveBarTakesAWindowAtOnceAndFiguresWithTheirPoints)
{
    FigInfo* figure = JobFigure();
    ASSERT_NE(figure, nullptr);
    frame->ShowTemplateSaveToolbar(1);
    ASSERT_EQ(frame->GetMode(), FrameModes::TemplateExport);
    EXPECT_EQ(save->GetSelectMode(), 8);
    EXPECT_FALSE(Enabled(save, Save::IdSave));
    const int before = save->RedrawCount();
    // The window spans east -30 to 30 and north -20 to 20, which encloses T, U and V.
    Drag(-30, -20, 30, 20);
    EXPECT_EQ(save->RedrawCount(), before + 1) << "one redraw at the end of the window";
    EXPECT_EQ(save->Selection()->PointCount(), 3);
    EXPECT_GE(SketchMarkers(kTemplateSketch), 3);
    EXPECT_TRUE(Enabled(save, Save::IdSave));

    Command(save, Save::IdClear);
    EXPECT_TRUE(save->Selection()->IsEmpty());
    EXPECT_FALSE(Enabled(save, Save::IdClear));
    save->ModeList()->SelectByData(4, 1);
    // The bar acts on this notification, so it is sent after the list entry is chosen, as a user's
    // choice would send it.
    Command(save, Save::IdMode, CBN_SELCHANGE);
    EXPECT_EQ(save->GetSelectMode(), 4);
    const int picked = save->RedrawCount();
    // The pick hits the second node, yet the whole figure is taken with its three points. The
    // later pick on the first node finds the same figure and must not add it again.
    EXPECT_EQ(save->OnPickNotify(kPickConfirmed, figure->first->next, 0, 3), 1);
    EXPECT_EQ(save->RedrawCount(), picked + 1);
    EXPECT_EQ(save->Selection()->PointCount(), 3) << "the figure brings its points";
    EXPECT_EQ(save->Selection()->FigureCount(), 1);
    save->OnPickNotify(kPickConfirmed, figure->first, 0, 3);
    EXPECT_EQ(save->Selection()->FigureCount(), 1) << "listed once";

    qvtest::ChooserRun seen;
    // The name is given without an extension; the message and the file read below show that .tpl
    // gets appended.
    qvtest::QueueSaveAs("kerb", &seen);
    QStringList told;
    QueueTold(told, 1);
    Command(save, Save::IdSave);
    EXPECT_EQ(seen.flags, CFileBrowseQV::FlagSave | CFileBrowseQV::FlagAskOverwrite);
    EXPECT_EQ(seen.title, CLoadStr(templatetext::SaveTitle));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("kerb.tpl")) << told[0].toStdString();
    EXPECT_NE(frame->GetMode(), FrameModes::TemplateExport);
    EXPECT_LE(SketchMarkers(kTemplateSketch), 0);
    const QByteArray bytes = qvtest::ReadAll(QDir(folder).filePath("kerb.tpl"));
    // Points are written as name, north, east, elevation, code, with four decimals; T has no code,
    // so its line ends in a comma.
    EXPECT_TRUE(bytes.contains("  Point,T,10.0000,20.0000,50.0000,\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("  Point,V,5.0000,-10.0000,6.0000,KERB\n"));
    EXPECT_TRUE(bytes.contains("    Node,T,Tangent\n    Node,U,Tangent\n    Node,V,Tangent\n"));

    // Saved, then opened and placed again on its own first point.
    EnterOpen(QDir(folder).filePath("kerb.tpl"));
    Type(open, Open::IdPoint, "V");
    // T is the base and lands on V, a shift of -5 north, -30 east and -44 in elevation: U goes
    // from 0, 0, 5 to -5, -30, -39.
    EXPECT_EQ(Placed(), "T 5.000 -10.000 6.000, U -5.000 -30.000 -39.000, V 0.000 -40.000 -38.000");
}

TEST_F(TemplateBars, ASaveThatFailsIsToldAndKeepsTheBarAndItsSelection)
{
    FigInfo* figure = JobFigure();
    frame->ShowTemplateSaveToolbar(1);
    save->ModeList()->SelectByData(4, 1);
    Command(save, Save::IdMode, CBN_SELCHANGE);
    save->OnPickNotify(kPickConfirmed, figure->first, 0, 3);
    qvtest::QueueSaveAs("full.tpl");
    QStringList told;
    QueueTold(told, 1);
    {
        // The limit is confined to this block, so it covers the save alone. Without the active()
        // check, a limit that did not take hold would look like a fault of the save.
        qvtest::FileSizeLimit limit(16);
        ASSERT_TRUE(limit.active());
        Command(save, Save::IdSave);
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("full.tpl")) << told[0].toStdString();
    // No partly written file may stay behind, and the bar keeps its mode and selection so that the
    // user can try again without picking anew.
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("full.tpl")));
    EXPECT_EQ(frame->GetMode(), FrameModes::TemplateExport);
    EXPECT_EQ(save->Selection()->FigureCount(), 1);
    Command(save, Save::IdClose);
    EXPECT_NE(frame->GetMode(), FrameModes::TemplateExport);
}

TEST_F(TemplateBars, TheBarsOnTheScreen)
{
    FigInfo* figure = JobFigure();
    frame->ShowTemplateSaveToolbar(1);
    save->ModeList()->SelectByData(4, 1);
    Command(save, Save::IdMode, CBN_SELCHANGE);
    save->OnPickNotify(kPickConfirmed, figure->first, 0, 3);
    // The two corners frame T, U and V, so the sketch is in the picture along with the bar.
    ScreenShot("template-save-bar-640x480", Pnt("", -15, -5, 0), Pnt("", 25, 15, 0));
    ASSERT_TRUE(save->GetWidget() && save->GetWidget()->isVisible());
    // The count is compared as well, so a control missing from the bar fails the test even if the
    // others do not overlap.
    EXPECT_EQ(ExpectControlsApart(save->GetWidget()), 5u);
    Command(save, Save::IdClose);

    EnterOpen(File("site.tpl", kTemplate));
    Type(open, Open::IdPoint, "T");
    Type(open, Open::IdRotation, "30");
    // Turned by 30 degrees about T, P comes to about north 18.66, east 25, and Q to about north
    // 7.5, east 24.33, all inside this window.
    ScreenShot("template-open-bar-640x480", Pnt("", 5, 0, 0), Pnt("", 35, 25, 0));
    ASSERT_TRUE(open->GetWidget() && open->GetWidget()->isVisible());
    EXPECT_EQ(ExpectControlsApart(open->GetWidget()), 6u);
}

} // namespace
