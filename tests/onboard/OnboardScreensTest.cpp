// The screens the onboard builds vary, in the running onboard program: the
// menu surface, the code panel, the results window, the settings dialog, the
// note dialog and the total-station radio choice. Where a screen's variant is
// picked by the dialog host, a host that claims the hand-held shell shows the
// hand-held behaviour beside it in the same program.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <optional>
#include <type_traits>
#include <vector>

#include "app/BuildProfile.h"
#include "app/MainFrame.h"
#include "app/commands/CommandsFixture.h"
#include "frame/HotKeys.h"
#include "cogo/DlgResults.h"
#include "job/notes/NoteDlg.h"
#include "job/notes/PulseServer.h"
#include "linework/groupcodes/program/GroupCodeFixture.h"
#include "menus/MenuTestSupport.h"
#include "menus/settings/SettingsDlg.h"
#include "onboard/totalstation/RadioCapPlaceholder.h"
#include "platform/mfc/ModalScript.h"
#include "platform/shell/Shell.h"
#include "support/TestSupport.h"
#include "totalstation/T2.h"
#include "totalstation/T2Radio.h"
#include "totalstation/config/T2CfgMakeDlg.h"
#include "totalstation/config/T2CfgRadioDlg.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/settings/ProfileRecords.h"

namespace {

// The program's own dialog host with the shell it claims and the full-screen
// flag under the test's control; hot-key hand-overs are recorded and passed on.
class ShellHost : public CDialogHost
{
public:
    // The wrapped host is held by reference and not owned, so it has to outlive this object. Calls
    // that the test does not steer go straight through to it.
    explicit ShellHost(CDialogHost& next) : m_next(next) {}

    int IsFullScreenMode() override { return fullScreen; }
    // The test is on whether the optional holds a value, not on the value itself. A set 0 is
    // returned as 0, the hand-held claim, and only an unset field asks the wrapped host.
    int IsOnboardShell() override { return onboard ? *onboard : m_next.IsOnboardShell(); }
    int FormatBatteryStatus(QString* text) override { return m_next.FormatBatteryStatus(text); }
    QString FindHelpFolder() override { return m_next.FindHelpFolder(); }
    void SetMainFrameFullScreen(int flag) override { m_next.SetMainFrameFullScreen(flag); }
    void RestoreFullScreen() override { m_next.RestoreFullScreen(); }
    void RegisterHotKeys(int flag, CWnd* window) override
    {
        // Recorded before the call is passed on, so the list shows what the program asked for,
        // whatever the next host does with it.
        hotKeys.emplace_back(flag, window);
        m_next.RegisterHotKeys(flag, window);
    }
    void MinimiseProgram() override { m_next.MinimiseProgram(); }
    void SuspendViewRedraws() override { m_next.SuspendViewRedraws(); }
    void ResumeViewRedraws() override { m_next.ResumeViewRedraws(); }
    void OpenKeypadForControl(CWnd* control, int numberOnly) override { m_next.OpenKeypadForControl(control, numberOnly); }
    void RunCalculator() override { m_next.RunCalculator(); }
    std::optional<QString> RunCalculatorForText(CWnd* parent, const QString& start) override
    {
        return m_next.RunCalculatorForText(parent, start);
    }
    COLORREF KeypadTextColour() override { return m_next.KeypadTextColour(); }
    COLORREF KeypadKeyColour() override { return m_next.KeypadKeyColour(); }
    void OpenHelpFile(const QString& path) override { m_next.OpenHelpFile(path); }
    CRect GetScreenRect() override { return m_next.GetScreenRect(); }
    void ShowResultsFile(const QString& path, const QString& title, const QString& helpPage) override
    {
        m_next.ShowResultsFile(path, title, helpPage);
    }

