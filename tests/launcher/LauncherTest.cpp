#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

#include "LauncherSupport.h"
#include "launcher/LaunchProgram.h"
#include "platform/mfc/App.h"
#include "platform/shell/Shortcut.h"
#include "support/TestSupport.h"

namespace {

using namespace launchertest;

// Message boxes answered and recorded.
struct Boxes
{
    QStringList texts;
    int answer = IDYES;
    Boxes()
    {
        SetMessageBoxHook([this](const QString& text, const QString&, UINT) {
            texts << text;
            return answer;
        });
    }
    ~Boxes() { SetMessageBoxHook(nullptr); }
};

QDateTime mtime(const QString& path) { return QFileInfo(path).lastModified(); }

void setMtime(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each launcher's own shortcut, named for the program it starts.
QString EntryOf(const QString& program) { return "varnholt-tarvolin-" + program + ".desktop"; }

// Every shortcut file under the user's folders, with its contents.
std::map<QString, QByteArray> AllEntries(const Tree& t)
{
    std::map<QString, QByteArray> found;
    for (const QString& d : {t.desktop, t.applications, t.applications + "Programs/"})
        for (const QString& name : QDir(d).entryList({"*.desktop"}, QDir::Files))
            found[d + name] = bytes(d + name);
    return found;
}

TEST(Launcher, FindsOnlyAnExecutableMainProgramBesideItself)
{
    qvtest::TempFolder dir;
    EXPECT_EQ(FindMainProgram(dir.path(), "marrowby"), "");
    dir.write("marrowby", "not executable");
    EXPECT_EQ(FindMainProgram(dir.path(), "marrowby"), "");
    WriteExecutable(dir.file("marrowby"), "exit 0\n");
    EXPECT_EQ(FindMainProgram(dir.path(), "marrowby"), dir.file("marrowby"));
}

// Which file runs, and what the system folder holds afterwards.
TEST(Launcher, ProgramFileBesideSystemCopyAndPackedCopy)
{
    enum Beside { NoBeside, WithBeside };
    enum Copy { NoCopy, SameCopy, OlderCopy };
    enum Packed { NoPacked, GoodPacked, OpenPacked, LinkedPacked };
    struct Case
    {
        const char* name;
        Beside beside;
        Copy copy;
        Packed packed;
        bool failCopy;
        const char* runs; // "beside", "copy", "packed" or "" (nothing)
        bool copyRefreshed;
    };
    const Case cases[] = {
        {"beside wins", WithBeside, OlderCopy, GoodPacked, false, "beside", false},
        {"same size and time not copied", NoBeside, SameCopy, GoodPacked, false, "copy", false},
        {"differing copy refreshed", NoBeside, OlderCopy, GoodPacked, false, "copy", true},
        {"first copy made", NoBeside, NoCopy, GoodPacked, false, "copy", true},
        {"failed copy runs the packed file", NoBeside, NoCopy, GoodPacked, true, "packed", false},
        {"failed refresh runs the packed file", NoBeside, OlderCopy, GoodPacked, true, "packed", false},
        {"copy without packed file", NoBeside, OlderCopy, NoPacked, false, "copy", false},
        {"packed file writable by others", NoBeside, NoCopy, OpenPacked, false, "", false},
        {"packed file a link", NoBeside, NoCopy, LinkedPacked, false, "", false},
        {"nothing installed", NoBeside, NoCopy, NoPacked, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        const LauncherPlaces places = tree.Places();
        const LauncherBuild build = MakeLauncherBuild("marrowby", ScreenProfile::HandHeld);
        const QString beside = tree.install + "marrowby";
        const QString packed = tree.install + "marrowby.ex_";
        const QString copy = tree.system + "marrowby";
        // Big enough that a copy under the file-size limit fails.
        const QByteArray padding = "# " + QByteArray(8000, 'p') + "\n";
        const QDateTime packedTime = QDateTime::currentDateTime().addDays(-3);
        if (c.beside == WithBeside)
            WriteExecutable(beside, StandIn(tree.records, "beside"));
        if (c.packed == GoodPacked || c.packed == OpenPacked) {
            WriteExecutable(packed, StandIn(tree.records, "packed-or-copy") + padding,
                            c.packed == OpenPacked ? QFileDevice::WriteOther : QFileDevice::Permissions());
            setMtime(packed, packedTime);
        } else if (c.packed == LinkedPacked) {
            WriteExecutable(tree.root.file("elsewhere"), StandIn(tree.records, "packed-or-copy") + padding);
            ASSERT_TRUE(QFile::link(tree.root.file("elsewhere"), packed));
        }
        if (c.copy != NoCopy) {
            QDir().mkpath(tree.system);
            // Same size as the packed file, other contents: a copy would show.
            QByteArray body = StandIn(tree.records, "packed-or-copy") + padding;
            body.replace("# pp", "# cc");
            WriteExecutable(copy, body);
            setMtime(copy, c.copy == SameCopy ? packedTime : packedTime.addDays(-1));
        }
        const QByteArray copyBefore = bytes(copy);
        const QDateTime copyTimeBefore = mtime(copy);
        const QDateTime packedTimeBefore = mtime(packed);

        Boxes boxes;
        bool tried = false;
        int result = 0;
        {
            std::unique_ptr<qvtest::FileSizeLimit> limit;
            if (c.failCopy)
                limit = std::make_unique<qvtest::FileSizeLimit>(2000);
            result = LaunchMainProgram(build, places, &tried);
        }
        const QString runs = QString::fromLatin1(c.runs);
        EXPECT_EQ(result, runs.isEmpty() ? 0 : 1);
        EXPECT_EQ(tried, !runs.isEmpty());
        if (runs.isEmpty()) {
            EXPECT_EQ(boxes.texts, QStringList{LauncherNotInstalledText("Varnholt Tarvolin")});
            EXPECT_FALSE(QFile::exists(copy) && c.copy == NoCopy) << "nothing is copied in";
            continue;
        }
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(" | ").toStdString();
        const QString expectedFile = runs == "beside" ? beside : runs == "copy" ? copy : packed;
        const QStringList record =
            WaitForRecord(tree.records + (runs == "beside" ? "/started-beside" : "/started-packed-or-copy"));
        ASSERT_EQ(record.size(), 2);
        EXPECT_EQ(record[0], expectedFile);
        EXPECT_EQ(record[1], tree.install) << "one argument: the launcher's folder with its trailing slash";
        // The packed file is never changed.
        EXPECT_EQ(mtime(packed), packedTimeBefore);
        if (c.copyRefreshed) {
            EXPECT_EQ(bytes(copy), bytes(packed));
            EXPECT_EQ(mtime(copy), mtime(packed)) << "the packed file's time is kept";
            EXPECT_FALSE(QFile::permissions(copy) & (QFileDevice::WriteOther | QFileDevice::WriteGroup));
            EXPECT_EQ(QFile::permissions(tree.system.chopped(1)) & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                      QFileDevice::Permissions());
        } else {
            EXPECT_EQ(bytes(copy), copyBefore);
            EXPECT_EQ(mtime(copy), copyTimeBefore);
        }
        // Nothing half-copied is left beside the copy.
        EXPECT_LE(QDir(tree.system).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST(Launcher, FreeMemoryBelowTwelveMegabytesAsks)
{
    struct Case
    {
        qint64 kb;
        bool withAvailable;
        int answer;
        QString asked;
        int result;
    };
    const Case cases[] = {
        {qint64(12.9 * 1024), true, IDNO, QString(), 1},                  // counts as 12: passes
        {qint64(11.9 * 1024), true, IDYES, LauncherMemoryQuestion(11), 1}, // counts as 11
        {qint64(11.9 * 1024), true, IDNO, LauncherMemoryQuestion(11), 0},
        {qint64(5 * 1024), false, IDYES, LauncherMemoryQuestion(5), 1},  // an older kernel's meminfo
    };
    EXPECT_TRUE(LauncherMemoryQuestion(11).contains("is 11.0MB and a minimum of 12MB"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kb);
        Tree tree;
        WriteMeminfo(tree.proc, c.kb, c.withAvailable);
        WriteExecutable(tree.install + "marrowby", StandIn(tree.records, "beside"));
        Boxes boxes;
        boxes.answer = c.answer;
        bool tried = true;
        EXPECT_EQ(LaunchMainProgram(MakeLauncherBuild("marrowby", ScreenProfile::HandHeld), tree.Places(), &tried),
                  c.result);
        EXPECT_EQ(boxes.texts, c.asked.isEmpty() ? QStringList() : QStringList{c.asked});
        EXPECT_EQ(tried, c.result == 1);
        if (c.result == 1)
            EXPECT_EQ(WaitForRecord(tree.records + "/started-beside").value(0), tree.install + "marrowby");
    }
    // An unreadable status asks nothing.
    Tree tree;
    QFile::remove(tree.proc + "/meminfo");
    WriteExecutable(tree.install + "marrowby", StandIn(tree.records, "beside"));
    Boxes boxes;
    EXPECT_EQ(LaunchMainProgram(MakeLauncherBuild("marrowby", ScreenProfile::HandHeld), tree.Places()), 1);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_FALSE(WaitForRecord(tree.records + "/started-beside").isEmpty());
}

TEST(Launcher, AStartThatFailsIsToldWithItsReason)
{
    Tree tree;
    // Runnable by its mode, but no program: the system refuses it.
    QFile f(tree.install + "marrowby");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x7f" "ELF not really");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    Boxes boxes;
    bool tried = false;
    EXPECT_EQ(LaunchMainProgram(MakeLauncherBuild("marrowby", ScreenProfile::HandHeld), tree.Places(), &tried), 0);
    EXPECT_TRUE(tried);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(tree.install + "marrowby")) << boxes.texts[0].toStdString();
}

TEST(Launcher, TheInputMethodModuleIsCopiedOnlyWhenMissingAndSafe)
{
    struct Case
    {
        const char* name;
        bool installed;
        QFileDevice::Permissions extra;
        bool link;
        bool copied;
    };
    const Case cases[] = {
        {"missing: copied", false, {}, false, true},
        {"already there: kept", true, {}, false, false},
        {"shipped one writable by others", false, QFileDevice::WriteOther, false, false},
        {"shipped one a link", false, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        WriteExecutable(tree.install + "marrowby", StandIn(tree.records, "beside"));
        const QString shipped = tree.install + "VarnholtIM.dll";
        if (c.link) {
            WriteExecutable(tree.root.file("im.dll"), "module\n");
            ASSERT_TRUE(QFile::link(tree.root.file("im.dll"), shipped));
        } else {
            WriteExecutable(shipped, "module\n", c.extra);
        }
        if (c.installed) {
            QDir().mkpath(tree.system);
            WriteExecutable(tree.system + "VarnholtIM.dll", "older module\n");
        }
        Boxes boxes;
        EXPECT_EQ(LaunchMainProgram(MakeLauncherBuild("marrowby", ScreenProfile::HandHeld), tree.Places()), 1);
        EXPECT_FALSE(WaitForRecord(tree.records + "/started-beside").isEmpty());
        const QByteArray there = bytes(tree.system + "VarnholtIM.dll");
        if (c.copied)
            EXPECT_EQ(there, bytes(shipped));
        else if (c.installed)
            EXPECT_EQ(there, QByteArray("#!/bin/sh\nolder module\n"));
        else
            EXPECT_FALSE(QFile::exists(tree.system + "VarnholtIM.dll"));
    }
}

// The launcher's path and its Exec line read back the way the desktop does it.
QString execOf(const QString& entry)
{
    QProcess py;
    py.start("/usr/bin/python3",
             {"-c",
              "import sys, gi\n"
              "gi.require_version('GLib', '2.0')\n"
              "from gi.repository import GLib\n"
              "k = GLib.KeyFile()\n"
              "k.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)\n"
              "ok, argv = GLib.shell_parse_argv(k.get_string('Desktop Entry', 'Exec'))\n"
              "sys.stdout.buffer.write(('\\0'.join(argv)).encode())\n",
              entry});
    if (!py.waitForFinished(20000) || py.exitCode() != 0)
        return QStringLiteral("<python failed: %1>").arg(QString::fromUtf8(py.readAllStandardError()));
    return QString::fromUtf8(py.readAllStandardOutput());
}

bool validates(const QString& entry, QString* why)
{
    QProcess v;
    v.start("desktop-file-validate", {entry});
    if (!v.waitForFinished(20000))
        return false;
    *why = QString::fromUtf8(v.readAllStandardOutput() + v.readAllStandardError());
    return v.exitCode() == 0;
}

TEST(Launcher, ShortcutsPointAtTheLauncherItself)
{
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        GTEST_SKIP() << "desktop-file-utils is not installed";
    QString file = EntryOf("tessaline");
    auto entries = [&](const Tree& t) {
        QStringList found;
        for (const QString& d : {t.desktop, t.applications, t.applications + "Programs/"})
            if (QFile::exists(d + file))
                found << d;
        return found;
    };
    {
        SCOPED_TRACE("instrument-mounted: every folder that has a counterpart here");
        Tree tree;
        WriteExecutable(tree.install + "tessaline", StandIn(tree.records, "beside"));
        const LauncherPlaces places = tree.Places("lumenquay");
        // An old entry that pointed elsewhere is renewed.
        tree.root.write("home/Desktop/" + file, "[Desktop Entry]\nType=Application\nName=x\nExec=/bin/false\n");
        EXPECT_EQ(LaunchMainProgram(MakeLauncherBuild("tessaline", ScreenProfile::InstrumentMounted), places), 1);
        EXPECT_FALSE(WaitForRecord(tree.records + "/started-beside").isEmpty());
        EXPECT_EQ(entries(tree), (QStringList{tree.desktop, tree.applications, tree.applications + "Programs/"}));
        for (const QString& d : entries(tree)) {
            QString why;
            EXPECT_TRUE(validates(d + file, &why)) << why.toStdString();
            EXPECT_EQ(execOf(d + file), places.launcherFile);
        }
        // A missing folder is passed over, not made.
        Tree bare;
        QDir(bare.desktop).removeRecursively();
        WriteExecutable(bare.install + "tessaline", StandIn(bare.records, "beside"));
        EXPECT_EQ(LaunchMainProgram(MakeLauncherBuild("tessaline", ScreenProfile::InstrumentMounted), bare.Places("lumenquay")), 1);
        EXPECT_FALSE(WaitForRecord(bare.records + "/started-beside").isEmpty());
        EXPECT_FALSE(QFileInfo::exists(bare.desktop));
        EXPECT_EQ(entries(bare), (QStringList{bare.applications, bare.applications + "Programs/"}));
    }
    file = EntryOf("marrowby");
    {
        SCOPED_TRACE("hand-held, an entry in the start menu: renewed there, none in Programs");
        Tree tree;
        WriteExecutable(tree.install + "marrowby", StandIn(tree.records, "beside"));
        tree.root.write("home/.local/share/applications/" + file, "old");
        tree.root.write("home/.local/share/applications/Programs/" + file, "old");
        EXPECT_EQ(LaunchMainProgram(MakeLauncherBuild("marrowby", ScreenProfile::HandHeld), tree.Places()), 1);
        EXPECT_FALSE(WaitForRecord(tree.records + "/started-beside").isEmpty());
        EXPECT_EQ(entries(tree), QStringList{tree.applications});
        EXPECT_EQ(execOf(tree.applications + file), tree.Places().launcherFile);
    }
    {
        SCOPED_TRACE("hand-held, none in the start menu: one in Programs");
        Tree tree;
        WriteExecutable(tree.install + "marrowby", StandIn(tree.records, "beside"));
        EXPECT_EQ(LaunchMainProgram(MakeLauncherBuild("marrowby", ScreenProfile::HandHeld), tree.Places()), 1);
        EXPECT_FALSE(WaitForRecord(tree.records + "/started-beside").isEmpty());
        EXPECT_EQ(entries(tree), QStringList{tree.applications + "Programs/"});
        QString why;
        EXPECT_TRUE(validates(tree.applications + "Programs/" + file, &why)) << why.toStdString();
        EXPECT_EQ(execOf(tree.applications + "Programs/" + file), tree.Places().launcherFile);
    }
}

// Launchers installed side by side: one that stops at its checks writes
// nothing, and none touches another's shortcut.
TEST(Launcher, ALauncherWritesOnlyItsOwnShortcutAndOnlyAfterItsChecks)
{
    Tree tree;
    WriteExecutable(tree.install + "tessaline", StandIn(tree.records, "beside"));
    WriteExecutable(tree.install + "marrowby", StandIn(tree.records, "marrowby"));
    Boxes boxes;
    EXPECT_EQ(LaunchMainProgram(MakeLauncherBuild("tessaline", ScreenProfile::InstrumentMounted),
                                tree.Places("lumenquay")),
              1);
    EXPECT_FALSE(WaitForRecord(tree.records + "/started-beside").isEmpty());
    const std::map<QString, QByteArray> quay = AllEntries(tree);
    ASSERT_EQ(quay.size(), 3u);
    for (const auto& [path, body] : quay)
        EXPECT_TRUE(path.endsWith(EntryOf("tessaline"))) << path.toStdString();

    SCOPED_TRACE("the program of lumenfold is not installed");
    EXPECT_EQ(LaunchMainProgram(MakeLauncherBuild("brimhollow", ScreenProfile::InstrumentMounted),
                                tree.Places("lumenfold")),
              0);
    EXPECT_EQ(boxes.texts, QStringList{LauncherNotInstalledText("Varnholt Tarvolin")});
    EXPECT_EQ(AllEntries(tree), quay);

    SCOPED_TRACE("the memory question declined");
    WriteMeminfo(tree.proc, 5 * 1024);
    boxes.answer = IDNO;
    EXPECT_EQ(LaunchMainProgram(MakeLauncherBuild("marrowby", ScreenProfile::HandHeld), tree.Places()), 0);
    EXPECT_EQ(AllEntries(tree), quay);

    SCOPED_TRACE("the hand-held launcher goes on");
    boxes.answer = IDYES;
    EXPECT_EQ(LaunchMainProgram(MakeLauncherBuild("marrowby", ScreenProfile::HandHeld), tree.Places()), 1);
    EXPECT_FALSE(WaitForRecord(tree.records + "/started-marrowby").isEmpty());
    std::map<QString, QByteArray> both = AllEntries(tree);
    EXPECT_EQ(both.size(), 4u);
    for (const auto& [path, body] : quay)
        EXPECT_EQ(both[path], body) << path.toStdString();
    EXPECT_TRUE(both.count(tree.applications + "Programs/" + EntryOf("marrowby")));
}

// A fresh account has no applications folder yet: the launcher makes the one
// it writes into (a desktop folder it does not make).
TEST(Launcher, OnAFreshAccountTheApplicationsFolderIsMade)
{
    struct Case
    {
        const char* program;
        ScreenProfile profile;
        QStringList folders; // below the applications folder
    };
    const Case cases[] = {{"tessaline", ScreenProfile::InstrumentMounted, {"", "Programs/"}},
                          {"marrowby", ScreenProfile::HandHeld, {"Programs/"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Tree tree;
        ASSERT_TRUE(QDir(tree.applications).removeRecursively());
        ASSERT_TRUE(QDir(tree.desktop).removeRecursively());
        WriteExecutable(tree.install + c.program, StandIn(tree.records, "beside"));
        EXPECT_EQ(LaunchMainProgram(MakeLauncherBuild(c.program, c.profile), tree.Places()), 1);
        EXPECT_FALSE(WaitForRecord(tree.records + "/started-beside").isEmpty());
        std::vector<QString> want;
        for (const QString& sub : c.folders)
            want.push_back(tree.applications + sub + EntryOf(c.program));
        std::sort(want.begin(), want.end());
        std::vector<QString> got;
        for (const auto& [path, body] : AllEntries(tree))
            got.push_back(path);
        EXPECT_EQ(got, want);
        EXPECT_FALSE(QFileInfo::exists(tree.desktop));
    }
}

TEST(Launcher, DeviceFoldersWithoutACounterpartArePassedOver)
{
    Tree tree;
    const LauncherPlaces p = tree.Places();
    EXPECT_EQ(p.MapDeviceFolder("\\Windows\\Desktop\\"), tree.desktop);
    EXPECT_EQ(p.MapDeviceFolder("\\Windows\\Start Menu\\"), tree.applications);
    EXPECT_EQ(p.MapDeviceFolder("\\Windows\\Start Menu\\Programs\\"), tree.applications + "Programs/");
    EXPECT_EQ(p.MapDeviceFolder("\\Windows\\Programs\\"), "");
    EXPECT_EQ(p.MapDeviceFolder("\\Program Files\\"), "");
}

// The three built launchers, each copied into a folder of its own, start a
// stand-in of their main program with their folder; a missing one is told.
TEST(Launcher, TheThreeLaunchersStartTheirMainProgram)
{
    struct Case { const char* launcher; const char* program; };
    for (const Case c : {Case{"lumenbrisk", "marrowby"}, Case{"lumenquay", "tessaline"}, Case{"lumenfold", "brimhollow"}}) {
        SCOPED_TRACE(c.launcher);
        Tree tree;
        const QString launcher = tree.install + c.launcher;
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(QV_BIN_DIR) + "/" + c.launcher, launcher));
        QFile::setPermissions(launcher, QFile::permissions(launcher) | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", tree.root.file("home"));
        env.insert("XDG_DATA_HOME", tree.root.file("home/.local/share"));
        env.insert("XDG_CONFIG_HOME", tree.root.file("home/.config"));
        env.insert("QV_LAUNCHER_SYSTEM_FOLDER", tree.system);
        env.insert("QV_LAUNCHER_PROC", tree.proc);
        env.insert("QV_LAUNCHER_WAIT_MS", "0");
        env.insert("QT_QPA_PLATFORM", "offscreen");

        // A fresh account: no applications folder yet.
        ASSERT_TRUE(QDir(tree.applications).removeRecursively());
        QProcess missing;
        missing.setProcessEnvironment(env);
        missing.start(launcher, {});
        ASSERT_TRUE(missing.waitForFinished(20000));
        EXPECT_NE(missing.exitCode(), 0);
        EXPECT_TRUE(missing.readAllStandardError().contains("Varnholt Tarvolin not installed. Please re-install."));
        EXPECT_TRUE(AllEntries(tree).empty()) << "nothing is written before the checks";

        WriteExecutable(tree.install + c.program, StandIn(tree.records, "beside"));
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(launcher, {});
        ASSERT_TRUE(run.waitForFinished(20000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        EXPECT_EQ(WaitForRecord(tree.records + "/started-beside"), (QStringList{tree.install + c.program, tree.install}));
        const std::map<QString, QByteArray> entries = AllEntries(tree);
        EXPECT_TRUE(entries.count(tree.applications + "Programs/" + EntryOf(c.program)));
        for (const auto& [path, body] : entries)
            EXPECT_TRUE(path.endsWith("/" + EntryOf(c.program))) << path.toStdString();
    }
}

} // namespace

// The entry is written as a new file at its own path: a link laid there is
// replaced, and whatever it points at (a file of someone else, a path not
// there yet) is left as it was.
TEST(Shortcut, ALinkAtTheEntrysPathIsReplacedNotWrittenThrough)
{
    enum Lay { Nothing, OldEntry, LinkToAFile, LinkToNothing };
    const struct
    {
        const char* name;
        Lay lay;
    } cases[] = {{"no entry", Nothing}, {"an old entry", OldEntry}, {"a link to a file", LinkToAFile},
                 {"a link to a missing file", LinkToNothing}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::TempFolder dir;
        const QString entry = dir.file("Tarvolin.desktop");
        const QString other = dir.file("other.txt");
        const QByteArray theirs = "not ours\n";
        dir.write("other.txt", theirs);
        if (c.lay == OldEntry)
            dir.write("Tarvolin.desktop", "[Desktop Entry]\nExec=/bin/false\n");
        if (c.lay == LinkToAFile)
            ASSERT_TRUE(QFile::link(other, entry));
        if (c.lay == LinkToNothing)
            ASSERT_TRUE(QFile::link(dir.file("missing.desktop"), entry));
        ASSERT_TRUE(SHCreateShortcut(entry, "/opt/lumen/lumenquay", "Tarvolin"));
        const QFileInfo info(entry);
        EXPECT_FALSE(info.isSymLink());
        EXPECT_TRUE(info.isFile());
        EXPECT_TRUE(bytes(entry).contains("Exec=\"/opt/lumen/lumenquay\"\n")) << bytes(entry).toStdString();
        EXPECT_EQ(bytes(other), theirs);
        EXPECT_FALSE(QFileInfo::exists(dir.file("missing.desktop")));
    }
}

// A refused write leaves the entry there before whole and answers false.
TEST(Shortcut, ARefusedWriteKeepsTheOldEntry)
{
    for (const auto refusal : {qvtest::SmallDisk::Full, qvtest::SmallDisk::ReadOnly}) {
        SCOPED_TRACE(qvtest::SmallDisk::name(refusal));
        qvtest::SmallDisk disk(16 * 1024);
        const QString entry = disk.file("Tarvolin.desktop");
        const QByteArray old = "[Desktop Entry]\nType=Application\nName=Tarvolin\nExec=/bin/true\n";
        if (!disk.put("Tarvolin.desktop", old) || !disk.refuse(refusal))
            GTEST_SKIP() << disk.why().toStdString();
        EXPECT_FALSE(SHCreateShortcut(entry, "/opt/lumen/" + QString(4000, 'x'), "Tarvolin"));
        EXPECT_EQ(bytes(entry), old);
    }
}
