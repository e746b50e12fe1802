#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/QuorvexApp.h"
#include "platform/mfc/ModalScript.h"
#include "platform/resources/ResourceModule.h"
#include "support/FileChooserScript.h"

namespace {

using apptest::ProgramFolder;

struct LanguageFixture
{
    ProgramFolder folder;
    CQuorvexApp app;
    LanguageFixture() { app.ProgramFolder = folder.program(); }

    void writeIni(const QByteArray& bytes) const
    {
        QFile f(folder.program() + "/Korvath.ini");
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    // A translation module: a folder with its version and one text.
    void makeModule(const QString& folder, const QByteArray& version) const
    {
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
    EXPECT_EQ(f.app.IsDefaultLanguage(), 1);
}

TEST(Language, AMatchingModuleIsUsedForTexts)
{
    LanguageFixture f;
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
    f.writeIni("[SETTINGS]\nLanguage=ResDEU.dll\n");
    f.expectMessage();
    EXPECT_EQ(f.app.LoadLanguageResources(), 1);
    EXPECT_EQ(f.app.IsDefaultLanguage(), 1);
    EXPECT_TRUE(f.told.startsWith("The language resource file \"ResDEU.dll\" version number \"0.0.1.0\""));
    EXPECT_TRUE(f.told.endsWith("The language will default to English."));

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
    f.makeModule(outside, CQVBaseApp::GetExeVersion().toUtf8());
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
    f.writeIni(QByteArray("\xFF\xFE", 2) + QByteArray(toUtf16(text)));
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
    QDir().mkpath(f.folder.program() + "/Logs");
    f.app.ChosenLanguageModule = "ResITA.dll";

    qvtest::ChooserRun seen;
    qvtest::QueueChooseFolder(inside, &seen);
    f.app.BrowseLanguageModule();
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.flags, CFileBrowseQV::FlagFolder);
    EXPECT_EQ(seen.start, QFileInfo(f.folder.program()).absoluteFilePath() + "/");
    EXPECT_EQ(seen.title, CLoadStr(28194));
    EXPECT_EQ(f.app.ChosenLanguageModule, inside);

    // Elsewhere, or no module at all: said so, and the choice stays.
    for (const QString& folder : {outside, f.folder.program() + "/Logs"}) {
        qvtest::QueueChooseFolder(folder, &seen);
        f.expectMessage();
        f.app.BrowseLanguageModule();
        EXPECT_TRUE(seen.found) << folder.toStdString();
        EXPECT_FALSE(f.told.isEmpty());
        EXPECT_EQ(f.app.ChosenLanguageModule, inside) << folder.toStdString();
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
    f.app.ChosenLanguageModule = "";
    f.expectMessage();
    EXPECT_EQ(f.app.ApplyLanguageChoice(), 1);
    EXPECT_EQ(f.app.Language, "");
}

} // namespace
