// The file chooser driven through its controls on a folder tree made by the
// test: lazy filling, links back up, vanished folders, case-only twins,
// the file list's texts and order, OK per mode, the save checks with
// scripted answers, the view button's limit, both layouts.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

#include "DialogTestSupport.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/TextDlg.h"

using namespace dlgtest;

namespace {

QTreeWidget* Widget(CWnd& w)
{
    return qobject_cast<QTreeWidget*>(w.GetWidget());
}

QTreeWidgetItem* Q(HTREEITEM h)
{
    return reinterpret_cast<QTreeWidgetItem*>(h);
}

// A folder tree in a temporary folder; paths end in '/'.
class Sandbox
{
public:
    Sandbox() : root(QDir(dir.path()).canonicalPath() + "/") {}

    QString Dir(const QString& rel) const
    {
        QDir().mkpath(root + rel);
        return root + rel + (rel.isEmpty() || rel.endsWith('/') ? "" : "/");
    }
    QString File(const QString& rel, const QByteArray& bytes = "x") const
    {
        QDir().mkpath(QFileInfo(root + rel).absolutePath());
        QFile f(root + rel);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << rel.toStdString();
        f.write(bytes);
        return root + rel;
    }
    QString Sized(const QString& rel, qint64 size) const
    {
        QDir().mkpath(QFileInfo(root + rel).absolutePath());
        QFile f(root + rel);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << rel.toStdString();
        EXPECT_TRUE(f.resize(size)); // sparse
        return root + rel;
    }
    void Link(const QString& target, const QString& rel) const { QFile::link(target, root + rel); }

    QTemporaryDir dir;
    QString root;
};

class FileChooser : public DialogTest
{
protected:
    std::unique_ptr<CFileBrowseQV> Open(int flags, const QString& folder, const QString& pattern = "*")
    {
        auto d = std::make_unique<CFileBrowseQV>();
        d->SetTitle("Choose");
        d->SetFlags(flags);
        d->SetFolder(folder);
        d->SetFilter(pattern, "Files (" + pattern + ")|" + pattern + "||");
        d->ShowModeless(1);
        Show(*d);
        return d;
    }
    // The first paint lays the dialog out.
    static void Show(CFileBrowseQV& d)
    {
        d.GetWidget()->show();
        d.GetWidget()->grab();
        d.GetWidget()->grab();
    }
    static void Close(std::unique_ptr<CFileBrowseQV>& d)
    {
        d->DestroyModeless();
        d.reset();
    }

    static HTREEITEM Find(CFileBrowseQV& d, const QString& path)
    {
        std::function<HTREEITEM(HTREEITEM)> walk = [&](HTREEITEM i) -> HTREEITEM {
            for (; i; i = d.Tree().GetNextSiblingItem(i)) {
                if (d.GetItemPath(i) == path && d.Tree().GetParentItem(i))
                    return i;
                if (HTREEITEM found = walk(d.Tree().GetChildItem(i)))
                    return found;
            }
            return nullptr;
        };
        return walk(d.Tree().GetRootItem());
    }
    static QStringList Children(CFileBrowseQV& d, HTREEITEM item)
    {
        QStringList labels;
        for (HTREEITEM c = d.Tree().GetChildItem(item); c; c = d.Tree().GetNextSiblingItem(c))
            labels << d.Tree().GetItemText(c);
        return labels;
    }
    static QStringList Names(CFileBrowseQV& d)
    {
        QStringList names;
        for (int i = 0; i < d.List().GetItemCount(); ++i)
            names << d.List().GetItemText(i, 0);
        return names;
    }
    // A double click as a person makes it: click, second press, release.
    static void Click(QWidget* w, QPoint at, bool twice)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        if (!twice)
            return;
        QTest::mouseDClick(w, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    }
    static void UserExpand(CFileBrowseQV& d, HTREEITEM item) { Widget(d.Tree())->expandItem(Q(item)); }
    static void ClickTree(CFileBrowseQV& d, HTREEITEM item, bool twice = false)
    {
        QTreeWidget* t = Widget(d.Tree());
        t->scrollToItem(Q(item));
        const QPoint at = t->visualItemRect(Q(item)).center();
        Click(t->viewport(), at, twice);
    }
    static void ClickRow(CFileBrowseQV& d, const QString& name, bool twice = false)
    {
        QTreeWidget* t = Widget(d.List());
        const QList<QTreeWidgetItem*> hits = t->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(hits.size(), 1) << name.toStdString();
        t->scrollToItem(hits.front());
        const QPoint at = t->visualItemRect(hits.front()).center();
        Click(t->viewport(), at, twice);
    }
    static void Type(CFileBrowseQV& d, const QString& text)
    {
        QWidget* w = d.NameEdit().GetWidget();
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(w, text);
    }
    static bool OkEnabled(CFileBrowseQV& d) { return d.GetLeftButton()->IsWindowEnabled() != FALSE; }
    static bool ViewEnabled(CFileBrowseQV& d) { return d.GetMiddleButton() && d.GetMiddleButton()->IsWindowEnabled(); }

