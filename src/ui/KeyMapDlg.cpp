/*
 * Turns key presses into program commands and lets the user rebind them in a grid dialog.
 * HandleKey looks a key up in m_active, and RunCommand checks the conditions of the command before
 * the CKeyMapHost does the work; the result tells the caller whether the key was used. The dialog
 * edits keys in m_working, a copy of m_active, which OnOK writes back before it has the host save.
 * While a new key is awaited, m_captureRow holds the position of its entry, otherwise -1. Saved
 * settings are laid over the keys already in m_active.
 */
#include "ui/KeyMapDlg.h"

#include <QPainter>
#include <cmath>
#include <QWidget>

#include "tools/IniConfig.h"
#include "tools/base/QVBaseApp.h"
#include "ui/KeyMapHost.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

const QString kGroup = QStringLiteral("SHORTCUTS");

// One built-in binding. kDefaults needs exactly FilledCount rows: one too many does not compile,
// and a missing one becomes a zero row with a null keyName.
struct DefaultRow
{
    int command;
    // Also the item name in the settings file, so renaming it makes ReadSettings miss the key a
    // user has saved.
    const char* keyName;
    int text;
    // 0 leaves the command without a key. Many rows may share 0, because HandleKey turns key 0
    // away before the search.
    int key;
};

// The table in its order: the order decides which of two entries with the
// same key runs, and the settings file lists the entries so.
constexpr DefaultRow kDefaults[CKeyMapDlg::FilledCount] = {
    {1, "MeasPnt", 22604, 0x0D},    {2, "Sideshot(Auto)", 22608, 'I'}, {3, "Sideshot", 22610, 'J'},
    {4, "TempObs", 22612, 'K'},     {5, "DistOffset", 22614, 'E'},     {6, "HorzAngOffset", 22616, 'A'},
    {7, "MultiSet", 22618, 'M'},    {8, "Resection", 22620, 'R'},      {10, "OccupyPnt", 22624, 'O'},
    {11, "ChkBacksight", 22626, 'N'}, {12, "ChkPnt", 22628, 'Q'},      {13, "StakePnt", 22630, 'S'},
    {14, "StakeList", 22632, 'Z'},  {15, "Inverse", 22634, 'B'},       {16, "TravInter", 22636, 'C'},
    {17, "StnOffset", 22638, 'Y'},  {18, "Calculator", 22640, 'F'},    {19, "AutomapLib", 22642, 'D'},
    {20, "FigureList", 22644, 'L'}, {22, "StorePnt", 22648, 'W'},      {23, "DeletePnt", 22650, 0},
    {24, "CoordDB", 22652, 'P'},    {25, "AddComment", 22654, 'X'},    {26, "RawFileView", 22656, 'U'},
    {27, "COGOHistory", 22658, 'V'}, {28, "MenuHome", 28500, 'H'},     {42, "MapLayers", 28519, 0x08},
    {29, "SIP", 28502, 0},          {50, "TargetMgr", 35592, 'T'},     {30, "Target1", 28504, '1'},
    {31, "Target2", 28506, '2'},    {32, "Target3", 28508, 0},         {33, "Target4", 28510, 0},
    {34, "Target5", 28512, 0},      {35, "Target6", 28514, 0},         {36, "Target7", 28516, 0},
    {37, "Target8", 28518, 0},      {38, "Target9", 28526, 0},         {39, "Target10", 28527, 0},
    {40, "Target11", 28528, 0},     {41, "Target12", 28529, 0},        {43, "PrismSrch", 28520, 0},
    {48, "PrismTrk", 28521, 0},     {44, "PrismATR", 28522, 0},        {45, "Laser", 28523, 0},
    {46, "EGL", 28524, 0},          {47, "Joystick", 28525, 0},        {49, "Level", 22625, 0},
    {51, "Positive", 35593, 0},     {52, "Negative", 35594, 0},        {53, "MeasMode", 35595, 0},
    {54, "EleBubble", 26529, 0},
};

