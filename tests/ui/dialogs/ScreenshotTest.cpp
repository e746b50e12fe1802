// Pictures of a prompt and of a dialog in each button layout, written
// beside the test executable to be looked at; the checks cover what the
// pictures must show whatever the style: header gradient, header images,
// dialog background.
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "platform/mfc/DC.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/XGDialog.h"

using namespace dlgtest;

namespace {

class Screenshots : public DialogTest
{
protected:
    static QImage Shoot(CDialog* d, const QString& name)
    {
        // The first paint lays the dialog out, as on the screen; the second
        // shows the controls in their places.
        d->GetWidget()->grab();
        const QImage img = d->GetWidget()->grab().toImage();
        img.save(ScreenshotFolder() + "/" + name + ".png");
        return img;
    }

    static void ExpectDialogLook(const QImage& img, const char* name)
    {
        SCOPED_TRACE(name);
        ASSERT_FALSE(img.isNull());
        // Header gradient: grey-blue at the left, lighter to the right.
        const QColor left = img.pixelColor(0, 10);
        EXPECT_NEAR(left.red(), 146, 3);
        EXPECT_NEAR(left.green(), 164, 3);
        EXPECT_NEAR(left.blue(), 176, 3);
        EXPECT_GT(img.pixelColor(240, 1).red(), 220);
        // The calculator image (303..319 x 2..18) is drawn: dark pixels there.
        int dark = 0;
        for (int x = 303; x < 319; ++x)
            for (int y = 2; y < 18; ++y)
                dark += img.pixelColor(x, y).lightness() < 120 ? 1 : 0;
        EXPECT_GT(dark, 10);
        // The dialog background below the header.
        EXPECT_EQ(img.pixelColor(2, 100), ColorFromRef(App().GetAppColours()->Colour[0]));
    }
};

TEST_F(Screenshots, PromptsInTheirForms)
{
    struct Shot
    {
        QString name;
        std::function<void(CPrompt&)> ask;
    };
    QString longText;
    for (int i = 1; i <= 30; ++i)
        longText += QString("Point %1 could not be stored: the code library is read-only.\n").arg(i);
    const Shot shots[] = {
        {"prompt_yes_no", [](CPrompt& p) { p.AskYesNo("Point 1005 exists already. Replace it?", 1, "Always replace"); }},
        {"prompt_message", [](CPrompt& p) { p.ShowMessage("The instrument is connected."); }},
        {"prompt_long", [&](CPrompt& p) { p.ShowMessage(longText); }},
        {"prompt_text", [](CPrompt& p) { p.AskText("New point ID:", "1006", 16); }},
        {"prompt_three", [](CPrompt& p) {
             p.SetMiddleButton("Average", -1, -1);
             p.SetLeftButton("Replace", -1, -1);
             p.SetRightButton("Skip", -1, -1);
             p.PromptThreeButtons("Point 1005 exists already.");
         }},
    };
    for (const Shot& s : shots) {
        QImage img;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            img = Shoot(d, s.name);
            return 2;
        });
        CPrompt prompt("Store Point", nullptr, 4, 0);
        s.ask(prompt);
        ExpectDialogLook(img, qPrintable(s.name));
    }
}

TEST_F(Screenshots, DialogInEachLayout)
{
    for (int layout = 0; layout <= 6; ++layout) {
        CXGDialog dlg(300);
        dlg.SetTitle(QString("Layout %1 with a title long enough to need an ellipsis").arg(layout));
        dlg.SetButtonLayout(layout);
        dlg.SetMiddleButton("Middle", 3216, -1);
        dlg.m_bLeftImageArea = 1;
        dlg.ShowModeless(1);
        const QImage img = Shoot(&dlg, QString("dialog_layout_%1").arg(layout));
        ExpectDialogLook(img, qPrintable(QString("layout %1").arg(layout)));
        dlg.DestroyModeless();
    }
}

TEST_F(Screenshots, ScaledDialog)
{
    App().SetScreen(640, 480, true);
    CXGDialog dlg(300);
    dlg.SetTitle("Scaled dialog");
    dlg.SetButtonLayout(4);
    dlg.SetMiddleButton("Measure", -1, -1);
    dlg.ShowModeless(1);
    const QImage img = Shoot(&dlg, "dialog_scaled_640x480");
    ASSERT_EQ(img.size(), QSize(640, 480));
    EXPECT_NEAR(img.pixelColor(0, 20).red(), 146, 3);
    dlg.DestroyModeless();
}

TEST_F(Screenshots, AMissingImageIsNotDrawnAndNothingFails)
{
    EXPECT_TRUE(LoadDlgImage(570).width() == 16);
    EXPECT_TRUE(LoadDlgImage(999999).isNull());
    CXGDialog dlg(300);
    dlg.SetLeftButton("No image", 999999, 999998);
    dlg.ShowModeless(1);
    const QImage img = Shoot(&dlg, "dialog_missing_image");
    EXPECT_FALSE(img.isNull());
}

} // namespace
