// The doors of the running program's menu pages to the exports, the
// background files and the intersections: each item is pressed on its page
// as a person would, and what it opens lists or writes what its label says.
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "app/MainFrame.h"
#include "menus/MenuApp.h"
#include "menus/MenuTestSupport.h"
#include "setup/bars/TravIntersect.h"
#include "support/FileChooserScript.h"
#include "ui/dialogs/ComboEx.h"
#include "view/background/BackGndMgrDlg.h"

namespace {

using cmdtest::RunningApp;

class MenuDoors : public RunningApp
{
protected:
    // The page over the main page, answered by pressing the item with that
    // id; then queues the answers of what the item opens.
    void Press(int page, int id, const std::function<void()>& then = {})
    {
        CMenuApp* menu = app->GetMenuApp();
        menu->ClearPages();
        menu->PushPage(MenuPageMain);
        menu->PushPage(page);
        menu->SetRunning(1);
        menu->SetHeld(0);
        menutest::QueueMenuAnswer([this, id](CMenu1Dlg& m) {
            for (int k = 0; k < m.GetItemCount(); ++k)
                if (m.GetItemId(k) == id)
                    label = m.GetItemLabel(k);
            return menutest::PressItem(m, id);
        });
        if (then)
            then();
        menu->ShowPage(page);
    }

    // A file of every kind the background takes, and their neighbours.
    void FillDataFolder()
    {
        data = app->GetDataPath();
        QImage picture(8, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(QDir(data).filePath("plan.jpg"), "JPEG"));
        WriteFile(QDir(data).filePath("plan.jgw"), "1\n0\n0\n-1\n100\n200\n");
        ASSERT_TRUE(picture.save(QDir(data).filePath("site.tif"), "TIFF"));
        WriteFile(QDir(data).filePath("site.tfw"), "1\n0\n0\n-1\n100\n200\n");
        for (const char* name : {"roads.dxf", "old.dwg", "plant.dgn", "survey.xml", "notes.txt"})
            WriteFile(QDir(data).filePath(name), "x");
    }

    QStringList Sorted(QStringList names)
    {
        names.sort();
        return names;
    }

    QString label;
    QString data;
};

TEST_F(MenuDoors, TheImportExportPageWritesTheKmlAndTheShapefiles)
{
    StorePoints();
    const QString project = doc->GetProjectFolder();

    qvtest::ChooserRun seen;
    QStringList told;
    Press(MenuPageImportExport, 5, [&] {
        qvtest::QueueSaveAs("door.kml", &seen);
        QueueTold(told, 1);
    });
    EXPECT_EQ(seen.title, CLoadStr(16354));
    EXPECT_EQ(label, CLoadStr(16354));
    const QByteArray kml = ReadAll(QDir(project).filePath("door.kml"));
    EXPECT_EQ(kml.count("<Placemark>"), 2) << kml.constData();
    EXPECT_EQ(told, QStringList{CLoadStr(28544).arg(QDir(project).filePath("door.kml"))});
    EXPECT_TRUE(app->GetMenuApp()->GetPages().empty()) << "a finished export leaves the menu for the map";

    told.clear();
    Press(MenuPageImportExport, 4, [&] { QueueTold(told, 1); });
    EXPECT_EQ(label, CLoadStr(21898));
    EXPECT_GT(QFileInfo(QDir(project).filePath("Shapefile Export/" + doc->GetProjectName() + ".shp")).size(), 100);
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(app->GetMenuApp()->GetPages().empty());
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(MenuDoors, EachBackgroundDoorListsTheFilesItsLabelNames)
{
    FillDataFolder();
    struct Case
    {
        int id;
        const char* named;
        QStringList listed;
    };
    const Case cases[] = {
        {2, "Drawing", {"old.dwg", "plant.dgn", "roads.dxf"}},
        {7, "LandXML", {"survey.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        QStringList listed;
        Press(MenuPageImportExport, c.id, [&] { qvtest::QueueListFolder(data, &listed); });
        EXPECT_TRUE(label.contains(QString::fromLatin1(c.named))) << label.toStdString();
        EXPECT_EQ(Sorted(listed), c.listed);
        EXPECT_EQ(app->GetMenuApp()->GetPages(), (std::vector<int>{MenuPageMain, MenuPageImportExport}))
            << "nothing chosen: the page again";
    }
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

// Images have their door in the layer manager: Add with the images group
// (or an image) selected lists the pictures, and a chosen one is laid under
// the map.
TEST_F(MenuDoors, TheLayerManagersAddListsAndTakesTheImages)
{
    FillDataFolder();
    Press(MenuPageDataManagement, 1);
    CBackGndMgrDlg* manager = app->GetBackgroundMgrDlg();
    ASSERT_TRUE(manager->IsCreated());
    RecTree* images = nullptr;
    for (RecTree* r : manager->Records())
        if (r->kind == LayerImages)
            images = r;
    ASSERT_NE(images, nullptr);
    manager->GetTree().SelectItem(images->item);

    QStringList listed;
    qvtest::QueueListFolder(data, &listed);
    manager->SendMessage(WM_COMMAND, CBackGndMgrDlg::IdAdd, 0);
    EXPECT_TRUE(listed.contains("plan.jpg")) << listed.join(", ").toStdString();
    EXPECT_TRUE(listed.contains("site.tif")) << listed.join(", ").toStdString();
    EXPECT_FALSE(listed.contains("plan.jgw")) << "world files are not pictures";

    qvtest::QueueChooseFile(QDir(data).filePath("plan.jpg"));
    manager->SendMessage(WM_COMMAND, CBackGndMgrDlg::IdAdd, 0);
    EXPECT_EQ(manager->GetImageCount(), 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

// The two-distance intersection is one kind of the traverse and
// intersection bar, which the calculations page opens under a label that
// says so.
TEST_F(MenuDoors, TheCalculationsPageOpensTheIntersectionsWithTwoDistancesAmongThem)
{
    Press(MenuPageCalculations, 1);
    EXPECT_TRUE(label.contains("Intersect")) << label.toStdString();
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetMode(), FrameModes::Traverse);
    auto* bar = dynamic_cast<CTravIntersect*>(frame->GetBar(FrameBar::Traverse));
    ASSERT_NE(bar, nullptr);
    auto* kinds = static_cast<CComboEx*>(bar->GetDlgItem(CTravIntersect::IdKind));
    ASSERT_NE(kinds, nullptr);
    QStringList texts;
    for (int i = 0; i < kinds->GetCount(); ++i)
        texts << kinds->GetLBText(i);
    EXPECT_TRUE(texts.contains(CLoadStr(26058))) << texts.join(", ").toStdString();
    bar->OnCloseBar();
}

} // namespace