// Texts of the dialog.
constexpr int TextTitle = 22548;
constexpr int TextAssignTip = 22549;
constexpr int TextUserButton = 22550;
constexpr int TextDisable = 22551;
constexpr int TextDefaults = 22552;
constexpr int TextClearTip = 22554;
constexpr int TextAssignLandscape = 22555;
constexpr int TextClearLandscape = 22556;
constexpr int TextAssignPortrait = 22557;
constexpr int TextClearPortrait = 22558;
constexpr int TextCommandHeader = 22559;
constexpr int TextKeyHeader = 22560;
constexpr int TextNoTarget = 22561;
constexpr int TextTarget = 22562;
constexpr int TextDefaultsQuestion = 22563;
constexpr int TextPressKey = 22564;
constexpr int TextNoKey = 22566;
constexpr int TextDuplicate = 22602;
constexpr int TextTargetProgressTitle = 15834;
constexpr int TextTargetProgress = 27613;
constexpr int ImageList = 430;
constexpr int ImageListHd = 3173;

// The target commands must stay consecutive: the target number is the command minus kFirstTarget,
// so 30 gives 0 and 41 gives 11.
constexpr int kFirstTarget = 30;
constexpr int kLastTarget = 41;

// Compares whole values, not bits. A type that is neither here nor in IsGnssKind counts as no
// known instrument, yet commands such as 18 still run with it.
bool IsTotalStationKind(int type)
{
    return type == 2 || type == 3 || type == 256;
}

bool IsGnssKind(int type)
{
    return type == 4 || type == 16 || type == 32;
}

} // namespace

CKeyMapDlg::CKeyMapDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent)
{
    // The defaults are in force from construction, so HandleKey works even before ReadSettings has
    // run.
    m_active = GetDefaultShortcuts();
    m_working = m_active;
    // Row 0 is the header, so a double click there starts nothing; on an entry it does the same as
    // the assign button.
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (nm && nm->hdr.code == NM_DBLCLK && nm->iRow >= 1)
            OnAssignKey();
        return 0;
    });
}

CKeyMapDlg::~CKeyMapDlg()
{
    if (m_captureRow >= 0)
        EndCapture();
}

// ---------------------------------------------------------------------------
// The map

const CKeyMapDlg::ShortcutTable& CKeyMapDlg::GetDefaultShortcuts()
{
    // Built once, on the first call, so the descriptions keep the language that was loaded at that
    // moment.
    static const ShortcutTable table = [] {
        ShortcutTable t{};
        for (int i = 0; i < FilledCount; ++i) {
            const DefaultRow& r = kDefaults[i];
            t[i] = ShortcutEntry{r.command, CLoadStr(r.text), QString::fromLatin1(r.keyName), r.key};
        }
        return t;
    }();
    return table;
}

void CKeyMapDlg::ResetShortcuts()
{
    // Only the table goes back to its defaults; the user button and the disabled flag stay as they
    // are.
    m_active = GetDefaultShortcuts();
}

// Changes m_active directly, past the dialog's working copy, and does not look for another command
// on the same key. An unknown command changes nothing.
void CKeyMapDlg::SetCommandKey(int command, int key)
{
    for (ShortcutEntry& e : m_active) {
        if (e.command == command) {
            e.keyCode = key;
            return;
        }
    }
}

int CKeyMapDlg::KeyOf(int command) const
{
    for (const ShortcutEntry& e : m_active)
        if (e.command == command)
            return e.keyCode;
    // 0 therefore means either that the command has no key or that the table has no such command.
    return 0;
}

int CKeyMapDlg::HandleKey(unsigned key, int frameMode)
{
    // Enter (0x0D) gets through even while shortcuts are disabled and runs whatever it is bound
    // to. Key 0 must stop here, since it would match the entries that have no key.
    if ((m_disabled || key == 0) && key != 0x0D)
        return 0;
    int command = 0;
    // Counting down lets the earliest entry overwrite later ones: with 'I' on both Sideshot(Auto)
    // and Target11, Sideshot(Auto) runs. No match leaves command 0, for which RunCommand returns
    // 0.
    for (int i = FilledCount - 1; i >= 0; --i)
        if (m_active[i].keyCode == int(key))
            command = m_active[i].command;
    return RunCommand(command, int(key), frameMode);
}