    int fullScreen = 1;
    std::optional<int> onboard; // unset: the program's own answer
    std::vector<std::pair<int, CWnd*>> hotKeys;

private:
    CDialogHost& m_next;
};

// Installs a shell host over the program's for the test's lifetime.
class ShellHostGuard
{
    // Has to stay declared above host. Members are initialised in declaration order, and host is
    // built from *m_saved, so with the two swapped it would bind to a pointer not yet set.
    CDialogHost* m_saved;

public:
    ShellHostGuard() : m_saved(&GetDialogHost()), host(*m_saved) { SetDialogHost(&host); }
    // The destructor body runs before the member host is destroyed, so the program is back on its
    // own host while this one still exists. Guards must end in the reverse order of their making,
    // which one guard per loop pass gives.
    ~ShellHostGuard() { SetDialogHost(m_saved); }
    ShellHost host;
};

// The two colour types keep red and blue at opposite ends, so a plain cast would swap them.
// RGB(190, 20, 150) is the COLORREF 0x009614BE and becomes the QRgb 0xFFBE1496, with the alpha set
// to opaque.
QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Lists the direct children only, in sibling order, without going down into their own children. A
// null header gives an empty list, so a missing section shows up as a failed comparison and not as
// a crash.
QStringList ChildLabels(const COptionTreeItem* header)
{
    QStringList out;
    for (const COptionTreeItem* i = header ? header->GetFirstChild() : nullptr; i; i = i->GetNextSibling())
        out << i->GetLabel();
    return out;
}

// Keeps the order of the ids, because the lists are compared position by position with the labels
// on a page.
QStringList Labels(std::initializer_list<int> ids)
{
    QStringList out;
    for (int id : ids)
        out << CLoadStr(id);
    return out;
}

class OnboardScreens : public cmdtest::RunningApp
{
protected:
    void SetUp() override
    {
        RunningApp::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // code below would go on to use an app that may not have been set up.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(BuildProfile::IsOnboard());
        ASSERT_EQ(GetDialogHost().IsOnboardShell(), 1);
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        // Checked with EXPECT so that the base TearDown still runs after a failure. A test that
        // leaves an answer in the queue on purpose has to clear it before it ends.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "a queued answer was not used";
        RunningApp::TearDown();
    }
    CMainFrame* frame = nullptr;
};

} // namespace

// ---- menu surface ---------------------------------------------------------

TEST_F(OnboardScreens, TheMenuSurfaceKeepsThePlatformColoursAndLeavesTheShellAndHotKeysAlone)
{
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, 640, 480));
    // A colour set of the program's that the platform never has.
    structAppColours* colours = app->GetAppColours();
    ASSERT_NE(colours, nullptr);
    // Kept so that line-up with the program's colour set can be put back once both cases have run;
    // the set belongs to the app and not to the guard.
    const COLORREF savedBack = colours->Colour[0];
    colours->Colour[0] = RGB(190, 20, 150);
    struct Case
    {
        const char* what;
        std::optional<int> onboard;
    };
    for (const Case& c : {Case{"onboard", std::nullopt}, Case{"hand-held shell", 0}}) {
        SCOPED_TRACE(c.what);
        ShellHostGuard guard;
        guard.host.onboard = c.onboard;
        guard.host.fullScreen = 1;
        // True when the case leaves the optional unset. The hand-held case holds 0, which still
        // counts as a value, so this becomes false there.
        const bool onboard = !c.onboard;
        // Taken before the menu runs and compared with a second reading afterwards, so the check
        // is on what the menu changed and not on which keys happened to be registered already.
        std::vector<HWND> keysBefore;
        for (UINT vk = kFirstAppKey; vk <= kLastAppKey; ++vk)
            keysBefore.push_back(AppHotKeyTarget(vk));

        CMenu1Dlg m;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(m.AddItem(QString("Item %1").arg(i), 10 + i, 0, 0, 1), i);
        CMenu2Dlg* surface = nullptr;
        QRgb under = 0, inStatic = 0, palette = 0;
        bool staticFills = false, taskBarHidden = true;
        // The answer runs inside RunMenu, while the menu is on screen. Everything that can only be
        // read from the live surface is copied into the outer variables here and judged after the
        // menu has closed.
        menutest::QueueMenuAnswer([&](CMenu1Dlg& d) {
            surface = d.GetSurface();
            QWidget* w = surface->GetWidget();
            palette = w->palette().color(QPalette::Window).rgb();
            const CRect client = surface->GetClientRect();
            CStatic text;
            // The text ends 4 pixels above the client's bottom edge and reaches x = 200. That
            // leaves a strip of bare surface below it, and room to the right of the short word,
            // for the two pixel samples.
            text.Create(surface, CRect(4, client.bottom - 40, 200, client.bottom - 4), 4000, QStringLiteral("Note"));
            text.SetWindowText(QStringLiteral("Note"));
            text.ShowWindow(SW_SHOW);
            // Lets the pending show and layout events run first, so the grab below sees the text
            // in its final place.
            QCoreApplication::processEvents();
            EXPECT_FALSE(text.GetWidget()->isHidden());
            if (auto* label = qobject_cast<QLabel*>(text.GetWidget()))
                staticFills = label->autoFillBackground();
            const QImage shot = w->grab().toImage();
            // Sampled 3 pixels from the bottom, below the text's lower edge, so it is the
            // surface's own background. The next sample, at x = 190 and 6 pixels from the bottom,
            // falls inside the text's rectangle but well away from its letters.
            under = shot.pixel(client.right - 3, client.bottom - 3);
            inStatic = shot.pixel(190, client.bottom - 6);
            taskBarHidden = IsTaskBarHidden(d.GetWidget());
            if (onboard)
                shot.save(cmdtest::ScreenshotPath("onboard-menu-surface-640x480"));
            // Destroyed while its parent surface still exists, before the answer closes the menu.
            text.DestroyWindow();
            return CMenu1Dlg::ResultCancel;
        });
        m.RunMenu(1);
        ASSERT_NE(surface, nullptr);
        // The two possible backgrounds must differ. If the palette happened to equal the planted
        // colour, the comparisons below would pass in both cases and prove nothing.
        ASSERT_NE(palette, Rgb(colours->Colour[0]));
        const QRgb expected = onboard ? palette : Rgb(colours->Colour[0]);
        // name() gives #rrggbb without the alpha, so only the visible colour is compared and a
        // failure prints readable values.
        EXPECT_EQ(QColor(under).name(), QColor(expected).name()) << "the surface's background";
        EXPECT_EQ(QColor(inStatic).name(), QColor(expected).name()) << "a static text's background";
        EXPECT_EQ(staticFills, onboard) << "opaque static texts onboard, see-through hand-held";
        EXPECT_EQ(taskBarHidden, !onboard) << "no full-screen request onboard";
        // Works in both directions: the list must be empty onboard and must hold at least one
        // entry for the hand-held shell.
        EXPECT_EQ(guard.host.hotKeys.empty(), onboard) << "no hot-key hand-over onboard";
        std::vector<HWND> keysAfter;
        for (UINT vk = kFirstAppKey; vk <= kLastAppKey; ++vk)
            keysAfter.push_back(AppHotKeyTarget(vk));
        // Expected in both cases, so even the hand-held hand-over recorded above must leave the
        // targets of the program's keys as they were.
        EXPECT_EQ(keysAfter, keysBefore);
    }
    colours->Colour[0] = savedBack;
}

