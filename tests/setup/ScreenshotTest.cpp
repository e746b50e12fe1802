// Pictures of the set-up dialog and the backsight summary, landscape and
// portrait, with the checks that must hold in them: every label and value
// whole, no control over another, nothing outside the dialog.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "setup/AngleOffsetDlg.h"
#include "setup/CheckDialogs.h"
#include "setup/MultiBacksightDlg.h"
#include "setup/MultiSetListDlg.h"
#include "setup/MultiSetObsDlg.h"
#include "setup/OccupyRoomDlg.h"
#include "setup/OrientateFarloSetupDlg.h"
#include "setup/OrientateResultDlg.h"
#include "setup/OrientateSetupDlg.h"
#include "setup/PlanarProjDlg.h"
#include "setup/ReferenceLineDlg.h"
#include "setup/ShootBmDlg.h"
#include "setup/TravCloseDlg.h"
#include "setup/TravDefineDlg.h"
#include "setup/TrilaterationDlg.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "measure/entry/ManualDistanceDlg.h"
#include "ui/dialogs/XGDialog.h"

using namespace setuptest;

namespace {

// Each picture asks for the folder anew. mkpath makes missing parents too and accepts a folder
// that already exists, so no set-up step is needed. applicationDirPath needs the application
// object to exist first.
QString screenshotFolder()
{
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    return dir;
}

// The visible child widgets that carry text or a value, in dialog
// coordinates.
struct Piece
{
    // Borrowed from the dialog, so a list of pieces must not be used once the dialog is gone.
    QWidget* widget;
    // Geometry is relative to the parent. As visiblePieces takes direct children of the dialog,
    // rects can be compared with each other and with top->rect() without mapping.
    QRect rect;
    QString text;
};

// Searches the whole tree but keeps the dialog's direct children that are shown and have a width.
// Children that are neither label, line edit nor combo box, such as buttons, stay in the list with
// empty text, so they still count and are checked for position and overlap.
std::vector<Piece> visiblePieces(QWidget* top)
{
    std::vector<Piece> out;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // Deeper widgets, such as the edit inside an editable combo box, have geometry in their
        // own parent's coordinates and would be reported as overlapping that parent. isVisibleTo
        // also holds for a dialog that is itself not on the screen yet.
        if (!w->isVisibleTo(top) || w->parentWidget() != top || w->width() <= 0)
            continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            text = e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            text = c->currentText();
        out.push_back({w, w->geometry(), text});
    }
    return out;
}

class Screens : public SetupTest
{
protected:
    // Saves the picture before any expectation, so a failing layout can still be looked at. The
    // expectations do not stop the run, so one call reports each fault it finds. minPieces is a
    // strict lower bound: the default of 8 asks for at least 9 pieces, which catches a dialog that
    // came up nearly empty.
    void check(QWidget* top, const QString& name, std::size_t minPieces = 8)
    {
        // This first picture is dropped. Rendering delivers resize and layout work still waiting,
        // so the second grab and the rects read below start from a settled dialog.
        top->grab();
        const QImage img = top->grab().toImage();
        img.save(screenshotFolder() + "/" + name + ".png");
        const std::vector<Piece> pieces = visiblePieces(top);
        EXPECT_GT(pieces.size(), minPieces) << name.toStdString();
        for (const Piece& p : pieces) {
            // Touching the border is allowed. In a dialog 640 wide, a piece at x 600 may be 40
            // wide, while 41 fails.
            EXPECT_TRUE(top->rect().contains(p.rect)) << name.toStdString() << " outside: " << p.text.toStdString();
            // A wrapped label spreads its text over several lines, so the width of the text on one
            // line says nothing about clipping there.
            if (auto* l = qobject_cast<QLabel*>(p.widget); l && !l->wordWrap() && !p.text.isEmpty()) {
                const QFontMetrics fm(l->font());
                EXPECT_LE(fm.horizontalAdvance(p.text), p.rect.width())
                    << name.toStdString() << " clipped: " << p.text.toStdString();
            }
            // A combo box's text beside its arrow.
            if (auto* c = qobject_cast<QComboBox*>(p.widget)) {
                const QFontMetrics fm(c->font());
                // Two font heights are set aside for the arrow and frame. With a font 16 high, a
                // text 60 wide needs a box of at least 92.
                EXPECT_LE(fm.horizontalAdvance(p.text) + fm.height() * 2, p.rect.width())
                    << name.toStdString() << " clipped: " << p.text.toStdString();
            }
        }
        // Starting j after i compares each pair once and no piece with itself: 10 pieces give 45
        // comparisons. Pieces that merely touch pass, for instance x 0 width 40 beside x 40.
        for (std::size_t i = 0; i < pieces.size(); ++i)
            for (std::size_t j = i + 1; j < pieces.size(); ++j)
                EXPECT_FALSE(pieces[i].rect.intersects(pieces[j].rect))
                    << name.toStdString() << " overlap: '" << pieces[i].text.toStdString() << "' and '"
                    << pieces[j].text.toStdString() << "' (" << pieces[i].widget->metaObject()->className() << " "
                    << pieces[i].rect.x() << "," << pieces[i].rect.y() << " " << pieces[i].rect.width() << "x"
                    << pieces[i].rect.height() << ", " << pieces[j].widget->metaObject()->className() << " "
                    << pieces[j].rect.x() << "," << pieces[j].rect.y() << " " << pieces[j].rect.width() << "x"
                    << pieces[j].rect.height() << ")";
    }
};

} // namespace

