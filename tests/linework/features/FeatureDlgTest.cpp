// The attribute dialog driven through its controls with scripted answers:
// preselection, each refusal with its message, fixed values, list and check
// cells, a change of feature and Cancel.
#include "job/RawTestSupport.h"
#include "linework/features/FeatureDB.h"
#include "linework/features/FeatureDlg.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/WinTypes.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Two features drive the expected values: TREE with five attributes, so grid rows 0 to 4 are
// Species, Condition, Height, Dead and Leaning, and MANHOLE with Depth alone. The refusals rest on
// these numbers: a Species of at most 10 characters and a Height from 0 to 100. Reordering the
// lines shifts the row and attribute indexes used in the tests.
const QByteArray kList = "$F1,\n"
                         "TREE,,1,,,,,\n"
                         "1,Species,10,\n"
                         "3,Condition,2,1,Good,0,,Poor,0,,\n"
                         "2,Height,2,100,0,5,\n"
                         "500,Dead,DEAD,2,TRUE,\n"
                         "500,Leaning,LEANING,0,,\n"
                         "$F2,\n"
                         "MANHOLE,,1,,,,,\n"
                         "2,Depth,1,10,0,1.5,\n";

class FeatureDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project.write("features.txt", kList);
        db = std::make_unique<CFeatureDB>(project.path());
        ASSERT_TRUE(db->LoadFeatureList(project.file("features.txt"), 1));
        db->SetLoaded(true);
        ModalScript::Clear();
        // A dialog or message with no queued answer is noted and cancelled, so it fails the test
        // in TearDown instead of waiting for a user.
        ModalScript::SetStrict([this](const QString& what) {
            unanswered << what;
            return IDCANCEL;
        });
    }
    void TearDown() override
    {
        // An answer still queued means an expected dialog or message never came up.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('|').toStdString();
        // The handler captures this fixture, so it must be gone before the fixture is destroyed.
        ModalScript::SetStrict(nullptr);
        ModalScript::Clear();
    }
    // The dialog's next run: act on it, then press the button.
    void OnDialog(const std::function<void(CFeatureDlg&)>& act, int button = IDOK)
    {
        // Answers are used in the order queued, so a Message() belongs after the dialog that
        // raises it. Locals that act captures by reference must live until EditAttributes returns.
        ModalScript::QueueAnswer([act, button](CDialog* d, const QString&) {
            auto* dlg = dynamic_cast<CFeatureDlg*>(d);
            EXPECT_NE(dlg, nullptr);
            if (dlg)
                act(*dlg);
            return button;
        });
    }
    // The next message: its title and text kept.
    void Message()
    {
        ModalScript::QueueAnswer([this](CDialog* d, const QString& text) {
            told << (d ? d->GetWindowText() + ": " : QString()) + text;
            return IDOK;
        });
    }
    // The texts of one column from top to bottom; check cells contribute an empty string.
    static QStringList Column(CFeatureDlg& dlg, int col)
    {
        QStringList out;
        for (int r = 0; r < dlg.Grid().GetRowCount(); ++r)
            out << dlg.Grid().GetItemText(r, col);
        return out;
    }
    RawTestApp app;
    qvtest::TempFolder project;
    // Declared after the folder it reads from, so it is destroyed first.
    std::unique_ptr<CFeatureDB> db;
    QStringList told, unanswered;
};

// The code "tree" only preselects TREE. Its values still show as not entered, and the refused OK
// returns 0 and leaves the caller's pointer null.
TEST_F(FeatureDialog, ANewPointOfAFeaturesCodeStartsWithNothingEntered)
{
    const QString notEntered = CLoadStr(CFeatureDlg::TextNotEntered);
    QStringList values, names, features;
    int fixedImage = -1;
    OnDialog([&](CFeatureDlg& dlg) {
        for (int i = 0; i < dlg.FeatureBox().GetCount(); ++i)
            features << dlg.FeatureBox().GetLBText(i);
        // Entry 0 is the choice of no feature, so a box index is the database index plus one.
        EXPECT_EQ(dlg.FeatureBox().GetCurSel(), 1) << "the code, in any letter case";
        names = Column(dlg, 0);
        values = Column(dlg, 1);
        fixedImage = dlg.Grid().GetItemImage(3, 0);
    });
    Message(); // OK at once: the first row has no value
    FeatureDef* f = nullptr;
    EXPECT_EQ(db->EditAttributes(0, 1, "P1", "tree", &f), 0);
    EXPECT_EQ(features, QStringList({CLoadStr(CFeatureDB::TextNoFeature), "TREE", "MANHOLE"}));
    EXPECT_EQ(names, QStringList({"Species", "Condition", "Height", "Dead", "Leaning"}));
    EXPECT_EQ(values, QStringList({notEntered, notEntered, notEntered, QString(), QString()}));
    EXPECT_EQ(fixedImage, int(CFeatureDlg::ImageFixed));
    ASSERT_EQ(told.size(), 1);
    // The title of the message is the attribute's name, which Message() puts before the text.
    EXPECT_EQ(told[0], "Species: " + CLoadStr(CFeatureDlg::TextMissing));
    EXPECT_EQ(f, nullptr);
}