// ---- code panel -----------------------------------------------------------

class OnboardCodePanel : public GroupCodeApp
{
protected:
    void SetUp() override
    {
        GroupCodeApp::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(GetDialogHost().IsOnboardShell(), 1);
    }
};

TEST_F(OnboardCodePanel, TwelveButtonsWithTheirIdsWithOrWithoutFullScreen)
{
    // The host claims full screen in the first pass and not in the second, and the same
    // expectations hold for both, which shows that the flag has no effect on the panel onboard.
    for (int fullScreen : {1, 0}) {
        SCOPED_TRACE(fullScreen);
        ShellHostGuard guard;
        guard.host.fullScreen = fullScreen;
        Group(14, 0, 3, 1);
        Enter();
        auto* panel = dynamic_cast<CGroupCodePanel*>(frame->GetGroupCodePanel());
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->IsWindowVisible());
        QWidget* w = panel->GetWidget();
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(IsTaskBarHidden(w->window())) << "no full-screen step onboard";
        for (int i = 0; i < CGroupCodePanel::Buttons; ++i) {
            SCOPED_TRACE(i);
            CBtn& b = panel->Button(i);
            EXPECT_EQ(b.GetDlgCtrlID(), UINT(18001 + i));
            // Compares addresses: the lookup by id must give the panel's own button object. Button
            // 3, for example, has id 18004 and is found under that number.
            EXPECT_EQ(panel->GetDlgItem(18001 + UINT(i)), &b);
            EXPECT_EQ(b.GetAlign(), 0);
            EXPECT_TRUE(b.IsWindowVisible());
            // Only the first line of the caption is compared, the part before the first line
            // break, so button 0 must begin with the line C0 whatever follows it.
            EXPECT_EQ(b.GetWindowText().section("\r\n", 0, 0), QStringLiteral("C%1").arg(i));
        }
        // Leaves the mode while this pass's host is still installed, so the panel of one pass is
        // not carried into the next.
        Leave();
    }
}

// ---- results window -------------------------------------------------------

TEST_F(OnboardScreens, TheResultsWindowIsCourierAtRegularWeightAndShowsTheTail)
{
    qvtest::TempFolder dir;
    QByteArray text;
    // Each round adds one digit, so the text is 0123456789 repeated up to 70000 bytes. The digit
    // at a position is that position modulo 10, which makes a tail cut at the wrong place visible.
    for (int i = 0; text.size() < 70000; ++i)
        text += QByteArray::number(i % 10);
    text.truncate(70000);
    dir.write("results.txt", text);
    struct Case
    {
        const char* what;
        std::optional<int> onboard;
        bool bold;
    };
    for (const Case& c : {Case{"onboard", std::nullopt, false}, Case{"hand-held shell", 0, true}}) {
        SCOPED_TRACE(c.what);
        ShellHostGuard guard;
        guard.host.onboard = c.onboard;
        CDlgResults results(frame);
        results.SetFileName(dir.file("results.txt"));
        ASSERT_TRUE(results.CreateModeless(frame));
        QWidget* field = results.TextField().GetWidget();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->font().family(), QStringLiteral("Courier New"));
        EXPECT_EQ(field->font().bold(), c.bold);
        // The field must show the string 21656 followed by the last 64512 bytes. The first 70000 -
        // 64512 = 5488 bytes are dropped, so the tail starts with the digit 8. A cut one byte off
        // would start with 7 or 9.
        EXPECT_EQ(results.TextField().GetWindowText(),
                  CLoadStr(21656) + QString::fromLatin1(text.right(64512)));
        // Closed by hand because the window is modeless; it goes before the guard of this pass
        // puts the program's host back.
        results.DestroyWindow();
    }
}