// The backsight lies 70.7 m east and 70.7 m north of the station, so its azimuth is 45 degrees and
// its distance about 99.985 m. The set-up dialog is driven through the controller, while the
// summary gets a set-up built by hand.
TEST_F(Screens, SetupAndSummaryBothWays)
{
    connect();
    store("1", 1000.0, 2000.0, 50.0);
    store("2", 1070.7, 2070.7, 50.2);
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        // Set before the dialog opens, so that whatever asks the app for its size gets the new
        // one: IsLandscape gives 1 for 640 x 480 and 0 for 480 x 640.
        app.SetScreen(w, h);
        ctrl->RunStationSetup(TraverseCtrl::StepOpen);
        COrientateSetupDlg* dlg = ctrl->GetSetupDialog();
        ASSERT_NE(dlg, nullptr);
        dlg->StationEdit().SetWindowText("1");
        // Setting the text from code moves no focus, so the handler that takes over the typed
        // value is called by hand after each field.
        dlg->OnKillFocusStationId();
        dlg->BacksightEdit().SetWindowText("2");
        dlg->OnKillFocusBacksightId();
        dlg->HeightEdit().SetWindowText("1.55");
        dlg->OnKillFocusInstrumentHeight();
        QWidget* top = dlg->GetWidget();
        top->resize(w, h);
        QCoreApplication::processEvents();
        check(top, QStringLiteral("setup-") + name);
        EXPECT_FALSE(dlg->AzimuthEdit().GetWindowText().isEmpty());
        // Ends the set-up begun in this pass, so that the next orientation opens its own dialog.
        ctrl->RunStationSetup(TraverseCtrl::StepCancel);
        QCoreApplication::processEvents();

        StationSetup s;
        s.Orientation.SetStationPoint("1");
        s.Orientation.SetBacksightPoint("2");
        s.Orientation.InstrumentHeight = 1.55;
        // Slightly off the stored coordinates, so the checks have something to show: the distance
        // is about 0.035 m too long, and 50 + 1.55 + 0.087 - 1.3 gives 50.337 against the stored
        // 50.2.
        s.Orientation.BacksightShot = Shot(10.0, 89.95, 100.02, 1.3);
        ctrl->ComputeBacksightChecks(s);
        driver.SetEdmTolerance(0.01, 6);
        // Queued before DoModal, since the script runs inside that call; the locals it refers to
        // are then still alive. The name is turned into a QString because adding two plain
        // character pointers would not compile.
        ModalScript::QueueAnswer([&, name = QString::fromLatin1(name)](CDialog* d, const QString&) {
            QWidget* top = d->GetWidget();
            top->resize(w, h);
            d->ShowWindow(SW_SHOW);
            QCoreApplication::processEvents();
            check(top, "summary-" + name);
            return IDCANCEL;
        });
        COrientateResultDlg result;
        result.SetSetup(s);
        result.DoModal();
    }
}

