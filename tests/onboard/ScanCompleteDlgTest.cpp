// The scan wizard's completion page: the default export name, the name
// check, and the export that either writes or keeps the page open.
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "ScanDialogTestSupport.h"
#include "onboard/scan/wizard/ScanCompleteDlg.h"
#include "ui/dialogs/BottomButton.h"

namespace {

using scandlgtest::ScanDialogTest;

// The page never touches the disk here: a finished name goes to the exporter set in Prepare, which
// notes the path and gives the answer the test has chosen. Tests press the left button, which
// finishes on this page, and then compare written, boxes and the result.
class ScanComplete : public ScanDialogTest
{
protected:
    // Every path the page asked to be written, and the answer it got.
    int Export(const QString& path)
    {
        // Noted before answering, so a path whose export fails is in the list too.
        written << path;
        return exportResult;
    }
    void Prepare(CScanCompleteDlg& dlg, const QString& folder = QStringLiteral("/jobs/Quarry/"))
    {
        dlg.Init(folder, QStringLiteral("SCAN0007.SDB"));
        // The page holds a callback into the fixture, so changing exportResult takes effect even
        // while the page is open.
        dlg.SetExporter([this](const QString& path) { return Export(path); });
    }
    static QLineEdit* Line(CScanCompleteDlg& dlg) { return qobject_cast<QLineEdit*>(dlg.ExportNameEdit().GetWidget()); }

    QStringList written;
    // What the exporter answers: 1 for written, 0 for failed.
    int exportResult = 1;
};

TEST(ScanCompleteName, TheDefaultIsTheFoldersOwnName)
{
    struct Case
    {
        const char* folder;
        const char* name;
    };
    for (const Case c : {Case{"/jobs/Quarry/", "Quarry_Scan.xml"}, Case{"/jobs/Quarry", "Quarry_Scan.xml"},
                         Case{"\\Jobs\\North Pit\\", "North Pit_Scan.xml"}, Case{"/jobs/Quarry//", "Quarry_Scan.xml"}}) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(CScanCompleteDlg::DefaultExportName(QString::fromLatin1(c.folder)), QString::fromLatin1(c.name));
    }
}

TEST_F(ScanComplete, NamesAreCheckedAndGetTheirExtension)
{
    const QString refusedList = QStringLiteral("? ' , * / | \\ : ; \" < > ");
    const QString refused = CLoadStr(CScanCompleteDlg::TextRefusedChars) + u' ' + refusedList;
    // With a missing string the expected texts would shrink to the bare list, so the text is shown
    // to exist first.
    ASSERT_FALSE(CLoadStr(CScanCompleteDlg::TextRefusedChars).isEmpty());
    struct Case
    {
        QString name;
        int ok;
        QString result; // the name written, or the error
    };
    // Blanks around the name and a dot at its end go before .xml is added. An ending in capitals
    // counts as present, while another ending is kept and extended: north.txt becomes
    // north.txt.xml.
    std::vector<Case> cases = {
        {QStringLiteral(""), 0, CLoadStr(CScanCompleteDlg::TextEmptyName)},
        {QStringLiteral("   "), 0, CLoadStr(CScanCompleteDlg::TextEmptyName)},
        {QStringLiteral("Quarry_Scan.xml"), 1, QStringLiteral("Quarry_Scan.xml")},
        {QStringLiteral("north"), 1, QStringLiteral("north.xml")},
        {QStringLiteral("north."), 1, QStringLiteral("north.xml")},
        {QStringLiteral("NORTH.XML"), 1, QStringLiteral("NORTH.XML")},
        {QStringLiteral("north.txt"), 1, QStringLiteral("north.txt.xml")},
        {QStringLiteral(" north "), 1, QStringLiteral("north.xml")},
        {QStringLiteral(".."), 0, CLoadStr(CScanCompleteDlg::TextNotAName).arg("..")},
        {QString(300, u'a'), 0, CLoadStr(CScanCompleteDlg::TextNotAName).arg(QString(300, u'a'))},
        {QStringLiteral("n\u00f6rd"), 0, CLoadStr(CScanCompleteDlg::TextNotAscii).arg(QStringLiteral("n\u00f6rd"))},
    };
    // One case for each refused character, 12 in all; with the 11 above that makes the 23 asserted
    // below.
    for (const QChar c : QStringLiteral(",*?\\/:;\"'<>|"))
        cases.push_back({QStringLiteral("scan") + c + QStringLiteral("1"), 0, refused});
    ASSERT_EQ(cases.size(), 23u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Filled beforehand so that a refusal can be seen to leave the caller's name alone.
        QString result = QStringLiteral("unchanged"), error;
        EXPECT_EQ(CScanCompleteDlg::CheckFileName(c.name, result, error), c.ok);
        EXPECT_EQ(c.ok ? result : error, c.result);
        if (!c.ok)
            EXPECT_EQ(result, QStringLiteral("unchanged"));
    }
}