// ---- settings dialog ------------------------------------------------------

TEST_F(OnboardScreens, TheSettingsPagesLeaveOutTheThemeTheInputPanelAndTheMemoryStatus)
{
    using S = CSettingsDlg::Section;
    // The part of the keypad page that both shells share. The hand-held list puts one entry in
    // front of it, while the general page gets its extra entry at the end.
    const QStringList keypadTail = QStringList{"KeyPad Text Color", "KeyPad Background Color"} +
                                   Labels({28896, 28900, 28901});
    const QStringList generalHead = Labels({28908, 28909, 15554, 15891, 16395});
    struct Case
    {
        const char* what;
        std::optional<int> onboard;
        QStringList display, keypad, general;
    };
    const Case cases[] = {
        {"onboard", std::nullopt, Labels({28880, 28887}), keypadTail, generalHead},
        {"hand-held shell", 0, Labels({32118, 28880, 28887}), Labels({28892}) + keypadTail,
         generalHead + Labels({16396})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellHostGuard guard;
        guard.host.onboard = c.onboard;
        CSettingsDlg* dlg = app->ShowSettingsDlg(CSettingsDlg::ModeAll);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(ChildLabels(dlg->SectionHeader(S::Display)), c.display);
        EXPECT_EQ(ChildLabels(dlg->SectionHeader(S::Keypad)), c.keypad);
        EXPECT_EQ(ChildLabels(dlg->SectionHeader(S::System)), c.general);
        const bool onboard = !c.onboard;
        // An item left out has no tree item, so ItemOf gives null onboard and a real item for the
        // hand-held shell. This catches an entry that is missing from the page but was still
        // created.
        for (auto item : {CSettingsDlg::Item::DisplayTheme, CSettingsDlg::Item::SipType,
                          CSettingsDlg::Item::MemoryStatusCheck})
            EXPECT_EQ(dlg->ItemOf(item) == nullptr, onboard) << int(item);
        if (onboard) {
            ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, 640, 480));
            dlg->GetWidget()->resize(640, 480);
            dlg->Tree().ExpandItem(dlg->SectionHeader(S::Display));
            dlg->Tree().ExpandItem(dlg->SectionHeader(S::Keypad));
            QCoreApplication::processEvents();
            dlg->GetWidget()->grab().save(cmdtest::ScreenshotPath("onboard-settings-640x480"));
        }
    }
}

namespace {

// The value of key in [section] of an ini text; empty when it is not there.
QString IniValue(const QByteArray& ini, const QString& section, const QString& key)
{
    // Holds the section of the lines being read. It is empty until the first header, so a key
    // above any header matches only when an empty section name is asked for.
    QString current;
    for (const QString& raw : QString::fromUtf8(ini).split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('[') && line.endsWith(']'))
            current = line.mid(1, line.size() - 2);
        else if (current == section && line.section('=', 0, 0).trimmed() == key)
            return line.section('=', 1).trimmed();
    }
    return QString();
}

// A settings file from a hand-held run, with the theme of the case.
class OnboardStoredSettings : public OnboardScreens, public ::testing::WithParamInterface<int>
{
protected:
    // The file has to be on disk before the base SetUp starts the program, since the test checks
    // what the start-up made of it. Written afterwards, it would leave the program with its
    // defaults.
    void SetUp() override
    {
        WriteFile(folder.program() + "/Korvath.ini",
                  QStringLiteral("[SETTINGS]\nFirstLoadLanguage=NO\nMemoryStatusCheck=3\nShowToolTips=YES\n"
                                 "[DISPLAY]\nDisplayTheme=%1\nSIPType=3\nLargeFont=0\n")
                      .arg(GetParam())
                      .toUtf8());
        if (HasFatalFailure())
            return;
        OnboardScreens::SetUp();
    }
    // Reads the file afresh on each call, so a call after a save sees what was written.
    QByteArray Ini() const { return ReadAll(folder.program() + "/Korvath.ini"); }
};

} // namespace

