// What the user sees while a design file is read: the progress window and
// the message for a file that is not XML, on landscape and portrait screens.
// Pictures go beside the test executable.

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include "design/DesignHost.h"
#include "design/LXDocQV.h"
#include "design/landxml/LandXML.h"
#include "tools/controls/ProgressWnd.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/Prompt.h"

using namespace dlgtest;

namespace {

struct Screen
{
    int w, h, landscape;
    const char* suffix;
};
// The suffix keeps the pictures of the two orientations apart; with one name the second pass would
// overwrite the first.
const Screen kScreens[] = {{640, 480, 1, "640x480"}, {480, 640, 0, "480x640"}};

// Every label shows its whole text: wrapped, or as wide as it needs.
void expectLabelsWhole(QWidget* w)
{
    for (QLabel* label : w->findChildren<QLabel*>()) {
        // Hidden and empty labels show nothing, and a wrapped label may rightly have text longer
        // than its width, so the one-line width test leaves them out.
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap()) {
            continue;
        }
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->text().toStdString();
    }
}

class LandXMLScreens : public DialogTest
{
};

TEST_F(LandXMLScreens, ProgressWhileReading)
{
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.suffix);
        App().SetScreen(s.w, s.h, true);
        App().landscape = s.landscape;
        // The window is built afresh in each pass, after the screen size and orientation are set,
        // so it never carries a layout over from the other screen.
        CProgressWnd progress(nullptr, designText(27847), FALSE, FALSE);
        progress.SetRange(0, 100, 1);
        progress.SetPos(40);
        progress.SetText(designText(27869));
        QWidget* w = progress.GetWidget();
        ASSERT_NE(w, nullptr);
        // The first grab makes the window lay its controls out; the second takes the picture of
        // the finished layout.
        w->grab();
        const QImage img = w->grab().toImage();
        img.save(ScreenshotFolder() + "/landxml_progress_" + s.suffix + ".png");
        // The progress window may be narrower than the screen, so this is an upper limit, while
        // the message below has to match the width exactly.
        EXPECT_LE(img.width(), s.w);
        expectLabelsWhole(w);
    }
}

TEST_F(LandXMLScreens, MessageForAFileThatIsNotXml)
{
    qvtest::TempFolder dir;
    dir.write(QStringLiteral("Site design.xml"), "<LandXML>\n<Alignments>\n</LandXML>\n");
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.suffix);
        App().SetScreen(s.w, s.h, true);
        App().landscape = s.landscape;
        QImage img;
        QString shown;
        CRect message;
        ModalScript::QueueAnswer([&](CDialog* d, const QString& text) {
            shown = text;
            d->GetWidget()->grab();
            img = d->GetWidget()->grab().toImage();
            img.save(ScreenshotFolder() + "/landxml_xml_error_" + s.suffix + ".png");
            // If the message control is not found the rectangle stays empty, and the width check
            // after the load fails instead of a null pointer being used here.
            if (CWnd* m = d->GetDlgItem(CPrompt::IdMessage)) {
                message = m->GetWindowRect();
            }
            return IDOK;
        });
        LXDocQV doc;
        LandXML reader;
        QString error;
        // The message comes up during Load, so the queued answer has run by the time 0 is returned
        // and the captured values can be checked.
        EXPECT_EQ(reader.Load(dir.file(QStringLiteral("Site design.xml")), &doc, nullptr, error), 0);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), s.w);
        EXPECT_EQ(shown, QStringLiteral("The file is not valid XML: mismatched tag (line 3)."));
        EXPECT_GT(message.Width(), 0);
        EXPECT_LE(message.right, s.w);
    }
}

} // namespace
