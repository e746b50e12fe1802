// The automap library dialogs driven through their controls: completion in
// the code edit, Add, Delete and the new-code question against the library
// file, the attribute checks and each attribute written to its field.

#include "../../ui/dialogs/DialogTestSupport.h"

#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "design/DesignHost.h"
#include "job/automap/DlgAutomapAttr.h"
#include "job/automap/DlgAutomapList.h"
#include "job/features/EdFcfDoc.h"
#include "platform/graphics/HDB.h"
#include "tools/lx/Line.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace dlgtest;

namespace {

// The heading names 15 columns, but the entries run to 24 fields. In TREE, field 12 is the connect
// flag 0, 13 the layer VEG, 15 the line colour 3, 21 the symbol 4, 22 the scale 1.5, 23 the symbol
// colour 3 and 24 the exclude flag 0. The lower-case "curb" is there to test sorting and matching
// without regard to case.
const QByteArray kLibrary = "KEY,DESC TEXT,DESC LAYER,SYMBOL,SYM SCALE,SYM LAYER,SYM TRIM,MOVE DESC,MOVE NUM,MOVE ELEV,"
                            "MOVE NODE,CONNECT,LINE LAYER,LINE TYPE,COLOR\n"
                            "TREE,Tree,,,,,,,,,,0,VEG,,3,,,,,,4,1.5,3,0\n"
                            "curb,Curb,,,,,,,,,,1,KERBS,,5,,,,,,2,1.0,1,0\n"
                            "FENCE,Fence,,,,,,,,,,1,FENCES,,7,,,,,,10,2.0,7,1\n";

// Leads the dialogs to the fixture's document and library. Both pointers are borrowed from the
// fixture, which takes the host out of use before they go.
class Host : public DesignHost
{
public:
    CEdFcfDocBase* featureDoc() const override { return doc; }
    AutomapCollectionQV* automapCollection() const override { return automap; }
    CEdFcfDocBase* doc = nullptr;
    AutomapCollectionQV* automap = nullptr;
};

// Each test gets a fresh library file in a temporary folder, opened through the feature-code
// document. The tests then compare three things: what the dialog shows, what the collection holds
// in memory and what stands in the file.
class AutomapDlgTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        model.Init();
        model.SetMapColourScheme(2);
        SetSceneModel(&model);
        // The collection has to be attached before OpenLibrary, since the tests expect the opened
        // file's entries in it.
        doc.SetAutomapCollection(&library);
        host.doc = &doc;
        host.automap = &library;
        setDesignHost(&host);
        path = dir.filePath("codes.csv");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kLibrary);
        // Closing puts the bytes on disk before the document opens the same path.
        f.close();
        ASSERT_EQ(doc.OpenLibrary(path), 1);
        // The services are global, so they are reset before the two hooks are set; a hook left by
        // another test could point into a fixture that is gone.
        automapDlgServices() = AutomapDlgServices();
        automapDlgServices().setCurrentCode = [this](const QString& code) { currentCode = code; };
        automapDlgServices().promptNewDesc = [this] { return promptNewDesc; };
        // The filter is remembered outside the dialog object, and one left by an earlier test
        // could change which rows the list shows.
        CDlgAutomapList::SetRememberedFilter(0);
    }
    void TearDown() override
    {
        // The hooks, the host and the scene model all lead back into this fixture, so they are
        // taken out while its members still exist.
        automapDlgServices() = AutomapDlgServices();
        setDesignHost(nullptr);
        library.Clear();
        SetSceneModel(nullptr);
        DialogTest::TearDown();
    }
    // The dialog is driven by act once it is up; its answer is returned.
    int RunList(const QString& code, std::function<int(CDlgAutomapList*)> act, CDlgAutomapList* dlg = nullptr)
    {
        // The queue is answered in order, and the list dialog comes first. Answers that act queues
        // while it runs therefore go to the prompts the dialog opens after that. An act that
        // returns IDOK makes Run give 1; IDCANCEL gives 0.
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) { return act(static_cast<CDlgAutomapList*>(d)); });
        CDlgAutomapList own;
        return (dlg ? dlg : &own)->Run(code);
    }
    static void Answer(int result) { ModalScript::QueueAnswer([result](CDialog*, const QString&) { return result; }); }
    static void AnswerText(const QString& text)
    {
        // Fills in the entry of the prompt and confirms it, as a user would who types a code and
        // presses OK.
        ModalScript::QueueAnswer([text](CDialog* d, const QString&) {
            d->SetDlgItemText(CPrompt::IdEntry, text);
            return 1;
        });
    }
    // The message a prompt shows, recorded and answered.
    void Record(int result = 0)
    {
        ModalScript::QueueAnswer([this, result](CDialog*, const QString& text) {
            messages.append(text);
            return result;
        });
    }
    // Row 0 is the heading, so the codes start at row 1.
    QStringList Codes(CDlgAutomapList* d) const
    {
        QStringList codes;
        for (int row = 1; row < d->List().GetRowCount(); ++row)
            codes << d->List().GetItemText(row, 0);
        return codes;
    }
    // Reads the file anew on each call, so it shows what was really saved. The comma after the
    // code makes the match whole: TREE would not find a line for TREES. Case counts here, and a
    // code without a line gives an empty string.
    QString Line(const QString& code) const
    {
        for (const QByteArray& line : qvtest::ReadAll(path).split('\n'))
            if (line.startsWith(code.toLatin1() + ','))
                return QString::fromLatin1(line);
        return QString();
    }

    QTemporaryDir dir;
    QString path;
    HDB db;
    NDCModel model;
    // Declared before the document that points to it, so it is destroyed after that document.
    AutomapCollectionQV library;
    CEdFcfDoc doc;
    Host host;
    // A value no dialog would report, so a test can tell that the hook was not called.
    QString currentCode = QStringLiteral("unset");
    int promptNewDesc = 0;
    QStringList messages;
};