// Returns 1 when the key is used up and 0 when it is left to the caller. The modes a command
// accepts differ by group, so each group tests its own conditions before it touches the host.
int CKeyMapDlg::RunCommand(int command, int key, int mode)
{
    CKeyMapHost& host = GetKeyMapHost();
    const int type = host.GetInstrumentType();
    const bool ts = IsTotalStationKind(type);
    const bool gnss = IsGnssKind(type);
    const bool bar = host.HasInstrumentBar() != 0;
    // Without a bar, or with a GNSS instrument, this is false and the bar is not asked at all.
    const bool busy = bar && !gnss && host.BarIsModeLocked() != 0;
    const bool in34 = mode == 3 || mode == 4;
    const bool in347 = in34 || mode == 7;
    // Set-up and bar commands need a total station that is free for them.
    const bool tsFree = ts && in34 && !busy;

    switch (command) {
    case 1:
        if (!in347 || !bar)
            return 0;
        host.BarSendCommand(gnss ? 2264 : 2587);
        return 1;
    case 2:
    case 3:
    case 4:
        if (!tsFree || !bar)
            return 0;
        // Command 2 sets mode 1, command 3 sets mode 2 and command 4 sets mode 0.
        host.BarSetMode(command == 2 ? 1 : command == 3 ? 2 : 0);
        return 1;
    case 5:
    case 6:
    case 7:
    case 8: {
        if (!tsFree || !bar)
            return 0;
        // Indexed by command - 5, so 5 runs code 7, 6 runs 5, 7 runs 3 and 8 runs 4. A command
        // added to this group needs an element here too.
        static constexpr int codes[] = {7, 5, 3, 4};
        host.BarRunMeasurementMode(codes[command - 5]);
        return 1;
    }
    case 10:
        if (!tsFree)
            return 0;
        host.RunStationSetup();
        return 1;
    case 11:
        if (!tsFree)
            return 0;
        host.TurnToBacksight();
        return 1;
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        // This group asks for neither a total station nor a bar, only for mode 3 or 4 and a bar
        // that is not locked.
        if (!in34 || busy)
            return 0;
        switch (command) {
        case 12: host.StartPickBacksightPoint(); break;
        case 13: host.StakePoint(); break;
        case 14: host.ShowStakeList(); break;
        case 15: host.EnterPickIntoEdit(); break;
        case 16: host.ShowTravIntersect(); break;
        // Stands for 17, the one label of the outer group not named above; a label added there
        // without a case here would also land on this call.
        default: host.ShowOffsetToolbar(); break;
        }
        return 1;
    case 18:
    case 19:
    case 20:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 28:
    case 42:
        if (!in34)
            return 0;
        switch (command) {
        case 18: host.RunCalculator(); break;
        case 19: host.ApplyAutomapLibrary(); break;
        case 20: host.ChooseFigure(); break;
        case 22: host.StorePointsLoop(); break;
        case 23: host.UndoLastPoint(); break;
        case 24: host.ShowPointsDatabase(); break;
        case 25: host.AddRawComment(); break;
        case 26: host.ShowRawFileView(); break;
        case 28: host.GoMenuHome(); break;
        default: host.OpenBackgroundManager(); break;
        }
        return 1;
    case 27: {
        // While a bar takes coordinates and bearings, their characters are typed.
        static const QString typed = QStringLiteral("0123456789.-NnSsEeWw");
        // In modes 8 and 18 a key that types one of these characters is left to the caller. The
        // default 'V' opens the history there, while 'N' bound in its place would not; in modes 3
        // and 4 both do.
        const bool typing = key > 0 && key < 0x100 && typed.contains(QChar(key));
        if (in34 || ((mode == 8 || mode == 18) && !typing)) {
            host.ShowCogoHistory();
            return 1;
        }
        return 0;
    }
    case 43:
        if (!in347 || !bar)
            return 0;
        host.BarSendCommand(1607);
        return 1;
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
        if (!in347 || !bar)
            return 0;
        // The key is used whether or not the instrument can do it.
        if (!host.IsConnected())
            return 1;
        // Each case tests the capability first and only then acts. The switches for 44, 45, 46 and
        // 48 set the opposite of the state the host reports, so pressing the key again turns the
        // function back.
        switch (command) {
        case 44:
            if (host.HasAtr())
                host.SetAtr(host.GetAtrState() ? 0 : 1);
            break;
        case 45:
            if (host.HasLaserPointer())
                host.SetLaserPointer(host.GetLaserPointer() ? 0 : 1);
            break;
        case 46:
            if (host.HasGuideLight())
                host.SetGuideLight(host.GetGuideLightState() ? 0 : 1);
            break;
        case 47:
            if (host.CanUseJoystick())
                host.RunJoystickDlg();
            break;
        case 48:
            if (host.HasTrackingMeasure() && host.IsStationOriented())
                host.SetTrackingMode(host.GetTrackingState() ? 0 : 1);
            break;
        default:
            if (host.HasTiltRead())
                host.RunLevelDlg();
            break;
        }
        return 1;
    case 50:
    case 53:
        // Unlike commands 44 to 49, a missing connection gives 0 here, so the key is not used up.
        if (!in347 || !bar || !host.IsConnected())
            return 0;
        if (command == 50)
            host.RunTargetManager();
        else
            host.BarShowMeasurementModesMenu();
        return 1;
    case 54:
        // Narrower than IsGnssKind: types 16 and 32 are turned away, and the window mode plays no
        // part.
        if (type != 4 || !host.IsReceiverOnline() || !host.ReceiverHasTiltSensor())
            return 0;
        host.RunBubbleDlg();
        return 1;
    default:
        break;
    }

    if (command < kFirstTarget || command > kLastTarget)
        return 0; // no entry, 9, 21, and the dialogs' own keys 29, 51, 52
    // A bar is not required for target keys; RunTargetKey is told whether there is one and copes
    // without it.
    if (!in347 || !ts)
        return 0;
    return RunTargetKey(host, command - kFirstTarget, bar);
}

