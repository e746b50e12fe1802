// Menus by number from the language module, and the button that opens one:
// what the menu holds, which entries its owner greys, and what reaches the
// owner when the user (the modal script) chooses.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/ModalScript.h"
#include "tools/controls/Btn.h"
#include "tools/controls/MenuOD.h"

using namespace ctltest;

namespace {

// A translation module of its own over the English one of the source tree.
class TranslationApp : public CQVBaseApp
{
public:
    explicit TranslationApp(const QString& folder)
        : m_translation(CResourceModule::Load(folder)), m_english(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources")))
    {
    }
    const CResourceModule* GetResourceModule() override { return m_translation.get(); }
    const CResourceModule* GetDefaultResourceModule() override { return m_english.get(); }

private:
    std::unique_ptr<CResourceModule> m_translation;
    std::unique_ptr<CResourceModule> m_english;
};

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An owner that greys command 31514 while `grey` is set and records what
// its menu buttons tell it.
class Owner : public Recorder
{
public:
    bool grey = true;
    std::vector<std::pair<WPARAM, LPARAM>> opened;
    Owner()
    {
        MapUpdateCommand(31514, [this](CCmdUI* ui) { ui->Enable(!grey); });
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_INITMENUPOPUP)
            opened.emplace_back(wParam, lParam);
        return Recorder::WindowProc(message, wParam, lParam);
    }
};

// An owner of 320 x 240 with two push buttons on it.
struct TwoButtons
{
    Owner owner;
    CBtn first, second;
    TwoButtons(UINT firstId, const QString& firstText, UINT secondId, const QString& secondText)
    {
        App();
        owner.Create(nullptr, CRect(0, 0, 320, 240));
        first.Initialize(&owner, firstId, 0, firstText, 0, 32, 1);
        second.Initialize(&owner, secondId, 0, secondText, 0, 32, 1);
    }
};

QStringList Texts(const CMenuOD& m)
{
    QStringList out;
    for (int i = 0; i < m.GetMenuItemCount(); ++i)
        out << (m.IsSeparator(i) ? QStringLiteral("-") : m.GetMenuString(i));
    return out;
}

} // namespace

TEST(MenuOD, AMenuByNumberComesFromTheTranslationElseFromTheEnglishModule)
{
    App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Write(dir.filePath("version.txt"), "3.1.23.0\n");
    QDir(dir.path()).mkpath("menu");
    Write(dir.filePath("t.txt"), "23902\tPunkt\n23904\tKurve\n");
    // Damaged lines lose their entry only; the rest of the menu stands.
    Write(dir.filePath("menu/77.bin"), "# a comment\nabc\n5\t\n31513\t23902\n-\n0\t23903\n70000\t23903\n31515\t23904\n");
    Write(dir.filePath("menu/78.bin"), "nothing\there\n\n");
    TranslationApp app(dir.path());

    struct Case
    {
        UINT menu;
        bool loads;
        QStringList texts;
        std::vector<UINT> commands;
    } cases[] = {
        {77, true, {"Punkt", "-", "Kurve"}, {31513, 0, 31515}},
        // The English module's menu; its texts by number are the translation's.
        {2640, true, {"Punkt", "", "Kurve", ""}, {31513, 31514, 31515, 31518}},
        {78, false, {}, {}},
        {4711, false, {}, {}},
    };
    for (const Case& c : cases) {
        CMenuOD menu;
        QString error;
        EXPECT_EQ(menu.LoadMenu(c.menu, nullptr, &error) != FALSE, c.loads) << c.menu;
        if (!c.loads) {
            EXPECT_TRUE(error.contains(QString::number(c.menu))) << error.toStdString();
            EXPECT_FALSE(menu.IsCreated());
            continue;
        }
        EXPECT_EQ(Texts(menu), c.texts) << c.menu;
        std::vector<UINT> commands;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
            commands.push_back(menu.GetMenuItemID(i));
        EXPECT_EQ(commands, c.commands) << c.menu;
    }
}