TEST_F(AutomapDlgTest, ListShowsEveryCodeSortedWithoutRegardToCase)
{
    QStringList codes, layers;
    int image = -1;
    QString title;
    RunList(QString(), [&](CDlgAutomapList* d) {
        codes = Codes(d);
        for (int row = 1; row < d->List().GetRowCount(); ++row)
            layers << d->List().GetItemText(row, 2);
        image = d->List().GetItemImage(3, 0);
        title = d->GetTitle();
        return IDCANCEL;
    });
    // By character code "FENCE" would come before "curb", since capitals sort before small
    // letters; ignoring case puts curb first. Later tests rely on this order: row 1 is curb, 2
    // FENCE and 3 TREE.
    EXPECT_EQ(codes, QStringList({"curb", "FENCE", "TREE"}));
    EXPECT_EQ(layers, QStringList({"KERBS", "FENCES", "VEG"}));
    EXPECT_EQ(image, 4); // TREE's symbol
    EXPECT_TRUE(title.endsWith("codes.csv")) << title.toStdString();
    EXPECT_EQ(currentCode, "unset") << "Cancel leaves the current code";

    library.SetFileName(QString());
    RunList(QString(), [&](CDlgAutomapList* d) {
        title = d->GetTitle();
        return IDCANCEL;
    });
    EXPECT_TRUE(title.endsWith("None")) << title.toStdString();
}

TEST_F(AutomapDlgTest, TypingCompletesFromTheListAndBackspaceDoesNot)
{
    // The keys must pass through the real widgets here, so the dialog runs modally and the steps
    // below work on it while it is up.
    RealModalRuns real;
    CDlgAutomapList dlg;
    QString completed, afterBack, afterMiss;
    int selStart = -1, selEnd = -1, rowSelected = 0, missSelected = -1;
    WhenModalUp([&] {
        auto* edit = qobject_cast<QLineEdit*>(dlg.CodeEdit().GetWidget());
        ASSERT_NE(edit, nullptr);
        // Two typed letters become TREE, with positions 2 to 4, the completed "EE", selected.
        // Backspace deletes just that selection and leaves TR. The X then makes TRX, which no code
        // begins with.
        QTest::keyClicks(edit, "tr");
        completed = edit->text();
        dlg.CodeEdit().GetSel(&selStart, &selEnd);
        rowSelected = dlg.List().IsCellSelected(3, 0) && dlg.List().IsCellSelected(3, 2);
        QTest::keyClick(edit, Qt::Key_Backspace);
        afterBack = edit->text();
        QTest::keyClicks(edit, "X");
        afterMiss = edit->text();
        missSelected = dlg.List().GetSelectedCount();
        dlg.OnCancel();
    });
    EXPECT_EQ(dlg.Run(QString()), 0);
    EXPECT_EQ(completed, "TREE");
    EXPECT_EQ(selStart, 2);
    EXPECT_EQ(selEnd, 4);
    EXPECT_TRUE(rowSelected);
    EXPECT_EQ(afterBack, "TR") << "Backspace takes the completed part away without completing again";
    EXPECT_EQ(afterMiss, "TRX");
    EXPECT_EQ(missSelected, 0) << "a code no entry begins with clears the list's selection";
}