// The stored theme, 2 or 3, must come out as 0, while the input panel type and the memory check
// keep their 3. The settings pages have no item for these values onboard, so applying the dialog
// could easily overwrite them.
TEST_P(OnboardStoredSettings, ThemeZeroAndTheOtherTwoKeptThroughTheDialogAndASave)
{
    EXPECT_EQ(app->DisplayTheme, 0) << "the start-up keeps the system colours";
    EXPECT_EQ(app->SIPType, 3);
    EXPECT_EQ(app->MemoryStatusCheck, 3);

    CSettingsDlg* dlg = app->ShowSettingsDlg(CSettingsDlg::ModeAll);
    ASSERT_NE(dlg, nullptr);
    // Changes on each of the three pages.
    auto* font = static_cast<COptionTreeItemComboBox*>(dlg->ItemOf(CSettingsDlg::Item::LargeFont));
    ASSERT_NE(font, nullptr);
    font->SelectByData(1, TRUE);
    auto* shortcuts = static_cast<COptionTreeItemCheckBox*>(dlg->ItemOf(CSettingsDlg::Item::MenuShortcuts));
    ASSERT_NE(shortcuts, nullptr);
    // Flips whatever the box holds, so there is a real change to apply without knowing the
    // default.
    shortcuts->SetCheck(shortcuts->GetCheck() ? FALSE : TRUE);
    auto* tips = static_cast<COptionTreeItemCheckBox*>(dlg->ItemOf(CSettingsDlg::Item::ShowToolTips));
    ASSERT_NE(tips, nullptr);
    tips->SetCheck(FALSE);
    // A notice would be a theme change reported: none may come.
    QStringList told;
    ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
        told << text;
        return int(IDOK);
    });
    // The queued answer is a trap. If applying opened a notice, it would use up the answer and
    // record the text. With no notice, the list stays empty and one answer is still pending, which
    // is then cleared so that the check in TearDown finds none.
    EXPECT_TRUE(dlg->ApplyAll());
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
    EXPECT_EQ(ModalScript::PendingAnswers(), 1);
    ModalScript::Clear();
    EXPECT_EQ(app->LargeFont, 1) << "the dialog's changes were applied";
    EXPECT_EQ(app->DisplayTheme, 0);
    EXPECT_EQ(app->SIPType, 3);
    EXPECT_EQ(app->MemoryStatusCheck, 3);

    ASSERT_EQ(app->SaveSettings(QString(), 0), 1);
    const QByteArray ini = Ini();
    EXPECT_EQ(IniValue(ini, "DISPLAY", "DisplayTheme"), "0") << ini.constData();
    EXPECT_EQ(IniValue(ini, "DISPLAY", "SIPType"), "3");
    EXPECT_EQ(IniValue(ini, "SETTINGS", "MemoryStatusCheck"), "3");
    // Accepts either written form of a set flag, because the point here is that the change reached
    // the file.
    EXPECT_TRUE(QStringList({"1", "YES"}).contains(IniValue(ini, "DISPLAY", "LargeFont")));
}

// Both values are non-zero themes, so a start-up that merely kept the stored number would fail in
// each run.
INSTANTIATE_TEST_SUITE_P(Themes, OnboardStoredSettings, ::testing::Values(2, 3));

// ---- note dialog ----------------------------------------------------------

namespace {

// Notes that it was started; the hand-held build would start it.
const char* const kFakeCamera = "#!/bin/sh\nprintf started > \"$(dirname \"$0\")/camera-ran\"\n"
                                "printf 'fake jpeg' > \"$2$3\"\n";

void Click(CWnd& w)
{
    // A disabled button ignores click(), so the button must be enabled for this to have an effect.
    // The ASSERT leaves only this helper, and the calling test goes on.
    auto* b = qobject_cast<QAbstractButton*>(w.GetWidget());
    ASSERT_NE(b, nullptr);
    b->click();
}

class OnboardNote : public OnboardScreens
{
protected:
    void SetUp() override
    {
        OnboardScreens::SetUp();
        if (HasFatalFailure())
            return;
        notetest::UseNoSoundServer(folder.runtime());
        saved = noteServices();
        // A device that reports a camera, with both camera programs installed.
        noteServices().cameraPresent = [] { return 1; };
        // The version is fixed and both program names are installed. Whichever of the two were
        // chosen, it would leave the same camera-ran file beside itself.
        noteServices().managedRuntimeVersion = [] { return 3.5; };
        programFolder = app->QueryProgramFolder();
        ASSERT_FALSE(programFolder.isEmpty());
        for (const char* name : {"Camera", "Camera35"}) {
            const QString path = programFolder + "/" + name;
            WriteFile(path, kFakeCamera);
            // Without the execute permission the script could not start at all, and a missing
            // camera-ran file would say nothing about the dialog.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        projectFolder = app->GetProjectFolder();
        ASSERT_FALSE(projectFolder.isEmpty());
    }
    void TearDown() override
    {
        noteServices() = saved;
        OnboardScreens::TearDown();
    }
    bool CameraStarted() const { return QFile::exists(programFolder + "/camera-ran"); }
    // Queues act as the answer to the next modal dialog, which is the one opened here, so the cast
    // to CNoteDlg holds. DoModal blocks until act has returned, so capturing act and the test's
    // locals by reference is fine.
    int Run(const QString& name, std::function<int(CNoteDlg&)> act)
    {
        point.SetIdTxt(name);
        CNoteDlg dlg(frame);
        dlg.SetPoint(&point);
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) { return act(*static_cast<CNoteDlg*>(d)); });
        return dlg.DoModal();
    }