// Entries are refused one at a time with the dialog cancelled after each, then a valid set is
// stored, committed and shown again for the same point.
TEST_F(FeatureDialog, EachRefusalNamesItsRowAndAGoodEntryIsKept)
{
    struct Case
    {
        const char* species;
        const char* height;
        QString message;
    } cases[] = {
        {"Oak", "100.5", "Height: " + CLoadStr(CFeatureDlg::TextAbove).arg("100.00")},
        {"Oak", "-1", "Height: " + CLoadStr(CFeatureDlg::TextBelow).arg("0.00")},
        {"Oak", "tall", "Height: " + CLoadStr(CFeatureDlg::TextMissing)},
        {"Eleven char", "5", "Species: " + CLoadStr(CFeatureDlg::TextTooLong).arg(10)},
    };
    for (const Case& c : cases) {
        told.clear();
        int selectedRow = -1;
        OnDialog([&](CFeatureDlg& dlg) {
            dlg.Grid().SetItemText(0, 1, QString::fromUtf8(c.species));
            dlg.Grid().SetItemText(1, 1, "Poor");
            dlg.Grid().SetItemText(2, 1, QString::fromUtf8(c.height));
            // OK is pressed from inside the script so that the focus cell can be read after the
            // refusal; the dialog then closes with Cancel. The message queued below is used up
            // during this call.
            dlg.OnOK();
            selectedRow = dlg.Grid().GetFocusCell().row;
        }, IDCANCEL);
        Message();
        FeatureDef* f = nullptr;
        EXPECT_EQ(db->EditAttributes(0, 1, "P1", "TREE", &f), 0);
        ASSERT_EQ(told.size(), 1) << c.height;
        EXPECT_EQ(told[0], c.message);
        EXPECT_EQ(selectedRow, told[0].startsWith("Height") ? 2 : 0) << "the failing cell is selected";
        // -2 stands for no choice made, as distinct from -1, which is a confirmed choice of no
        // feature.
        EXPECT_EQ(db->chosenFeature, -2);
    }
    // A good entry: the values reach the feature, the choice the database.
    OnDialog([](CFeatureDlg& dlg) {
        dlg.Grid().SetItemText(0, 1, QString::fromUtf8("Eiche"));
        dlg.Grid().SetItemText(1, 1, "Poor");
        // Exactly the maximum, which is accepted: the limit is inclusive.
        dlg.Grid().SetItemText(2, 1, "100");
        auto* dead = dynamic_cast<CGridCellCheck*>(dlg.Grid().GetCell(3, 1));
        auto* leaning = dynamic_cast<CGridCellCheck*>(dlg.Grid().GetCell(4, 1));
        // A failure here leaves only the lambda; the dialog is still answered with OK.
        ASSERT_TRUE(dead && leaning);
        dead->SetCheck(FALSE); // fixed: the default stands
        leaning->SetCheck(TRUE);
    });
    FeatureDef* f = nullptr;
    EXPECT_EQ(db->EditAttributes(0, 1, "P1", "TREE", &f), 1);
    // The result points at the database's own definition, not at a copy, so the entered values are
    // read from it.
    ASSERT_EQ(f, db->GetFeature(0, 1));
    EXPECT_EQ(db->chosenFeature, 0);
    EXPECT_EQ(f->attributes[0].text.value, "Eiche");
    EXPECT_EQ(f->attributes[1].items[1].isSelected, 1);
    EXPECT_EQ(f->attributes[2].number.value, 100.0);
    EXPECT_EQ(f->attributes[3].logical.value, 1);
    EXPECT_EQ(f->attributes[4].logical.value, 1);
    ASSERT_EQ(db->CommitRecord("P1", 1), 1);

    // The point again: its feature and values are shown.
    QStringList values;
    OnDialog([&](CFeatureDlg& dlg) {
        EXPECT_EQ(dlg.FeatureBox().GetCurSel(), 1);
        values = Column(dlg, 1);
    }, IDCANCEL);
    f = nullptr;
    // The code is empty, so TREE can only be preselected from the record committed for P1.
    EXPECT_EQ(db->EditAttributes(1, 1, "P1", "", &f), 0);
    EXPECT_EQ(values.mid(0, 3), QStringList({"Eiche", "Poor", "100.00"}));
    EXPECT_EQ(db->chosenFeature, -2);
}