TEST_F(ScanComplete, TheExportGoesIntoTheProjectFolder)
{
    CScanCompleteDlg dlg;
    Prepare(dlg);
    QString shown;
    const int result = dlgtest::RunShown(dlg, [&] {
        shown = dlg.FileName().GetWindowText();
        TypeAndLeave(dlg.ExportNameEdit(), QStringLiteral("pit"));
        PressLeft(dlg);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown, QStringLiteral("SCAN0007.SDB"));
    EXPECT_EQ(written, QStringList{QStringLiteral("/jobs/Quarry/pit.xml")});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ScanComplete, WithTheOptionOffNothingIsWrittenAndTheNameIsDisabled)
{
    CScanCompleteDlg dlg;
    Prepare(dlg);
    // Both start as the opposite of what is expected, so the checks fail if the steps in the
    // showing never ran.
    bool enabledBefore = false, enabledAfter = true;
    const int result = dlgtest::RunShown(dlg, [&] {
        enabledBefore = dlg.ExportNameEdit().IsWindowEnabled() != FALSE;
        QTest::mouseClick(dlg.ExportBox().GetWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        enabledAfter = dlg.ExportNameEdit().IsWindowEnabled() != FALSE;
        // A name that would be refused does not hold the page.
        Line(dlg)->setText(QStringLiteral("a:b"));
        PressLeft(dlg);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(enabledBefore);
    EXPECT_FALSE(enabledAfter);
    EXPECT_EQ(dlg.GetExportOption(), 0);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(boxes.empty());
}

// A refused name, and a folder that cannot be written: told, the page stays
// with the name selected; a good name then goes through.
TEST_F(ScanComplete, AFailureIsToldAndThePageStaysWithTheNameSelected)
{
    struct Case
    {
        const char* name;
        int exportResult;
        QString text;
    };
    // The two rows fail at different stages: pit:2 falls at the name check and never reaches the
    // exporter, while pit passes it and the exporter answers 0.
    const Case cases[] = {
        {"pit:2", 1, CLoadStr(CScanCompleteDlg::TextRefusedChars) + QStringLiteral(" ? ' , * / | \\ : ; \" < > ")},
        {"pit", 0, CLoadStr(CScanCompleteDlg::TextNotWritten).arg(QStringLiteral("/jobs/Quarry/pit.xml"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        written.clear();
        exportResult = c.exportResult;
        CScanCompleteDlg dlg;
        Prepare(dlg);
        bool open = false, selected = false;
        const int result = dlgtest::RunShown(dlg, [&] {
            TypeAndLeave(dlg.ExportNameEdit(), QString::fromLatin1(c.name));
            AnswerBox();
            PressLeft(dlg);
            open = dlg.IsWindowVisible() != FALSE;
            QLineEdit* e = Line(dlg);
            // An empty field would also have its selection equal to its text, hence the last
            // condition.
            selected = e->hasFocus() && e->selectedText() == e->text() && !e->text().isEmpty();
            // From here the export works, so the same open page can be finished with a good name.
            exportResult = 1;
            Type(dlg.ExportNameEdit(), QStringLiteral("good"));
            PressLeft(dlg);
        });
        EXPECT_TRUE(open);
        EXPECT_TRUE(selected);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, CLoadStr(CScanCompleteDlg::TextBoxTitle));
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(result, IDOK);
        // Only the last path counts: in the second row the failed pit.xml stands before it.
        EXPECT_EQ(written.last(), QStringLiteral("/jobs/Quarry/good.xml"));
    }
}

} // namespace
