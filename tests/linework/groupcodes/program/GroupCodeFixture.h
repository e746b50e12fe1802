#pragma once
// The running program with the group-code bar: groups made to measure, the
// bar entered and left through the frame, and buttons pressed as a finger does.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "app/commands/CommandsFixture.h"
#include "cogo/PointBarsFixture.h"
#include "linework/figures/CFigures.h"
#include "linework/groupcodes/GroupCodeToolbar.h"
#include "linework/groupcodes/GroupCodes.h"
#include "tools/controls/Btn.h"
#include "tools/figures/FigInfo.h"

class GroupCodeApp : public PointBarsApp
{
protected:
    void SetUp() override
    {
        if (WithPictures())
            CopyPictures();
        PointBarsApp::SetUp();
        if (HasFatalFailure())
            return;
        engine = app->GetGroupCodeEngine();
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(engine, doc->GetGroupCodeEngine()) << "a project is open: its set is the one in use";
        bar = dynamic_cast<CGroupCodeToolbar*>(frame->GetBar(FrameBar::GroupCode));
        ASSERT_NE(bar, nullptr);
        figures = app->GetFigures();
        ASSERT_NE(figures, nullptr);
    }
    // The pictures too, for the screens a surveyor looks at; the other
    // tests go without, as the program folder fixture has none.
    virtual bool WithPictures() const { return false; }
    void CopyPictures()
    {
        const QString images = QString::fromUtf8(QV_SOURCE_DIR) + "/resources/kvresources/images";
        const QString target = folder.program() + "/kvresources/images";
        QDir().mkpath(target);
        for (const QFileInfo& fi : QDir(images).entryInfoList(QDir::Files))
            QFile::copy(fi.absoluteFilePath(), target + "/" + fi.fileName());
    }
    void TearDown() override
    {
        if (app && frame && frame->GetMode() == FrameModes::GroupCodes)
            frame->ShowGroupCodeToolbar(0);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "a queued answer was not used";
        PointBarsApp::TearDown();
    }

    // A new current group of codes "C0", "C1" ... with one line toggle.
    CGroupCodeGroup* Group(int items, int current, int pattern = 1, int panel = 0, int toggle = 1)
    {
        CGroupCodeGroup* g = nullptr;
        const QString name = QStringLiteral("Test %1").arg(++made);
        EXPECT_EQ(engine->Groups().AddGroup(name, &g), 1);
        for (int i = 0; i < items; ++i)
            g->AddItem(QStringLiteral("C%1").arg(i), toggle);
        g->SetCurrentIndex(current);
        g->SetCodePattern(pattern);
        g->SetShowPanel(panel);
        return g;
    }
    void Enter()
    {
        frame->ShowGroupCodeToolbar(1);
        QCoreApplication::processEvents();
    }
    void Leave()
    {
        frame->ShowGroupCodeToolbar(0);
        QCoreApplication::processEvents();
    }
    static void Click(CWnd* button)
    {
        ASSERT_NE(button, nullptr);
        auto* w = qobject_cast<QAbstractButton*>(button->GetWidget());
        ASSERT_NE(w, nullptr);
        w->click();
    }
    void Press(UINT id) { Click(bar->Button(id)); }
    // The first line of each code button, its image and the checked one (-1 none).
    struct Codes
    {
        QStringList codes;
        QList<int> images;
        int checked = -1;
    };
    Codes Shown() const
    {
        Codes out;
        for (int k = 0; k < 3; ++k) {
            CBtn* b = bar->Button(CGroupCodeToolbar::IdCode0 + UINT(k));
            out.codes << b->GetWindowText().section(QStringLiteral("\r\n"), 0, 0);
            out.images << b->GetImageId();
            if (b->GetCheck())
                out.checked = out.checked < 0 ? k : 99;
        }
        return out;
    }
    // The main window as it is drawn, saved as a picture to look at.
    QImage ShootFrame(const QString& name)
    {
        QCoreApplication::processEvents();
        frame->GetWidget()->grab();
        QCoreApplication::processEvents();
        const QImage img = frame->GetWidget()->grab().toImage();
        img.save(cmdtest::ScreenshotPath(name));
        return img;
    }
    // A figure of line nodes through new job points.
    FigInfo* Figure(std::initializer_list<const char*> ids)
    {
        FigInfo* f = nullptr;
        for (const char* id : ids) {
            ++placed;
            JobPoint(Pnt(id, 10.0 * placed, 5.0 * placed, 1));
            const Pnt p = doc->GetPoints()->FindPoint(id)->getPnt();
            f = figures->AddPointToFigure(p, CFigures::ActionLine, nullptr, f);
        }
        return f;
    }

    CGroupCodeEngine* engine = nullptr;
    CGroupCodeToolbar* bar = nullptr;
    CFigures* figures = nullptr;
    int made = 0;
    int placed = 0;
};
