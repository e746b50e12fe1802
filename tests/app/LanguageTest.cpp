/*
 * Checks how the application settles on its language: from the lines of Korvath.ini, from a module
 * folder beside the program, by browsing, or from the language list. The tests share one fixture
 * that pairs a temporary program folder with an application pointed at it. A test first writes the
 * settings and module folders, then queues an answer for each dialog it expects, and only then
 * makes the call, because the dialogs run inside that call. The result shows in the application's
 * language fields and in the message text the fixture recorded.
 */
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/QuorvexApp.h"
#include "menus/Menu1Dlg.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "menus/Menu2Dlg.h"
#include "platform/mfc/ModalScript.h"
#include "platform/resources/ResourceModule.h"
#include "support/FileChooserScript.h"

namespace {

using apptest::ProgramFolder;

struct LanguageFixture
{
    // Declared before the application, so the folder exists when the constructor asks for its path
    // and outlives the application on destruction.
    ProgramFolder folder;
    CQuorvexApp app;
    LanguageFixture() { app.ProgramFolder = folder.program(); }

    void writeIni(const QByteArray& bytes) const
    {
        // The file is truncated, so a test can write new settings between two loads, and it is
        // closed on return, before the application reads it.
        QFile f(folder.program() + "/Korvath.ini");
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    // A translation module: a folder with its version and one text.
    void makeModule(const QString& folder, const QByteArray& version) const
    {
        // Missing parents are created too, which the modules under "elsewhere" rely on.
        QDir().mkpath(folder);
        QFile v(folder + "/version.txt");
        v.open(QIODevice::WriteOnly);
        v.write(version);
        QFile t(folder + "/texts.txt");
        t.open(QIODevice::WriteOnly);
        t.write("19041\tWollen Sie %1 beenden?\n");
    }
    QString told;
    void expectMessage()
    {
        // The queued answer keeps a pointer to this fixture, so it must be used up while the
        // fixture is alive. One call covers one message.
        ModalScript::QueueAnswer([this](CDialog*, const QString& text) {
            told = text;
            return IDOK;
        });
    }
};

TEST(Language, NoLanguageMeansEnglishWithoutAMessage)
{
    LanguageFixture f;
    f.writeIni("[SETTINGS]\nLanguage=\n");
    EXPECT_EQ(f.app.LoadLanguageResources(), 1);
    // Loading returns 1 both for a translation and for the fall-back to English, so this flag is
    // what tells the two apart.
    EXPECT_EQ(f.app.IsDefaultLanguage(), 1);
}

TEST(Language, AMatchingModuleIsUsedForTexts)
{
    LanguageFixture f;
    // The folder has no extension, although the settings name it ResDEU.dll. It carries the
    // running program's version, so the check that is switched on below passes.
    f.makeModule(f.folder.program() + "/ResDEU", CQVBaseApp::GetExeVersion().toUtf8());
    f.writeIni("[SETTINGS]\r\nLanguage=ResDEU.dll\r\nCheckLanguageVersion=YES\r\n"); // CRLF lines
    EXPECT_EQ(f.app.LoadLanguageResources(), 1);
    EXPECT_EQ(f.app.IsDefaultLanguage(), 0);
    EXPECT_EQ(f.app.GetResourceModule()->GetString(19041), "Wollen Sie %1 beenden?");
    EXPECT_NE(f.app.GetDefaultResourceModule(), f.app.GetResourceModule());
}

TEST(Language, AMissingModuleFallsBackToEnglishWithItsMessage)
{
    LanguageFixture f;
    f.writeIni("[SETTINGS]\nLanguage=ResFRA.dll\n");
    f.expectMessage();
    EXPECT_EQ(f.app.LoadLanguageResources(), 1);
    EXPECT_EQ(f.app.IsDefaultLanguage(), 1);
    EXPECT_EQ(f.told, "Failed to load the language resource. The language will default to English.");
}

TEST(Language, AVersionMismatchFallsBackToEnglishUnlessTheCheckIsOff)
{
    LanguageFixture f;
    f.makeModule(f.folder.program() + "/ResDEU", "0.0.1.0");
    // There is no CheckLanguageVersion line here, and the versions are still compared.
    f.writeIni("[SETTINGS]\nLanguage=ResDEU.dll\n");
    f.expectMessage();
    EXPECT_EQ(f.app.LoadLanguageResources(), 1);
    EXPECT_EQ(f.app.IsDefaultLanguage(), 1);
    EXPECT_TRUE(f.told.startsWith("The language resource file \"ResDEU.dll\" version number \"0.0.1.0\""));
    EXPECT_TRUE(f.told.endsWith("The language will default to English."));

    // A second application with the same mismatched module. No answer is queued, as the load
    // should show no message when the check is off.
    LanguageFixture g;
    g.makeModule(g.folder.program() + "/ResDEU", "0.0.1.0");
    g.writeIni("[SETTINGS]\nLanguage=ResDEU.dll\nCheckLanguageVersion=NO\n");
    EXPECT_EQ(g.app.LoadLanguageResources(), 1);
    EXPECT_EQ(g.app.IsDefaultLanguage(), 0);
}

TEST(Language, AModuleOutsideTheProgramFolderIsRefused)
{
    LanguageFixture f;
    const QString outside = f.folder.root.path() + "/elsewhere/ResDEU";
    // The version matches the program's, so the refusal can only come from where the module lies.
    f.makeModule(outside, CQVBaseApp::GetExeVersion().toUtf8());
    // The absolute path, then relative names that climb two levels and one level, without and with
    // the extension.
    for (const QString& named : {outside, QString("../../elsewhere/ResDEU"), QString("../elsewhere/ResDEU.dll")}) {
        f.writeIni("[SETTINGS]\nLanguage=" + named.toUtf8() + "\n");
        f.expectMessage();
        EXPECT_EQ(f.app.LoadLanguageResources(), 1);
        EXPECT_EQ(f.app.IsDefaultLanguage(), 1) << named.toStdString();
    }
}

TEST(Language, SettingsLinesAreReadInEveryEncoding)
{
    LanguageFixture f;
    QString text = "[SETTINGS]\r\nCheckLanguageVersion=NO\r\nLanguage=ResITA.dll\r\n";
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    // The encoder writes no byte order mark by default, so the two mark bytes are put in front by
    // hand.
    f.writeIni(QByteArray("\xFF\xFE", 2) + QByteArray(toUtf16(text)));
    // Returns the Language value and sets CheckLanguageVersion on the application as it reads.
    EXPECT_EQ(f.app.ReadLanguageLines(1), "ResITA.dll");
    EXPECT_EQ(f.app.CheckLanguageVersion, 0);
    f.app.CheckLanguageVersion = 1;
    f.writeIni("Language=ResKOR.dll\nCheckLanguageVersion=YES\n"); // no mark: the device's code page
    EXPECT_EQ(f.app.ReadLanguageLines(1), "ResKOR.dll");
    EXPECT_EQ(f.app.CheckLanguageVersion, 1);
}

TEST(Language, BrowsingTakesOnlyAModuleFolderOfTheProgramFolder)
{
    LanguageFixture f;
    const QString inside = f.folder.program() + "/ResDEU";
    const QString outside = f.folder.root.path() + "/elsewhere/ResDEU";
    f.makeModule(inside, "1.0");
    f.makeModule(outside, "1.0");
    // Lies inside the program folder but holds neither version.txt nor texts.txt, so its place
    // alone does not make it a module.
    QDir().mkpath(f.folder.program() + "/Logs");
    f.app.ChosenLanguageModule = "ResITA.dll";

    qvtest::ChooserRun seen;
    qvtest::QueueChooseFolder(inside, &seen);
    f.app.BrowseLanguageModule();
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.flags, CFileBrowseQV::FlagFolder);
    EXPECT_EQ(seen.start, QFileInfo(f.folder.program()).absoluteFilePath() + "/");
    EXPECT_EQ(seen.title, CLoadStr(28194));
    // Browsing keeps the folder's full path, whereas a choice from the list keeps a name such as
    // ResDEU.dll.
    EXPECT_EQ(f.app.ChosenLanguageModule, inside);