    // Queues a prompt answer that records what the prompt said.
    static void ExpectPrompt(QString* said, int answer)
    {
        ModalScript::QueueAnswer([said, answer](CDialog*, const QString& text) {
            *said = text;
            return answer;
        });
    }

    Sandbox box;
};

} // namespace

TEST(FileChooserTexts, SizesAre64BitAndRoundAsShown)
{
    const struct
    {
        quint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1 KB"},
        {1048575, "1024 KB"},
        {1048576, "1 MB"},
        {5ull << 30, "5120 MB"},
        {(4ull << 30) + 1, "4096 MB"}, // wraps to 1 byte in 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileBrowseQV::FormatSize(c.bytes), c.text) << c.bytes;
}

TEST(FileChooserTexts, TypedNamesGetTheFirstPatternsExtension)
{
    const struct
    {
        const char* name;
        const char* pattern;
        const char* result;
    } cases[] = {
        {"job", "*.txt,*.csv,*.cst", "job.txt"},
        {"job.csv", "*.txt,*.csv,*.cst", "job.csv"},
        {"job.", "*.txt", "job."},
        {"job", "*", "job"},
        {"job", "*.*", "job"},
        {"job", "data", "job"},      // no dot: never an extension
        {"job", "res*", "job"},
        {"job", " *.hmf", "job.hmf"},
        {"job", "*.", "job"},        // a lone dot is no extension
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileBrowseQV::CompleteName(c.name, c.pattern), c.result) << c.name << " " << c.pattern;
}

TEST_F(FileChooser, RefusedNamesAndNamesThatMayBeUsed)
{
    const QString folder = box.Dir("out");
    box.File("elsewhere.txt");
    box.Link(box.root + "elsewhere.txt", "out/leak.txt");
    box.File("out/real.txt");
    box.Link(folder + "real.txt", "out/alias.txt");
    box.Link("/nonexistent-target/x", "out/dangling.txt");
    const struct
    {
        QString name;
        bool allowed;
    } cases[] = {
        {"points.txt", true},
        {"survey notes 2024.csv", true},
        {QString::fromUtf8("Vermessung Müller Å.txt"), true},
        {"alias.txt", true}, // a link that stays in the folder
        {".", false},
        {"..", false},
        {"", false},
        {"a/b", false},
        {"../up.txt", false},
        {"a\\b", false},
        {"c:name", false},
        {"*.txt", false},
        {"what?", false},
        {"say\"hi\"", false},
        {"<x>", false},
        {"a|b", false},
        {"tab\tname", false},
        {"line\nbreak", false},
        {QString("del") + QChar(0x7F), false},
        {QString("c1") + QChar(0x85), false},
        {"leak.txt", false},     // a link out of the folder
        {"dangling.txt", false}, // a link to nowhere
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileBrowseQV::IsNameAllowed(folder, c.name), c.allowed) << c.name.toStdString();
}

TEST_F(FileChooser, OpensAtTheStartFolderWithTheWayFilledAndTheRestLazy)
{
    box.Dir("Alpha/Inner/Deep");
    box.Dir("Alpha/Leaf");
    box.Dir("Beta/Sub");
    box.Dir("Empty");
    // Enough folders below the start folder to fill the view, so that it can
    // go to the top whatever else the temporary folder holds.
    for (int i = 0; i < 40; ++i)
        box.Dir(QStringLiteral("Zone%1").arg(i, 2, 10, QLatin1Char('0')));
    auto d = Open(CFileBrowseQV::FlagOpen, box.root + "Alpha/Inner");

    const HTREEITEM root = d->Tree().GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(d->Tree().GetItemText(root), CLoadStr(CFileBrowseQV::TextRoot));
    EXPECT_EQ(d->Tree().GetItemData(root), CFileBrowseQV::ItemRoot);
    EXPECT_EQ(d->Tree().GetItemImage(root), 0);
    EXPECT_EQ(d->Tree().GetImageCount(), 3);

    const HTREEITEM start = d->GetStartItem();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(d->GetItemPath(start), box.root + "Alpha/Inner/");
    EXPECT_EQ(d->GetFolder(), box.root + "Alpha/Inner/");
    EXPECT_EQ(d->Tree().GetSelectedItem(), start);
    EXPECT_EQ(d->Tree().GetDropHilightItem(), start);
    EXPECT_TRUE(d->Tree().IsExpanded(start));
    EXPECT_EQ(d->Tree().GetFirstVisibleItem(), start) << "the start folder is scrolled to the top";
    EXPECT_EQ(d->Tree().GetItemImage(start), 2);

    // The way down is filled, its children listed.
    const HTREEITEM alpha = Find(*d, box.root + "Alpha/");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(d->Tree().GetItemData(alpha), CFileBrowseQV::ItemFilled);
    EXPECT_EQ(Children(*d, alpha), QStringList({"Inner", "Leaf"}));
    EXPECT_EQ(Children(*d, start), QStringList({"Deep"}));

    // Beside the way: a placeholder where there are subfolders, none where
    // there are none.
    const HTREEITEM beta = Find(*d, box.root + "Beta/");
    const HTREEITEM empty = Find(*d, box.root + "Empty/");
    ASSERT_NE(beta, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(d->Tree().GetItemData(beta), CFileBrowseQV::ItemUnfilled);
    EXPECT_EQ(Children(*d, beta), QStringList({"More"}));
    EXPECT_EQ(d->Tree().GetItemData(d->Tree().GetChildItem(beta)), CFileBrowseQV::ItemMore);
    EXPECT_EQ(d->Tree().GetItemData(empty), CFileBrowseQV::ItemUnfilled);
    EXPECT_FALSE(d->Tree().ItemHasChildren(empty));

    // Opening Beta replaces the placeholder with its folders.
    UserExpand(*d, beta);
    EXPECT_EQ(Children(*d, beta), QStringList({"Sub"}));
    EXPECT_EQ(d->Tree().GetItemData(beta), CFileBrowseQV::ItemFilled);
    EXPECT_EQ(d->Tree().GetSelectedItem(), start) << "opening a folder does not select it";
    Close(d);
}

TEST_F(FileChooser, StartFolderIsMatchedWithItsCaseAndAMissingOneSelectsNothing)
{
    box.Dir("case");
    box.Dir("Case");
    box.File("case/lower.txt");
    box.File("Case/upper.txt");
    for (const QString& which : {QString("case"), QString("Case")}) {
        auto d = Open(CFileBrowseQV::FlagOpen, box.root + which + "/");
        ASSERT_NE(d->GetStartItem(), nullptr);
        EXPECT_EQ(d->Tree().GetItemText(d->GetStartItem()), which);
        EXPECT_EQ(Names(*d), QStringList({which == "case" ? "lower.txt" : "upper.txt"}));
        Close(d);
    }
    auto d = Open(CFileBrowseQV::FlagOpen, box.root + "CASE/");
    EXPECT_EQ(d->GetStartItem(), nullptr);
    EXPECT_EQ(d->Tree().GetSelectedItem(), nullptr);
    EXPECT_EQ(d->List().GetItemCount(), 0);
    Close(d);
}

TEST_F(FileChooser, UntidyStartFolderStillFindsItsItem)
{
    box.Dir("Projects/Job1");
    box.Dir("bin");
    auto d = Open(CFileBrowseQV::FlagFolder, box.root + "bin/../Projects//Job1");
    ASSERT_NE(d->GetStartItem(), nullptr);
    EXPECT_EQ(d->GetFolder(), box.root + "Projects/Job1/");
    Close(d);
}

TEST_F(FileChooser, LinksBackUpNeverLoopAndVanishedFoldersShowEmpty)
{
    box.Dir("Top/Mid/Low");
    box.Dir("Gone/Sub");
    box.Link(box.root + "Top", "Top/Mid/BackToTop");
    box.Link(box.root, "Top/Mid/BackToRoot");
    box.Dir("Other/Sub");
    box.Link(box.root + "Other", "Top/Mid/Sideways");
    auto d = Open(CFileBrowseQV::FlagOpen, box.root);

    const HTREEITEM top = Find(*d, box.root + "Top/");
    ASSERT_NE(top, nullptr);
    UserExpand(*d, top);
    const HTREEITEM mid = Find(*d, box.root + "Top/Mid/");
    ASSERT_NE(mid, nullptr);
    UserExpand(*d, mid);
    EXPECT_EQ(Children(*d, mid), QStringList({"BackToRoot", "BackToTop", "Low", "Sideways"}));
    for (const char* link : {"BackToRoot", "BackToTop"}) {
        const HTREEITEM back = Find(*d, box.root + "Top/Mid/" + link + "/");
        ASSERT_NE(back, nullptr) << link;
        EXPECT_FALSE(d->Tree().ItemHasChildren(back)) << link;
        UserExpand(*d, back);
        EXPECT_FALSE(d->Tree().ItemHasChildren(back)) << link;
    }
    // A link elsewhere opens like any folder.
    const HTREEITEM side = Find(*d, box.root + "Top/Mid/Sideways/");
    ASSERT_NE(side, nullptr);
    UserExpand(*d, side);
    EXPECT_EQ(Children(*d, side), QStringList({"Sub"}));

    // A folder removed after the tree listed it opens empty and lists nothing.
    const HTREEITEM gone = Find(*d, box.root + "Gone/");
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(QDir(box.root + "Gone").removeRecursively());
    UserExpand(*d, gone);
    EXPECT_FALSE(d->Tree().ItemHasChildren(gone));
    ClickTree(*d, gone);
    EXPECT_EQ(d->GetFolder(), box.root + "Gone/");
    EXPECT_EQ(d->List().GetItemCount(), 0);
    Close(d);
}

TEST_F(FileChooser, ListShowsEachMatchingFileOnceSortedWithoutRegardToCase)
{
    box.Dir("data/sub.txt"); // a folder that matches is no file
    box.File("data/b.txt");
    box.File("data/A.TXT");
    box.File("data/c.csv");
    box.File("data/a.txt");
    box.File("data/notes file.txt");
    box.File(QString::fromUtf8("data/Ärger.txt"));
    box.File("data/image.png");
    box.Sized("data/big.txt", 5LL << 30);
    box.Sized("data/k.txt", 1024);
    auto d = Open(CFileBrowseQV::FlagOpen, box.root + "data", "*.txt,b*,*.csv");
    EXPECT_EQ(Names(*d), QStringList({"A.TXT", "a.txt", "b.txt", "big.txt", "c.csv", "k.txt", "notes file.txt",
                                      QString::fromUtf8("Ärger.txt")}));
    ASSERT_EQ(d->List().GetColumnCount(), 3);
    EXPECT_EQ(d->List().GetColumnHeading(0), CLoadStr(CFileBrowseQV::TextColumnName));
    EXPECT_EQ(d->List().GetColumnHeading(1), CLoadStr(CFileBrowseQV::TextColumnSize));
    EXPECT_EQ(d->List().GetColumnHeading(2), CLoadStr(CFileBrowseQV::TextColumnDate));
    const int big = int(Names(*d).indexOf("big.txt"));
    EXPECT_EQ(d->List().GetItemText(big, 1), "5120 MB");
    EXPECT_EQ(d->List().GetItemText(int(Names(*d).indexOf("k.txt")), 1), "1 KB");
    const QDateTime when = QFileInfo(box.root + "data/big.txt").lastModified();
    EXPECT_EQ(d->List().GetItemText(big, 2), CFileBrowseQV::FormatDate(when));
    EXPECT_TRUE(d->List().GetItemText(big, 2).contains(when.toLocalTime().toString("mm")));
    Close(d);
}

TEST_F(FileChooser, ColumnsLeftOutByFlags)
{
    box.File("data/a.txt", QByteArray(2048, 'x'));
    const struct
    {
        int flags;
        QStringList headings;
        QString second;
    } cases[] = {
        {CFileBrowseQV::FlagOpen | CFileBrowseQV::FlagNoSize,
         {CLoadStr(22339), CLoadStr(22341)},
         CFileBrowseQV::FormatDate(QFileInfo(box.root + "data/a.txt").lastModified())},
        {CFileBrowseQV::FlagOpen | CFileBrowseQV::FlagNoDate, {CLoadStr(22339), CLoadStr(22340)}, "2 KB"},
        {CFileBrowseQV::FlagSave | CFileBrowseQV::FlagNoSize | CFileBrowseQV::FlagNoDate, {CLoadStr(22339)}, ""},
    };
    for (const auto& c : cases) {
        auto d = Open(c.flags, box.root + "data");
        QStringList headings;
        for (int i = 0; i < d->List().GetColumnCount(); ++i)
            headings << d->List().GetColumnHeading(i);
        EXPECT_EQ(headings, c.headings) << c.flags;
        EXPECT_EQ(d->List().GetItemText(0, 1), c.second) << c.flags;
        Close(d);
    }
}

TEST_F(FileChooser, OkFollowsTheModesRulesAfterClicksInTreeAndList)
{
    box.File("one/a.txt");
    box.Dir("two");
    {
        auto d = Open(CFileBrowseQV::FlagFolder, box.root + "one");
        EXPECT_TRUE(OkEnabled(*d));
        EXPECT_FALSE(d->List().IsWindowVisible());
        EXPECT_FALSE(d->NameEdit().IsWindowVisible());
        ClickTree(*d, Find(*d, box.root + "two/"));
        EXPECT_TRUE(OkEnabled(*d));
        EXPECT_EQ(d->GetFolder(), box.root + "two/");
        Close(d);
    }
    {
        auto d = Open(CFileBrowseQV::FlagOpen | CFileBrowseQV::FlagView, box.root + "one");
        EXPECT_FALSE(OkEnabled(*d));
        EXPECT_FALSE(ViewEnabled(*d));
        EXPECT_FALSE(d->NameEdit().IsWindowVisible());
        ClickRow(*d, "a.txt");
        EXPECT_TRUE(OkEnabled(*d));
        EXPECT_TRUE(ViewEnabled(*d));
        EXPECT_EQ(d->GetPathName(), box.root + "one/a.txt");
        // A click in the tree, even on the same folder, takes the choice back.
        ClickTree(*d, d->GetStartItem());
        EXPECT_FALSE(OkEnabled(*d));
        ClickRow(*d, "a.txt");
        ClickTree(*d, Find(*d, box.root + "two/"));
        EXPECT_FALSE(OkEnabled(*d));
        EXPECT_FALSE(ViewEnabled(*d));
        EXPECT_EQ(d->GetPathName(), "");
        EXPECT_EQ(d->Tree().GetDropHilightItem(), Find(*d, box.root + "two/"));
        // OK asked for while greyed (the positive key) chooses nothing.
        d->OnOK();
        EXPECT_FALSE(d->IsAccepted());
        Close(d);
    }
    {
        auto d = Open(CFileBrowseQV::FlagSave | CFileBrowseQV::FlagView, box.root + "one");
        EXPECT_FALSE(OkEnabled(*d));
        EXPECT_TRUE(d->NameEdit().IsWindowVisible());
        EXPECT_EQ(d->GetWidget()->focusWidget(), d->NameEdit().GetWidget());
        Type(*d, "new");
        EXPECT_TRUE(OkEnabled(*d));
        EXPECT_TRUE(ViewEnabled(*d));
        Type(*d, "");
        EXPECT_FALSE(OkEnabled(*d));
        ClickRow(*d, "a.txt");
        EXPECT_TRUE(OkEnabled(*d));
        EXPECT_EQ(d->NameEdit().GetWindowText(), "a.txt");
        // Selecting another folder keeps the typed name and its OK.
        ClickTree(*d, Find(*d, box.root + "two/"));
        EXPECT_TRUE(OkEnabled(*d));
        Close(d);
    }
}

TEST_F(FileChooser, DoubleClicksAccept)
{
    box.File("one/a.txt");
    box.Dir("two");
    {
        auto d = Open(CFileBrowseQV::FlagFolder, box.root + "one");
        ClickTree(*d, Find(*d, box.root + "two/"), true);
        EXPECT_TRUE(d->IsAccepted());
        EXPECT_EQ(d->GetFolder(), box.root + "two/");
        Close(d);
    }
    {
        auto d = Open(CFileBrowseQV::FlagOpen, box.root + "one");
        ClickTree(*d, Find(*d, box.root + "two/"), true);
        EXPECT_FALSE(d->IsAccepted()) << "a folder is no file";
        Close(d);
    }
    {
        auto d = Open(CFileBrowseQV::FlagOpen, box.root + "one");
        ClickRow(*d, "a.txt", true);
        EXPECT_TRUE(d->IsAccepted());
        EXPECT_EQ(d->GetPathName(), box.root + "one/a.txt");
        Close(d);
    }
}

TEST_F(FileChooser, SaveCompletesTheNameAndRefusesBadOnesWithTheDialogOpen)
{
    const QString folder = box.Dir("out");
    CFileBrowse chooser;
    chooser.SetTitle("Export");
    chooser.SetFlags(0x14);
    chooser.SetFolder(folder);
    chooser.SetFilter("*.txt,*.csv,*.cst", "Text (*.txt)|*.txt||");
    QString refused;
    bool stayed = false;
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
        auto* d = dynamic_cast<CFileBrowseQV*>(dlg);
        Show(*d);
        Type(*d, "../up");
        d->OnOK();
        stayed = !d->IsAccepted();
        Type(*d, "points");
        return IDOK;
    });
    ExpectPrompt(&refused, 0);
    EXPECT_EQ(chooser.DoModal(), IDOK);
    EXPECT_EQ(refused, CLoadStr(CFileBrowseQV::TextBadName));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(chooser.GetPathName(), folder + "points.txt");
    EXPECT_EQ(chooser.GetFileName(), "points.txt");
    EXPECT_EQ(chooser.GetFolderPath(), folder);
    EXPECT_EQ(chooser.GetFileExt(), "txt");
}

