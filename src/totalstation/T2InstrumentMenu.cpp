// The instrument menu: what the connected model can do, from its capability
// queries, and the chosen entry's work. The pages and dialogs of other
// subsystems come through t2Services().
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"

#include <algorithm>

#include "menus/Menu1Dlg.h"
#include "platform/mfc/Dialog.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/BasicMeasure.h"
#include "ui/dialogs/TextDlg.h"

namespace {

// The one model code for which showInstrumentInformation also asks the feature queries; the last
// three information texts are then replaced by their answers.
constexpr std::uint32_t kFeatureModel = 0x10040;

QString text(int id)
{
    return CLoadStr(id);
}

// Entries that talk to the instrument; a link lost while the menu was open
// takes them to the instrument choice instead.
bool needsLink(int id)
{
    switch (id) {
    case T2::MenuSetAngle: case T2::MenuAtrOff: case T2::MenuAtrOn: case T2::MenuLaserOff: case T2::MenuLaserOn:
    case T2::MenuGuideLightOff: case T2::MenuGuideLightOn: case T2::MenuJoystick: case T2::MenuInformation:
    case T2::MenuLevel: case T2::MenuSettings: case T2::MenuBasicMeasure:
        return true;
    // Map following, EDM, search, auto-location, disconnecting and the GNSS switch are started
    // even when the link has gone in the meantime.
    default:
        return false;
    }
}

// Entries whose work holds the map's redraws until it is done.
bool holdsRedraws(int id)
{
    switch (id) {
    case T2::MenuSetAngle: case T2::MenuSearch: case T2::MenuJoystick: case T2::MenuInformation:
    case T2::MenuLevel: case T2::MenuEdm: case T2::MenuSettings:
        return true;
    default:
        return false;
    }
}

// A feature's label and its answer.
QString featureLine(int label, int yes)
{
    // Any non-zero answer counts as yes.
    return text(label) + u' ' + text(yes ? 15003 : 15002);
}

} // namespace

// Lines the values up by padding after each colon to the furthest colon. With "Model: A" (colon at
// 5) and "Serial no: 7" (colon at 9), the first text gets four spaces after its colon, so both
// values start at column 11. Empty texts take no line, and an empty or all-empty list gives an
// empty string, which showInstrumentInformation relies on.
QString T2::JoinInformationTexts(const QStringList& texts)
{
    // Stays -1 when no text holds a colon; the padding below is then skipped for all of them.
    int column = -1;
    for (const QString& t : texts)
        if (!t.isEmpty())
            column = std::max(column, int(t.indexOf(u':')));
    QStringList shown;
    // Taken by value, because the padding changes the text and the caller's list must stay as it
    // is.
    for (QString t : texts) {
        if (t.isEmpty())
            continue;
        const int colon = int(t.indexOf(u':'));
        if (colon >= 0 && colon < column)
            t.insert(colon + 1, QString(column - colon, u' '));
        shown.append(t);
    }
    return shown.join(QStringLiteral("\r\n"));
}

