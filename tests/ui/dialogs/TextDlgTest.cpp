// The read-only text viewer: end of a long text first, the text never keeps
// the focus, the button forms and their results, the footer's place.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/TextDlg.h"

using namespace dlgtest;

namespace {

// Runs the read-only viewer CTextDlg, mostly in real modal runs. Run posts a piece of work to the
// event loop and then blocks in ShowText; the work waits for the window, copies out focus, texts
// and geometry, and has to end the dialog itself, as a rule by pressing a button. That button's
// result comes back through Run, and the copied values are checked mostly after the run, when the
// window is no longer up. LongReport supplies a text longer than the viewer, so that the scroll
// position means something.
QString LongReport()
{
    QString text;
    // Row 1 reads "1001  N 5001.000  E 2001.000  Z 100.000". The rows end in CR LF, but the
    // closing line has no line end, so the end of the text lies on a line with visible words.
    for (int i = 1; i <= 120; ++i)
        text += QString("%1  N %2  E %3  Z %4\r\n").arg(1000 + i).arg(5000.0 + i, 0, 'f', 3).arg(2000.0 + i, 0, 'f', 3).arg(100.0, 0, 'f', 3);
    return text + "END OF REPORT";
}

class TextViewer : public DialogTest
{
protected:
    // Runs the viewer for real; the work runs once it is up.
    int Run(CTextDlg& dlg, const QString& text, int twoButtons, const QString& footer, std::function<void(CTextDlg&)> work)
    {
        // Lives to the end of the function, so it is still in force when ShowText runs below.
        RealModalRuns real;
        // ShowText blocks, so the work is queued beforehand and starts from the event loop of the
        // modal run. It holds references to this function's arguments, which are good only until
        // ShowText returns: the work must be what ends the dialog.
        QTimer::singleShot(0, [&] {
            // The timer can fire before the dialog has a widget, hence the null test ahead of the
            // visibility test.
            PumpUntil([&] { return dlg.GetWidget() && dlg.GetWidget()->isVisible(); });
            dlg.GetWidget()->grab(); // the first paint lays it out
            // A failed ASSERT inside the work returns from the work alone and skips its button
            // press. The check after it then ends the run with -1, a result that no test here
            // expects.
            work(dlg);
            // A failed check must not leave the dialog waiting for a person.
            if (::testing::Test::HasFatalFailure())
                dlg.EndDialog(-1);
        });
        return dlg.ShowText("Point report", text, twoButtons, footer);
    }
    // The tests need the Qt type for its cursor, viewport and scroll bar; the cast gives null if
    // the wrapped control is of another class.
    static QPlainTextEdit* Text(CTextDlg& d) { return qobject_cast<QPlainTextEdit*>(d.TextEdit().GetWidget()); }
};

} // namespace

