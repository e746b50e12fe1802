// The ASCII export command of the running program: the options dialog on
// copies, Settings.xml written on OK only (also when the chooser is then
// cancelled), the file written from the job's raw file and points, and the
// summary the user is told.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "exchange/ascii/dialogs/AsciiOutDialogs.h"
#include "support/FileChooserScript.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/settings/SettingsXML.h"

namespace {

using cmdtest::RunningApp;

TEST_F(RunningApp, AsciiExportKeepsNewFormatsOnOkAndWritesTheJob)
{
    StorePoints();
    const QString settings = app->GetProgramFolder() + "/Settings.xml";
    QFile::remove(settings);
    const QString out = QDir(doc->GetProjectFolder()).filePath("pts.csv");

    // Cancel: nothing saved, nothing written.
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(app->ExportAscii(), 0);
    EXPECT_FALSE(QFile::exists(settings));

    // A new format made in the dialog, then the chooser cancelled: the
    // format is in Settings.xml all the same.
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CAsciiOutSpecDlg*>(d);
        if (!dlg)
            return IDCANCEL;
        ModalScript::QueueAnswer([](CDialog* e, const QString&) {
            auto* editor = dynamic_cast<CAsciiOutFormatDlg*>(e);
            if (!editor)
                return IDCANCEL;
            editor->NameEdit().SetWindowText("NEZ");
            return IDOK;
        });
        dlg->OnNewFormat();
        ModalScript::QueueAnswer(IDCANCEL); // the file chooser after OK
        return IDOK;
    });
    EXPECT_EQ(app->ExportAscii(), 0);
    EXPECT_TRUE(qvtest::ReadAll(settings).contains("FormatName=\"NEZ\"")) << qvtest::ReadAll(settings).constData();
    EXPECT_TRUE(app->GetSettingsXml()->GetAsciiOutFormats()->FindFormat("NEZ"));
    // The stored options are not the dialog's: the next run shows them again.
    EXPECT_EQ(app->GetSettingsXml()->GetAsciiOutSpec()->GetOutputFormat(), "Standard");

    // An export with the default options.
    ModalScript::QueueAnswer(IDOK);
    qvtest::QueueSaveAs("pts.csv");
    QStringList told;
    QueueTold(told, 1);
    EXPECT_EQ(app->ExportAscii(), 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], CLoadStr(22009).arg(2));
    EXPECT_EQ(qvtest::ReadAll(out), "101,2000.500,1000.250,12.125,KERB\n102,2020.000,1010.000,13.000,KERB\n");
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

} // namespace