// Builds the menu from what the model can do now, runs it, and hands the chosen id to
// runInstrumentMenuItem. Without a connection the instrument choice opens in its place.
void T2::RunInstrumentMenu(CWnd* parent)
{
    if (!IsConnected()) {
        Disconnect(nullptr);
        t2Services().RunInstrumentChoice(parent);
        return;
    }
    const int type = GetInstrumentType();
    CMenu1Dlg menu(parent);
    menu.SetTitle(text(25677));
    menu.SetHelpPage(QStringLiteral("Instrument_Settings.htm"));
    menu.SetTwoColumnOrder(1);
    const bool connected = true;
    // Adds one entry that offers the opposite of the present state: when `on` is non-zero, both
    // the text and the id are those for switching off. The id carries the wanted state, so the
    // work done later does not ask for the state again.
    const auto toggle = [&](bool offered, int on, int onText, int offText, int onId, int offId, int bitmap) {
        if (offered)
            menu.AddItem(text(on ? onText : offText), on ? onId : offId, bitmap);
    };
    toggle(connected && HasGuideLight(), GetGuideLightOn(), 25678, 25679, MenuGuideLightOff, MenuGuideLightOn, 445);
    toggle(connected && HasLaserPointer(), GetLaserPointer(), 25680, 25682, MenuLaserOff, MenuLaserOn, 453);
    toggle(connected && HasAtr(), GetAtrOn(), 25684, 25685, MenuAtrOff, MenuAtrOn, 447);
    toggle(connected && HasTrackingMeasure(), GetTrackMapOn(), 25686, 25688, MenuMapFollowOff, MenuMapFollowOn, 402);
    // Type 256 gets neither the level entry nor the EDM entry further down.
    if (connected && HasTiltRead() && type != 256)
        menu.AddItem(text(25689), MenuLevel, 2858);
    if (connected && type == 2 && (HasTrackingMeasure() || HasAngleMeasure()))
        menu.AddItem(text(16209), MenuBasicMeasure, 3457);
    if (connected && CanTurn())
        menu.AddItem(text(25687), MenuSetAngle, 2996);
    // One copy of the record serves both the joystick and the settings entry.
    const T2ModelRecord model = GetModelRecord();
    if (connected && IsModelChosen() && model.SettingsFlag == 1)
        menu.AddItem(text(25690), MenuJoystick, 446);
    if (connected && HasStatusQuery())
        menu.AddItem(text(25691), MenuInformation, 2741);
    if (connected && type != 256)
        menu.AddItem(text(35004), MenuEdm, 2999);
    if (connected && CanSearch())
        menu.AddItem(text(35006), MenuSearch, 2995);
    if (connected && model.ReadSettingsAtConnect == 1)
        menu.AddItem(text(25683), MenuSettings, 2994);
    // Offered only when the answer is yes for 0 and no for 1; the text and the bitmap follow the
    // present layout mode.
    if (CanAutoLocate(0) && !CanAutoLocate(1)) {
        const bool on = IsLaserLayoutMode();
        menu.AddItem(QString::fromLatin1(on ? "Disable Auto-Location" : "Enable Auto-Location"), MenuAutoLayout,
                     on ? 3379 : 3378);
    }
    // Flag 0 offers disconnecting; flag 1 offers the GNSS switch, and only with the second flag
    // set. Any other value adds neither entry.
    const int onboard = t2Services().OnboardFlag();
    if (onboard == 0)
        menu.AddItem(text(25694), MenuDisconnect, 2997);
    if (onboard == 1 && t2Services().SecondOnboardFlag() == 1)
        menu.AddItem(QStringLiteral("Switch to GNSS"), MenuSwitchToGnss, 2997);

    if (menu.RunMenu(0) != CMenu1Dlg::ResultChosen)
        return;
    const int id = menu.GetChosenId();
    if (needsLink(id) && !IsConnected()) {
        // The link went while the menu was open.
        Disconnect(nullptr);
        t2Services().RunInstrumentChoice(parent);
        return;
    }
    // The lambda refers to this function's locals, so it has to be run before WithMapRedrawsHeld
    // returns and must not be kept for later.
    if (holdsRedraws(id))
        t2Services().WithMapRedrawsHeld([&] { runInstrumentMenuItem(id, parent); });
    else
        runInstrumentMenuItem(id, parent);
}