// Walks through the room set-up by its three pictures. With angles taken as azimuths, the level
// shots of 10 m at 0 and 14.142136 m at 45 degrees hit points 10 m north and 10 m north plus 10 m
// east of the instrument, so the two points are 10 m apart.
TEST_F(Screens, RoomSetupPagesBothWays)
{
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        app.SetScreen(w, h);
        const QString suffix = QString::fromLatin1(name);
        // Used twice inside one script, because the results and points pages belong to the same
        // dialog. It refers to suffix, so it must not outlive the pass.
        auto shoot = [&, w = w, h = h](CDialog* d, const QString& page) {
            QWidget* top = d->GetWidget();
            top->resize(w, h);
            d->ShowWindow(SW_SHOW);
            QCoreApplication::processEvents();
            check(top, "room-" + page + "-" + suffix);
        };
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            shoot(d, "inputs");
            return int(XGDlg::IdMiddle);
        });
        // The inputs page is answered during this call, so its script has to be in the queue
        // already. The first shot is handed over after it.
        ctrl->RunOccupyRoom(QString());
        const Shot first(0.0, 90.0, 10.0, 1.5);
        ctrl->OnOccupyRoomShot(&first, QString());
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* dlg = dynamic_cast<COccupyRoomDlg*>(d);
            shoot(d, "results");
            // Called directly, this moves the dialog on to its next page while the script keeps
            // running, so a second picture can be taken before the answer closes it.
            dlg->OnOK();
            shoot(d, "points");
            EXPECT_EQ(dlg->GetPage(), 3);
            return IDCANCEL;
        });
        const Shot second(45.0, 90.0, 14.142136, 1.5);
        ctrl->OnOccupyRoomShot(&second, QString());
    }
}

TEST_F(Screens, MultiSetDialogsBothWays)
{
    orientDueNorth();
    app.utility.SetPrecAng(4, 0);
    // The multi-set keeps an orientation apart from the current one. It gets the set-up from
    // orientDueNorth before the list starts.
    ctrl->GetMultiSetOrientation() = ctrl->GetCurrentOrientation();
    CMultiSetListDlg list;
    list.StartMultiSet("2");
    list.AddObservation("2", Shot(0.0, 90.0, 100.0, 1.5));
    // The same target seen in the other face: 180.001 less 180 is 0.001 degrees from the first
    // reading, and zenith 270 stands for 360 - 90.
    list.AddObservation("2", Shot(180.001, 270.0, 100.002, 1.5));
    // The pointer is read again after another target has been added and the dialog has run, so
    // this relies on the list leaving its records in place.
    structMultiSetListRec* t = list.AddTarget("10");
    list.AddObservation("10", Shot(90.0, 90.0, 50.0, 1.8));
    list.AddObservation("10", Shot(270.002, 270.0, 50.004, 1.8));
    list.AddObservation("10", Shot(90.001, 90.0, 50.001, 1.8));
    // Gets no observation, so the list is also drawn with a target that has no readings.
    list.AddTarget("11");
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        app.SetScreen(w, h);
        const QString suffix = QString::fromLatin1(name);
        // The smaller limits passed as min suit these sparser pages: 7 asks for at least 8 pieces,
        // 3 for at least 4.
        auto shoot = [&, w = w, h = h](CDialog* d, const QString& what, std::size_t min) {
            QWidget* top = d->GetWidget();
            top->resize(w, h);
            d->ShowWindow(SW_SHOW);
            QCoreApplication::processEvents();
            check(top, "multiset-" + what + "-" + suffix, min);
        };
        // Answers are used in the order queued. This one meets the list, and its IdMiddle leads to
        // the observations, which the next one answers.
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            dynamic_cast<CMultiSetListDlg*>(d)->OnGridClick(2, false);
            shoot(d, "list", 7);
            return int(XGDlg::IdMiddle);
        });
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            shoot(d, "observations", 3);
            return IDCANCEL;
        });
        list.DoModal();
        // The same list is clicked and shown in both passes. Target 10 has two shots at zenith 90
        // and one at 270, and this count must be 2 after each pass.
        EXPECT_EQ(t->usedCount[0], 2);
    }
}

