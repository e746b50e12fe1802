// Two flows that wrap the station set-up: rounds of face-left and
// face-right sets from one station, and carrying the instrument on to a
// newly measured station.
#include "job/points/CSvPnts.h"
#include "setup/ModeDialogs.h"
#include "setup/OrientateSetupDlg.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int kTitleMultiSet = 26007;
constexpr int kAskUseSetup = 26008;
constexpr int kAzimuthOnlyRow = 23214;
constexpr int kPromptMeasurePoint = 25982;
constexpr int kTitleMove = 26000;
constexpr int kAskMeasureNewStation = 26001;
constexpr int kPromptNewStation = 26002;
constexpr int kAskCarry = 26003;
constexpr int kAskSetUp = 26004;
constexpr int kAskRetryConnect = 26005;
constexpr int kAskSetupOnNew = 26006;

using setupcommon::restoreBar;
using setupcommon::setBar;
using setupcommon::setPrompt;

// The row of the backsight: its point, or the row of an orientation by
// azimuth alone.
QString backsightRow(const CgPoint* backsight)
{
    const QString id = backsight && backsight->hasValue_Name() ? backsight->getName() : QString();
    // A null point, an unset name and an empty name all give the same text, so these cases share
    // one row name.
    return id.isEmpty() ? CLoadStr(kAzimuthOnlyRow) : id;
}

// 1 for yes or OK.
int ask(int title, const char* help, int text, bool yesNo)
{
    CPrompt prompt(CLoadStr(title), nullptr, 4);
    prompt.SetHelpPage(QString::fromLatin1(help));
    return (yesNo ? prompt.AskYesNo(CLoadStr(text)) : prompt.AskOKCancel(CLoadStr(text))) == 1 ? 1 : 0;
}

constexpr const char* kMultiSetHelp = "measurement_mode_muti_set.htm";
constexpr const char* kMoveHelp = "Move_Instrument.htm";

} // namespace

// Steps 0 and 1 prepare the rounds, step 2 files a measured shot, and each goes on to step 3 when
// it succeeds. Step 3 only prompts and returns on OK, so the next shot has to come back in as step
// 2.
void TraverseCtrl::RunMultiSet(int step, const Shot* shot)
{
    // Without a list (a program that makes none) the rounds end at once.
    TraverseModeDialog* list = GetModeDialog(ModeDialogKind::MultiSetList);
    switch (step) {
    case 0: {
        T2* t = driver();
        if (t && t->IsStationOriented() && ask(kTitleMultiSet, kMultiSetHelp, kAskUseSetup, true) == 1) {
            const QString row = backsightRow(m_current.BacksightPoint);
            if (list) {
                // The row has to exist before its observation, because a shot whose name matches
                // no target is dropped. The shot of the current orientation becomes the first
                // backsight reading.
                list->StartMultiSet(row);
                list->AddObservation(row, m_current.BacksightShot);
            }
            m_multiSet = m_current;
            RunMultiSet(3);
            return;
        }
        RunStationSetup(StepOpenMultiSet);
        return;
    }
    case 1: {
        // The rounds are reduced by their own orientation: the prepared
        // set-up is not applied.
        if (m_setupDlg)
            m_setup = m_setupDlg->GetSetup();
        // m_setup is filled from the dialog before this cancel, and the lines below read that
        // copy. Unlike step 0, no backsight shot is entered here.
        RunStationSetup(StepCancel);
        m_multiSet = m_setup.Orientation;
        DrawSetup(&m_multiSet);
        if (list)
            list->StartMultiSet(backsightRow(m_setup.Orientation.BacksightPoint));
        RunMultiSet(3);
        return;
    }
    case 2: {
        setPrompt(QString());
        if (!list || !shot)
            return;
        // The shot goes to whichever target is current when it arrives. With no current target
        // nothing is added and the list does not reopen.
        const QString id = list->GetCurrentTargetName();
        if (id.isEmpty())
            return;
        list->AddObservation(id, *shot);
        RunMultiSet(3);
        return;
    }
    case 3: {
        if (list && list->DoModal() == 1) {
            setBar(3);
            setPrompt(CLoadStr(kPromptMeasurePoint).arg(list->GetCurrentTargetName()));
            return;
        }
        // Reached when there is no list or it closed with anything but OK. Step 1 may have drawn
        // the rounds' orientation, so the current one is drawn again.
        DrawSetup(&m_current);
        restoreBar();
        setPrompt(QString());
        return;
    }
    default: return;
    }
}

void TraverseCtrl::MoveInstrument(int step, const Pnt* newStation)
{
    switch (step) {
    case 0:
        restoreBar();
        setPrompt(QString());
        return;
    case 1:
        setPrompt(QString());
        if (ask(kTitleMove, kMoveHelp, kAskMeasureNewStation, false) == 1) {
            setBar(27);
            setPrompt(CLoadStr(kPromptNewStation));
        }
        return;
    case 2: {
        setPrompt(QString());
        // The second question appears only after OK to the first, and refusing either one leaves
        // the connection untouched.
        if (ask(kTitleMove, kMoveHelp, kAskCarry, false) != 1 || ask(kTitleMove, kMoveHelp, kAskSetUp, false) != 1)
            return;
        T2* t = driver();
        if (!t)
            return;
        for (;;) {
            // Disconnect comes before every attempt, the first included, so a retry repeats the
            // whole cycle.
            t->Disconnect();
            if (t->Connect() == 1)
                break;
            // The orientation stays as it was when the user gives up.
            if (ask(kTitleMove, kMoveHelp, kAskRetryConnect, true) != 1)
                return;
        }
        if (ask(kTitleMove, kMoveHelp, kAskSetupOnNew, false) != 1 || !newStation)
            return;
        CSvPnts* points = traverseHost().pointStore ? traverseHost().pointStore() : nullptr;
        // The set-up is given the stored CgPoint, not the measured Pnt, so the point must already
        // be in the store under its id text. If it is not, the flow ends here with the instrument
        // reconnected.
        CgPoint* station = points ? points->FindPoint(newStation->GetIdTxt()) : nullptr;
        if (!station)
            return;
        RunStationSetup(StepOpen, nullptr, nullptr, station, m_current.StationPoint);
        return;
    }
    default: return;
    }
}