    // Elsewhere, or no module at all: said so, and the choice stays.
    for (const QString& folder : {outside, f.folder.program() + "/Logs"}) {
        // Answers are taken in the order queued: the chooser opens first, the refusal message
        // follows.
        qvtest::QueueChooseFolder(folder, &seen);
        f.expectMessage();
        f.app.BrowseLanguageModule();
        EXPECT_TRUE(seen.found) << folder.toStdString();
        EXPECT_FALSE(f.told.isEmpty());
        EXPECT_EQ(f.app.ChosenLanguageModule, inside) << folder.toStdString();
        // Cleared so that the next folder's check cannot pass on this message.
        f.told.clear();
    }
    ModalScript::QueueAnswer(IDCANCEL);
    f.app.BrowseLanguageModule();
    EXPECT_EQ(f.app.ChosenLanguageModule, inside);
}

TEST(Language, ChoosingTheLanguageInUseShowsNoNotice)
{
    LanguageFixture f;
    f.app.Language = "ResDEU.dll";
    f.app.ChosenLanguageModule = "ResDEU.dll";
    EXPECT_EQ(f.app.ApplyLanguageChoice(), 1); // no queued answer: nothing may be asked
    // The empty name stands for English. It differs from the ResDEU.dll in use, so this time the
    // notice appears and the choice becomes the language.
    f.app.ChosenLanguageModule = "";
    f.expectMessage();
    EXPECT_EQ(f.app.ApplyLanguageChoice(), 1);
    EXPECT_EQ(f.app.Language, "");
}

// The language list: a two-column button menu of English, the installed
// modules and the browse; the choice is kept for the next start and the
// first-run flag goes with any choice.
TEST(Language, ChoosingFromTheListKeepsTheModuleForTheNextStart)
{
    struct Case
    {
        const char* name;
        int id; // -1: Cancel
        int result, firstLoad;
        // Expected in both ChosenLanguageModule and Language after the call.
        QString chosen;
        // A marker, not the text itself: "notice" is checked against string 28958, "browse"
        // against the word recorded when the file chooser opens.
        const char* told; // the message shown, if any
    };
    // The language starts empty, so German changes it from "" to ResDEU.dll and brings the notice,
    // while English leaves it empty and shows nothing.
    const Case cases[] = {
        {"German", 4, 1, 0, "ResDEU.dll", "notice"},
        {"Dutch", 19, 1, 0, "ResNLD.dll", "notice"},
        {"English", 0, 1, 0, "", nullptr},
        {"cancelled", -1, 0, 1, "", nullptr},
        // The module browse opens the file chooser, cancelled here: the
        // earlier choice stays.
        {"a module file", 18, 1, 0, "", "browse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageFixture f;
        const QByteArray version = CQVBaseApp::GetExeVersion().toUtf8();
        f.makeModule(f.folder.program() + "/ResDEU", version);
        f.makeModule(f.folder.program() + "/ResNLD", version);
        // A folder without a module's files is no module.
        QDir().mkpath(f.folder.program() + "/ResFRA");
        f.app.FirstLoadLanguage = 1;
        f.app.Language = "";
        f.app.ChosenLanguageModule = "";
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(dlg);
            EXPECT_NE(menu, nullptr);
            // A failed EXPECT does not stop the function, so a dialog of another type must be
            // turned away before the pointer is used.
            if (!menu)
                return IDCANCEL;
            EXPECT_EQ(menu->GetTitle(), CLoadStr(16356));
            EXPECT_EQ(menu->GetButtonLayout(), 2);
            EXPECT_EQ(menu->GetTwoColumnOrder(), 1);
            QList<int> ids;
            for (int k = 0; k < menu->GetItemCount(); ++k)
                ids.append(menu->GetItemId(k));
            // Items do not follow their ids, and the empty ResFRA folder is left out.
            EXPECT_EQ(ids, QList<int>({0, 19, 4, 18})) << "English, Dutch, German and the browse";
            EXPECT_EQ(menu->GetItemLabel(0), "English (Default)");
            EXPECT_EQ(menu->GetItemBitmap(3), 3555);
            if (c.id < 0) {
                menu->OnCancel();
                return IDCANCEL;
            }
            // ChooseItem takes a position, not an id: with the ids 0, 19, 4, 18, German's id 4 is
            // found at position 2.
            for (int k = 0; k < menu->GetItemCount(); ++k)
                if (menu->GetItemId(k) == c.id)
                    menu->ChooseItem(k);
            return CMenu1Dlg::ResultChosen;
        });
        QString told;
        // Queued after the menu's answer because this dialog opens second, once an item has been
        // chosen.
        if (c.told && QString(c.told) == "browse") {
            ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
                told = dynamic_cast<CFileBrowseQV*>(dlg) ? "browse" : "something else";
                return IDCANCEL;
            });
        } else if (c.told) {
            ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                told = text;
                return IDOK;
            });
        }
        EXPECT_EQ(f.app.ChooseLanguage(), c.result);
        EXPECT_EQ(f.app.FirstLoadLanguage, c.firstLoad);
        EXPECT_EQ(f.app.ChosenLanguageModule, c.chosen);
        EXPECT_EQ(f.app.Language, c.chosen);
        if (c.told && QString(c.told) == "notice")
            EXPECT_EQ(told, CLoadStr(28958));
        else if (c.told)
            EXPECT_EQ(told, c.told);
        // Nothing may be left over, which proves that each dialog the case expects really opened.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    }
}

} // namespace