TEST_F(Screens, MeasurementModeDialogsBothWays)
{
    orientDueNorth();
    store("A", 1010.0, 2000.0, 50.0);
    ctrl->GetDuzStat()->planePoint1 = Pnt("A", 1010.0, 2000.0, 50.0);
    // The controller gets its mode dialogs through the host, so the test must supply this factory
    // before starting a mode. Kinds not used here give a null pointer.
    traverseHost().makeModeDialog = [](ModeDialogKind kind) -> std::unique_ptr<TraverseModeDialog> {
        if (kind == ModeDialogKind::AngleOffset)
            return std::make_unique<AngleOffsetModeDialog>(nullptr);
        if (kind == ModeDialogKind::PlanarProjection)
            return std::make_unique<PlanarProjModeDialog>(nullptr);
        if (kind == ModeDialogKind::CheckBacksight)
            return std::make_unique<CheckBacksightModeDialog>(nullptr);
        return nullptr;
    };
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        app.SetScreen(w, h);
        const QString suffix = QString::fromLatin1(name);
        // Queues one picture and must be called before the step that opens the dialog. The inner
        // script copies what it needs, because it runs after shoot has returned and its parameters
        // are gone.
        auto shoot = [&, w = w, h = h](const QString& what, std::function<void(CDialog*)> before = nullptr) {
            ModalScript::QueueAnswer([=](CDialog* d, const QString&) {
                if (before)
                    before(d);
                QWidget* top = d->GetWidget();
                top->resize(w, h);
                d->ShowWindow(SW_SHOW);
                QCoreApplication::processEvents();
                check(top, what + "-" + suffix, 4);
                return IDCANCEL;
            });
        };
        // Remote height with both slots measured.
        ModalScript::QueueAnswer([](CDialog* d, const QString&) {
            // Remote height takes three dialogs in turn: this one asks for the sight, the next for
            // the reflector, and the third, shown after both shots, is pictured.
            dynamic_cast<CAngleOffsetDlg*>(d)->OnSight();
            return IDOK;
        });
        ctrl->RunVertAngleOffset();
        ModalScript::QueueAnswer([](CDialog* d, const QString&) {
            dynamic_cast<CAngleOffsetDlg*>(d)->OnMeasure();
            return IDOK;
        });
        // The sight has an angle but no distance. The reflector gives 20 m level, so a line at
        // zenith 45 rises 20 m over it: 50 + 1.5 + 20 puts the sighted point at 71.5.
        const Shot sight(10.0, 45.0, NOVALUE, 0.0), reflector(10.0, 90.0, 20.0, 1.5);
        ctrl->OnVertAngleOffsetShot(&sight);
        shoot("remote-height");
        ctrl->OnVertAngleOffsetShot(&reflector);

        shoot("planar");
        ctrl->RunPlanarProjection();

        shoot("check-backsight");
        // Against the backsight at circle 0 and 100 m this is about 5 mm to the side, 2 cm short
        // and 17 mm low. The same shot then serves the check-shot dialog.
        const Shot check(0.0028, 90.01, 99.98, 1.5);
        ctrl->OnCheckBacksightShot(&check);

        shoot("check-shot");
        CDlgCheckShot dlg;
        // Has the coordinates that orientDueNorth stored for the backsight.
        const Pnt point("2", 1000.0, 2100.0, 50.0);
        dlg.Run(point, &check, nullptr);
    }
}

TEST_F(Screens, BenchmarkBothWays)
{
    orientDueNorth();
    store("BM7", 900.0, 1900.0, 100.0);
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        app.SetScreen(w, h);
        // The point, set, shot and height are made afresh in each pass, so nothing the dialog does
        // to them can reach the next orientation. They stay alive until DoModal returns.
        Pnt point = points->FindPoint("BM7")->getPnt();
        point.SetIdTxt("BM7");
        int set = 1;
        // At zenith 60 the 4 m line rises 4 x cos 60 = 2 m. Sighting the mark at 100 with target
        // height 1.5 and instrument height 1.6 puts the station at 100 + 1.5 - 2 - 1.6 = 97.9.
        Shot shot(30.0, 60.0, 4.0, 1.5);
        double height = 1.6;
        ModalScript::QueueAnswer([&, w = w, h = h, name = QString::fromLatin1(name)](CDialog* d, const QString&) {
            QWidget* top = d->GetWidget();
            top->resize(w, h);
            d->ShowWindow(SW_SHOW);
            QCoreApplication::processEvents();
            check(top, "benchmark-" + name);
            return IDCANCEL;
        });
        CDlgShootBm dlg(point, set, shot, height);
        dlg.DoModal();
    }
}

