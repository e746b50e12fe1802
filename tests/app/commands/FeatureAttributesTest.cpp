// Feature attributes in the running program: the project's feature list
// loaded at open, a stored point's record written through the store
// routine's hooks, and the record gone with the point.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "app/project/DlgStart.h"
#include "design/CgPointsQV.h"
#include "job/editpoints/EditPointsHost.h"
#include "linework/features/FeatureDB.h"
#include "linework/features/FeatureDlg.h"
#include "platform/codebase/DbfTable.h"

namespace {

using cmdtest::RunningApp;

// The records of the table: their keys.
QStringList Keys(const QString& path)
{
    CDbfTable t;
    if (!t.Open(path, true))
        return {"(unreadable)"};
    QStringList keys;
    for (int r = 0; r < t.RecordCount(); ++r)
        if (!t.IsDeleted(r))
            keys << t.ReadString(r, t.FieldIndex("NAME"));
    return keys;
}

TEST_F(RunningApp, AStoredPointGetsOneAttributeRecordThatGoesWithThePoint)
{
    const QString project = doc->GetProjectFolder();
    WriteFile(QDir(project).filePath("features.txt"),
              "$F1,\nTREE,,1,,,,,\n1,Species,20,\n$F2,\nBAD,,1,,,,../outside,\n");
    doc->GetProjectFiles()->SetFeatureFile(QDir(project).filePath("features.txt"));
    EXPECT_EQ(app->GetFeatureDB(), nullptr);
    // Close and open again: the list is read with the project.
    app->GetDocTemplate()->OpenDocumentFile(QString(), TRUE);
    EXPECT_EQ(app->GetFeatureDB(), nullptr);
    QStringList told;
    apptest::QueueOpenProject("Site1");
    QueueTold(told, 1);
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
    CFeatureDB* db = app->GetFeatureDB();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(app->featureListLoaded, 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], CLoadStr(CFeatureDB::TextBadTables).arg("BAD"));
    EXPECT_EQ(db->FeatureCount(1), 1);

    // The store routine: attributes reset, the dialog, the point, the commit.
    CEditPointsHost& host = editPointsHost();
    ASSERT_EQ(host.IsGisAttributesOn(), 1);
    host.ResetPendingAttributes();
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CFeatureDlg*>(d);
        if (!dlg || dlg->FeatureBox().GetCurSel() != 1)
            return IDCANCEL;
        dlg->Grid().SetItemText(0, 1, "Oak");
        return IDOK;
    });
    EXPECT_EQ(host.EditGisAttributes(0, "T1", "Tree"), 1);
    Pnt p("T1", 1000, 2000, 10, "TREE");
    ASSERT_EQ(doc->GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    host.SavePendingAttributes("T1");
    const QString table = QDir(project).filePath("TREE.dbf");
    EXPECT_EQ(Keys(table), QStringList({"T1"}));
    // Storing it again without the dialog writes no second record.
    host.ResetPendingAttributes();
    host.SavePendingAttributes("T1");
    EXPECT_EQ(Keys(table), QStringList({"T1"}));
    EXPECT_FALSE(QFile::exists(QDir(project).filePath("../outside.dbf")));

    // The point deleted: its record goes.
    CgPoint* stored = doc->GetPoints()->FindPoint("T1");
    ASSERT_NE(stored, nullptr);
    doc->GetCgPoints()->DeletePoint(stored);
    EXPECT_TRUE(Keys(table).isEmpty());
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

} // namespace
