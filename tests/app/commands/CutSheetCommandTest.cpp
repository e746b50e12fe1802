// The import and export menu's cut-sheet item in the running program: the
// report dialog opens, and a report of the job's stake records is written
// through the program's whole chain of replay hooks and shown.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "exchange/cutsheet/CSVViewerDlg.h"
#include "exchange/cutsheet/CutSheetRpt.h"
#include "job/TDSRaw.h"
#include "menus/MenuHost.h"
#include "support/FileChooserScript.h"

namespace {

using cmdtest::RunningApp;

class CutSheetCommand : public RunningApp
{
};

TEST_F(CutSheetCommand, MenuItemWritesAndShowsAReport)
{
    CTDSRaw* raw = app->GetRawFile();
    ASSERT_NE(raw, nullptr);
    // Field codes are stripped on the way to the report: PND1 in the DE record comes out as D1,
    // FPS1 in the SK record as S1, and LD-0.050 in the SD record as -0.050.
    for (const char* line : {"CF,EL100.0500,GD100.0000", "DE,PND1,N 1000.000,E 5000.000,EL100.000,--DES",
                             "SD,ND0.020,ED-0.010,LD-0.050", "SK,OP1,FPS1,AR12.30000,ZE90.00000,SD25.1234,--ASB"})
        ASSERT_EQ(raw->WriteRecordText(QString::fromLatin1(line)), 1);

    bool opened = false;
    QString folder;
    QStringList row;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CCutSheetRpt*>(d);
        opened = dlg != nullptr;
        if (!dlg)
            return IDCANCEL;
        qvtest::ChooserRun seen;
        qvtest::QueueSaveAs(QStringLiteral("cut.csv"), &seen);
        // Both answers must be waiting before the button message goes out, because SendMessage
        // returns after the handler has finished, with chooser and viewer already closed.
        ModalScript::QueueAnswer([&](CDialog* v, const QString&) {
            auto* viewer = dynamic_cast<CCSVViewerDlg*>(v);
            EXPECT_NE(viewer, nullptr);
            // The cells are copied while the viewer exists; the comparison waits until the command
            // is over.
            if (viewer)
                for (int c = 0; c < viewer->Grid().GetColumnCount(); ++c)
                    row << viewer->Grid().GetItemText(1, c);
            return IDCANCEL;
        });
        dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(XGDlg::IdLeft), BN_CLICKED), 0);
        // The chooser's start folder is known once SendMessage is back, and seen ends with this
        // callback, so it is copied out.
        folder = seen.start;
        return IDCANCEL;
    });
    GetMenuHost().RunCutSheetReport();
    // A dialog of another type leaves opened false and row empty, so the checks below fail too.
    EXPECT_TRUE(opened);
    EXPECT_EQ(QDir(folder).absolutePath(), QDir(doc->GetProjectFolder()).absolutePath());
    EXPECT_EQ(row, QString("D1,S1,-0.050,1000.000,5000.000,100.000,0.020,-0.010,DES,ASB").split(u','));
    EXPECT_TRUE(QFile::exists(QDir(doc->GetProjectFolder()).filePath("cut.csv")));
}

} // namespace