// Runs the dialog modeless, so the test itself types, measures and takes the picture, with no
// queued answer. It needs neither an instrument nor a stored station.
TEST_F(Screens, ReferenceLineBothWays)
{
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        app.SetScreen(w, h);
        CReferenceLineDlg dlg;
        dlg.ShowModeless(1);
        dlg.Reset();
        const std::pair<UINT, const char*> typed[] = {{CReferenceLineDlg::IdDirection, "90"},
                                                      {CReferenceLineDlg::IdHeight, "1.5"},
                                                      {CReferenceLineDlg::IdDistance1, "10"},
                                                      {CReferenceLineDlg::IdDistance2, "20"},
                                                      {CReferenceLineDlg::IdDistance3, "10"}};
        for (const auto& [id, text] : typed) {
            dlg.Edit(id).SetWindowText(text);
            dlg.OnKillFocus(id);
        }
        // Each measurement is asked for first and its shot delivered after, 0 then 1. The level
        // shots of 25 m and 30 m enclose 60 degrees, so their points are the square root of 775,
        // about 27.84 m, apart.
        dlg.OnMeasure(0);
        dlg.SetShot(Shot(0.0, 90.0, 25.0, 1.5));
        dlg.OnMeasure(1);
        dlg.SetShot(Shot(60.0, 90.0, 30.0, 1.5));
        QWidget* top = dlg.GetWidget();
        top->resize(w, h);
        QCoreApplication::processEvents();
        check(top, QStringLiteral("referenceline-") + name);
        EXPECT_FALSE(dlg.ResultText().isEmpty());
        // Closes the window before the dialog object ends with the pass.
        dlg.DestroyWindow();
    }
}

TEST_F(Screens, MultipleBacksightsBothStages)
{
    connect();
    store("S", 1000.0, 2000.0, 50.0);
    store("A", 1000.0, 2100.0, 50.0);
    store("B", 1200.0, 2000.0, 50.0);
    std::function<void(int, const Pnt*)> pending;
    // Replaces the point picker: it keeps the dialog's callback in pending instead of showing
    // anything, and the test calls it later with the chosen point.
    traverseHost().enterSelectPoint = [&](const QString&, std::function<void(int, const Pnt*)> done) {
        pending = std::move(done);
    };
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        app.SetScreen(w, h);
        ctrl->RunStationSetup(TraverseCtrl::StepMultiBacksight);
        CDlgMultiBacksight* dlg = ctrl->GetMultiBacksightDialog();
        ASSERT_NE(dlg, nullptr);
        dlg->StationEdit().SetWindowText("S");
        dlg->HeightEdit().SetWindowText("1.5");
        dlg->OnKillFocusInstrumentHeight();
        for (const char* id : {"A", "B"}) {
            // Must come before the callback is used, since this request is what fills pending. The
            // callback is copied before the call, so a new request arriving during it cannot
            // replace the function being run.
            dlg->OnAddPoint();
            const Pnt p = points->FindPoint(id)->getPnt();
            auto done = pending;
            done(2382, &p);
        }
        QWidget* top = dlg->GetWidget();
        top->resize(w, h);
        QCoreApplication::processEvents();
        check(top, QStringLiteral("multibacksight-list-") + name);
        dlg->OnOK();
        // One shot for each backsight in the order added, A then B. After the last one the dialog
        // has to be at its results stage, which is checked before the second picture.
        for (const Shot& s : {Shot(347.6554, 90.0, 100.0, 1.5), Shot(77.6534, 90.0, NOVALUE, 1.5)})
            ctrl->RunStationSetup(TraverseCtrl::StepMultiBacksightShot, nullptr, &s);
        ASSERT_EQ(dlg->GetStage(), 1);
        top->resize(w, h);
        QCoreApplication::processEvents();
        check(top, QStringLiteral("multibacksight-results-") + name);
        ctrl->RunStationSetup(TraverseCtrl::StepCancel);
        QCoreApplication::processEvents();
    }
}

