// The transformation's entry points that open windows: the two modeless
// pair dialogs, the parameter dialog, the localization-file import, the
// GNSS point adjustment and the GNSS reference-point command.

#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "coordsys/dialogs/TransformControlDlg.h"
#include "coordsys/dialogs/TransformControlRTSDlg.h"
#include "coordsys/dialogs/TransformDlgServices.h"
#include "coordsys/dialogs/TransformSettingsDlg.h"
#include "job/TDSRaw.h"
#include "menus/Menu1Dlg.h"
#include "menus/MenuApp.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/Prompt.h"

namespace {

// Runs the transformation's windowed commands on CTransform itself, reaching the rest of the
// program through two service tables whose empty members are skipped. The two modeless dialogs are
// created on first show, kept in ControlDlg and RtsMatchDlg, and destroyed by the matching Close
// method or by the release hook set when one is created. The import replaces the settings, then
// recomputes, publishes, saves and records them. The reference-point command gets a job point from
// one of three sources, and each path ends in LocalizeOnMeasuredPosition, which pairs that point
// with MeasuredPosition.
constexpr int kImage = 594, kImageDisabled = 628;
constexpr int TextAdjustAsk = 23033, TextAdjustNote = 23034;
constexpr int TextImportTitle = 35609, TextImportAsk = 35610, TextImportUnreadable = 35650,
              TextSaveFailed = 35651;
constexpr int TextReferenceTitle = 16571, TextReferenceNew = 16572, TextReferenceExisting = 16573,
              TextReferenceAsk = 16575, TextReferenceMap = 16576, TextReferenceDone = 16577,
              TextReferenceNoGrid = 35652;
const QString kReferenceHelp = QStringLiteral("measurement-mode-gps-reference-point.htm");

// The cast is unchecked, so ControlDlg may hold only null or a CTransformControlDlg; matchDlg
// relies on the same rule for RtsMatchDlg.
CTransformControlDlg* controlDlg(const CTransform& t)
{
    return static_cast<CTransformControlDlg*>(t.ControlDlg);
}

CTransformControlRTSDlg* matchDlg(const CTransform& t)
{
    return static_cast<CTransformControlRTSDlg*>(t.RtsMatchDlg);
}

// Installed as CTransform::ReleaseDialogs when either dialog is created. Deleting null is
// harmless, so it works with one, both or neither present, and clearing the pointers lets a later
// show create new dialogs.
void releaseDialogs(CTransform& t)
{
    delete controlDlg(t);
    delete matchDlg(t);
    t.ControlDlg = nullptr;
    t.RtsMatchDlg = nullptr;
}

CTDSRaw* rawFile()
{
    const auto& f = transformServices().rawFile;
    return f ? f() : nullptr;
}

CMenuApp* menuApp()
{
    const auto& f = transformDlgServices().menuApp;
    return f ? f() : nullptr;
}

void notice(const QString& title, const QString& text, const QString& help = QString())
{
    CPrompt prompt(title, nullptr, 4, 0);
    if (!help.isEmpty())
        prompt.SetHelpPage(help);
    prompt.ShowNotice(text, QString(), QString(), kImage, kImageDisabled);
}

CTransformControlDlg* makeControlDlg(CTransform& t)
{
    // An existing dialog is reused, so at most one hangs on the transformation at a time.
    if (!t.ControlDlg) {
        t.ControlDlg = new CTransformControlDlg;
        CTransform::ReleaseDialogs = &releaseDialogs;
    }
    return controlDlg(t);
}

} // namespace

void CTransform::ShowControlDlg()
{
    CTransformControlDlg* dlg = makeControlDlg(*this);
    dlg->ShowModeless(1);
    dlg->LoadTransform(this);
}

