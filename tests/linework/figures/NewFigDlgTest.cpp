// The new-figure dialog: where its code comes from, the next sequence of the
// code's feature, the no-code text, the name's length and the code chooser.
#include "../../ui/dialogs/DialogTestSupport.h"

#include "FiguresFixture.h"
#include "job/automap/DlgAutomapList.h"
#include "linework/figures/DlgNewFig.h"
#include "ui/dialogs/Prompt.h"

using figtest::Figures;

namespace {

// Drives the new-figure dialog from inside its own modal loop: a test hands Run a function, which
// reads or works the dialog while it is up and returns the result that closes it. The dialog asks
// for the current code through a hook that reads currentCode when called, so a test sets that
// field before it makes the dialog.
class NewFig : public Figures
{
protected:
    void SetUp() override
    {
        Figures::SetUp();
        dlgtest::App().Reset();
        rules.doc = &features;
        automapDlgServices() = AutomapDlgServices();
        automapDlgServices().currentCode = [this] { return currentCode; };
    }
    void TearDown() override
    {
        // The services outlive the fixture, and their hooks capture it or locals of the test body,
        // so they go before either can be called again.
        automapDlgServices() = AutomapDlgServices();
        // An answer left over means that an expected box never came up; clearing the queue keeps
        // it from answering a box of the next test.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        ModalScript::Clear();
        Figures::TearDown();
    }
    // Runs the dialog, lets act drive it and returns its result.
    int Run(CDlgNewFig& dlg, std::function<int()> act)
    {
        ModalScript::QueueAnswer([act](CDialog*, const QString&) { return act(); });
        return dlg.DoModal();
    }
    QString currentCode;
};

TEST_F(NewFig, CodeAndNextSequenceOfItsFeature)
{
    figures->AddPointToFigure(point("1", 0, 0), 2332, ep, nullptr);
    figures->AddPointToFigure(point("2", 5, 0), 2332, ep, nullptr);
    figures->AddPointToFigure(point("3", 9, 0), 2332, fence, nullptr);
    struct Case
    {
        const char* current;
        const char* ident;
        const char* button;
    };
    // Two points under ep make the next sequence 3, one under fence makes it 2, and XYZ, to which
    // nothing was added, gives 0. A single blank stays in the ident text but counts as no code on
    // the button.
    const Case cases[] = {{"EP", "EP:3", "EP"}, {"FENCE", "FENCE:2", "FENCE"}, {"XYZ", "XYZ:0", "XYZ"},
                          {"", ":0", nullptr}, {" ", " :0", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        currentCode = c.current;
        CDlgNewFig dlg;
        QString ident, button;
        Run(dlg, [&] {
            ident = dlg.GetIdentText();
            button = dlg.CodeButton().GetWindowText();
            return IDCANCEL;
        });
        EXPECT_EQ(ident, c.ident);
        EXPECT_EQ(button, c.button ? QString(c.button) : CLoadStr(CDlgNewFig::TextNoCode));
    }
}

TEST_F(NewFig, TheActiveFigureGivesTheCode)
{
    FigInfo* f = figures->AddPointToFigure(point("1", 0, 0), 2332, fence, nullptr);
    // The active figure's code wins over the current code EP set below.
    figures->SetActiveFigure(f->number);
    currentCode = "EP";
    CDlgNewFig dlg;
    QString ident;
    Run(dlg, [&] {
        ident = dlg.GetIdentText();
        return IDCANCEL;
    });
    EXPECT_EQ(ident, "FENCE:2");
}

TEST_F(NewFig, NameLongerThan32IsRefusedAndTheDialogStays)
{
    CDlgNewFig dlg;
    QStringList messages;
    int closed = -1;
    EXPECT_EQ(Run(dlg,
                  [&] {
                      dlg.NameEdit().SetWindowText(QString(33, u'n'));
                      // Queued from within the running dialog, because OnOK raises the message box
                      // before it returns.
                      ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                          messages << text;
                          return 0;
                      });
                      dlg.OnOK();
                      // Starts at -1, so 0 proves both that this line ran and that the refused
                      // name left the window open.
                      closed = dlg.GetWidget() == nullptr;
                      dlg.NameEdit().SetWindowText(QString(32, u'n'));
                      return IDOK;
                  }),
              IDOK);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(dlg.m_name, QString(32, u'n'));
}

TEST_F(NewFig, ChoosingACodeRecomputesTheSequence)
{
    figures->AddPointToFigure(point("1", 0, 0), 2332, fence, nullptr);
    int asked = 0;
    automapDlgServices().translateCode = [&](QString& code) {
        ++asked;
        EXPECT_EQ(code, "EP");
        code = "FENCE";
        return 1;
    };
    currentCode = "EP";
    CDlgNewFig dlg;
    QString ident;
    EXPECT_EQ(Run(dlg,
                  [&] {
                      // Acts as a press of the code button. SendMessage returns after the handler
                      // has run, so the ident read next already belongs to FENCE, whose one point
                      // makes the sequence 2.
                      dlg.SendMessage(WM_COMMAND, CDlgNewFig::IdCode, 0);
                      ident = dlg.GetIdentText();
                      return IDOK;
                  }),
              IDOK);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ident, "FENCE:2");
    EXPECT_EQ(dlg.m_code, "FENCE");
}

} // namespace

namespace {

// An app object of another test, made and dropped while the dialogs' own
// lives, must leave the dialog its screen, not none at all.
TEST_F(NewFig, AnotherAppComingAndGoingLeavesTheDialogItsScreen)
{
    dlgtest::App().SetScreen(640, 480, true);
    {
        CQVBaseApp other;
    }
    EXPECT_EQ(QVGetBaseApp(), &dlgtest::App());
    currentCode = "EP";
    CDlgNewFig dlg;
    int width = 0;
    Run(dlg, [&] {
        // The dialog is as wide as its screen, so the grabbed width shows which screen it was
        // given.
        width = dlg.GetWidget()->grab().width();
        return IDCANCEL;
    });
    EXPECT_EQ(width, 640);
}

TEST_F(NewFig, Screenshot)
{
    dlgtest::App().SetScreen(640, 480, true);
    currentCode = "EP";
    CDlgNewFig dlg;
    QImage img;
    Run(dlg, [&] {
        // The first grab forces the layout and the event loop delivers what that posted, so the
        // second grab shows the settled dialog.
        dlg.GetWidget()->grab();
        QCoreApplication::processEvents();
        img = dlg.GetWidget()->grab().toImage();
        img.save(dlgtest::ScreenshotFolder() + "/new_figure.png");
        return IDCANCEL;
    });
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 640);
}

} // namespace