TEST_F(Screens, LaserSetupAndTrilaterationBothWays)
{
    connect();
    store("1", 1000.0, 2000.0, 50.0);
    store("2", 1005.0, 2000.0, 50.0);
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        app.SetScreen(w, h);
        // The first pass leaves its station and height behind, and without this the portrait
        // dialog would start from them.
        ctrl->GetCurrentOrientation().Clear();
        ctrl->RunStationSetup(TraverseCtrl::StepLaserOpen);
        COrientateFarloSetupDlg* laser = ctrl->GetLaserSetupDialog();
        ASSERT_NE(laser, nullptr);
        laser->StationEdit().SetWindowText("1");
        laser->OnKillFocusStationId();
        laser->HeightEdit().SetWindowText("1.55");
        laser->OnKillFocusInstrumentHeight();
        laser->OnAzimuth270();
        QWidget* top = laser->GetWidget();
        top->resize(w, h);
        QCoreApplication::processEvents();
        check(top, QStringLiteral("laser-setup-") + name);
        laser->OnCancel();
        QCoreApplication::processEvents();

        // The base runs 5 m due east from point 1 to point 2. Distances of 3 and 4 m close a
        // right-angled triangle on it, with the corner 1.8 m along the base and 2.4 m to the side.
        CTrilaterationDlg tri;
        tri.ShowModeless(1);
        tri.Start();
        tri.BaseEdit(0).SetWindowText("1");
        tri.OnBasePoint1Changed();
        tri.BaseEdit(1).SetWindowText("2");
        tri.OnBasePoint2Changed();
        for (const char* id : {"100", "101"}) {
            ModalScript::QueueAnswer([&, id](CDialog* d, const QString&) {
                auto* add = dynamic_cast<CTrilaterationAddDlg*>(d);
                // Another dialog or message that takes this answer gets a plain OK without a
                // picture, as only the add dialog has a name to fill in.
                if (add) {
                    add->NameEdit().SetWindowText(id);
                    QWidget* addTop = d->GetWidget();
                    addTop->resize(w, h);
                    d->ShowWindow(SW_SHOW);
                    QCoreApplication::processEvents();
                    check(addTop, QStringLiteral("trilateration-add-") + name, 4);
                }
                return IDOK;
            });
            tri.OnAdd();
        }
        for (double d : {3.0, 4.0}) {
            ModalScript::QueueAnswer([d](CDialog* dlg, const QString&) {
                if (auto* m = dynamic_cast<CManualDistanceDlg*>(dlg))
                    m->Edit().SetWindowText(QString::number(d));
                return IDOK;
            });
            // Comparing doubles exactly is sound here, because d is the very literal from the list
            // and has not been calculated.
            d == 3.0 ? tri.OnDistance1() : tri.OnDistance2();
        }
        top = tri.GetWidget();
        top->resize(w, h);
        QCoreApplication::processEvents();
        check(top, QStringLiteral("trilateration-") + name, 7);
        // The expected text comes from the app's own formatting, so the check follows the unit and
        // precision set there.
        EXPECT_EQ(tri.Grid().GetItemText(2, 1), app.utility.FormatLength(3.0, 0, UL_Job, UL_Job, -1));
        tri.HideModeless();
    }
}

// C and D stand for the measured end, CK and DK for its known position. Both are off by the same
// 0.04 m east and 0.03 m north, so the closing azimuth agrees while the position misses by 0.05 m,
// about 1 in 4000 over the 200 m from A to C. The height of C is 0.025 m too great.
TEST_F(Screens, TraverseDefinitionAndClosure)
{
    store("A", 1000.0, 1000.0, 50.0);
    store("B", 1100.0, 1000.0, 52.0);
    store("C", 1099.96, 900.03, 51.025);
    store("D", 999.96, 900.03, 49.01);
    store("CK", 1100.0, 900.0, 51.0);
    store("DK", 1000.0, 900.0, 49.0);
    DuzStat& s = *ctrl->GetDuzStat();
    s.curStation = points->FindPoint("C")->getPnt();
    s.curForesight = points->FindPoint("D")->getPnt();
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        app.SetScreen(w, h);
        CTravDefineDlg def;
        def.AddTravRec(points->FindPoint("A")->getPnt(), nullptr, TravStartStation);
        def.AddTravRec(points->FindPoint("B")->getPnt(), nullptr, TravStation);
        def.AddTravRec(points->FindPoint("C")->getPnt(), nullptr, TravStation);
        auto shoot = [&, w = w, h = h](const QString& picture) {
            // The outer picture parameter is gone when the script runs, so the name is copied into
            // it. The rest is reached by reference and lives until the end of the pass.
            ModalScript::QueueAnswer([&, w, h, picture](CDialog* d, const QString&) {
                QWidget* top = d->GetWidget();
                top->resize(w, h);
                d->ShowWindow(SW_SHOW);
                QCoreApplication::processEvents();
                check(top, picture, 6);
                return IDCANCEL;
            });
        };
        shoot(QStringLiteral("traverse-define-") + name);
        def.DoModal();
        // Closing on a typed azimuth: its label and edit where the reference was.
        def.SetMode(CTravDefineDlg::ModeStationAzimuth);
        shoot(QStringLiteral("traverse-define-azimuth-") + name);
        def.DoModal();
        // Set back from the azimuth mode before the closure dialog is given the list.
        def.SetMode(CTravDefineDlg::ModeStationReference);
        CTravCloseDlg close;
        // The closure dialog is given a pointer to the list inside def. As def is declared first,
        // it is destroyed last and outlives close.
        close.SetList(&def.GetList());
        shoot(QStringLiteral("traverse-close-") + name);
        close.DoModal();
    }
}