int CKeyMapDlg::RunTargetKey(CKeyMapHost& host, int n, bool bar)
{
    // Nothing is sent or recorded; the user learns why the key did nothing.
    if (!host.IsConnected()) {
        host.TellNotConnected();
        return 0;
    }
    // n counts from 0 within the current target family, while index is the host's own number for
    // that target. If the family has no such target, the key is still used up.
    const int index = host.FindNthTarget(n, host.GetTargetFamily());
    if (index < 0)
        return 1;
    // Without an instrument bar there is no mode to ask: the foresight it is.
    const bool foresight = !bar || host.BarGetTargetKindForMode() == 1;
    // When the host answers with the index just asked for, the work ends here: no progress window,
    // no sending and no new prism offset.
    if (host.SetCurrentTarget(foresight ? 1 : 0, index) == index)
        return 1;
    CProgressWnd* progress = host.ShowProgress(100, CLoadStr(TextTargetProgressTitle), CLoadStr(TextTargetProgress));
    host.ApplyCurrentTarget(progress);
    // Asked again after the apply instead of reusing the earlier answer, so the offset goes by the
    // mode the bar is in now.
    const bool foresightNow = !bar || host.BarGetTargetKindForMode() == 1;
    double millimetres = 0;
    // The constant arrives in millimetres and is passed on in metres, so 30 becomes 0.03.
    // Backsight is 0 in the target calls but 2 in SetPrismOffset.
    if (host.GetCurrentTargetConstant(foresightNow ? 1 : 0, &millimetres))
        host.SetPrismOffset(millimetres * 0.001, foresightNow ? 1 : 2);
    // Reached with or without a constant, so the progress window does not stay open when the host
    // has none to give.
    host.HideProgress();
    return 1;
}

QString CKeyMapDlg::GetKeyName(int key)
{
    switch (key) {
    case 0: return CLoadStr(TextNoKey);
    case 0x08: return CLoadStr(22570);
    case 0x09: return CLoadStr(22569);
    case 0x0D: return CLoadStr(22567);
    case 0x10: return CLoadStr(22571);
    case 0x11: return CLoadStr(22572);
    case 0x12: return CLoadStr(22573);
    case 0x1B: return CLoadStr(22568);
    case 0x20: return CLoadStr(22574);
    case 0x21: return CLoadStr(22579);
    case 0x22: return CLoadStr(22580);
    case 0x23: return CLoadStr(22575);
    case 0x24: return CLoadStr(22576);
    case 0x25: return CLoadStr(22581);
    case 0x26: return CLoadStr(22582);
    case 0x27: return CLoadStr(22583);
    case 0x28: return CLoadStr(22584);
    case 0x2D: return CLoadStr(22577);
    case 0x2E: return CLoadStr(22578);
    // In these four lines two codes share a name. The grid shows the same text for 193 and 203,
    // yet HandleKey and the duplicate check treat them as different keys.
    case 193: case 203: return CLoadStr(22597);
    case 194: case 204: return CLoadStr(22598);
    case 195: case 205: return CLoadStr(22599);
    case 196: case 206: return CLoadStr(22600);
    case 197: return CLoadStr(22601);
    default: break;
    }
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return QString(QChar(key));
    // F1 to F12 have consecutive texts, so 0x70 takes 22585 and 0x7B takes 22596.
    if (key >= 0x70 && key <= 0x7B)
        return CLoadStr(22585 + (key - 0x70));
    // Codes without a name stay distinguishable by their number, for example 0xBA.
    return QString::asprintf("0x%X", unsigned(key));
}