    NoteServices saved;
    QString programFolder, projectFolder;
    Pnt point;
};

} // namespace

TEST_F(OnboardNote, TheCameraButtonStaysOffAndNoCameraProgramIsEverStarted)
{
    // The project folder is joined to the name without a slash, unlike the program folder, so it
    // has to end with its own separator.
    const QString voice = projectFolder + CSound::VoiceNoteName("P7") + ".wav";
    WriteFile(voice, WaveHeader::Recording(0, true));
    Run("P7", [&](CNoteDlg& d) {
        d.ShowWindow(SW_SHOW);
        EXPECT_TRUE(d.IsVoiceNotePresent());
        EXPECT_FALSE(d.TakePhotoButton().IsWindowEnabled()) << "with a voice note";
        EXPECT_FALSE(d.DeletePhotoButton().IsWindowEnabled()) << "no photo yet";
        // The command sent past the disabled button only refreshes.
        d.SendMessage(WM_COMMAND, CNoteDlg::IdTakePhoto, 0);
        // Calls the handler directly as well, so the refusal must sit in the handler and not just
        // in the button's disabled state or the message routing.
        d.OnTakePhoto();
        EXPECT_TRUE(d.IsWindowVisible()) << "the dialog is not hidden for a camera";
        EXPECT_FALSE(d.TakePhotoButton().IsWindowEnabled());
        // The voice note deleted: the camera is still off.
        ModalScript::QueueAnswer([](CDialog*, const QString&) { return 1; });
        // Deleting asks a question inside this click, so its answer had to be queued first. It is
        // used up here, within the answer that drives the note dialog itself.
        Click(d.DeleteVoiceButton());
        EXPECT_FALSE(d.IsVoiceNotePresent());
        EXPECT_FALSE(QFile::exists(voice));
        EXPECT_TRUE(d.RecordButton().IsWindowEnabled());
        EXPECT_FALSE(d.TakePhotoButton().IsWindowEnabled()) << "after the voice note";
        return IDCANCEL;
    });
    EXPECT_FALSE(CameraStarted());
    EXPECT_FALSE(QFile::exists(projectFolder + "P7.jpg"));
}

// The delete button depends on a photo file being there, not on a camera, so it works onboard
// while the photo button stays off before and after the deletion.
TEST_F(OnboardNote, ACopiedPhotoCanBeDeletedAndUnsafeNamesReachNoFile)
{
    // A photo copied into the project by hand.
    WriteFile(projectFolder + "P8.jpg", "jpeg");
    Run("P8", [&](CNoteDlg& d) {
        EXPECT_TRUE(d.DeletePhotoButton().IsWindowEnabled());
        EXPECT_FALSE(d.TakePhotoButton().IsWindowEnabled());
        ModalScript::QueueAnswer([](CDialog*, const QString&) { return 1; });
        Click(d.DeletePhotoButton());
        EXPECT_FALSE(QFile::exists(projectFolder + "P8.jpg"));
        EXPECT_FALSE(d.DeletePhotoButton().IsWindowEnabled());
        EXPECT_FALSE(d.TakePhotoButton().IsWindowEnabled());
        return IDOK;
    });
    // A file outside the project that a name with separators would reach.
    const QString outside = QDir(projectFolder).absoluteFilePath("../outside.jpg");
    WriteFile(outside, "jpeg");
    // Both names resolve to the same file: a/.. cancels out, leaving ../outside. The second form
    // begins with an ordinary folder name, so looking only at the start of the name would miss it.
    for (const QString& name : {QStringLiteral("../outside"), QStringLiteral("a/../../outside")}) {
        SCOPED_TRACE(name.toStdString());
        Run(name, [&](CNoteDlg& d) {
            // The file does exist, so the disabled button shows that the name was refused and not
            // that nothing was found.
            EXPECT_FALSE(d.DeletePhotoButton().IsWindowEnabled());
            d.OnTakePhoto();
            EXPECT_FALSE(d.TakePhotoButton().IsWindowEnabled());
            return IDCANCEL;
        });
    }
    EXPECT_TRUE(QFile::exists(outside));
    QFile::remove(outside);
    EXPECT_FALSE(CameraStarted());
}