TEST_F(FileChooser, AnExistingFileIsReplacedOnlyAfterYes)
{
    const QString folder = box.Dir("out");
    box.File("out/points.csv");
    for (const int answer : {0, 1}) {
        CFileBrowse chooser;
        chooser.SetFlags(0x14);
        chooser.SetFolder(folder);
        chooser.SetFilter("*.csv");
        QString asked;
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
            auto* d = dynamic_cast<CFileBrowseQV*>(dlg);
            Show(*d);
            ClickRow(*d, "points.csv");
            return IDOK;
        });
        ExpectPrompt(&asked, answer);
        const int result = chooser.DoModal();
        EXPECT_EQ(asked, CLoadStr(CFileBrowseQV::TextReplace));
        EXPECT_EQ(result, answer == 1 ? IDOK : IDCANCEL) << "answer " << answer;
        EXPECT_EQ(chooser.Dialog().GetNameText(), "points.csv") << "the name stays as it was";
        if (answer == 1) {
            EXPECT_EQ(chooser.GetPathName(), folder + "points.csv");
        }
    }
}

TEST_F(FileChooser, WithoutTheAskFlagAnExistingFileOrAnyFolderIsRefused)
{
    const QString folder = box.Dir("out");
    box.File("out/points.txt");
    box.Dir("out/sub.txt");
    const struct
    {
        int flags;
        const char* name;
    } cases[] = {
        {CFileBrowseQV::FlagSave, "points"},
        {CFileBrowseQV::FlagSave | CFileBrowseQV::FlagAskOverwrite, "sub.txt"},
    };
    for (const auto& c : cases) {
        auto d = Open(c.flags, folder, "*.txt");
        QString said;
        ExpectPrompt(&said, 0);
        Type(*d, c.name);
        d->OnOK();
        EXPECT_FALSE(d->IsAccepted()) << c.name;
        EXPECT_EQ(said, CLoadStr(CFileBrowseQV::TextExists)) << c.name;
        Close(d);
    }
}