// ---------------------------------------------------------------------------
// Settings

bool CKeyMapDlg::ParseKeyValue(const QString& text, int* code)
{
    const QString t = text.trimmed();
    // Asks for the prefix and at least one digit, so an empty text or a bare 0x fails. On failure
    // *code is left untouched.
    if (t.size() < 3 || t[0] != u'0' || (t[1] != u'x' && t[1] != u'X'))
        return false;
    // Leading zeros aside, a key code has at most two digits.
    int value = 0;
    for (int i = 2; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        int digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        value = value * 16 + digit;
        // Tested after each digit, so a long text stops before value can overflow: 0x100 fails on
        // reaching 256, while 0x000D passes as 13.
        if (value > 0xFF)
            return false;
    }
    *code = value;
    return true;
}

QString CKeyMapDlg::FormatKeyValue(int code)
{
    // ParseKeyValue reads this form back: 13 becomes 0x0D. A cleared key is written as 0x00, which
    // keeps its default from coming back at the next read.
    return QString::asprintf("0x%02X", unsigned(code));
}

void CKeyMapDlg::ReadSettings()
{
    const int disabled = config_getItemBoolValue(kGroup, QStringLiteral("ShortcutsDisable"));
    // -1 leaves the present flag alone, and 0 does the same for the user button below.
    if (disabled != -1)
        m_disabled = disabled;
    const int user = config_getItemIntValue(kGroup, QStringLiteral("UserButton"));
    if (user != 0)
        m_userButton = user;
    // Entries whose text does not parse keep the key they have, so m_active must already hold the
    // defaults.
    for (int i = 0; i < GetShortcutCount(); ++i) {
        int code = 0;
        if (ParseKeyValue(config_getItemValue(kGroup, m_active[i].keyName), &code))
            m_active[i].keyCode = code;
    }
}

// Writes m_active, not m_working: edits still open in the dialog are not saved until OnOK has
// copied them over.
void CKeyMapDlg::WriteSettings() const
{
    config_setItemBoolValue(kGroup, QStringLiteral("ShortcutsDisable"), m_disabled);
    config_setItemIntValue(kGroup, QStringLiteral("UserButton"), m_userButton);
    for (int i = 0; i < GetShortcutCount(); ++i)
        config_setItemValue(kGroup, m_active[i].keyName, FormatKeyValue(m_active[i].keyCode));
}

// ---------------------------------------------------------------------------
// The dialog

BOOL CKeyMapDlg::OnInitDialog()
{
    m_captureRow = -1;
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    SetHelpPage(QStringLiteral("Keyboard_Shortcuts.htm"));
    SetMainGrid(&m_grid);
    m_disableBox.Create(this, CRect(), IdDisable, CLoadStr(TextDisable));
    m_disableBox.SetWindowText(CLoadStr(TextDisable));
    m_prompt.Create(this, CRect(), IdPrompt);
    AddControl(IdDisable, &m_disableBox);
    AddControl(IdPrompt, &m_prompt);
    // The box and the prompt are created and added before the base initialises. DoDataExchange has
    // to follow the creation, as it returns at once while the box does not exist.
    CXGDialog::OnInitDialog();
    DoDataExchange(false);

    // Copied afresh at each opening, so edits dropped by an earlier Cancel do not show up again.
    m_working = m_active;
    m_workingUserButton = m_userButton;

    m_assign.Initialize(this, IdAssign, 0, CLoadStr(TextAssignTip));
    m_user.Initialize(this, IdUserButton, 0, CLoadStr(TextUserButton));
    m_defaults.Initialize(this, IdDefaults, 0, CLoadStr(TextDefaults));
    m_clear.Initialize(this, IdClear, 0, CLoadStr(TextClearTip));
    CQVBaseApp* app = DlgBaseApp();
    const bool landscape = !app || app->IsLandscape();
    m_assign.SetWindowText(CLoadStr(landscape ? TextAssignLandscape : TextAssignPortrait));
    m_clear.SetWindowText(CLoadStr(landscape ? TextClearLandscape : TextClearPortrait));
    for (CBtn* b : {&m_assign, &m_user, &m_defaults, &m_clear})
        b->ShowWindow(SW_SHOW);

    m_prompt.ShowWindow(SW_HIDE);
    m_disableBox.ShowWindow(SW_SHOW);
    MakeImageList();
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteAllItems();
    m_grid.SetEditable(FALSE);
    m_grid.SetColumnCount(2);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetImageList(&m_images);
    // Row 0 holds the headers, so entry i sits in row i + 1; the other methods rely on this shift.
    m_grid.SetRowCount(1 + GetShortcutCount());
    m_grid.SetItemText(0, 0, CLoadStr(TextCommandHeader));
    m_grid.SetItemText(0, 1, CLoadStr(TextKeyHeader));
    for (int i = 0; i < GetShortcutCount(); ++i) {
        m_grid.SetItemText(i + 1, 0, RowDescription(i));
        ShowKeyCell(i);
    }
    MarkUserButton();
    m_grid.SetRedraw(TRUE);
    m_grid.ShowWindow(SW_SHOW);
    SelectEntry(0);
    return FALSE;
}