// ---- total-station radio choice -------------------------------------------

namespace {

class OnboardRadio : public OnboardScreens
{
protected:
    void SetUp() override
    {
        OnboardScreens::SetUp();
        if (HasFatalFailure())
            return;
        t2 = app->GetT2();
        ASSERT_NE(t2, nullptr);
        // A library with the four entry points: a hand-held controller's cap
        // would answer through it, the onboard placeholder never does.
        T2Hardware::ExpansionPortLibrary = QString::fromLocal8Bit(QV_CONTROLLER_STUB);
        // Reads the member on every call, so a test changes the controller by assigning the field
        // before it opens a page. It captures this, which is why TearDown has to clear it before
        // the fixture goes.
        T2Hardware::ControllerModelSource = [this] { return controller; };
        // Replaces the driver's waits with nothing, so the tests do not spend time in pauses.
        t2->SetPauseFunction([](int) {});
        savedRadio = CRadio::ExternalRadioAvailable;
    }
    // Whatever the radio settings hear of a cap, the pages offer none.
    void ClaimCap(bool claimed)
    {
        // Without a claim the program's own function goes back in, and not one that answers false,
        // so that pass runs with the real onboard answer.
        CRadio::ExternalRadioAvailable = claimed ? std::function<bool()>([] { return true; }) : savedRadio;
    }
    void TearDown() override
    {
        CRadio::ExternalRadioAvailable = savedRadio;
        T2Hardware::ControllerModelSource = nullptr;
        T2Hardware::ExpansionPortLibrary.clear();
        T2Hardware::RadioUtility[0].clear();
        T2Hardware::RadioUtility[1].clear();
        // TearDown also runs after a SetUp that stopped early, when t2 may still be null.
        if (t2)
            t2->Disconnect();
        OnboardScreens::TearDown();
    }
    template <class Page>
    void RunPage(std::function<int(Page&)> act)
    {
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) { return act(*static_cast<Page*>(d)); });
        // The two pages have different constructors. With if constexpr only the branch that fits
        // Page is compiled; a plain if would fail to build for one of them.
        if constexpr (std::is_same_v<Page, CT2CfgMakeDlg>) {
            Page page(*t2, nullptr);
            page.DoModal();
        } else {
            Page page(*t2);
            page.DoModal();
        }
    }
    // Sends the notification a real click would send, but does not move the check mark. That is
    // why the radio test calls SetCheck before it. Inside the fixture this hides the free Click
    // used for the note dialog.
    static void Click(CWnd& page, UINT id) { page.WindowProc(WM_COMMAND, MAKELONG(WORD(id), BN_CLICKED), 0); }
    // isHidden() asks whether the control itself was hidden, so the answer does not depend on the
    // page being on screen, as isVisible() would.
    static bool Shown(CWnd& w) { return !w.GetWidget()->isHidden(); }

    T2* t2 = nullptr;
    int controller = 0;
    std::function<bool()> savedRadio;
};

} // namespace

