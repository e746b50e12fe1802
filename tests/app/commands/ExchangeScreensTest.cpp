// Pictures of the coordinate import and the DXF export dialogs at 640x480,
// written beside the test program to be looked at; their shown controls
// neither overlap nor leave the dialog, and their captions fit.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "exchange/dxfexport/DlgExportDXF.h"
#include "exchange/import/DlgImportXYZ.h"
#include "support/FileChooserScript.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace {

using cmdtest::RunningApp;

class ExchangeScreens : public RunningApp
{
protected:
    // The pictures of the installed program, which the other tests go without.
    void SetUp() override
    {
        const QString images = folder.program() + "/kvresources/images";
        QDir().mkpath(images);
        for (const QFileInfo& fi : QDir(QV_SOURCE_DIR "/resources/kvresources/images").entryInfoList(QDir::Files))
            QFile::copy(fi.absoluteFilePath(), images + "/" + fi.fileName());
        RunningApp::SetUp();
    }
    void Shoot(CDialog& dlg, const QString& name)
    {
        dlg.ShowWindow(SW_SHOW);
        qvtest::PumpUntil([&] { return dlg.GetWidget()->isVisible(); });
        dlg.GetWidget()->grab();
        const QImage img = dlg.GetWidget()->grab().toImage();
        EXPECT_TRUE(img.save(ScreenshotPath(name))) << name.toStdString();
        EXPECT_EQ(img.size(), QSize(640, 480)) << name.toStdString();
        EXPECT_EQ(dlgtest::LayoutFaults(&dlg), QStringList()) << name.toStdString();
        // Check box captions are not cut.
        for (QCheckBox* box : dlg.GetWidget()->findChildren<QCheckBox*>())
            if (!box->isHidden())
                EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
    }
};

TEST_F(ExchangeScreens, ImportAndExportDialogsAt640x480)
{
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), app->GetMainFrame(), 640, 480));
    const QString path = QDir(doc->GetProjectFolder()).filePath("control_points_2026.csv");
    WriteFile(path, "1,100,200,10\n");
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CDlgImportXYZ*>(d);
        if (!dlg)
            return IDCANCEL;
        qvtest::QueueChooseFile(path);
        dlg->OnBrowse();
        Shoot(*dlg, "exchange_import_xyz_640x480");
        return IDCANCEL;
    });
    EXPECT_EQ(app->RunImportXyzDialog(), 0);

    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CDlgExportDXF*>(d);
        if (!dlg)
            return IDCANCEL;
        dlg->Box(CDlgExportDXF::IdID).SetCheck(1);
        dlg->Box(CDlgExportDXF::IdElev).SetCheck(1);
        dlg->OnOptionClicked();
        Shoot(*dlg, "exchange_export_dxf_640x480");
        return IDCANCEL;
    });
    EXPECT_EQ(app->RunExportDxfDialog(), 0);
}

} // namespace