void CKeyMapDlg::MakeImageList()
{
    // A filled list is kept, so opening the dialog again does not add the images twice.
    if (m_images.GetImageCount() > 0)
        return;
    const QImage strip = LoadDlgImage(DlgIsHD() ? ImageListHd : ImageList);
    // The strip's height doubles as the cell width: a strip 16 high and 64 wide holds four square
    // images.
    if (m_images.Create(strip, strip.height(), RGB(255, 255, 255)))
        m_images.ScaleTo(DlgScaleX(16));
    if (m_images.GetImageCount() > UserButtonImage)
        return;
    // A module without the strip still shows which command is the user button.
    const int size = DlgScaleX(16);
    // Blanks take up the lower indices so that the mark, added last, lands exactly on
    // UserButtonImage, the index MarkUserButton uses.
    while (m_images.GetImageCount() < UserButtonImage) {
        QImage blank(size, size, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        m_images.Add(blank);
    }
    QImage mark(size, size, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 90, 160), qMax(1, size / 8)));
    p.setBrush(QColor(255, 200, 40));
    const double r = size / 2.0 - 1;
    QPolygonF star;
    // Ten corners 36 degrees apart, starting at the top, with the radius alternating between r and
    // 0.45 r, make a five-pointed star. At size 16, r is 7 and the inner radius 3.15.
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double k = (i % 2) ? r * 0.45 : r;
        star << QPointF(size / 2.0 + k * std::cos(a), size / 2.0 + k * std::sin(a));
    }
    p.drawPolygon(star);
    p.end();
    m_images.Add(mark);
}

QString CKeyMapDlg::RowDescription(int position) const
{
    const ShortcutEntry& e = m_working[position];
    if (e.command < kFirstTarget || e.command > kLastTarget)
        return e.description;
    CKeyMapHost& host = GetKeyMapHost();
    // Target rows show the name of the target their key would select now, found by the same lookup
    // as in RunTargetKey. A negative index gives the text for no target.
    const int index = host.FindNthTarget(e.command - kFirstTarget, host.GetTargetFamily());
    return CLoadStr(TextTarget) + (index >= 0 ? host.GetTargetName(index) : CLoadStr(TextNoTarget));
}

void CKeyMapDlg::ShowKeyCell(int position)
{
    m_grid.SetItemText(position + 1, 1, GetKeyName(m_working[position].keyCode));
}

void CKeyMapDlg::MarkUserButton()
{
    // Goes through all rows because the old mark has to be taken off as well; -1 means no image.
    for (int i = 0; i < GetShortcutCount(); ++i)
        m_grid.SetItemImage(i + 1, 0, m_working[i].command == m_workingUserButton ? UserButtonImage : -1);
    m_grid.Refresh();
}

void CKeyMapDlg::DoDataExchange(bool save)
{
    if (!m_disableBox.IsCreated())
        return;
    if (save)
        m_disabled = m_disableBox.GetCheck() ? 1 : 0;
    else
        m_disableBox.SetCheck(m_disabled);
}