TEST_F(FileChooser, ViewButtonShowsFilesUpToItsLimit)
{
    const QString folder = box.Dir("v");
    QByteArray text(CFileBrowseQV::MaxViewBytes, 'a');
    text.replace(0, 11, "first line\n");
    box.File("v/limit.txt", text);
    box.File("v/over.txt", QByteArray(CFileBrowseQV::MaxViewBytes + 1, 'b'));
    auto d = Open(CFileBrowseQV::FlagOpen | CFileBrowseQV::FlagView, folder);

    // Nothing picked: nothing shown (an unanswered run would fail the test).
    d->OnViewFile();

    QString title, shown;
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
        auto* viewer = dynamic_cast<CTextDlg*>(dlg);
        EXPECT_NE(viewer, nullptr);
        if (viewer) {
            title = viewer->GetTitle();
            shown = viewer->GetText();
        }
        return IDCANCEL;
    });
    ClickRow(*d, "limit.txt");
    d->GetMiddleButton()->Click();
    EXPECT_EQ(title, CLoadStr(CFileBrowseQV::TextViewTitle));
    EXPECT_EQ(shown.size(), CFileBrowseQV::MaxViewBytes);
    EXPECT_TRUE(shown.startsWith("first line\n"));

    QString said;
    ExpectPrompt(&said, 0);
    ClickRow(*d, "over.txt");
    d->GetMiddleButton()->Click();
    EXPECT_EQ(said, CLoadStr(CFileBrowseQV::TextTooLarge));

    // A file gone since the list was filled is not made again: the list is
    // filled anew and the pick is gone.
    ClickRow(*d, "limit.txt");
    ASSERT_TRUE(QFile::remove(folder + "limit.txt"));
    d->GetMiddleButton()->Click();
    EXPECT_FALSE(QFileInfo::exists(folder + "limit.txt"));
    EXPECT_EQ(Names(*d), QStringList{"over.txt"});
    EXPECT_EQ(d->GetPathName(), "");
    EXPECT_FALSE(OkEnabled(*d));
    EXPECT_FALSE(ViewEnabled(*d));
    Close(d);
}