void CTransform::CloseControlDlg()
{
    if (CTransformControlDlg* dlg = controlDlg(*this)) {
        // The window goes first, then the object; the pointer is cleared so that the next show
        // builds a new dialog.
        dlg->DestroyModeless();
        delete dlg;
        ControlDlg = nullptr;
    }
    // The transformation page holds the menu while the dialog is open.
    CMenuApp* menu = menuApp();
    // This runs even if no dialog existed, so a held menu is resumed either way; a menu that is
    // not held is left alone.
    if (menu && menu->IsHeld()) {
        menu->SetHeld(0);
        menu->Show();
    }
}

void CTransform::ShowControlDlgForMeasure(double latitude, double longitude, double height)
{
    // Must be read before makeControlDlg, which fills ControlDlg and would make this false every
    // time.
    const bool created = ControlDlg == nullptr;
    CTransformControlDlg* dlg = makeControlDlg(*this);
    // Only a transformation with no method yet is switched to method 2 with a calculated
    // similarity; a method already chosen stays. It is published before the dialog loads it.
    if (Method == 0) {
        Method = 2;
        Similarity.Calculate = 1;
        Publish();
    }
    dlg->ShowModeless(1);
    // A new dialog receives the transformation together with the measurement; one that already
    // existed gets null and the measurement alone.
    dlg->LoadMeasurement(created ? this : nullptr, latitude, longitude, height);
}

void CTransform::ShowRTSMatchDlg(std::uintptr_t pointsGrid)
{
    if (!RtsMatchDlg) {
        RtsMatchDlg = new CTransformControlRTSDlg;
        ReleaseDialogs = &releaseDialogs;
    }
    CTransformControlRTSDlg* dlg = matchDlg(*this);
    // Remembered for CloseRTSMatchDlg: nonzero returns to the points database, 0 to the menu.
    RtsReturnToPoints = pointsGrid;
    dlg->ShowModeless(1);
    // Without a window nothing is loaded; the object stays in RtsMatchDlg and the next call tries
    // it again.
    if (!dlg->IsCreated())
        return;
    dlg->LoadTransform(this, reinterpret_cast<CGridCtrl*>(pointsGrid));
}

void CTransform::CloseRTSMatchDlg()
{
    CTransformControlRTSDlg* dlg = matchDlg(*this);
    if (!dlg)
        return;
    dlg->DestroyModeless();
    delete dlg;
    RtsMatchDlg = nullptr;
    // Chosen from RtsReturnToPoints before it is reset below. With no dialog the method has
    // already returned, so no command is sent.
    if (const auto& command = transformDlgServices().frameCommand)
        command(RtsReturnToPoints != 0 ? 1573u : CMenuApp::CommandShowMenu);
    RtsReturnToPoints = 0;
}

void CTransform::AdjustGNSSPoints()
{
    if (CPrompt(QStringLiteral("Adjust GNSS Points"), nullptr, 4, 0).AskYesNo(CLoadStr(TextAdjustAsk), 1) != 1)
        return;
    const auto& services = transformDlgServices();
    // Without a raw file the note and both replays are skipped, but the set-up is still cleared
    // and the figures redrawn. The transformation replay runs before the overwrite replay.
    if (CTDSRaw* raw = rawFile()) {
        raw->WriteNote(CLoadStr(TextAdjustNote));
        raw->ProcessRawFile(RawReplayTransformation, QString(), 1);
        raw->ProcessRawFile(RawReplayOverwrite, QString(), 1);
    }
    if (services.clearStationSetup)
        services.clearStationSetup(0);
    if (services.redrawFigures)
        services.redrawFigures();
}