// Returns the grid row counted from 1, or 0 without a usable selection; callers subtract 1 to get
// the position in m_working.
int CKeyMapDlg::SelectedRow() const
{
    const CCellRange sel = m_grid.GetSelectedRange();
    return (sel.IsValid() && sel.minRow >= 1 && sel.minRow <= GetShortcutCount()) ? sel.minRow : 0;
}

void CKeyMapDlg::SelectEntry(int position)
{
    if (position < 0 || position >= GetShortcutCount()) {
        // A position outside the table clears the selection instead of moving it.
        m_grid.SetSelectedRange(-1, -1, -1, -1);
        return;
    }
    m_grid.SetSelectedRange(position + 1, 0, position + 1, 1);
    m_grid.SetFocusCell(position + 1, 0);
    m_grid.EnsureVisible(position + 1, 0);
}

BOOL CKeyMapDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdAssign: OnAssignKey(); return TRUE;
    case IdClear: OnClearKey(); return TRUE;
    case IdUserButton: OnSetUserButton(); return TRUE;
    case IdDefaults: OnDefaults(); return TRUE;
    case IdDisable: DoDataExchange(true); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CKeyMapDlg::OnAssignKey()
{
    const int row = SelectedRow();
    if (row < 1)
        return;
    // A value of 0 or more makes PreTranslateMessage listen for a key. It is the position in
    // m_working, not the grid row.
    m_captureRow = row - 1;
    m_prompt.SetWindowText(CLoadStr(TextPressKey).arg(m_working[m_captureRow].description));
    m_grid.ShowWindow(SW_HIDE);
    m_disableBox.ShowWindow(SW_HIDE);
    m_prompt.ShowWindow(SW_SHOW);
    if (CBottomButton* ok = GetLeftButton())
        ok->EnableWindow(FALSE);
    // The device keys come to the dialog while it listens for one.
    CDialogHost& host = GetDialogHost();
    host.RegisterHotKeys(0, nullptr);
    host.RegisterHotKeys(1, this);
}

// Undoes what OnAssignKey set up, whether a key came, the user cancelled or the dialog goes away.
// It changes no key itself.
void CKeyMapDlg::EndCapture()
{
    CDialogHost& host = GetDialogHost();
    host.RegisterHotKeys(0, this);
    host.RegisterHotKeys(1, nullptr);
    m_captureRow = -1;
    // The destructor can get here too, when the window may be gone; the hot keys and m_captureRow
    // are dealt with before this test, the controls only after it.
    if (!IsCreated())
        return;
    m_grid.ShowWindow(SW_SHOW);
    m_disableBox.ShowWindow(SW_SHOW);
    m_prompt.ShowWindow(SW_HIDE);
    if (CBottomButton* ok = GetLeftButton())
        ok->EnableWindow(TRUE);
}

BOOL CKeyMapDlg::PreTranslateMessage(MSG* pMsg)
{
    // A key without a code (a national character) cannot be bound: keep listening.
    if (m_captureRow >= 0 && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_HOTKEY) && pMsg->wParam != 0) {
        // Saved first, because EndCapture sets m_captureRow back to -1. Enter and Escape are
        // captured here like other keys and do not reach the base class.
        const int position = m_captureRow;
        EndCapture();
        m_working[position].keyCode = int(pMsg->wParam);
        ShowKeyCell(position);
        WarnDuplicateKey(position + 1);
        return TRUE;
    }
    // Swallows the key press without a code, so the base class does not act on it during the
    // capture.
    if (m_captureRow >= 0 && pMsg->message == WM_KEYDOWN)
        return TRUE;
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CKeyMapDlg::WarnDuplicateKey(int row)
{
    const int position = row - 1;
    if (position < 0 || position >= GetShortcutCount())
        return;
    const int key = m_working[position].keyCode;
    // Entries without a key all hold 0, which is no clash.
    if (key == 0)
        return;
    // Only warns: both entries keep the key, and HandleKey then runs the one that comes first in
    // the table. The search ends at the first match, so there is one notice at most.
    for (int i = 0; i < GetShortcutCount(); ++i) {
        if (i == position || m_working[i].keyCode != key)
            continue;
        CPrompt prompt(GetTitle(), nullptr, 4, 0);
        prompt.ShowNotice(CLoadStr(TextDuplicate).arg(GetKeyName(key)), QString(), QString(), XGDlg::ImageOk,
                          XGDlg::ImageOkDisabled);
        return;
    }
}