TEST_F(FileChooser, FacadeResultsAndTheWrittenNotice)
{
    box.File("in/A.TXT");
    box.File("in/README");
    box.File("in.d/plain");
    const struct
    {
        QString folder;
        QString pick;
        QString ext;
    } cases[] = {
        {box.root + "in", "A.TXT", "txt"},
        {box.root + "in", "README", ""},
        {box.root + "in.d", "plain", ""}, // a dot in the folder is no extension
    };
    for (const auto& c : cases) {
        CFileBrowse chooser;
        chooser.SetTitle("Import");
        chooser.SetFlags(CFileBrowseQV::FlagOpen);
        chooser.SetFolder(c.folder);
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
            auto* d = dynamic_cast<CFileBrowseQV*>(dlg);
            Show(*d);
            ClickRow(*d, c.pick);
            return IDOK;
        });
        ASSERT_EQ(chooser.DoModal(), IDOK);
        EXPECT_EQ(chooser.GetFileName(), c.pick);
        EXPECT_EQ(chooser.GetFileExt(), c.ext) << c.pick.toStdString();
        EXPECT_EQ(chooser.GetPathName(), c.folder + "/" + c.pick);
        if (c.pick == "A.TXT") {
            QString said;
            ModalScript::QueueAnswer([&](CDialog* dlg, const QString& text) {
                said = text;
                EXPECT_EQ(static_cast<CXGDialog*>(dlg)->GetTitle(), "Import");
                return 0;
            });
            App().sounds.clear();
            chooser.ReportFileWritten();
            EXPECT_EQ(said, CLoadStr(CFileBrowseQV::TextWritten).arg(c.folder + "/A.TXT"));
            EXPECT_TRUE(said.contains(c.folder + "/A.TXT"));
            EXPECT_EQ(App().sounds, std::vector<int>{4});
        }
    }
    // Cancel gives 2, and OK with nothing picked counts as no choice.
    for (const int answer : {IDCANCEL, IDOK}) {
        CFileBrowse chooser;
        chooser.SetFlags(CFileBrowseQV::FlagOpen);
        chooser.SetFolder(box.root + "in");
        ModalScript::QueueAnswer(answer);
        EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    }
}

