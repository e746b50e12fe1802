#pragma once

// The running program with a project, a map view and points drawn as
// markers where the map's pick operators find them.

#include "app/MainFrame.h"
#include "app/QuorvexView.h"
#include "app/commands/CommandsFixture.h"
#include "design/CgPointsQV.h"
#include "job/TDSRaw.h"
#include "job/points/db/JobPoint.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "platform/graphics/Kit.h"
#include "tools/HiDpi.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/CgPoints.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class PickBarsApp : public cmdtest::RunningApp
{
protected:
    void SetUp() override
    {
        RunningApp::SetUp();
        if (HasFatalFailure())
            return;
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        frame->MoveWindow(CRect(0, 0, 640, 480));
        app->GetHiDpi()->InitScaling(640, 480);
        if (UseProgramView()) {
            view = app->GetHoopsView(); // the view window's, on its widget
            ASSERT_NE(view, nullptr);
        } else {
            view = new NDCView(app->GetNdcModel());
            view->Init();
            view->SetWindowSize(QSize(640, 480));
            app->SetHoopsView(view); // the application deletes it at exit
        }
        hk::Camera c;
        c.position = {0, 0, 1000};
        c.width = 100;
        c.height = 75;
        ASSERT_TRUE(view->ApplyCamera(view->GetSceneKey(), c));
    }

    // True: the map view the program's view window made, in the window.
    virtual bool UseProgramView() const { return false; }

    // A figure of the job through stored points by name, with node types
    // and the figure's kind.
    FigInfo* JobFigure(std::initializer_list<std::pair<const char*, int>> nodes, int kind = 0)
    {
        CFigures* figures = app->GetFigures();
        EXPECT_NE(figures, nullptr);
        if (!figures)
            return nullptr;
        FigInfo* f = figures->CreateFigInfo();
        f->number = figures->GetNextNumAvailFrom(1);
        f->kind = short(kind);
        SegmentPnt* last = nullptr;
        for (const auto& [name, type] : nodes)
            last = figures->CreateSegment(f, doc->GetPoints()->FindPoint(name)->getPnt(), type, last);
        figures->InsertFigure(f, 0);
        return f;
    }

    // A job point stored and drawn as a marker of the job's group.
    CgPoint* JobPoint(const Pnt& p)
    {
        Pnt stored = p;
        EXPECT_EQ(doc->GetPoints()->AddPoint(&stored, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
        CgPoint* point = doc->GetPoints()->FindPoint(p.GetIdTxt());
        // the fixture's mark stands for the point alone: the program's own,
        // as pickable, would make every tap on it ask which of the two
        if (auto* job = dynamic_cast<::JobPoint*>(point);
            job && job->GetMarkerKey() && hk::IsValidKey(hk::Key(job->GetMarkerKey()))) {
            hk::DeleteByKey(hk::Key(job->GetMarkerKey()));
            job->SetMarkerKey(0);
        }
        Draw(doc->GetCgPoints(), point, "jobpoints");
        return point;
    }
    // A point of another group (a design point), drawn.
    CgPoint* DesignPoint(const Pnt& p)
    {
        auto* point = new CgPoint(&design);
        point->setName(p.GetIdTxt());
        point->setDesc(p.GetDesc());
        point->setPnt(p);
        owned.emplace_back(point);
        Draw(&design, point, "designpoints");
        return point;
    }
    void Draw(Object* group, CgPoint* point, const char* segment)
    {
        ASSERT_NE(point, nullptr);
        hk::OpenSegmentByKey(app->GetNdcModel()->GetModelKey());
        hk::OpenSegment(QString::fromLatin1(segment));
        hk::SetUserIndex(0, group);
        const Pnt p = point->getPnt();
        const hk::Key marker = hk::InsertMarker(float(p.GetX() - x0), float(p.GetY() - y0), 0);
        point->setSegmentKey(std::intptr_t(marker));
        hk::CloseSegment();
        hk::CloseSegment();
    }
    // Taps the map at a world position through the operator the frame set.
    void Tap(double x, double y)
    {
        hk::DPt out;
        ASSERT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world", {x - x0, y - y0, 0}, "local pixels", &out));
        HBaseOperator* op = view->GetOperator();
        ASSERT_NE(op, nullptr);
        HEventInfo e(view);
        e.SetPoint(HEventInfo::LButtonDown, out.x, out.y, 16);
        op->OnLButtonDown(e);
        // the press may have switched the map to another operator
        e.SetPoint(HEventInfo::LButtonUp, out.x, out.y, 16);
        if (HBaseOperator* now = view->GetOperator())
            now->OnLButtonUp(e);
    }
    // Drags a window over the map from one world position to another
    // through the operator the frame set.
    void Drag(double x1, double y1, double x2, double y2)
    {
        hk::DPt a, b;
        ASSERT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world", {x1 - x0, y1 - y0, 0}, "local pixels", &a));
        ASSERT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world", {x2 - x0, y2 - y0, 0}, "local pixels", &b));
        HBaseOperator* op = view->GetOperator();
        ASSERT_NE(op, nullptr);
        HEventInfo e(view);
        e.SetPoint(HEventInfo::LButtonDown, a.x, a.y, 0);
        op->OnLButtonDown(e);
        e.SetPoint(HEventInfo::MouseMove, b.x, b.y, 0);
        op->OnLButtonDownAndMove(e);
        e.SetPoint(HEventInfo::LButtonUp, b.x, b.y, 0);
        op->OnLButtonUp(e);
    }
    // A field given a text and left, as the user does.
    void Type(CWnd* bar, UINT id, const QString& text)
    {
        Command(bar, id, EN_SETFOCUS);
        bar->GetDlgItem(id)->SetWindowText(text);
        Command(bar, id, EN_CHANGE);
        Command(bar, id, EN_KILLFOCUS);
    }
    // Markers in a tool's sketch segment; -1 when the segment is not there.
    int SketchMarkers(const char* tool)
    {
        const QString path = hk::ShowSegment(view->GetWorkAreaKey()) + "/sketch/" + tool;
        if (!hk::SegmentExists(path))
            return -1;
        return MarkersBelow(path);
    }
    static int MarkersBelow(const QString& path)
    {
        int n = int(hk::FindContents(path, "marker").size());
        for (const hk::Found& f : hk::FindContents(path, "segment"))
            n += MarkersBelow(hk::ShowSegment(f.key));
        return n;
    }
    // The frame as shown, with what the fixture's view draws in the map
    // pane (that view is no widget of the frame), saved by name.
    void Screenshot(const QString& name)
    {
        frame->GetWidget()->show();
        frame->UpdateToolbars(1);
        frame->RecalcLayout();
        QImage shot = frame->GetWidget()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (CWnd* pane = frame->GetView(); pane && pane->GetWidget()) {
            const QRect r(pane->GetWidget()->mapTo(frame->GetWidget(), QPoint(0, 0)), pane->GetWidget()->size());
            view->SetWindowSize(r.size());
            QPainter painter(&shot);
            painter.drawImage(r.topLeft(), view->RenderImage());
        }
        shot.save(cmdtest::ScreenshotPath(name));
    }
    // The main window as shown, the map framed on two points (the program's
    // own view, see UseProgramView).
    void ScreenShot(const QString& name, const Pnt& a, const Pnt& b)
    {
        frame->GetWidget()->show();
        frame->UpdateToolbars(1);
        frame->RecalcLayout();
        qvtest::PumpUntil([] { return false; }, 100);
        view->FitTwoPoints(a, b, 1.5);
        view->SafeUpdate(1);
        qvtest::PumpUntil([] { return false; }, 100);
        const QImage shot = frame->GetWidget()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        shot.save(cmdtest::ScreenshotPath(name));
    }
    void LookAt(double x, double y, double width)
    {
        hk::Camera c;
        c.position = {x, y, 1000};
        c.target = {x, y, 0};
        c.width = width;
        c.height = width * 0.75;
        ASSERT_TRUE(view->ApplyCamera(view->GetSceneKey(), c));
    }
    // The bar's shown controls lie inside it, apart, with their labels'
    // texts fitting; the number of them.
    static size_t ExpectControlsApart(QWidget* top)
    {
        std::vector<QWidget*> pieces;
        for (QWidget* c : top->findChildren<QWidget*>())
            if (c->parentWidget() == top && c->isVisibleTo(top))
                pieces.push_back(c);
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_TRUE(top->rect().contains(pieces[i]->geometry())) << i;
            for (size_t j = i + 1; j < pieces.size(); ++j)
                EXPECT_FALSE(pieces[i]->geometry().intersects(pieces[j]->geometry())) << i << " " << j;
            if (auto* l = qobject_cast<QLabel*>(pieces[i]); l && !l->text().isEmpty())
                EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
        }
        return pieces.size();
    }
    void Command(CWnd* bar, UINT id, WORD code = 0)
    {
        bar->SendMessage(WM_COMMAND, MAKELONG(WORD(id), code), 0);
    }
    bool Enabled(CWnd* bar, UINT id)
    {
        bar->RunCommandUpdates();
        CWnd* c = bar->GetDlgItem(id);
        return c && c->IsWindowEnabled();
    }

    // The raw file's lines as written so far, read as a file: opening it as a
    // job's raw file would replay it into the program.
    QStringList RawLines()
    {
        QFile f(app->GetRawFile()->GetPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                out << QString::fromUtf8(line.trimmed());
        return out;
    }

    CMainFrame* frame = nullptr;
    NDCView* view = nullptr;
    // Markers go in raw, so the test's world is the scene's.
    const double x0 = 0, y0 = 0;
    CgPoints design;
    std::vector<std::unique_ptr<CgPoint>> owned;
};