TEST_F(OnboardRadio, TheRadioPageOffersTheInstrumentRadioOnPortTwoAndNeverTheCap)
{
    struct Case
    {
        std::uint32_t model;
        QList<int> labels;  // texts of the shown options
        QList<int> kinds;   // what choosing each stores
        int port;           // the first port afterwards
    };
    const QList<int> robotic{0x10001, 0x10010, 0x10040, 0x10080, 0x10101, 0x10000002, 0x10000008};
    std::vector<Case> cases;
    for (int m : robotic)
        cases.push_back({std::uint32_t(m), {25563, 25564}, {1, 4}, 2});
    // The four options store 1, 3, 6 and 7, so the stored kind is not the position of the option.
    // The first port stays at 5 here, while the models in the list above end on port 2.
    cases.push_back({0x20001, {25563, 25565, 25566, 25576}, {1, 3, 6, 7}, 5});
    cases.push_back({0x20008, {25563, 25564}, {1, 2}, 5});
    cases.push_back({0x80001, {25563, 25564}, {1, 2}, 5});
    cases.push_back({0x10008, {25563}, {1}, 5});
    int shots = 0;
    for (bool claimed : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.model, 16).toStdString() + (claimed ? " a cap claimed" : ""));
        ClaimCap(claimed);
        // Codes without a row of the model table are still a profile's model.
        if (t2->SelectModel(c.model, 1) != 1)
            t2->GetTsProfile()->SetModel(c.model);
        ASSERT_EQ(t2->GetModelCode(), c.model);
        // Set again for each case, so a 2 left over from the case before cannot pass for the
        // page's own doing.
        t2->GetProfilePort(0)->Port = 5;
        // A stored 9 from a hand-held run is read as the cable.
        t2->GetRadioSettings()->SetConnection(claimed ? 1 : 9);
        RunPage<CT2CfgRadioDlg>([&](CT2CfgRadioDlg& p) {
            QStringList shown;
            for (int i = 0; i < 4; ++i)
                if (Shown(p.Option(i)))
                    shown << p.Option(i).GetWindowText();
            QStringList expected;
            for (int id : c.labels)
                expected << CLoadStr(id);
            EXPECT_EQ(shown, expected);
            EXPECT_EQ(p.Option(0).GetCheck(), 1) << "the cable in force";
            // Goes from the last option down to the cable. The cable is in force at the start, so
            // beginning with it would change nothing where there are other options. For 0x20001
            // the stored kinds run 7, 6, 3, 1.
            for (int i = int(c.kinds.size()) - 1; i >= 0; --i) {
                p.Option(i).SetCheck(1);
                Click(p, CT2CfgRadioDlg::IdOption[i]);
                EXPECT_EQ(t2->GetRadioSettings()->GetStoredConnection(), c.kinds[i]) << i;
                EXPECT_EQ(p.Option(i).GetCheck(), 1) << i;
            }
            // The counter moves only for this model, because the second test is skipped when the
            // first fails. The model comes up once without a claimed cap and once with one, and
            // only the first is saved.
            if (c.model == 0x10040 && shots++ == 0) {
                p.GetWidget()->resize(640, 480);
                QCoreApplication::processEvents();
                p.GetWidget()->grab().save(cmdtest::ScreenshotPath("onboard-radio-page-640x480"));
            }
            return IDCANCEL;
        });
        EXPECT_EQ(t2->GetProfilePort(0)->Port, c.port);
        EXPECT_NE(t2->GetRadioSettings()->GetStoredConnection(), 9);
    }
}

TEST_F(OnboardRadio, TheMakePageSetsTheControllersRadioKindsAndOneWhereTheCapWouldBe)
{
    struct Case
    {
        const char* what;
        int controller;
        bool program;
        int port;
        int kind;
    };
    // The kind depends on the controller and the port together. Controller 7 gives 6 on port 3 but
    // 1 on port 2, and controller 8 on port 2 gives 6 only when its radio program exists.
    const Case cases[] = {
        {"model 8 with its radio program, port 2", 8, true, 2, 6},
        {"model 6, port 3", 6, false, 3, 6},
        {"model 7, port 3", 7, false, 3, 6},
        {"model 9, port 2", 9, false, 2, 4},
        {"model 23, its own radio code", 23, false, -3, 10},
        {"model 8 without the program, port 2", 8, false, 2, 1},
        {"model 7, port 2", 7, false, 2, 1},
        {"a controller without a radio, port 3", 0, false, 3, 1},
    };
    qvtest::TempFolder dir;
    dir.write("radio.exe", "x");
    ASSERT_EQ(t2->SelectModel(0x10001, 1), 1);
    for (bool claimed : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (claimed ? ", a cap claimed" : ""));
        ClaimCap(claimed);
        controller = c.controller;
        // Points at a file that exists or at one that was not created, so a case without the
        // program differs only in whether the file is there.
        T2Hardware::RadioUtility[1] = c.program ? dir.file("radio.exe") : dir.file("missing.exe");
        // Clears the kind left by the previous case. Three cases in a row expect 1, and a leftover
        // 1 would let them pass without the page storing anything.
        t2->GetRadioSettings()->SetConnection(0);
        RunPage<CT2CfgMakeDlg>([&](CT2CfgMakeDlg& p) {
            // The cap's "Radio" entry on port 0 is never offered.
            if (c.controller == 0)
                for (int i = 0; i < p.PortList().GetCount(); ++i) {
                    EXPECT_NE(p.PortList().GetLBText(i), QStringLiteral("Radio")) << i;
                    // The label and the number behind it are checked separately, so an entry for
                    // port 0 under another caption is caught as well.
                    EXPECT_NE(int(p.PortList().GetItemData(i)), 0) << i;
                }
            dlgtest::ChooseInList(p, p.PortList(), CT2CfgMakeDlg::IdPort, c.port);
            EXPECT_EQ(t2->GetTsProfile()->GetPort(0)->Port, c.port);
            // Port and kind are read back while the page is still open, so the choice in the list
            // must store both at once. For controller 23, choosing -3 keeps -3 as the port and
            // stores kind 10.
            EXPECT_EQ(t2->GetRadioSettings()->GetStoredConnection(), c.kind);
            return IDCANCEL;
        });
    }
}