TEST_F(FileChooser, ButtonsPerMode)
{
    box.Dir("d");
    const struct
    {
        int flags;
        int leftText;
        bool middle;
    } cases[] = {
        {CFileBrowseQV::FlagFolder, CFileBrowseQV::TextSelect, false},
        {0x22, CFileBrowseQV::TextOpen, true},
        {0x14, CFileBrowseQV::TextSave, false},
    };
    for (const auto& c : cases) {
        auto d = Open(c.flags, box.root + "d");
        EXPECT_EQ(d->GetLeftButton()->GetWindowText(), CLoadStr(c.leftText)) << c.flags;
        EXPECT_EQ(d->GetButtonLayout(), c.middle ? 3 : 1);
        EXPECT_EQ(d->GetMiddleButton() != nullptr, c.middle);
        if (c.middle) {
            EXPECT_EQ(d->GetMiddleButton()->GetWindowText(), CLoadStr(CFileBrowseQV::TextView));
        }
        Close(d);
    }
}

TEST_F(FileChooser, LayoutsKeepControlsApartInsideTheFreeArea)
{
    box.File("d/a.txt");
    const struct
    {
        int w, h, landscape;
    } screens[] = {{640, 480, 1}, {480, 640, 0}, {320, 240, 1}, {240, 320, 0}};
    for (const auto& s : screens) {
        for (const int flags : {0x1, 0x22, 0x14}) {
            SCOPED_TRACE(QString("%1x%2 flags %3").arg(s.w).arg(s.h).arg(flags, 0, 16).toStdString());
            App().SetScreen(s.w, s.h, true);
            App().landscape = s.landscape;
            auto d = Open(flags, box.root + "d");
            CRect free = d->GetClientRect();
            d->LayoutControls(free);
            const QRect area = free.ToQt();
            std::vector<QRect> shown;
            for (CWnd* c : {static_cast<CWnd*>(&d->Tree()), static_cast<CWnd*>(&d->List()),
                            static_cast<CWnd*>(&d->NameLabel()), static_cast<CWnd*>(&d->NameEdit())}) {
                if (!c->IsWindowVisible())
                    continue;
                const QRect g = c->GetWidget()->geometry();
                EXPECT_TRUE(area.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
                EXPECT_GT(g.width(), 20);
                EXPECT_GT(g.height(), 10);
                for (const QRect& other : shown)
                    EXPECT_FALSE(other.intersects(g));
                shown.push_back(g);
            }
            const size_t expected = flags == 0x1 ? 1 : flags == 0x22 ? 2 : 4;
            EXPECT_EQ(shown.size(), expected);
            const QRect tree = d->Tree().GetWidget()->geometry();
            if (flags != 0x1) {
                const QRect list = d->List().GetWidget()->geometry();
                if (s.landscape)
                    EXPECT_EQ(tree.top(), list.top()) << "side by side";
                else
                    EXPECT_LT(tree.bottom(), list.top()) << "tree above list";
            } else {
                EXPECT_GE(tree.width(), area.width() - 2);
            }
            Close(d);
        }
    }
}

TEST_F(FileChooser, ScreenshotsOfTheSaveChooser)
{
    box.Dir("Projects/Job 2024/Exports");
    box.Dir("Projects/Road North");
    box.Dir("Projects/Road North/Surfaces");
    box.Dir("Archive/2023");
    box.File("Projects/Job 2024/control points.csv", QByteArray(1500, 'x'));
    box.File("Projects/Job 2024/stakeout.txt", QByteArray(300, 'x'));
    box.File("Projects/Job 2024/topo.txt", QByteArray(2 * 1048576, 'x'));
    box.File(QString::fromUtf8("Projects/Job 2024/Grenzpunkte Süd.csv"), "x");
    const struct
    {
        int w, h, landscape;
        const char* name;
    } shots[] = {{640, 480, 1, "file_chooser_save_640x480"}, {480, 640, 0, "file_chooser_save_480x640"}};
    for (const auto& s : shots) {
        App().SetScreen(s.w, s.h, true);
        App().landscape = s.landscape;
        auto d = Open(0x14 | CFileBrowseQV::FlagView, box.root + "Projects/Job 2024", "*.txt,*.csv");
        Type(*d, "export");
        ClickRow(*d, "stakeout.txt");
        const QImage img = d->GetWidget()->grab().toImage();
        img.save(ScreenshotFolder() + "/" + s.name + ".png");
        EXPECT_EQ(img.size(), QSize(s.w, s.h));
        Close(d);
    }
}