TEST_F(AutomapDlgTest, ArrowKeysInTheListTakeTheCodeAndEnterConfirms)
{
    RealModalRuns real;
    CDlgAutomapList dlg;
    QString afterDown, afterUp;
    int openAfterKeys = 0;
    WhenModalUp([&] {
        QWidget* view = reinterpret_cast<QWidget*>(dlg.List().GetView());
        // Key events act on the list only when its view has the focus and not the code edit.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Down);
        // From no selection the two presses go to row 1 and row 2, so FENCE is in the edit; Up
        // goes back to curb. The edit shows the code as the library spells it, while the code
        // reported on confirming is in capitals, CURB.
        QTest::keyClick(view, Qt::Key_Down);
        afterDown = dlg.CodeEdit().GetWindowText();
        QTest::keyClick(view, Qt::Key_Up);
        afterUp = dlg.CodeEdit().GetWindowText();
        openAfterKeys = dlg.GetWidget() && dlg.GetWidget()->isVisible();
        QTest::keyClick(view, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.Run(QString()), 1);
    EXPECT_EQ(afterDown, "FENCE");
    EXPECT_EQ(afterUp, "curb");
    EXPECT_TRUE(openAfterKeys) << "released keys in the list do not close the dialog";
    EXPECT_EQ(currentCode, "CURB");
}

TEST_F(AutomapDlgTest, ClicksOnRowsChooseAndTheHeaderRowDoesNothing)
{
    // Starts at 1, so the check below fails if the steps never run. It then tells whether the
    // click on the heading put a text into the edit.
    int closedByHeader = 1;
    EXPECT_EQ(RunList(QString(), [&](CDlgAutomapList* d) {
                  d->OnListClick(0, 1);
                  closedByHeader = d->CodeEdit().GetWindowText() != "";
                  d->OnListClick(2, 1);
                  return IDOK;
              }),
              1);
    EXPECT_FALSE(closedByHeader);
    EXPECT_EQ(currentCode, "FENCE");
}

TEST_F(AutomapDlgTest, AddRefusesBadAndTakenCodesAndCancelLeavesNoEntry)
{
    const QByteArray before = qvtest::ReadAll(path);
    struct Case
    {
        const char* typed;
        int message; // 0: the attribute dialog comes up and is cancelled
    };
    // A comma or a quotation mark in a code would upset the comma-separated line it heads. "tree"
    // counts as taken because TREE differs only in case.
    const Case cases[] = {{"A,B", CDlgAutomapList::TextCodeRefused},
                          {"say\"hi", CDlgAutomapList::TextCodeRefused},
                          {"", CDlgAutomapList::TextCodeRefused},
                          {"tree", CDlgAutomapList::TextCodeTaken},
                          {"NEW", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        const int entries = int(library.Records().size());
        RunList(QString(), [&](CDlgAutomapList* d) {
            // The code prompt comes first, so its answer is queued first. What follows is either
            // the refusal message or, for a good code, the attribute dialog.
            AnswerText(c.typed);
            if (c.message)
                Record();
            else
                Answer(IDCANCEL);
            d->OnAdd();
            return IDCANCEL;
        });
        if (c.message)
            EXPECT_EQ(messages, QStringList({CLoadStr(c.message)}));
        // Checked after the cancelled attribute dialog as well: backing out there must leave
        // neither an entry in memory nor a changed byte in the file.
        EXPECT_EQ(int(library.Records().size()), entries);
        EXPECT_EQ(library.Find("NEW"), nullptr);
        EXPECT_EQ(qvtest::ReadAll(path), before);
    }
}

TEST_F(AutomapDlgTest, AddWithOkWritesTheEntryAndShowsIt)
{
    QStringList codes;
    RunList(QString(), [&](CDlgAutomapList* d) {
        AnswerText("pole");
        // The second answer goes to the attribute dialog. It must change the description before
        // returning IDOK, because the values are taken from the controls after that.
        ModalScript::QueueAnswer([](CDialog* d, const QString&) {
            auto* attr = static_cast<CDlgAutomapAttr*>(d);
            attr->DescriptionEdit().SetWindowText("Power pole");
            return IDOK;
        });
        d->OnAdd();
        // Read while the dialog is still up, so the new code must have reached the list without
        // reopening it.
        codes = Codes(d);
        return IDCANCEL;
    });
    EXPECT_TRUE(codes.contains("POLE"));
    ASSERT_NE(library.Find("POLE"), nullptr);
    EXPECT_TRUE(Line("POLE").startsWith("POLE,Power pole,")) << Line("POLE").toStdString();
}

TEST_F(AutomapDlgTest, DeleteAsksAndRewritesTheLibrary)
{
    // "No" has to come first: it leaves FENCE in place for the second round to delete.
    for (int yes : {0, 1}) {
        SCOPED_TRACE(yes);
        messages.clear();
        RunList(QString(), [&](CDlgAutomapList* d) {
            d->OnListClick(2, 0);
            Record(yes);
            d->OnDelete();
            return IDCANCEL;
        });
        EXPECT_EQ(messages, QStringList({CLoadStr(CDlgAutomapList::TextDeleteQuestion).arg("FENCE")}));
        EXPECT_EQ(library.Find("FENCE") != nullptr, !yes);
        EXPECT_EQ(Line("FENCE").isEmpty(), bool(yes));
    }
    EXPECT_NE(doc.FindFeatNotDefault("FENCE"), nullptr) << "the feature stays with the feature-code document";
    EXPECT_FALSE(Line("TREE").isEmpty());
}

TEST_F(AutomapDlgTest, NewCodeQuestionFollowsTheSetting)
{
    // The question comes once the dialog is confirmed: its answer is queued then.
    int answer = -1;
    // Runs the list dialog with a typed code. Sending the kill-focus notice tells the dialog that
    // the edit was left, which setting its text alone would not do.
    auto accept = [&](const QString& typed) {
        return RunList(QString(), [&, typed](CDlgAutomapList* d) {
            if (answer >= 0)
                Record(answer);
            d->CodeEdit().SetWindowText(typed);
            d->SendMessage(WM_COMMAND, MAKELONG(CDlgAutomapList::IdCode, EN_KILLFOCUS), 0);
            return IDOK;
        });
    };
    // With the setting off, an unknown code becomes the current one in capitals, but no question
    // comes and nothing is added.
    promptNewDesc = 0;
    EXPECT_EQ(accept("wall"), 1);
    EXPECT_EQ(currentCode, "WALL");
    EXPECT_EQ(library.Find("WALL"), nullptr);
    EXPECT_TRUE(Line("WALL").isEmpty());

    promptNewDesc = 1;
    // Refusing the question only declines the library entry; the typed code is still taken as the
    // current one.
    answer = 0;
    EXPECT_EQ(accept("gate"), 1);
    EXPECT_EQ(messages, QStringList({"GATE" + CLoadStr(CDlgAutomapList::TextNewCodeQuestion)}));
    EXPECT_EQ(currentCode, "GATE");
    EXPECT_EQ(library.Find("GATE"), nullptr);

    answer = 1;
    EXPECT_EQ(accept("gate"), 1);
    ASSERT_NE(library.Find("GATE"), nullptr);
    EXPECT_TRUE(Line("GATE").startsWith("GATE,")) << Line("GATE").toStdString();
    // A code added by this question gets no attribute dialog, so its look must come from the
    // default feature.
    const FeatureControl* def = doc.GetDefaultFeature();
    const FeatureControl* gate = doc.FindFeatNotDefault("GATE");
    ASSERT_TRUE(def && gate);
    EXPECT_EQ(gate->GetSymbol(), def->GetSymbol());
    EXPECT_EQ(gate->GetLineColour(), def->GetLineColour());

    // A code already in the library asks nothing.
    messages.clear();
    // Below 0 no answer is queued, as no question is expected.
    answer = -1;
    EXPECT_EQ(accept("tree"), 1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(currentCode, "TREE");
}

TEST_F(AutomapDlgTest, CodeEditTakesCodesAsLongAsAddDoes)
{
    const QString code(CDlgAutomapList::MaxCodeLength, u'Q');
    RunList(QString(), [&](CDlgAutomapList* d) {
        AnswerText(code);
        Answer(IDOK);
        d->OnAdd();
        return IDCANCEL;
    });
    ASSERT_NE(library.Find(code), nullptr);
    // The code goes in through the edit this time. An edit that cut it short would report a
    // different code or ask about a new one.
    EXPECT_EQ(RunList(code, [](CDlgAutomapList* d) { return IDOK; }), 1);
    EXPECT_EQ(currentCode, code) << "a code that was added can be chosen again";
}

// ---- attribute dialog ----

TEST_F(AutomapDlgTest, AttributeChecksAtTheirEdges)
{
    struct Case
    {
        const char* scale;
        int symbol, symbolColour, lineColour;
        int failed;
    };
    // Each refused case has one value out of range, so its message shows which check caught it. A
    // scale may be 0 but must stay below 10, 27 is one past the last symbol, and colours run from
    // 0 to 255, both ends allowed.
    const Case cases[] = {
        {"9.99", 3, 0, 255, 0},
        {"0", 0, 255, 0, 0},
        {"10", 3, 0, 0, CDlgAutomapAttr::TextScaleRange},
        {"-1", 3, 0, 0, CDlgAutomapAttr::TextScaleRange},
        {"abc", 3, 0, 0, CDlgAutomapAttr::TextScaleRange},
        {"1", 27, 0, 0, CDlgAutomapAttr::TextSymbolRange},
        {"1", 3, 256, 0, CDlgAutomapAttr::TextSymbolColourRange},
        {"1", 3, 0, 256, CDlgAutomapAttr::TextLineColourRange},
        {"1", 3, -1, 0, CDlgAutomapAttr::TextSymbolColourRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        messages.clear();
        CDlgAutomapAttr dlg;
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            dlg.ScaleEdit().SetWindowText(c.scale);
            dlg.m_symbol = c.symbol;
            dlg.m_symbolColour = c.symbolColour;
            dlg.m_lineColour = c.lineColour;
            if (c.failed)
                Record();
            dlg.OnOK();
            // A refusal leaves the form open, so the script has to cancel it and Run gives 0.
            return c.failed ? IDCANCEL : IDOK;
        });
        EXPECT_EQ(dlg.Run(library.Find("TREE")), c.failed ? 0 : 1);
        EXPECT_EQ(messages, c.failed ? QStringList({CLoadStr(c.failed)}) : QStringList());
    }
}

TEST_F(AutomapDlgTest, PickersOfferTheirItemsAndColour255ShowsSwatchZero)
{
    CImageList swatches;
    // The swatches must be made at the size the dialog uses, as the buttons' pictures are compared
    // with them whole.
    MakeColourSwatches(swatches, DlgScaleX(16));
    ASSERT_EQ(swatches.GetImageCount(), 255);
    // White is drawn off-white, framed in black.
    EXPECT_EQ(swatches.Get(7).toImage().pixel(5, 5) & 0xFFFFFF, 0xFFFFF0u);
    EXPECT_EQ(swatches.Get(7).toImage().pixel(0, 0) & 0xFFFFFF, 0u);

    CDlgAutomapAttr dlg;
    int symbols = 0, colours = 0, modeAfter = -1;
    QImage shown255, shownPicked;
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        // There are swatches for 0 to 254, so 255 has none of its own and the button falls back to
        // number 0. Refresh is needed because setting the member does not redraw the button.
        dlg.m_lineColour = 255;
        dlg.Refresh();
        shown255 = dlg.LineColourButton().GetPixmap().toImage();
        dlg.OpenPicker(CDlgAutomapAttr::PickSymbol);
        symbols = dlg.Picker().GetItemCount();
        // The last of the 27 symbols, counted from 0.
        dlg.OnPickerClick(26);
        dlg.OpenPicker(CDlgAutomapAttr::PickSymbolColour);
        colours = dlg.Picker().GetItemCount();
        dlg.OnPickerClick(12);
        modeAfter = dlg.GetPickerMode();
        shownPicked = dlg.SymbolColourButton().GetPixmap().toImage();
        return IDOK;
    });
    EXPECT_EQ(dlg.Run(library.Find("TREE")), 1);
    EXPECT_EQ(shown255, swatches.Get(0).toImage());
    EXPECT_EQ(symbols, 27);
    EXPECT_EQ(colours, 255);
    EXPECT_EQ(dlg.m_symbol, 26);
    EXPECT_EQ(dlg.m_symbolColour, 12);
    EXPECT_EQ(modeAfter, 0) << "a pick goes back to the form";
    EXPECT_EQ(shownPicked, swatches.Get(12).toImage());
}

TEST_F(AutomapDlgTest, EachAppliedAttributeChangesExactlyItsField)
{
    struct Case
    {
        const char* name;
        std::function<void(CDlgAutomapAttr&)> change;
        // Counted from 1, as in the library line; the loop below takes 1 off to index the split
        // text.
        int field;
        const char* text;
    };
    // The cases build on one another, since each one saves TREE again. That is why the line is
    // read anew before each case and compared with its last state, not with the first file. The
    // scale 2.25 is saved with six decimals.
    const Case cases[] = {
        {"description", [](CDlgAutomapAttr& d) { d.DescriptionEdit().SetWindowText("Oak"); }, 2, "Oak"},
        {"scale", [](CDlgAutomapAttr& d) { d.ScaleEdit().SetWindowText("2.25"); }, 22, "2.250000"},
        {"layer", [](CDlgAutomapAttr& d) { d.LayerBox().SetCurSel(d.LayerBox().GetCount() > 1 ? 1 : 0); }, 13, "KERBS"},
        {"connect", [](CDlgAutomapAttr& d) { d.ConnectBox().SetCheck(1); }, 12, "1"},
        {"exclude", [](CDlgAutomapAttr& d) { d.ExcludeBox().SetCheck(1); }, 24, "1"},
        {"symbol", [](CDlgAutomapAttr& d) { d.m_symbol = 9; }, 21, "9"},
        {"symbol colour", [](CDlgAutomapAttr& d) { d.m_symbolColour = 200; }, 23, "200"},
        {"line colour", [](CDlgAutomapAttr& d) { d.m_lineColour = 11; }, 15, "11"},
    };
    int rebuilt = 0;
    automapDlgServices().rebuildSurface = [&] { ++rebuilt; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = Line("TREE").split(u',');
        CDlgAutomapAttr dlg;
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            c.change(dlg);
            return IDOK;
        });
        AutomapObjectQV* tree = library.Find("TREE");
        // Run only gathers the values; it is Apply that stores them in the entry and writes the
        // file.
        ASSERT_EQ(dlg.Run(tree), 1);
        ASSERT_EQ(dlg.Apply(tree), 1);
        const QStringList after = Line("TREE").split(u',');
        ASSERT_GE(after.size(), 24);
        // Goes to the end of the longer line. value() gives an empty string past the end, so an
        // added field with content would still be noticed.
        for (int i = 0; i < qMax(before.size(), after.size()); ++i) {
            if (i == c.field - 1)
                EXPECT_EQ(after.value(i), c.text);
            else
                EXPECT_EQ(after.value(i), before.value(i)) << "field " << i + 1;
        }
    }
    EXPECT_EQ(rebuilt, 1) << "only the exclude flag rebuilds the surface";
    EXPECT_EQ(CDlgAutomapAttr().Apply(nullptr), 0);
}