void CKeyMapDlg::OnClearKey()
{
    const int row = SelectedRow();
    if (row < 1)
        return;
    m_working[row - 1].keyCode = 0;
    ShowKeyCell(row - 1);
}

void CKeyMapDlg::OnSetUserButton()
{
    const int row = SelectedRow();
    if (row < 1)
        return;
    m_workingUserButton = m_working[row - 1].command;
    MarkUserButton();
}

void CKeyMapDlg::OnDefaults()
{
    CPrompt prompt(GetTitle(), nullptr, 4, 0);
    if (prompt.AskYesNo(CLoadStr(TextDefaultsQuestion), 1) != 1)
        return;
    // Only the working copy is reset, so Cancel still brings the old keys back; the user button is
    // not touched. The descriptions need no refill, since the commands keep their rows.
    m_working = GetDefaultShortcuts();
    for (int i = 0; i < GetShortcutCount(); ++i)
        ShowKeyCell(i);
    m_grid.Refresh();
}

void CKeyMapDlg::OnOK()
{
    if (m_captureRow >= 0)
        EndCapture();
    // The copy has to come before SaveSettings, because WriteSettings takes its values from
    // m_active and m_userButton.
    m_active = m_working;
    m_userButton = m_workingUserButton;
    GetKeyMapHost().SaveSettings();
    CXGDialog::OnOK();
}

void CKeyMapDlg::OnCancel()
{
    if (m_captureRow >= 0) {
        // Cancel ends the listening only; the entry keeps its key.
        EndCapture();
        return;
    }
    CXGDialog::OnCancel();
}

void CKeyMapDlg::OnPaint(CDC& dc)
{
    // Asked before the base paints, so that nothing the base does while painting can change the
    // answer.
    const bool relayout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (relayout) {
        CRect area = GetClientRect();
        LayoutControls(area);
        LayoutKeyMap(area);
    }
}

void CKeyMapDlg::LayoutKeyMap(const CRect& area)
{
    const int h = DlgScaleY(32);
    // The last button takes what the division leaves over: with a width of 320, q is 79, three
    // buttons are 78 wide and the last is 81.
    const int q = (area.Width() - 1) / 4;
    const int top = area.top + 3;
    m_assign.MoveWindow(area.left + 1, top, q - 1, h);
    m_clear.MoveWindow(area.left + q + 1, top, q - 1, h);
    m_user.MoveWindow(area.left + 2 * q + 1, top, q - 1, h);
    m_defaults.MoveWindow(area.left + 3 * q + 1, top, qMax(0, area.Width() - 3 * q - 2), h);

    QSize box(DlgScaleX(150), DlgScaleY(20));
    if (QWidget* w = m_disableBox.GetWidget())
        box = w->sizeHint().expandedTo(QSize(1, 1));
    // The base's free area reaches one scaled pixel into the bottom buttons.
    const int boxTop = area.bottom - DlgScaleY(1) - 1 - box.height();
    m_disableBox.MoveWindow(area.left + 6, boxTop, qMin(box.width(), qMax(0, area.Width() - 12)), box.height());

    const int gridTop = top + h + 2;
    // The grid fills the space between the buttons and the box, which is why boxTop is worked out
    // first; qMax keeps a very small window from giving a negative height.
    m_grid.MoveWindow(area.left + 1, gridTop, qMax(0, area.Width() - 2), qMax(0, boxTop - 1 - gridTop));
    // The key column gets a third of the width but at least 60 scaled pixels; the description
    // column takes the rest less 20 scaled pixels, before both are stretched to fit.
    const int keyWidth = qMax(DlgScaleX(60), (area.Width() - 2) / 3);
    m_grid.SetColumnWidth(1, keyWidth);
    m_grid.SetColumnWidth(0, qMax(0, area.Width() - 2 - keyWidth - DlgScaleX(20)));
    m_grid.ExpandColumnsToFit();

    // Covers the place of the grid and the box, which works because the prompt is shown only while
    // those two are hidden.
    m_prompt.MoveWindow(area.left + 6, gridTop + 5, qMax(0, area.Width() - DlgScaleX(10) - 2),
                        qMax(0, area.bottom - DlgScaleY(10) - 2 - (gridTop + 5)));
}
