/*
 * Gives the control tests a shared application object, a parent window that logs messages, and a
 * folder for pictures. App() must run before controls that need resources; it builds the
 * application on its first call and hands back the same one later. A control created under a
 * Recorder reports through WindowProc, which files the message in one of three lists that tests
 * then read or count. vetoEdits changes the answer given to a starting edit.
 */
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/mfc/MoreControls.h"
#include "platform/resources/ResourceModule.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/GridCtrl.h"
#include "support/TestSupport.h"

namespace ctltest {

// The application base as the controls see it: the English module of the
// source tree, for images by number.
class TestApp : public CQVBaseApp
{
public:
    TestApp() : m_module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"))) {}
    const CResourceModule* GetResourceModule() override { return m_module.get(); }
    const CResourceModule* GetDefaultResourceModule() override { return m_module.get(); }
    std::unique_ptr<CResourceModule> m_module;
};

inline TestApp& App()
{
    // Created on first use and kept on the heap without a delete, so no destructor runs for it at
    // program exit.
    static TestApp* app = new TestApp();
    return *app;
}

// A parent window that records what its controls tell it.
class Recorder : public CWnd
{
public:
    struct Note
    {
        UINT code;
        int row;
        int col;
        bool operator==(const Note&) const = default;
    };
    std::vector<Note> notes;
    std::vector<std::pair<WORD, WORD>> commands; // id, code
    std::vector<std::pair<WPARAM, LPARAM>> registrations;
    bool vetoEdits = false;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Notifications are answered here and do not reach CWnd. With vetoEdits set,
        // GVN_BEGINLABELEDIT gets -1, which refuses the edit; other codes still get 0.
        if (message == WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
            notes.push_back({nm->hdr.code, nm->iRow, nm->iColumn});
            return (vetoEdits && nm->hdr.code == GVN_BEGINLABELEDIT) ? -1 : 0;
        }
        if (message == WM_COMMAND)
            commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        if (message == WM_USER)
            registrations.emplace_back(wParam, lParam);
        // Commands and WM_USER messages are only noted on the way and still get the base class's
        // handling.
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int Count(UINT code) const
    {
        int n = 0;
        for (const Note& x : notes)
            n += x.code == code ? 1 : 0;
        return n;
    }
    int CountCommand(WORD id, WORD code) const
    {
        int n = 0;
        for (const auto& c : commands)
            n += (c.first == id && c.second == code) ? 1 : 0;
        return n;
    }
};

using qvtest::PumpUntil;

inline QString ScreenshotFolder()
{
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    return dir;
}

} // namespace ctltest