TEST_F(AutomapDlgTest, UnwritableLibraryKeepsTheOldFileAndSays)
{
    // The folder does not exist, so saving to this path fails.
    library.SetFileName(dir.filePath("missing-folder/codes.csv"));
    RunList(QString(), [&](CDlgAutomapList* d) {
        d->OnListClick(3, 0);
        // Answered without being recorded, so messages ends up with the failed write alone.
        Answer(1);  // delete TREE
        Record();   // the failed write
        d->OnDelete();
        return IDCANCEL;
    });
    EXPECT_EQ(messages, QStringList({CLoadStr(AutomapCollectionQV::TextSaveFailed)}));
    EXPECT_EQ(qvtest::ReadAll(path), kLibrary);
}

TEST_F(AutomapDlgTest, Screenshots)
{
    App().SetScreen(640, 480, true);
    auto shoot = [](CDialog* d, const QString& name) {
        // The first grab makes the widgets lay themselves out, and the events it leaves are
        // handled before the second grab, which gives the picture that is kept.
        d->GetWidget()->grab();
        QCoreApplication::processEvents(); // item views lay their items out later
        const QImage img = d->GetWidget()->grab().toImage();
        img.save(ScreenshotFolder() + "/" + name + ".png");
        return img;
    };
    QImage list, form, picker;
    RunList("TR", [&](CDlgAutomapList* d) {
        list = shoot(d, "automap_list");
        return IDCANCEL;
    });
    CDlgAutomapAttr attr;
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        form = shoot(&attr, "automap_attr");
        attr.OpenPicker(CDlgAutomapAttr::PickSymbolColour);
        picker = shoot(&attr, "automap_picker");
        return IDCANCEL;
    });
    attr.Run(library.Find("FENCE"));
    for (const QImage* img : {&list, &form, &picker}) {
        ASSERT_FALSE(img->isNull());
        // The dialogs are expected to fill the width of the 640 by 480 screen set above.
        EXPECT_EQ(img->width(), 640);
    }
}

} // namespace