TEST_F(TextViewer, ShowsTheEndOfALongTextReadOnlyInABoldFixedFont)
{
    CTextDlg dlg;
    // All start as false, so a run that never reaches the readings fails the checks.
    bool atEnd = false, readOnly = false, bold = false, fixed = false, scrolled = false;
    const int result = Run(dlg, LongReport(), 1, QString(), [&](CTextDlg& d) {
        QPlainTextEdit* t = Text(d);
        // Both halves count: the cursor could stand at the end of the text while the view still
        // shows the first lines. cursorRect is in viewport coordinates, so it is compared with the
        // viewport's own rectangle.
        atEnd = t->textCursor().atEnd() && t->viewport()->rect().contains(t->cursorRect());
        scrolled = t->verticalScrollBar()->value() > 0;
        readOnly = t->isReadOnly();
        bold = t->font().bold();
        // QFontInfo describes the font that was really matched, while QFont would only repeat what
        // was asked for.
        fixed = QFontInfo(t->font()).fixedPitch();
        d.GetLeftButton()->Click();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(atEnd);
    EXPECT_TRUE(scrolled) << "a long text opens at its end";
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(bold);
    EXPECT_TRUE(fixed);
    EXPECT_EQ(dlg.GetTemplateId(), CTextDlg::TemplateNormal);
}

TEST_F(TextViewer, ATapInTheTextMovesTheFocusToTheRightButton)
{
    CTextDlg dlg;
    QWidget* focusAfterTap = nullptr;
    QWidget* right = nullptr;
    QString afterTyping;
    const int result = Run(dlg, LongReport(), 1, QString(), [&](CTextDlg& d) {
        // The application has a focus widget only while one of its windows is active, so the focus
        // checks below would mean nothing before this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.GetWidget()));
        right = d.GetRightButton()->GetWidget();
        QPlainTextEdit* t = Text(d);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        // Gives the text the focus outright, with the reason a tap has, so the move away from it
        // is put to the test even if the click alone left the focus elsewhere.
        t->setFocus(Qt::MouseFocusReason);
        // Waits up to 2000 ms, so the focus may also move on by way of a later event.
        PumpUntil([&] { return QApplication::focusWidget() == right; }, 2000);
        focusAfterTap = QApplication::focusWidget();
        // The keys go straight to the text widget although the focus has left it: this tests that
        // the text is read-only, not where the focus is.
        QTest::keyClicks(t, "xyz");
        afterTyping = d.TextEdit().GetWindowText();
        d.GetRightButton()->Click();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(focusAfterTap, right);
    // Equality also requires the CR LF line ends to come back, although QPlainTextEdit itself
    // hands out its text with LF alone.
    EXPECT_EQ(afterTyping, LongReport());
}

TEST_F(TextViewer, ButtonFormsAndTheirResults)
{
    struct Case
    {
        const char* name;
        // Handed to ShowText: 0 leaves only the right button, with its alternative caption and
        // layout 2.
        int twoButtons;
        bool middle;
        int press; // 1 left, 2 right, 3 middle
        // What ShowText returns; the middle button gives a number of its own, neither IDOK nor
        // IDCANCEL.
        int expected;
    };
    const Case cases[] = {
        {"two buttons, left", 1, false, 1, IDOK},
        {"two buttons, right", 1, false, 2, IDCANCEL},
        {"single button", 0, false, 2, IDCANCEL},
        {"middle", 1, true, 3, 2624},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextDlg dlg;
        if (c.middle) {
            dlg.SetButtonLayout(3);
            dlg.SetMiddleButton("Store", -1, -1);
        }
        // Starts as true, so the single button case passes only if the work really found the left
        // button absent.
        bool leftShown = true;
        QString rightText;
        const int result = Run(dlg, "Instrument: TS-7\r\nFirmware 2.1", c.twoButtons, QString(), [&](CTextDlg& d) {
            // A button that was not made and one that is merely hidden both count as not shown.
            leftShown = d.GetLeftButton() && d.GetLeftButton()->IsWindowVisible();
            rightText = d.GetRightButton()->GetWindowText();
            CBottomButton* b = c.press == 1 ? d.GetLeftButton() : c.press == 2 ? d.GetRightButton() : d.GetMiddleButton();
            EXPECT_NE(b, nullptr);
            // A failed EXPECT is not fatal, so Run would not step in: without the else branch a
            // missing button would leave the modal run waiting.
            if (b)
                QTest::mouseClick(b->GetWidget(), Qt::LeftButton);
            else
                d.EndDialog(-1);
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(leftShown, c.twoButtons != 0);
        if (c.twoButtons == 0) {
            EXPECT_EQ(rightText, CLoadStr(XGDlg::TextAltRight));
            EXPECT_EQ(dlg.GetButtonLayout(), 2);
        }
    }
}

TEST_F(TextViewer, FooterSitsBetweenTheTextAndTheButtons)
{
    struct Case
    {
        const char* name;
        QString footer;
    };
    const Case cases[] = {
        {"one line", "Closure 1:25000"},
        {"wrapped", "Closure 1:25000. The misclosure is within the tolerance set for this job, so the adjusted coordinates were stored."},
        {"none", QString()},
    };
    App().SetScreen(640, 480, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextDlg dlg;
        // Filled in during the run, while the controls are laid out on the screen.
        QRect text, footer, buttons;
        bool footerVisible = false;
        QString footerText;
        Run(dlg, LongReport(), 1, c.footer, [&](CTextDlg& d) {
            text = d.TextEdit().GetWidget()->geometry();
            // Read in the "none" case too, so the footer control must have a widget even when it
            // is not shown.
            footer = d.FooterControl().GetWidget()->geometry();
            footerVisible = d.FooterControl().IsWindowVisible();
            footerText = d.FooterControl().GetWindowText();
            buttons = d.GetLeftButton()->GetWidget()->geometry();
            if (!c.footer.isEmpty()) {
                const QImage img = d.GetWidget()->grab().toImage();
                img.save(ScreenshotFolder() + QString("/text_viewer_footer_%1.png").arg(c.name).replace(' ', '_'));
            }
            d.GetRightButton()->Click();
        });
        // Two views of the same fact: the dialog's own state, asked after the run, and the
        // control's visibility, noted while the window was up.
        EXPECT_EQ(dlg.IsFooterShown(), !c.footer.isEmpty());
        EXPECT_EQ(footerVisible, !c.footer.isEmpty());
        if (c.footer.isEmpty()) {
            // With the buttons' top at row 440, say, the text's last row must be 435 or lower
            // down: the room of a missing footer goes to the text.
            EXPECT_GT(text.bottom(), buttons.top() - 6) << "the text fills the area";
            continue;
        }
        EXPECT_EQ(footerText, c.footer);
        EXPECT_LE(text.bottom(), footer.top()) << "no overlap of text and footer";
        EXPECT_LE(footer.bottom(), buttons.top()) << "the footer ends above the buttons";
        // At least one line of type must fit, so a footer squeezed flat to satisfy the two checks
        // above still fails.
        EXPECT_GE(footer.height(), QFontMetrics(QApplication::font()).height());
    }
}

// A report read from its first line opens there, also after a tap in it.
TEST_F(TextViewer, AReportShownFromTheTopOpensAtItsFirstLine)
{
    CTextDlg dlg;
    // Has to be set before the run, since the position is read as soon as the viewer is laid out.
    dlg.SetShowFromTop(true);
    // -1 is no scroll position, so the expected 0 can only come from a reading.
    int opened = -1, afterTap = -1;
    bool firstLineShown = false;
    Run(dlg, LongReport(), 1, QString(), [&](CTextDlg& d) {
        QPlainTextEdit* t = Text(d);
        // In a text that fits the window the scroll value is 0 whichever end it opens at, and the
        // test would prove nothing.
        ASSERT_GT(t->verticalScrollBar()->maximum(), 0) << "the report is longer than the viewer";
        opened = t->verticalScrollBar()->value();
        firstLineShown = t->textCursor().atStart() && t->viewport()->rect().contains(t->cursorRect());
        // Taking the focus away from the text must not scroll the report to its end, so the
        // position is read again once the focus has moved.
        t->setFocus(Qt::MouseFocusReason);
        PumpUntil([&] { return QApplication::focusWidget() != t; }, 2000);
        afterTap = t->verticalScrollBar()->value();
        d.GetRightButton()->Click();
    });
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(firstLineShown);
    EXPECT_EQ(afterTap, 0);
}

// The footer's check box cannot wrap its caption: at the program's type on
// a 640 x 480 screen "...when the stake is within tolerance" ran past the
// right edge ("within to"). It is broken into lines that fit beside the
// mark, every word kept, between the text and the buttons.
TEST_F(TextViewer, AFooterCheckBoxShowsItsWholeCaption)
{
    // Kept for the whole test, so that both the layout and the measurements below use this type
    // size.
    const ProgramSizedFont font;
    App().SetScreen(640, 480, false);
    const QString footer = "Do not show this report when the stake is within tolerance";
    CTextDlg dlg;
    dlg.SetFooterCheckBox(1);
    QStringList tooWide;
    QString caption;
    QRect text, box, buttons;
    Run(dlg, "Station\r\n  Design: 1040.000m", 1, footer, [&](CTextDlg& d) {
        QWidget* b = d.FooterCheckBox().GetWidget();
        ASSERT_NE(b, nullptr);
        caption = d.FooterCheckBox().GetWindowText();
        // The width left for the caption. A box 600 wide with a mark of 20 and a spacing of 6
        // leaves 574.
        const int room = b->width() - b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b)
                         - b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
        // Collects the lines that are too wide instead of counting them, so a failure prints the
        // very words that were cut.
        for (const QString& line : caption.split(u'\n'))
            if (b->fontMetrics().horizontalAdvance(line) > room)
                tooWide << line;
        text = d.TextEdit().GetWidget()->geometry();
        box = b->geometry();
        buttons = d.GetLeftButton()->GetWidget()->geometry();
        d.GetWidget()->grab().toImage().save(ScreenshotFolder() + "/text_viewer_footer_check_box.png");
        d.GetRightButton()->Click();
    });
    EXPECT_EQ(tooWide, QStringList());
    // Each break must stand in place of one space: putting the spaces back has to give the footer
    // word for word.
    EXPECT_EQ(caption.split(u'\n').join(u' '), footer);
    // One break makes two lines, so the box must then be at least two line spacings high.
    EXPECT_GE(box.height(), QFontMetrics(QApplication::font()).lineSpacing() * int(caption.count(u'\n') + 1));
    EXPECT_LE(text.bottom(), box.top());
    EXPECT_LE(box.bottom(), buttons.top());
}

// A check box wraps no label of its own: the footer's lines are broken for
// it, each within the box, and the words are the footer's.
TEST_F(TextViewer, ACheckBoxFooterIsBrokenIntoLinesThatFit)
{
    const QString footers[] = {
        QStringLiteral("Do not show this report when the stake is within tolerance: it comes again with the "
                       "first stake outside it, and the settings can bring it back at any time"),
        QStringLiteral("Short"),
    };
    App().SetScreen(640, 480, false);
    for (const QString& text : footers) {
        SCOPED_TRACE(text.toStdString());
        CTextDlg dlg;
        dlg.SetFooterCheckBox(1);
        QString shown;
        QSize hint, size;
        QRect footer, buttons;
        Run(dlg, LongReport(), 1, text, [&](CTextDlg& d) {
            auto* box = qobject_cast<QCheckBox*>(d.FooterCheckBox().GetWidget());
            ASSERT_NE(box, nullptr);
            shown = box->text();
            // The size Qt wants for the mark and the whole label, breaks included; a box smaller
            // than this cuts something off.
            hint = box->sizeHint();
            size = box->size();
            footer = box->geometry();
            buttons = d.GetLeftButton()->GetWidget()->geometry();
            // Only the long footer is worth a picture; "Short", with 5 characters, would overwrite
            // it under the same name.
            if (text.size() > 20)
                d.GetWidget()->grab().toImage().save(ScreenshotFolder() + QStringLiteral("/text_viewer_footer_check_box.png"));
            d.GetRightButton()->Click();
        });
        // replace changes the string in place, so it works on a copy.
        EXPECT_EQ(QString(shown).replace(u'\n', u' '), text);
        EXPECT_LE(hint.width(), size.width()) << "the label is cut off at the right";
        EXPECT_LE(hint.height(), size.height()) << "the label is cut off at the bottom";
        EXPECT_LE(footer.bottom(), buttons.top());
    }
}

TEST_F(TextViewer, LargeFontSettingChoosesItsTemplate)
{
    // Switches the setting on for this scope and off again on every way out, so later tests do not
    // inherit it. It is declared ahead of the dialog and so is already on when the dialog is
    // constructed.
    struct LargeApp
    {
        LargeApp() { App().largeFont = 1; }
        ~LargeApp() { App().largeFont = 0; }
    } large;
    CTextDlg dlg;
    EXPECT_EQ(dlg.GetTemplateId(), CTextDlg::TemplateLargeFont);
}