TEST_F(FeatureDialog, AnotherFeatureShowsItsDefaultsAndNoFeatureHasNoRows)
{
    FeatureDef* manhole = db->GetFeature(1, 1);
    // Written straight into the shared definition, to show that switching to MANHOLE brings back
    // its default 1.5 and that OK stores 1.5 over the 7.
    manhole->attributes[0].number.value = 7; // entered before
    QStringList values;
    int rowsWithout = -1;
    OnDialog([&](CFeatureDlg& dlg) {
        dlg.FeatureBox().SetCurSel(2);
        // Setting the selection from code sends no change notification, so the handler that
        // refills the grid is called by hand.
        dlg.OnSelchangeFeature();
        values = Column(dlg, 1);
        dlg.FeatureBox().SetCurSel(0);
        dlg.OnSelchangeFeature();
        rowsWithout = dlg.Grid().GetRowCount();
        // Back from the empty grid to MANHOLE, so that OK confirms a feature other than the TREE
        // of the point's code.
        dlg.FeatureBox().SetCurSel(2);
        dlg.OnSelchangeFeature();
    });
    FeatureDef* f = nullptr;
    EXPECT_EQ(db->EditAttributes(0, 1, "P2", "TREE", &f), 1);
    EXPECT_EQ(values, QStringList({"1.5"}));
    EXPECT_EQ(rowsWithout, 0);
    EXPECT_EQ(f, manhole);
    EXPECT_EQ(manhole->attributes[0].number.value, 1.5);
    // No feature chosen: OK always passes with -1.
    OnDialog([](CFeatureDlg& dlg) {
        dlg.FeatureBox().SetCurSel(0);
        dlg.OnSelchangeFeature();
    });
    f = nullptr;
    EXPECT_EQ(db->EditAttributes(0, 1, "P3", "", &f), 1);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(db->chosenFeature, -1);
}

// The dialog as a user sees it, at the program's screen size.
TEST_F(FeatureDialog, ScreenShowsTheFeatureBoxOverTheGrid)
{
    // The dialog has to run its real event loop here; the strict handler would cancel it at once.
    ModalScript::SetStrict(nullptr);
    FeatureDef* tree = db->GetFeature(0, 1);
    CFeatureDlg dlg(db.get(), 1, CLoadStr(CFeatureDB::TextPointTitle) + "P1", tree, 0);
    QImage shot;
    QRect box, grid;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = dlg.GetWidget();
        if (!w || !w->isVisible() || w->width() < 100)
            return;
        // Stopped before events are processed, or a further tick could enter this handler again.
        poll.stop();
        QApplication::processEvents();
        shot = w->grab().toImage();
        // Read while the dialog is still up, since EndDialog closes it.
        box = dlg.FeatureBox().GetWidget()->geometry();
        grid = dlg.Grid().GetWidget()->geometry();
        dlg.EndDialog(IDCANCEL);
    });
    poll.start();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Ends a dialog that never becomes visible after 20 seconds; the picture stays null and the
    // assertion below reports it.
    QObject::connect(&watchdog, &QTimer::timeout, [&] { dlg.EndDialog(IDCANCEL); });
    watchdog.start(20000);
    dlg.DoModal();
    ModalScript::SetStrict([this](const QString& what) {
        unanswered << what;
        return IDCANCEL;
    });
    ASSERT_FALSE(shot.isNull()) << "the dialog never came up";
    // The picture is written only when the variable names a folder; the layout checks run either
    // way.
    if (const QByteArray dir = qgetenv("QV_SHOT_DIR"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + "/feature-dialog.png");
    // Widget coordinates grow downwards, so a smaller bottom edge lies higher up.
    EXPECT_LT(box.bottom(), grid.top()) << "the box stands above the grid";
    EXPECT_GT(grid.height(), 5 * 16) << "room for the rows";
    EXPECT_LE(grid.right(), shot.width());
}

} // namespace