TEST(MenuOD, AnEntryItsOwnerDisablesIsGreyedAndCannotBeChosen)
{
    App();
    Owner owner;
    owner.Create(nullptr, CRect(0, 0, 200, 100));
    CMenuOD menu;
    ASSERT_TRUE(menu.LoadMenu(2640, &owner));
    EXPECT_TRUE(menu.IsEnabled(0));
    EXPECT_FALSE(menu.IsEnabled(1)) << "31514 is greyed by the owner";
    EXPECT_TRUE(menu.IsEnabled(2)) << "a command without a handler stays enabled";
    ModalScript::QueueAnswer(31514);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 0u);
    ModalScript::QueueAnswer(31515);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 31515u);
    ModalScript::Clear();
}

TEST(Btn, AButtonWithAMenuOpensItAndSendsTheChosenCommand)
{
    TwoButtons b(1190, "Append", 1191, "Insert");
    Owner& owner = b.owner;
    CBtn& withMenu = b.first;
    CBtn& missing = b.second;
    withMenu.SetMenu(2640);
    missing.SetMenu(4711);
    owner.ShowWindow(SW_SHOW);

    ModalScript::QueueAnswer(31518);
    QTest::mouseClick(withMenu.GetWidget(), Qt::LeftButton);
    ASSERT_EQ(owner.opened.size(), 1u) << "the owner hears which button opens which menu";
    EXPECT_EQ(owner.opened[0], (std::pair<WPARAM, LPARAM>(2640, LPARAM(withMenu.GetSafeHwnd()))));
    EXPECT_EQ(owner.CountCommand(31518, 0), 1);
    EXPECT_EQ(owner.CountCommand(1190, 0), 0) << "the button's own command is not sent";

    // A greyed entry chosen, and a dismissed menu, send nothing.
    ModalScript::QueueAnswer(31514);
    EXPECT_EQ(withMenu.OpenMenu(), 0u);
    owner.grey = false;
    ModalScript::QueueAnswer(31514);
    EXPECT_EQ(withMenu.OpenMenu(), 31514u);
    ModalScript::QueueAnswer(0);
    EXPECT_EQ(withMenu.OpenMenu(), 0u);
    EXPECT_EQ(owner.CountCommand(31514, 0), 1);

    // A menu the module lacks: nothing opens, nothing is sent, the reason
    // is given; no scripted answer is taken.
    QString error;
    const size_t commands = owner.commands.size();
    EXPECT_EQ(missing.OpenMenu(&error), 0u);
    EXPECT_TRUE(error.contains("4711")) << error.toStdString();
    EXPECT_EQ(owner.commands.size(), commands);
    ModalScript::Clear();
}

TEST(Btn, AMenuOpensUnderItsButtonOrOverItWhenItWouldRunOffTheWindow)
{
    TwoButtons two(1190, "Append", 1726, "Menu");
    CBtn& top = two.first;
    CBtn& bottom = two.second;
    top.MoveWindow(0, 0, 100, 30);
    bottom.MoveWindow(0, 200, 100, 40);
    two.owner.ShowWindow(SW_SHOW);
    const CRect t = top.GetWindowRect(), b = bottom.GetWindowRect();
    EXPECT_EQ(top.MenuPosition(120), CPoint(t.left, t.bottom));
    EXPECT_EQ(bottom.MenuPosition(120), CPoint(b.left, b.top - 120));
    EXPECT_EQ(bottom.MenuPosition(0), CPoint(b.left, b.bottom)) << "what fits goes under";
}

// A menu wider than the room right of its button ends at the window's right
// edge ("Edit alignment" ran off it); one wider than the window starts at
// its left edge.
TEST(Btn, AMenuStaysInsideTheWindowsRightEdge)
{
    TwoButtons two(1190, "Append", 1726, "Menu");
    two.owner.MoveWindow(CRect(0, 0, 320, 240));
    CBtn& right = two.second;
    right.MoveWindow(250, 10, 60, 30);
    two.owner.ShowWindow(SW_SHOW);
    const CRect r = right.GetWindowRect();
    const QPoint origin = two.owner.GetWidget()->mapToGlobal(QPoint(0, 0));
    const int edge = origin.x() + two.owner.GetWidget()->width();
    EXPECT_EQ(right.MenuPosition(100, 50), CPoint(r.left, r.bottom)) << "what fits stays under its button";
    EXPECT_EQ(right.MenuPosition(100, 150), CPoint(edge - 150, r.bottom));
    EXPECT_EQ(right.MenuPosition(100, 500), CPoint(origin.x(), r.bottom));
}
