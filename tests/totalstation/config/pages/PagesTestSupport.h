/*
 * Gives the page tests a fixture that installs its own driver, settings store and unit service in
 * the application and takes them out again afterwards. A test queues answers for the modal
 * dialogs, runs a page and drives its controls with the same command messages a user's action
 * would send. Prompts and unit service messages are collected in two lists for the test to check.
 * Answers are used in the order they were queued, so that order must match the order in which the
 * dialogs open.
 */
#pragma once
// The profile pages driven through their controls with a real driver, the
// unit service, a settings store for the Bluetooth devices and recorded
// messages.

#include <QStringList>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "menus/MenuTestSupport.h"
#include "support/TestSupport.h"
#include "totalstation/T2.h"
#include "totalstation/T2ModelRecord.h"
#include "totalstation/T2Radio.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/settings/SettingsXML.h"
#include "ui/units/CSurveyUtility.h"

namespace pagestest {

using namespace dlgtest;

inline bool Shown(CWnd& w)
{
    // isHidden looks at the control's own flag, so a control counts as shown even while its page
    // is not on screen.
    return !w.GetWidget()->isHidden();
}

inline QStringList Texts(CComboEx& list)
{
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetLBText(i);
    return out;
}

inline void LoseFocus(CWnd& page, CWnd& field, const QString& text)
{
    // The text goes in before the notification, since the page reads the field when it is told
    // that the focus has left.
    field.SetWindowText(text);
    page.WindowProc(WM_COMMAND, MAKELONG(WORD(field.GetDlgCtrlID()), EN_KILLFOCUS), 0);
}

inline void Click(CWnd& page, UINT id)
{
    page.WindowProc(WM_COMMAND, MAKELONG(WORD(id), BN_CLICKED), 0);
}

// The first model of the table the test asks for; 0 when none has it.
inline std::uint32_t FindModel(const std::function<bool(const T2ModelRecord&)>& wanted)
{
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    for (int i = 0; i < count; ++i)
        if (wanted(table[i]))
            return table[i].ModelCode;
    return 0;
}

class PagesTest : public menutest::MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        App().instrumentType = 2;
        App().t2 = &t2;
        App().settingsXml = &settings;
        App().SetUtility(&units);
        units.SetMessageHook([this](const UnitsMessage& m) { unitMessages << m.text; });
        savedRadio = CRadio::ExternalRadioAvailable;
        T2Hardware::ControllerModelSource = [this] { return controller; };
        t2.SetPauseFunction([](int) {});
    }
    void TearDown() override
    {
        // The source is static and captures this fixture, so one left in place would reach a
        // destroyed object.
        T2Hardware::ControllerModelSource = nullptr;
        T2Hardware::RadioUtility[0].clear();
        T2Hardware::RadioUtility[1].clear();
        CRadio::ExternalRadioAvailable = savedRadio;
        t2.Disconnect();
        App().SetUtility(nullptr);
        App().t2 = nullptr;
        App().settingsXml = nullptr;
        MenuTest::TearDown();
    }
    // The next prompt is recorded and answered.
    void Answer(int result)
    {
        ModalScript::QueueAnswer([this, result](CDialog*, const QString& text) {
            messages << text;
            return result;
        });
    }
    void ExpansionRadio(bool on)
    {
        CRadio::ExternalRadioAvailable = [on] { return on; };
    }
    void AddDevice(const QString& user, const QString& address)
    {
        auto* d = new CBTDevice;
        ASSERT_EQ(d->SetFields(user, "Name " + user, address, QStringLiteral("1234"), QStringLiteral("p")), 1);
        ASSERT_EQ(settings.GetBTDevices()->Add(d), 1);
    }
    // Runs the page modally; act drives it once it is initialised and gives
    // the answer that ends the run.
    template <class Page, class... Args>
    int Run(std::function<int(Page&)> act, Args&&... args)
    {
        // Queued before DoModal, which blocks until act's result ends it. The cast is unchecked,
        // so the next dialog to open must be the Page made here.
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) { return act(*static_cast<Page*>(d)); });
        Page page(t2, std::forward<Args>(args)...);
        return page.DoModal();
    }

    T2 t2;
    CSettingsXML settings;
    CSurveyUtility units;
    int controller = 0;
    QStringList messages;
    QStringList unitMessages;
    std::function<bool()> savedRadio;
};

} // namespace pagestest
