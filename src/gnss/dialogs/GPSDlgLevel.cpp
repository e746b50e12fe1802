/*
 * Shows the tilt sensor's live bubble or a settings tree in one dialog, and starts the tilt and
 * compass calibrations. UpdatePage is the hub: it switches between the two pages, decides which
 * buttons the driver's abilities allow, refreshes the calibration date and has Place arrange what
 * is shown. A timer feeds the manager's current data to the level control, while the settings
 * travel from the working profile into tree rows and back through SaveSettings. An external
 * calibration program needs the receiver's port, so the connection is closed before it runs and
 * rebuilt afterwards. If the rebuild fails, m_disconnected makes Driver return null and the dialog
 * ends.
 */
#include "gnss/dialogs/GPSDlgLevel.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTime>
#include <QWidget>
#include <functional>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2ReceiverModel.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2Data.h"
#include "gnss/core/G2WaitCursor.h"
#include "gnss/dialogs/GPSDlgLevelCalib.h"
#include "gnss/dialogs/TreePageItems.h"
#include "platform/win/Process.h"
#include "platform/win/WinBase.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"

using namespace treepage;

namespace {

constexpr std::uint32_t MakeBubbleOnly = 0x100000;
// What the receiver is left sending while its port belongs to the program.
constexpr char kToolOutput[] = "log,gga,ontime,1HZ\r\n";

// The fallback is read as Latin-1 and stands in whenever the string table gives an empty text, so
// a caption never comes out blank.
QString text(int id, const char* fallback)
{
    const QString t = CLoadStr(id);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

// Default for the replaceable runCalibration member. The callers pass type 0 for the tilt sensor
// and 1 for the compass.
int runCalibrationDialog(G2Base* driver, int type, CWnd* parent)
{
    CGPSDlgLevelCalib dialog(driver, parent);
    return dialog.DoModalForType(type);
}

// The file is opened without text mode, so the explicit CR LF reaches the disk unchanged on any
// platform. Old content is truncated, and a file that cannot be opened is skipped without a
// message.
void writeLines(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += l.toLatin1() + "\r\n";
    file.write(bytes);
}

// Asks for not hidden rather than visible: Qt calls a child invisible while its parent is not yet
// on screen, and the layout is already computed during OnInitDialog. A control without a widget
// counts as not shown.
bool IsWindowShown(const CWnd& w)
{
    return w.GetWidget() && !w.GetWidget()->isHidden();
}

} // namespace

// Without an application object the portrait template is used. The three buttons exist from here
// on, so the accessors can dereference them even before the dialog is created.
CGPSDlgLevel::CGPSDlgLevel(G2& manager, CWnd* pParent)
    : CXGDialog(DlgBaseApp() && DlgBaseApp()->IsLandscape() ? TemplateLandscape : TemplatePortrait, pParent),
      runCalibration(runCalibrationDialog), m_manager(manager), m_settings(std::make_unique<CBtn>()),
      m_tilt(std::make_unique<CBtn>()), m_compass(std::make_unique<CBtn>())
{
    m_level.SetManager(&manager);
}

CGPSDlgLevel::~CGPSDlgLevel()
{
    StopBubbleTimer();
}

// The model has to be stored before DoModal, because OnInitDialog runs inside it and UpdatePage
// reads m_model.
int CGPSDlgLevel::DoModalForModel(std::uint32_t model)
{
    m_model = model;
    return DoModal();
}

// Every driver access in the dialog's methods starts here, so setting m_disconnected cuts them all
// off even if the manager still holds a driver. Callers must expect null.
G2Base* CGPSDlgLevel::Driver() const
{
    return m_disconnected ? nullptr : m_manager.GetDriver();
}

// Calls one of the driver's int queries through a member pointer. Without a driver the answer is
// 0, so tests for == 1 fail but tests for == 0 succeed; the declination rows, for instance, are
// then still built.
int CGPSDlgLevel::Ask(int (G2Base::*query)()) const
{
    G2Base* d = Driver();
    return d ? (d->*query)() : 0;
}

// Decides both the first page and whether leaving the settings returns to the bubble. A receiver
// with neither calibration gets the settings page alone.
bool CGPSDlgLevel::OffersCalibration() const
{
    return Ask(&G2Base::SupportsTiltCalibration) == 1 || Ask(&G2Base::SupportsCompassCalibration) == 1;
}

BOOL CGPSDlgLevel::OnInitDialog()
{
    SetTitle(text(TextTitle, "GNSS Electronic Bubble"));
    SetHelpPage(QStringLiteral("Electronic_Bubble.htm"));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    CXGDialog::OnInitDialog();

    m_settings->Initialize(this, IdSettings, 0, QString(), 0, 32, 1);
    m_tilt->Initialize(this, IdCalibrateTilt, 0, QString(), 0, 32, 1);
    m_compass->Initialize(this, IdCalibrateCompass, 0, QString(), 0, 32, 1);
    m_settings->SetWindowText(text(TextSettings, "Settings"));
    m_tilt->SetWindowText(text(TextTiltCalibration, "Tilt Calibration"));
    m_compass->SetWindowText(text(TextCompassCalibration, "Compass Calibration"));
    m_level.Create(this, CRect(), IdLevel);
    m_date.Create(this, CRect(), IdDate);
    if (auto* label = qobject_cast<QLabel*>(m_date.GetWidget()))
        label->setAlignment(Qt::AlignCenter);

    CRect area = GetClientRect();
    area.DeflateRect(20, 20);
    // On failure m_treeMade stays false, which turns UpdatePage and Place into no-ops while the
    // dialog ends.
    if (!m_tree.Create(0, area, this, OT_OPTIONS_SHADEEXPANDCOLUMN | OT_OPTIONS_SHADEROOTITEMS, IdTree)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_treeMade = true;
    m_page = OffersCalibration() ? PageBubble : PageSettings;
    // Must come before UpdatePage, which reads the tilt compensation back from the level control
    // and passes it on again instead of asking the driver.
    m_level.SetTiltSettings(Ask(&G2Base::HasTiltCompensation), m_level.m_checkLimit, m_level.m_tiltLimit, -1);
    {
        G2WaitCursor wait;
        UpdatePage();
    }
    if (m_page == PageBubble)
        StartBubbleTimer();
    return TRUE;
}

// Does nothing if the timer already runs. It is not stopped when the settings page opens, so
// returning to the bubble needs no restart.
void CGPSDlgLevel::StartBubbleTimer()
{
    if (m_timerId == 0)
        m_timerId = StartTimer(BubbleTimerId, BubbleMs);
}

// Can be called repeatedly, as OnCancel and the destructor both do. The id is cleared even when
// the window is gone and there is no timer left to kill.
void CGPSDlgLevel::StopBubbleTimer()
{
    if (m_timerId != 0) {
        if (IsCreated())
            KillTimer(m_timerId);
        m_timerId = 0;
    }
}

void CGPSDlgLevel::OnTimer(UINT id)
{
    // Zero means no timer is running, so it must not match a stopped m_timerId. The base still
    // gets each tick for its own timers.
    if (id != 0 && id == m_timerId) {
        G2Data data;
        // When no current data is available the level keeps its last reading.
        if (!m_disconnected && m_manager.GetCurrentData(&data))
            m_level.SetTiltData(data);
    }
    CXGDialog::OnTimer(id);
}

void CGPSDlgLevel::OnPaint(CDC& dc)
{
    // The flag is taken before the base paints, so nothing the base does to it while painting can
    // lose the placing below.
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (layout)
        Place();
}

void CGPSDlgLevel::Place()
{
    if (!m_treeMade)
        return;
    const CRect c = GetClientRect();
    const int top = c.top + GetHeaderHeight();
    const int bottom = c.bottom - GetButtonBarHeight();
    // The calibration date at the foot of either page, the tree or the
    // bubble above it.
    const int gap = DlgScaleX(4);
    const int line = DlgScaleY(18);
    // The date takes room only while it is shown; otherwise the tree and the level extend down to
    // the button bar.
    const int dateRoom = IsWindowShown(m_date) ? line + gap : 0;
    if (dateRoom)
        m_date.MoveWindow(c.left + gap, bottom - gap - line, c.Width() - 2 * gap, line);
    m_tree.MoveWindow(c.left + 1, top + 1, c.Width() - 2, bottom - top - 3 - dateRoom);

    // The bubble page: the level with its buttons beside it (landscape) or
    // under it.
    CRect free(c.left + gap, top + gap, c.right - gap, bottom - gap - dateRoom);
    // Only shown buttons are collected, so a hidden one leaves no hole and the rest close up.
    std::vector<CBtn*> buttons;
    for (CBtn* b : {m_settings.get(), m_tilt.get(), m_compass.get()})
        if (IsWindowShown(*b))
            buttons.push_back(b);
    const int buttonH = DlgScaleY(30);
    if (c.Width() > c.Height()) {
        // The column is capped at a third of the free width, which leaves the level the larger
        // part on a narrow screen.
        const int buttonW = std::min(DlgScaleX(110), free.Width() / 3);
        int y = free.top;
        for (CBtn* b : buttons) {
            b->MoveWindow(free.right - buttonW, y, buttonW, buttonH);
            y += buttonH + gap;
        }
        m_level.MoveWindow(free.left, free.top, free.Width() - (buttons.empty() ? 0 : buttonW + gap), free.Height());
    } else {
        // At least 1, so the division below is valid with no buttons shown. With three buttons, a
        // free width of 300 and a gap of 4, each gets (300 - 8) / 3 = 97.
        const int n = std::max<int>(1, int(buttons.size()));
        const int buttonW = (free.Width() - (n - 1) * gap) / n;
        int x = free.left;
        for (CBtn* b : buttons) {
            b->MoveWindow(x, free.bottom - buttonH, buttonW, buttonH);
            x += buttonW + gap;
        }
        m_level.MoveWindow(free.left, free.top, free.Width(), free.Height() - (buttons.empty() ? 0 : buttonH + gap));
    }
}

// Rebuilds whatever depends on the page, so it is called after each page change and each
// calibration. The settings tree is made anew from the profile here, which means unsaved edits
// must be stored first.
void CGPSDlgLevel::UpdatePage()
{
    if (!m_treeMade)
        return;
    if (m_page == PageSettings) {
        m_tree.SetNotify(TRUE, this);
        BuildSettingsTree();
        m_tree.ShowWindow(SW_SHOW);
        m_level.ShowWindow(SW_HIDE);
        for (CBtn* b : {m_settings.get(), m_tilt.get(), m_compass.get()})
            b->ShowWindow(SW_HIDE);
    } else {
        // One external program does the whole calibration, so the tilt button is relabelled and
        // the compass button goes away.
        if (Ask(&G2Base::UsesExternalCalibrationTool) == 1) {
            m_tilt->SetWindowText(QStringLiteral("Calibration"));
            m_tilt->ShowWindow(SW_SHOW);
            m_compass->ShowWindow(SW_HIDE);
        } else {
            m_tilt->ShowWindow(Ask(&G2Base::SupportsTiltCalibration) == 1 ? SW_SHOW : SW_HIDE);
            // The compass button needs tilt compensation as well as the calibration itself,
            // although OffersCalibration looks at the calibration alone.
            const bool compass =
                Ask(&G2Base::HasTiltCompensation) == 1 && Ask(&G2Base::SupportsCompassCalibration) == 1;
            m_compass->ShowWindow(compass ? SW_SHOW : SW_HIDE);
        }
        const structElectronicBubbleG2& b = m_manager.GetConfig().WorkingProfile.ElectronicBubble;
        const bool bubbleOnly = CGPSConfig::GetMakeOfModel(m_model) == MakeBubbleOnly;
        // Hands the level the rejection switch and limit from the profile, so values just saved on
        // the settings page take effect when the bubble returns.
        m_level.SetTiltSettings(m_level.GetTiltCompensation(), b.TiltReject, b.TiltRejectValue, bubbleOnly ? 0 : -1);
        m_tree.ShowWindow(SW_HIDE);
        m_level.ShowWindow(SW_SHOW);
        m_settings->ShowWindow(SW_SHOW);
    }

    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    G2Base* driver = Driver();
    QDateTime date;
    // The date stays invalid unless the driver answers 1. Values that form no calendar date, such
    // as month 0 or 13, also leave it invalid, and the label is hidden.
    if (driver && driver->GetSensorCalibrationDate(&y, &mo, &d, &h, &mi, &s) == 1)
        date = QDateTime(QDate(y, mo, d), QTime(h, mi));
    // A date the driver could not read sensibly is not shown as one.
    if (date.isValid()) {
        // The English locale fixes the month names, whatever language the system uses.
        const QString shown = QLocale(QLocale::English).toString(date, QStringLiteral("MMMM dd, yyyy HH:mm"));
        m_date.SetWindowText(QStringLiteral("Calibration date: %1").arg(shown));
        m_date.ShowWindow(SW_SHOW);
    } else {
        m_date.ShowWindow(SW_HIDE);
    }
    SetLayoutNeeded(true);
    // Place follows LayoutControls so that its positions are the last ones set. Before the window
    // exists, the layout flag leaves the work to the first paint.
    if (IsCreated()) {
        CRect r = GetClientRect();
        LayoutControls(r);
        Place();
    }
    Invalidate(TRUE);
}

void CGPSDlgLevel::BuildSettingsTree()
{
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    // The old pointers refer to deleted rows. A null slot afterwards means that the row is not
    // offered, which SaveSettings relies on to leave the matching profile value alone.
    for (auto*& i : m_items)
        i = nullptr;
    const structElectronicBubbleG2& b = m_manager.GetConfig().WorkingProfile.ElectronicBubble;
    G2Base* driver = Driver();
    COptionTreeItem* root = m_items[ItRoot] =
        Insert(m_tree, COptionTreeItem::KindPlain, nullptr, QStringLiteral("Settings"));
    auto check = [&](Item which, const QString& label, int on) {
        m_items[which] = Insert(m_tree, COptionTreeItem::KindCheckBox, root, label);
        if (auto* c = Check(m_items[which]))
            c->SetCheck(on == 1 ? TRUE : FALSE);
    };
    auto edit = [&](Item which, const QString& label, const QString& value) {
        m_items[which] = Insert(m_tree, COptionTreeItem::KindEdit, root, label);
        if (auto* e = Edit(m_items[which]))
            e->SetEditText(value);
    };

    // If the receiver keeps the bubble switch itself, its state replaces the profile's. The state
    // starts at 0, so a query that fills in nothing shows the box unchecked.
    int bubble = b.Enable;
    if (driver && driver->HasReceiverBubbleSetting() == 1) {
        int state = 0;
        driver->GetReceiverBubble(&state, 0);
        bubble = state;
    }
    check(ItBubble, QStringLiteral("Electronic Bubble"), bubble);
    // A receiver whose compensation is fixed gets no row, since there is nothing to choose.
    if (Ask(&G2Base::HasTiltCompensation) == 1 && Ask(&G2Base::IsTiltCompensationFixed) == 0)
        check(ItTiltCompensated, QStringLiteral("Tilt Compensated"), b.TiltCompensated);
    check(ItTiltReject, QStringLiteral("Tilt Rejection"), b.TiltReject);
    edit(ItTiltRejectValue, QStringLiteral("Tilt Rejection (Deg)"), QString::asprintf("%.2f", b.TiltRejectValue));
    if (Ask(&G2Base::AppliesDeclinationItself) == 0) {
        m_items[ItDeclination] = Insert(m_tree, COptionTreeItem::KindComboBox, root, QStringLiteral("Magnetic Declination"));
        // The entries must exist before the stored value can be selected. Their data, 1 for
        // computed and 0 for the user's value, is exactly what the profile stores.
        if (COptionTreeItemComboBox* combo = Combo(m_items[ItDeclination])) {
            AddEntry(combo, QStringLiteral("Computed"), 1);
            AddEntry(combo, QStringLiteral("User Value"), 0);
            SelectExact(combo, b.MagneticDeclinationComputed);
        }
        edit(ItDeclinationValue, QStringLiteral("Magnetic Declination (Deg)"),
             QString::asprintf("%.1f", b.MagneticDeclinationValue));
    }
    m_tree.ExpandAll();
    UpdateItemVisibility();
}

// Works in two passes: all dependent rows are first shown or hidden together, then the two value
// rows are narrowed by their own switch. With rejection unchecked and "User Value" chosen, the
// rejection limit is hidden and the declination in degrees is shown.
void CGPSDlgLevel::UpdateItemVisibility()
{
    auto checked = [this](Item which) {
        const COptionTreeItemCheckBox* c = Check(m_items[which]);
        return c && c->GetCheck();
    };
    // Switching the bubble off hides the other rows only if the tilt compensation row was built;
    // otherwise rejection and declination stay editable.
    const bool allHidden = m_items[ItTiltCompensated] && !checked(ItBubble);
    for (Item i : {ItTiltCompensated, ItTiltReject, ItTiltRejectValue, ItDeclination, ItDeclinationValue})
        SetShown(m_items[i], !allHidden);
    if (!allHidden) {
        SetShown(m_items[ItTiltRejectValue], checked(ItTiltReject));
        SetShown(m_items[ItDeclinationValue], SelectedData(Combo(m_items[ItDeclination])) != 1);
    }
    m_tree.AutoSizeLabelColumn();
    m_tree.PostUpdate();
}

void CGPSDlgLevel::OnTreeItemChanged(COptionTreeItem*)
{
    UpdateItemVisibility();
}

// Goes by which rows exist, not by which are visible, so hidden rows are saved too. If the
// settings page was never opened, all slots are null and nothing changes.
void CGPSDlgLevel::SaveSettings()
{
    structElectronicBubbleG2& b = m_manager.GetConfig().WorkingProfile.ElectronicBubble;
    G2Base* driver = Driver();
    // The switch goes to the profile and also to a receiver that keeps its own, because the next
    // BuildSettingsTree reads it from there.
    if (auto* c = Check(m_items[ItBubble])) {
        b.Enable = c->GetCheck() ? 1 : 0;
        if (driver && driver->HasReceiverBubbleSetting() == 1)
            driver->SetReceiverBubble(b.Enable);
    }
    if (auto* c = Check(m_items[ItTiltCompensated]))
        b.TiltCompensated = c->GetCheck() ? 1 : 0;
    if (auto* c = Check(m_items[ItTiltReject]))
        b.TiltReject = c->GetCheck() ? 1 : 0;
    // A value that is no number keeps the stored one rather than turning 0.
    bool ok = false;
    // With 5.00 stored, typing "abc" leaves ok false and the profile at 5.00.
    if (auto* e = Edit(m_items[ItTiltRejectValue])) {
        const double v = e->GetEditDouble(&ok);
        if (ok)
            b.TiltRejectValue = v;
    }
    if (auto* e = Edit(m_items[ItDeclinationValue])) {
        const double v = e->GetEditDouble(&ok);
        if (ok)
            b.MagneticDeclinationValue = v;
    }
    if (COptionTreeItemComboBox* combo = Combo(m_items[ItDeclination])) {
        const int data = SelectedData(combo);
        // Any other result, such as no selection, keeps the stored choice.
        if (data == 0 || data == 1)
            b.MagneticDeclinationComputed = data;
    }
}

// Stores the values but leaves the dialog open; the base's OnOK is not called.
void CGPSDlgLevel::OnOK()
{
    SaveSettings();
}

// Doubles as the way back. From the settings page it saves and returns to the bubble, or goes on
// to close if no calibration is offered. From the bubble page, or after the receiver was dropped,
// it closes at once.
void CGPSDlgLevel::OnCancel()
{
    if (m_page == PageSettings && !m_disconnected) {
        m_page = PageBubble;
        // Must precede UpdatePage, so that the bubble page reads the new limits from the profile.
        SaveSettings();
        UpdatePage();
        CQVBaseApp* app = DlgBaseApp();
        if (CSettingsXML* settings = app ? app->GetSettingsXml() : nullptr)
            settings->Save();
        if (OffersCalibration())
            return;
    }
    StopBubbleTimer();
    m_closed = true;
    CXGDialog::OnCancel();
}

void CGPSDlgLevel::OnSettings()
{
    m_page = PageSettings;
    UpdatePage();
}

void CGPSDlgLevel::OnCalibrateCompass()
{
    if (G2Base* driver = Driver())
        runCalibration(driver, 1, this);
    // Refreshes the calibration date, which the dialog may have changed.
    UpdatePage();
}

void CGPSDlgLevel::OnCalibrateTilt()
{
    G2Base* driver = Driver();
    if (!driver)
        return;
    if (driver->UsesExternalCalibrationTool() != 1) {
        runCalibration(driver, 0, this);
    } else {
        const QString program = CalibrationProgramOf(m_model);
        // The driver can ask for an external tool while the model has no program listed; then
        // nothing is started.
        if (!program.isEmpty())
            RunExternalCalibration(program);
    }
    // A failed reconnection has already ended the dialog, so there is no page left to refresh.
    if (!m_disconnected)
        UpdatePage();
}

QString CGPSDlgLevel::CalibrationProgramOf(std::uint32_t model)
{
    switch (model) {
    case 0x40000200: return QStringLiteral("CalibrationTool.exe");
    case 0x80010004:
    case 0x80010010:
    case 0x80010020: return QStringLiteral("InclineCorrection.exe");
    default: return QString();
    }
}

// The catalogue's model name becomes one path component. "C:/App" with "X5" gives "C:/App/X5",
// while "../X5" gives an empty string. An embedded NUL is refused as well, since it would cut the
// path short in C-string calls.
QString CGPSDlgLevel::CalibrationFolderOf(const QString& programFolder, const QString& modelName)
{
    const QString name = modelName.trimmed();
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")) ||
        name.contains(QChar(0)))
        return QString();
    return programFolder + u'/' + modelName;
}

void CGPSDlgLevel::WriteCalibrationToolConfig(const QString& folder, int port)
{
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // Both files carry the same port line; port 3 gives <SerialPort_Port>3</SerialPort_Port>. The
    // speed is written as a fixed 38400, not taken from the profile.
    const QString portLine = QStringLiteral("<SerialPort_Port>%1</SerialPort_Port>").arg(port);
    writeLines(folder + QStringLiteral("/Communication.cfg"),
               {declaration, "<HEAD>", "<Communication_Config>", "<Ver>1.0.1.1</Ver>", "<ConnectMode>0</ConnectMode>",
                "<SerialPort>", portLine, "<SerialPort_Baud>38400</SerialPort_Baud>", "</SerialPort>", "<Bluetooth>",
                "<Bluetooth_Name/>", "<Bluetooth_Address>000000000000</Bluetooth_Address>", "</Bluetooth>",
                "</Communication_Config>", "</HEAD>"});
    writeLines(folder + QStringLiteral("/Setting.Ini"),
               {declaration, "<HEAD>", "<Config>", "<Ver>1.0</Ver>", "<SerialPort>", portLine,
                "<SerialPort_Baud>38400</SerialPort_Baud>", "</SerialPort>", "<Antenna>",
                "<Antenna_Unit>Meters</Antenna_Unit>", "</Antenna>", "</Config>", "</HEAD>"});
}

void CGPSDlgLevel::Message(const QString& message)
{
    CPrompt prompt(GetTitle(), this, 4);
    prompt.ShowMessage(message);
}

// Needs a live driver, which its caller OnCalibrateTilt has checked. The call blocks until the
// program ends or its time is up.
void CGPSDlgLevel::RunExternalCalibration(const QString& program)
{
    CGPSConfig& config = m_manager.GetConfig();
    QString modelName;
    // A model absent from the catalogue leaves the name empty, which then ends in the message
    // below.
    for (const G2ReceiverModel& row : config.GetCatalogue())
        if (row.ModelId == m_model)
            modelName = row.Name;
    const QString programFolder = ::GetProgramFolder();
    const QString folder = CalibrationFolderOf(programFolder, modelName);
    if (folder.isEmpty()) {
        // Never looked for outside the program folder.
        Message(QString::asprintf("Unable to locate the external application at %s.",
                                  (programFolder + u'/' + modelName + u'/' + program).toUtf8().constData()));
        // Returns before the port is touched, so the receiver stays connected.
        return;
    }
    const QString path = folder + u'/' + program;
    G2Base* driver = Driver();
    const structProfileG2& profile = config.WorkingProfile;
    // A profile port of -1 stands for Bluetooth here, so the port number comes from the driver.
    const int port = profile.Port.Port == -1 ? driver->m_BluetoothPort : profile.Port.Port;

    // The order matters: the output commands need the open port, and the port must be closed
    // before the program starts, because Windows lets only one process hold a serial port. The
    // length leaves out the terminating NUL, so 20 bytes are sent.
    driver->StopOutput();
    driver->WritePort(kToolOutput, int(sizeof kToolOutput - 1));
    driver->Port().Close();
    m_manager.SetConnected(0);
    GetDialogHost().SetMainFrameFullScreen(0);
    WriteCalibrationToolConfig(folder, port);
    QString error;
    // Neither failure returns early. Whether the program was missing, timed out or finished, the
    // full screen and the connection have to be restored below.
    const ProcessRun run = RunProcessAndWaitAtMost(path, {}, folder, toolTimeoutMs, nullptr, &error);
    if (run == ProcessRun::NotStarted)
        Message(QString::asprintf("Unable to locate the external application at %s.", path.toUtf8().constData()));
    else if (run == ProcessRun::TimedOut)
        Message(text(TextToolTimedOut, "The calibration program did not end in time and has been stopped."));
    GetDialogHost().SetMainFrameFullScreen(1);
    m_manager.SetConnected(1);
    // The connection's own port, speed or Bluetooth device, as at connect.
    if (driver->StartConnectThread(1, GetTitle()) == 1) {
        // Ends the log that was switched on for the program before the normal position output
        // starts again.
        driver->StopOutput();
        driver->StartPositionOutput();
        return;
    }
    Message(text(TextNotReconnected, "The receiver did not reconnect and has been disconnected."));
    StopBubbleTimer();
    // Set before the manager disconnects, so that from here on Driver gives null and the timer
    // handler asks for no data.
    m_disconnected = true;
    m_manager.Disconnect(1, 0);
    m_closed = true;
    EndDialog(IDCANCEL);
}

BOOL CGPSDlgLevel::OnCommand(UINT id)
{
    switch (id) {
    case IdSettings: OnSettings(); return TRUE;
    case IdCalibrateTilt: OnCalibrateTilt(); return TRUE;
    case IdCalibrateCompass: OnCalibrateCompass(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT CGPSDlgLevel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* note = reinterpret_cast<const NMOPTIONTREE*>(lParam);
        // A WM_NOTIFY structure begins with its header, so only hdr may be read until the id
        // proves that the tree sent it; otiItem exists only in the tree's own structure.
        if (note->hdr.idFrom == IdTree) {
            if (int(note->hdr.code) == OTN_ITEMCHANGED)
                OnTreeItemChanged(note->otiItem);
            // All of the tree's notifications end here; just the item change has an effect.
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

QStringList CGPSDlgLevel::ShownLabels() const
{
    return treepage::ShownLabels(m_tree);
}

int RunElectronicBubble(G2& manager, CWnd* parent)
{
    const structProfileG2& p = manager.GetConfig().WorkingProfile;
    G2Base* driver = manager.GetDriver();
    // The driver is tested for null before it is asked about the sensor, so the order of these
    // conditions must stay.
    if (p.Mode != 4 || manager.IsConnected() != 1 || !driver || driver->HasTiltSensor() != 1)
        return 0;
    CGPSDlgLevel dialog(manager, parent);
    return dialog.DoModalForModel(p.Model);
}