void T2::runInstrumentMenuItem(int id, CWnd* parent)
{
    // Shows the progress window around the work and hands it on, so that the setter can report its
    // steps there. The work must not hide the window itself.
    const auto withProgress = [this](auto work) {
        CProgressWnd* progress = ShowProgress(0, 4, text(15812), text(27613));
        work(progress);
        HideProgress();
    };
    const auto disconnectWithProgress = [this] {
        CProgressWnd* progress = ShowProgress(0, 4, text(15833), text(27613));
        Disconnect(progress);
        HideProgress();
    };
    switch (id) {
    case MenuGuideLightOff:
    case MenuGuideLightOn:
        // Both ids of a pair share one case, and the id gives the value to set: 1 for the "on"
        // entry, 0 for the "off" entry. The laser and ATR cases work the same way.
        withProgress([&](CProgressWnd* p) { SetGuideLight(id == MenuGuideLightOn ? 1 : 0, p); });
        break;
    case MenuLaserOff:
    case MenuLaserOn:
        withProgress([&](CProgressWnd* p) { SetLaserPointer(id == MenuLaserOn ? 1 : 0, p); });
        break;
    case MenuAtrOff:
    case MenuAtrOn:
        withProgress([&](CProgressWnd* p) { SetAtrMode(id == MenuAtrOn ? 1 : 0, p); });
        break;
    case MenuMapFollowOff:
    case MenuMapFollowOn:
        SetTrackMapOn(id == MenuMapFollowOn ? 1 : 0);
        break;
    case MenuLevel:
        t2Services().RunLevelDialog(parent);
        break;
    case MenuBasicMeasure:
        GetBasicMeasure()->Run();
        break;
    case MenuSetAngle:
        t2Services().RunInstrumentDialog(MenuSetAngle, parent);
        break;
    case MenuJoystick:
        // The guide light shows the rod person where the instrument points
        // while it is turned by hand.
        SetGuideLight(1, nullptr);
        t2Services().RunInstrumentDialog(MenuJoystick, parent);
        SetGuideLight(0, nullptr);
        break;
    case MenuInformation:
        showInstrumentInformation(parent);
        break;
    case MenuEdm:
    case MenuSearch:
        // The two entries differ only in the page they open. The profile is synchronised before
        // the settings are saved, so that what the synchronising changes is in place by then.
        t2Services().RunConfigurationPage(id == MenuEdm ? ConfigEdm : ConfigSearch, parent);
        SyncProfileWithList(0);
        t2Services().SaveSettings();
        break;
    case MenuSettings:
        // The page is made on first use and kept for later calls. The factory is optional: without
        // it no page exists and the entry does nothing.
        if (!m_settingsPage && t2Services().makeSettingsPage)
            m_settingsPage = t2Services().makeSettingsPage();
        if (m_settingsPage)
            m_settingsPage->DoModal();
        break;
    case MenuAutoLayout:
        // The instrument-mounted builds have no laser layout to switch.
        if (t2Services().OnboardFlag() != 1)
            SetLaserLayoutMode(IsLaserLayoutMode() ? 0 : 1);
        t2Services().RefreshInstrumentBar();
        break;
    case MenuDisconnect:
        disconnectWithProgress();
        t2Services().RefreshInstrumentBar();
        t2Services().DrawStationSetup();
        break;
    case MenuSwitchToGnss:
        // The link is closed while the old instrument type is still set; the type changes next, so
        // the instrument choice already opens with the new one.
        disconnectWithProgress();
        t2Services().SetInstrumentType(4);
        t2Services().RunInstrumentChoice(parent);
        break;
    default:
        break;
    }
}

// Reads up to eight texts from the instrument and shows them as aligned lines, or a single message
// when nothing came back.
void T2::showInstrumentInformation(CWnd* parent)
{
    CProgressWnd* progress = ShowProgress(0, 4, text(15812), text(15813));
    QStringList texts;
    // All eight entries must exist before the call below takes their addresses, and the list must
    // not grow while those pointers are in use.
    for (int i = 0; i < 8; ++i)
        texts.append(QString());
    const int read = ReadInstrumentInfo(&texts[0], &texts[1], &texts[2], &texts[3], &texts[4], &texts[5], &texts[6],
                                        &texts[7]);
    // The features are asked for only after a successful read, and their lines overwrite whatever
    // the read put into the last three places.
    if (read == 1 && GetModelRecord().ModelCode == kFeatureModel) {
        int f1 = 0, f2 = 0, f3 = 0;
        QueryInstrumentFeatures(&f1, &f2, &f3, progress);
        texts[5] = featureLine(15976, f1);
        texts[6] = featureLine(15977, f2);
        texts[7] = featureLine(16121, f3);
    }
    // A failed read gives an empty string here, so failure and an empty answer end in the same
    // message.
    QString shown = read == 1 ? JoinInformationTexts(texts) : QString();
    // An answer without a single text says no more than no answer.
    if (shown.isEmpty())
        shown = text(15638);
    // Hidden only after the feature queries, which still use the window, and before the dialog
    // opens.
    HideProgress();
    CTextDlg dialog(parent);
    dialog.ShowText(text(25691), shown, 0, QString());
}