// Returns 0 when the user declines or cancels, 1 when the file is loaded and saved, and -1 when it
// cannot be read or the save fails.
int CTransform::ImportLocFile()
{
    const QString title = CLoadStr(TextImportTitle);
    if (CPrompt(title, nullptr, 4, 0).AskYesNo(CLoadStr(TextImportAsk), 1) != 1)
        return 0;
    CFileBrowse chooser;
    chooser.SetTitle(title);
    chooser.SetFlags(2);
    chooser.SetFilter(QStringLiteral("*.loc"), QStringLiteral("Localization Files(*.loc)|*.loc||"));
    if (const auto& folder = transformDlgServices().dataFolder)
        chooser.SetFolder(folder());
    if (chooser.DoModal() != 1)
        return 0;
    QString error;
    // A file that cannot be read changes nothing: no recompute, save or record.
    // A file of the other program alone is saved while it is read; this
    // import saves again below and tells a failure once, with its title.
    m_saveToldByCaller = true;
    const int loaded = LoadSettings(chooser.GetPathName(), &error);
    // Reset before the result is tested, so the early return cannot leave it set.
    m_saveToldByCaller = false;
    if (loaded < 0) {
        notice(title, CLoadStr(TextImportUnreadable).replace(QLatin1String("%s"), error));
        return -1;
    }
    Recompute(1);
    Publish();
    int result = 1;
    if (!SaveSettings(QString(), &error)) {
        notice(title, CLoadStr(TextSaveFailed).replace(QLatin1String("%s"), error));
        result = -1;
    }
    // Written after a failed save too, because the loaded transformation is already published by
    // then.
    WriteRawRecord();
    return result;
}

void CTransform::ShowSettingsDlg()
{
    CTransformSettingsDlg dlg;
    dlg.Run(this);
}

void CTransform::LocalizeOnMeasuredPosition(const QString& id, const QString& desc, double north, double east,
                                            double elev)
{
    // LocalizeOnePoint takes easting before northing, the reverse of this method's parameters:
    // north 5000, east 2000 is passed as 2000, 5000.
    const int r = LocalizeOnePoint(id, desc, east, north, elev, MeasuredPosition[0], MeasuredPosition[1],
                                   MeasuredPosition[2], 1, 1);
    // A refused save has been told already; it is no "done".
    if (r != -2)
        notice(CLoadStr(TextReferenceTitle), CLoadStr(r < 0 ? TextReferenceNoGrid : TextReferenceDone), kReferenceHelp);
}

void CTransform::RunReferencePointCommand()
{
    const QString title = CLoadStr(TextReferenceTitle);
    {
        CPrompt prompt(title, nullptr, 4, 0);
        prompt.SetHelpPage(kReferenceHelp);
        if (prompt.AskOKCancel(CLoadStr(TextReferenceAsk)) != IDOK)
            return;
    }
    CMenu1Dlg menu;
    menu.SetTitle(title);
    menu.SetHelpPage(kReferenceHelp);
    menu.AddItem(CLoadStr(TextReferenceNew), 0, 0);
    menu.AddItem(CLoadStr(TextReferenceExisting), 1, 0);
    menu.AddItem(CLoadStr(TextReferenceMap), 2, 0);
    if (menu.RunMenu(0) != CMenu1Dlg::ResultChosen)
        return;
    const auto& services = transformDlgServices();
    std::optional<TransformDlgPoint> point;
    // The ids are those given to AddItem above, so the two lists must change together.
    switch (menu.GetChosenId()) {
    case 0:
        if (services.storeNewPoint)
            point = services.storeNewPoint(title);
        break;
    case 1:
        if (services.pickJobPoint)
            point = services.pickJobPoint();
        break;
    case 2:
        if (services.selectPointOnMap)
            services.selectPointOnMap(CLoadStr(TextReferenceMap), [this](int code, const TransformDlgPoint* p) {
                OnReferencePointPicked(code, p ? &p->name : nullptr, p ? &p->description : nullptr,
                                       p ? p->north : 0, p ? p->east : 0, p ? p->elev : 0);
            });
        // The map choice arrives later through the callback, so there is no point to use here yet.
        return;
    default: return;
    }
    // Stays empty when the user cancels or the service is not set; the command then ends silently.
    if (point)
        LocalizeOnMeasuredPosition(point->name, point->description, point->north, point->east, point->elev);
}

void CTransform::OnReferencePointPicked(int code, const QString* id, const QString* desc, double north, double east,
                                        double elev)
{
    // The chooser has already left its pick mode when it calls back.
    if (code == CTransformControlDlg::PointChosen && id)
        LocalizeOnMeasuredPosition(*id, desc ? *desc : QString(), north, east, elev);
}
