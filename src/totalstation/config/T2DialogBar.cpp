/*
 * Shows and runs the docked toolbar for the current survey instrument, be it a total station, a
 * laser device or a GNSS receiver. Refresh picks the measuring mode, throws the old buttons away
 * and builds the set that fits the instrument and its link; LayoutButtons then places them. The
 * mode m_nMode is the centre of the state: captions, images, the enabling of Measure and the
 * target given to the driver follow from it. Button commands go on to the bar host, its controller
 * or the T2 driver. Code outside the bar reaches it through an atomic window handle and a locked
 * message queue, not through its buttons.
 */
#include "totalstation/config/T2DialogBar.h"

#include <QFont>
#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <QWidget>

#include "messages/RegisteredMessages.h"

#include "menus/Menu1Dlg.h"
#include "platform/mfc/CmdUI.h"
#include "tools/Angles.h"
#include "tools/DuzStat.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2BarHost.h"
#include "totalstation/config/TargetCollection.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// The bar constructed last. The destructor clears it only if it still points to the bar being
// destroyed, so a newer bar stays registered when an older one goes.
CT2DialogBar* g_instance = nullptr;

// Dereferences without a test, so a bar host must be registered before any code of the bar that
// uses it runs.
CT2BarHost& host()
{
    return *GetT2BarHost();
}

bool isTotalStationType(int type)
{
    return type == 2 || type == 3 || type == 256;
}

// The three GNSS types share one button set, but Refresh tells them apart: 4 and 32 start in topo
// or stakeout mode, 16 in the reference base mode.
bool isGnssType(int type)
{
    return type == 4 || type == 16 || type == 32;
}

// Laser distance meters of the laser-device profiles.
bool isFarloModel(std::uint32_t code)
{
    return T2LaserDeviceOf(code) != nullptr;
}

// Falls back to a default-constructed CHiDpi when there is no application or it has no scaling, so
// callers needn't test for null.
CHiDpi& scaling()
{
    static CHiDpi unscaled;
    CQVBaseApp* app = QVGetBaseApp();
    return app && app->GetHiDpi() ? *app->GetHiDpi() : unscaled;
}

// Numbers of 0 or below give an empty string, which lets 0 stand for "no text" in the tables and
// "no suffix" in ModeLook.
QString text(int id)
{
    return id > 0 ? CLoadStr(id) : QString();
}

// Gives the keyboard focus back to the window that had it before an update
// handler touched its button.
class FocusKeeper
{
public:
    FocusKeeper() : m_focus(CWnd::GetFocus()) {}
    // A window destroyed during the handler gets no focus, but it is asked through the saved
    // pointer, so its object must outlive this guard. Update handlers create the guard first so
    // that it covers the rest of their work.
    ~FocusKeeper()
    {
        if (m_focus && m_focus->IsCreated() && CWnd::GetFocus() != m_focus)
            m_focus->SetFocus();
    }

private:
    CWnd* m_focus;
};

// The bar's queue of posted messages; worker threads add to it, the
// user-interface thread takes the oldest for each G2_Message. A single slot
// lost the first of two quick posts and showed the second twice.
struct PendingMessage
{
    QString title, text;
    // The value 1 asks for a follow-up once the message is closed: flag1 for the choice of
    // coordinate system, flag2 for editing the GNSS correction link.
    int flag1 = 0, flag2 = 0;
};

struct MessageQueue
{
    // Held not just for the deque: OnDestroy clears the bar's handle under it and PostMessageText
    // reads the handle under it, so no message can be queued for a bar that is already gone.
    std::mutex lock;
    std::deque<PendingMessage> messages;
};

// A function-local static is constructed at first use, safely from several threads, and exists
// independently of any bar.
MessageQueue& messageQueue()
{
    static MessageQueue q;
    return q;
}

// Bar width at the base screen before scaling.
constexpr int kBaseThickness = 64;
// The maker's scanning total station.
constexpr std::uint32_t kScanningModel = 0x00010040u;

} // namespace

// One row of a button-set table. Texts and images are resource numbers; 0
// means none. align -1 leaves the button's own.
struct CT2DialogBar::ButtonSpec
{
    // The button tables fill these fields by position, so a new field belongs at the end; one put
    // in between would shift the values of the existing rows.
    unsigned command;
    int image;
    int tip;
    int toggle;
    int size;
    int align = -1;
    int disabledImage = 0;
    bool largeFont = false;
    bool setCaption = false;
    QString caption;
    // Set through SetImage after creation, on top of whatever image number the button was created
    // with. The stake button uses it: created with image 0, then given 3055.
    int replacementImage = 0;
};

// Null while no bar window exists. It is atomic so that PostMove can read it from another thread
// without touching the bar object.
std::atomic<HWND> CT2DialogBar::s_handle{HWND_NULL};
// Copy of the mode of the bar whose handle is published; afterModeChange keeps it in step, and it
// returns to 0 when the window is destroyed.
std::atomic<int> CT2DialogBar::s_shownMode{0};

// Commands are mapped once, by number and not by button, so the mappings survive each rebuild of
// the button set.
CT2DialogBar::CT2DialogBar(DockEdge edge) : CXGToolbar(FrameBar::Instrument, edge)
{
    g_instance = this;
    mapCommands();
}

CT2DialogBar::~CT2DialogBar()
{
    DeleteButtons();
    m_pT2 = nullptr;
    m_pDuzStat = nullptr;
    if (g_instance == this)
        g_instance = nullptr;
}

CT2DialogBar* CT2DialogBar::GetInstance()
{
    return g_instance;
}

BOOL CT2DialogBar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    ApplyScaling();
    if (T2* driver = host().GetDriver())
        driver->SetInstrumentBarWindow(this);
    // From here on posted messages are accepted; until then PostMessageText drops them.
    s_handle = GetSafeHwnd();
    s_shownMode = m_nMode;
    return TRUE;
}

void CT2DialogBar::OnDestroy()
{
    {
        // Messages for a bar that is gone are nobody's.
        MessageQueue& q = messageQueue();
        // Taking the lock means a worker in PostMessageText either finishes first, and its message
        // is cleared here, or finds the null handle and gives up.
        std::lock_guard<std::mutex> l(q.lock);
        s_handle = HWND_NULL;
        s_shownMode = 0;
        q.messages.clear();
    }
    if (T2* driver = host().GetDriver())
        driver->SetInstrumentBarWindow(nullptr);
    CXGToolbar::OnDestroy();
}

// Asks the bar to check for a change of link or instrument type. WindowProc turns the posted
// WM_MOVE into OnMove, so the check runs on the window's own thread, and without a bar nothing
// happens.
void CT2DialogBar::PostMove()
{
    if (const HWND bar = s_handle.load())
        ::PostMessage(bar, WM_MOVE, 0, 0);
}

int CT2DialogBar::Thickness() const
{
    return scaling().ScaleX2(kBaseThickness);
}

// Ties command numbers to what they do and to the handler that sets their state. The idle
// instrument button has its own number but the same action as the normal one, because the two
// belong to different button sets.
void CT2DialogBar::mapCommands()
{
    using namespace T2BarCmd;
    MapCommand(Instrument, [this] { OnInstrumentMenu(); });
    MapCommand(IdleInstrument, [this] { OnInstrumentMenu(); });
    MapCommand(Track, [this] { OnTrack(); });
    MapCommand(StoreStake, [this] { OnStoreStake(); });
    MapCommand(Mode, [this] { OnModeButton(); });
    MapCommand(GnssMode, [this] { OnGnssModeButton(); });
    for (unsigned id : {FarloAux1, FarloAux2, FarloAux3, FarloPlus, FarloMinus})
        MapCommand(id, [] {});
    MapCommand(Measure, [this] { OnMeasureCommand(); });
    MapCommand(Connect, [this] { OnConnect(); });
    MapCommand(GnssMenu, [this] { OnGnssTaskMenu(); });
    MapCommand(GnssMeasure, [this] { OnGnssMeasure(); });
    MapCommand(GnssInfo, [this] { OnGnssInfo(); });
    MapCommand(GnssTrack, [this] { OnGnssFollow(); });
    MapCommand(Target, [this] { OnTarget(); });
    MapCommand(Search, [this] { OnSearch(); });
    MapCommand(SearchLeft, [this] { OnSearchLeft(); });
    MapCommand(SearchRight, [this] { OnSearchRight(); });
    MapCommand(LaserPointer, [this] { OnLaserPointer(); });
    MapCommand(SkyPlot, [this] { OnSkyPlot(); });
    MapCommand(AntennaHeight, [this] { OnAntennaHeight(); });
    auto always = [](CCmdUI* ui) { ui->Enable(TRUE); };
    MapUpdateCommand(Target, [this](CCmdUI* ui) { OnUpdateTarget(ui); });
    MapUpdateCommand(Search, [this](CCmdUI* ui) { OnUpdateSearch(ui); });
    MapUpdateCommand(SearchLeft, [this](CCmdUI* ui) { OnUpdateSearchLeft(ui); });
    MapUpdateCommand(SearchRight, [this](CCmdUI* ui) { OnUpdateSearchRight(ui); });
    MapUpdateCommand(LaserPointer, [this](CCmdUI* ui) { OnUpdateLaserPointer(ui); });
    MapUpdateCommand(GnssMenu, always);
    MapUpdateCommand(GnssMeasure, [this](CCmdUI* ui) { OnUpdateGnssMeasure(ui); });
    MapUpdateCommand(GnssInfo, [this](CCmdUI* ui) { OnUpdateGnssInfo(ui); });
    MapUpdateCommand(GnssTrack, [this](CCmdUI* ui) { OnUpdateGnssFollow(ui); });
    MapUpdateCommand(SkyPlot, [this](CCmdUI* ui) { OnUpdateSkyPlot(ui); });
    MapUpdateCommand(AntennaHeight, [this](CCmdUI* ui) { OnUpdateAntennaHeight(ui); });
    MapUpdateCommand(Instrument, always);
    MapUpdateCommand(IdleInstrument, always);
    MapUpdateCommand(Connect, always);
    MapUpdateCommand(Track, [this](CCmdUI* ui) { OnUpdateTrack(ui); });
    MapUpdateCommand(StoreStake, [this](CCmdUI* ui) { OnUpdateStoreStake(ui); });
    MapUpdateCommand(Mode, [this](CCmdUI* ui) { OnUpdateMode(ui); });
    MapUpdateCommand(GnssMode, [this](CCmdUI* ui) { OnUpdateGnssMode(ui); });
    MapUpdateCommand(Measure, [this](CCmdUI* ui) { OnUpdateMeasure(ui); });
    // Registers the update handler for the whole number range, both ends included.
    for (unsigned id = LayoutFirst; id <= LayoutLast; ++id)
        MapUpdateCommand(id, [this](CCmdUI* ui) { OnUpdateLayoutCommands(ui); });
}

// ---- button sets ------------------------------------------------------------------

CBtn* CT2DialogBar::makeButton(CBtn*& member, const ButtonSpec& s)
{
    // On success the member owns the button until DeleteButtons. On failure the button is freed
    // and the member becomes null, so the other methods must test it. The old pointer is
    // overwritten without being freed, which is why the previous set has to be deleted before a
    // new one is made.
    auto* b = new CBtn;
    if (!b->AddButton(this, s.command, 0, CRect(), s.image, text(s.tip), s.toggle, s.size, 1)) {
        delete b;
        member = nullptr;
        return nullptr;
    }
    if (s.align >= 0)
        b->SetAlign(s.align);
    if (s.setCaption)
        b->SetWindowText(s.caption);
    if (s.largeFont)
        b->EnableLargeFont(TRUE);
    if (s.disabledImage)
        b->SetDisabledImage(s.disabledImage);
    if (s.replacementImage)
        b->SetImage(s.replacementImage);
    b->ShowWindow(SW_SHOW);
    member = b;
    return b;
}

// Chooses one of four sets: GNSS, idle, laser device or total station. A GNSS type without an
// online receiver and any other type without a connected driver get the idle set. The connection
// test must come before the model test, which dereferences the driver and its active profile.
// DeleteButtons must have run before.
void CT2DialogBar::CreateButtons()
{
    const int type = host().GetInstrumentType();
    T2* driver = m_pT2 ? m_pT2 : host().GetDriver();
    if (isGnssType(type)) {
        if (host().IsReceiverOnline() == 1)
            CreateGnssButtons();
        else
            CreateIdleButtons();
    } else if (!driver || driver->IsConnected() != 1) {
        CreateIdleButtons();
        host().RunController(BarControllerCall::DrawSetup, 0, QString());
    } else if (isFarloModel(driver->GetActiveProfile()->GetModel())) {
        CreateFarloButtons();
    } else {
        CreateTotalStationButtons();
    }
    Redraw();
    // The GNSS captions are the manager's values from the start, not the
    // plain texts until the next timer tick.
    if (m_pBtnGnssMenu && IsCreated())
        RunCommandUpdates();
}

void CT2DialogBar::CreateTotalStationButtons()
{
    T2* driver = m_pT2 ? m_pT2 : host().GetDriver();
    // A driver with tracking measurement gets the text "Trk" and no image at creation; otherwise
    // the button has image 422 and no text. OnTrack and OnUpdateTrack make the same distinction.
    const bool tracking = driver && driver->HasTrackingMeasure();
    const int stakeCaption = host().IsAutoLayoutStakeMode() ? 15670 : 24610;
    makeButton(m_pBtnMeasure, {T2BarCmd::Measure, 665, 28309, 1, 32, 1, 3100, true, true, text(22803)});
    makeButton(m_pBtnMode, {T2BarCmd::Mode, 0, 28311, 0, 32});
    makeButton(m_pBtnStoreStake, {T2BarCmd::StoreStake, 0, 24601, 0, 32, 3, 0, false, true, text(stakeCaption), 3055});
    makeButton(m_pBtnTarget, {T2BarCmd::Target, 0, 28312, 1, 32, -1, 0, true});
    makeButton(m_pBtnTrack, {T2BarCmd::Track, tracking ? 0 : 422, 28313, 1, 24, -1, 3101, true, true,
                             tracking ? QStringLiteral("Trk") : QString()});
    makeButton(m_pBtnInstrument, {T2BarCmd::Instrument, 2960, 28314, 0, 24, 1});
    // All three search buttons are made or none is asked for. LayoutButtons takes m_pBtnSearch as
    // the sign that a search row is needed.
    if (driver && driver->CanSearch() && !host().IsLaserLayoutMode()) {
        makeButton(m_pBtnSearch, {T2BarCmd::Search, 0, 28315, 0, 32, -1, 0, true});
        // The two variants turn the search either way; side by side at half
        // width an arrow each tells them apart where two "Find" could not.
        makeButton(m_pBtnSearchLeft, {T2BarCmd::SearchLeft, 0, 28315, 0, 32, -1, 0, true, true, text(91741)});
        makeButton(m_pBtnSearchRight, {T2BarCmd::SearchRight, 0, 28315, 0, 32, -1, 0, true, true, text(91742)});
        // The search button and the two variants share one row: only one
        // group may show, from the start.
        ShowSearchButtons();
    }
}

// Uses the same members as the total station set for the common buttons, so one branch of
// LayoutButtons places both. The extra buttons form three pairs, each of which gets its own row
// there.
void CT2DialogBar::CreateFarloButtons()
{
    const int stakeCaption = host().IsAutoLayoutStakeMode() ? 15670 : 24610;
    makeButton(m_pBtnMeasure, {T2BarCmd::Measure, 665, 28309, 1, 32, 1, 3100, true, true, text(22803)});
    makeButton(m_pBtnMode, {T2BarCmd::Mode, 0, 28311, 0, 32});
    makeButton(m_pBtnStoreStake, {T2BarCmd::StoreStake, 0, 24601, 0, 32, 3, 0, false, true, text(stakeCaption), 3055});
    makeButton(m_pBtnTarget, {T2BarCmd::Target, 0, 28312, 0, 32});
    makeButton(m_pBtnTrack, {T2BarCmd::Track, 422, 28313, 1, 24, -1, 3101, true});
    makeButton(m_pBtnInstrument, {T2BarCmd::Instrument, 2960, 28314, 0, 24, 1});
    makeButton(m_pBtnLaserPointer, {T2BarCmd::LaserPointer, 3618, 16565, 1, 24, 1, 3619});
    makeButton(m_pBtnFarloAux1, {T2BarCmd::FarloAux1, 3613, 16566, 0, 24, 1, 3614});
    makeButton(m_pBtnFarloAux2, {T2BarCmd::FarloAux2, 3609, 16567, 1, 24, 1, 3610});
    makeButton(m_pBtnFarloAux3, {T2BarCmd::FarloAux3, 3638, 16568, 1, 24, 1, 3640});
    makeButton(m_pBtnFarloPlus, {T2BarCmd::FarloPlus, 0, 16569, 0, 32, -1, 0, false, true, QStringLiteral("+")});
    makeButton(m_pBtnFarloMinus, {T2BarCmd::FarloMinus, 0, 16570, 0, 32, -1, 0, false, true, QStringLiteral("-")});
}

void CT2DialogBar::CreateGnssButtons()
{
    makeButton(m_pBtnGnssMenu, {T2BarCmd::GnssMenu, 2960, 28314, 0, 24, 1});
    makeButton(m_pBtnSkyPlot, {T2BarCmd::SkyPlot, 421, 28303, 0, 24, -1, 3117, true, true, text(28304)});
    makeButton(m_pBtnGnssInfo, {T2BarCmd::GnssInfo, 0, 28305, 0, 32, -1, 0, true, true, text(28306)});
    // Type 16 gets no antenna height button; LayoutButtons then leaves its row out and the rows
    // below move up.
    if (host().GetInstrumentType() != 16)
        makeButton(m_pBtnAntennaHeight, {T2BarCmd::AntennaHeight, 0, 27109, 0, 32, -1, 0, true, true, text(27109)});
    makeButton(m_pBtnGnssTrack, {T2BarCmd::GnssTrack, 422, 28308, 1, 24, 1, 3101});
    makeButton(m_pBtnGnssMode, {T2BarCmd::GnssMode, 0, 28311, 0, 32});
    makeButton(m_pBtnGnssMeasure, {T2BarCmd::GnssMeasure, 665, 28309, 1, 32, 3, 3100, true});
}

// The set shown without a link: one button for the instrument menu, one to connect. LayoutButtons
// divides the bar between them.
void CT2DialogBar::CreateIdleButtons()
{
    makeButton(m_pBtnIdleInstrument, {T2BarCmd::IdleInstrument, 3051, 16290, 0, 32, 1, 0, false, true, text(16290)});
    makeButton(m_pBtnConnect, {T2BarCmd::Connect, 2998, 15892, 0, 32, 1, 0, false, true, text(15892)});
}

// Every button member has to be in this list. One left out would leak, and since LayoutButtons
// picks its branch by which pointers are set, a leftover of an old set could choose the wrong
// layout.
void CT2DialogBar::DeleteButtons()
{
    for (CBtn** b : {&m_pBtnInstrument, &m_pBtnSearch, &m_pBtnTrack, &m_pBtnTarget, &m_pBtnMode, &m_pBtnMeasure,
                     &m_pBtnSearchLeft, &m_pBtnSearchRight, &m_pBtnStoreStake, &m_pBtnGnssMenu, &m_pBtnSkyPlot,
                     &m_pBtnGnssInfo, &m_pBtnGnssTrack, &m_pBtnAntennaHeight, &m_pBtnGnssMeasure, &m_pBtnGnssMode,
                     &m_pBtnIdleInstrument, &m_pBtnConnect, &m_pBtnLaserPointer, &m_pBtnFarloAux1, &m_pBtnFarloAux2,
                     &m_pBtnFarloAux3, &m_pBtnFarloPlus, &m_pBtnFarloMinus}) {
        if (*b) {
            (*b)->DestroyWindow();
            delete *b;
            *b = nullptr;
        }
    }
    m_nShownSearchStatus = -1;
}

// Gives null both when the current set lacks the command and when the control isn't a CBtn.
CBtn* CT2DialogBar::GetButton(unsigned command) const
{
    return dynamic_cast<CBtn*>(GetDlgItem(command));
}

// ---- layout --------------------------------------------------------------------------

void CT2DialogBar::Redraw()
{
    // The buttons aren't moved here; the flag makes LayoutButtons place them at the next paint, so
    // several calls in a row cost one layout.
    m_bLayoutDirty = 1;
    Invalidate(FALSE);
}

// Places the existing set from top to bottom and gives the last button the rest of the height. It
// returns early when nothing has changed, before the first Refresh has set m_bReady, or while the
// bar has no width; the dirty flag then stays set and a later paint tries again.
void CT2DialogBar::LayoutButtons()
{
    using enum BarMode;
    const CRect client = GetClientRect();
    const int W = client.Width();
    const int H = client.Height();
    if (!m_bLayoutDirty || !m_bReady || W <= 0)
        return;
    const CHiDpi& s = scaling();
    const int gx = s.ScaleX(1), gx2 = s.ScaleX(2), gy = s.ScaleY(1), gy2 = s.ScaleY(2);
    const bool landscape = host().IsLandscape() != 0;
    const int B = s.ScaleY(32);
    // In portrait the text rows are a little lower than the picture rows, 29 units against 32.
    const int Bn = landscape ? B : s.ScaleY(29);

    // Accepts null, so buttons that a set doesn't have need no test by the caller.
    auto place = [](CBtn* b, int x, int y, int w, int h) {
        if (b)
            b->MoveWindow(CRect(x, y, x + w, y + h), TRUE);
    };
    auto placeShow = [&](CBtn* b, int x, int y, int w, int h) {
        place(b, x, y, w, h);
        if (b)
            b->ShowWindow(SW_SHOW);
    };
    auto hide = [](CBtn* b) {
        if (b)
            b->ShowWindow(SW_HIDE);
    };
    auto full = [&](CBtn* b, int y, int h) { place(b, gx, y, W - gx2, h); };
    // The two halves keep a margin at the edges and a gap between them. With W = 64, gx = 1 and
    // gx2 = 2 the left button spans 1 to 31 and the right one 32 to 63. The right half is computed
    // as W - W / 2, so it takes the odd pixel of an odd width.
    auto left = [&](CBtn* b, int y, int h) { place(b, gx, y, W / 2 - gx2, h); };
    auto right = [&](CBtn* b, int y, int h) { place(b, W / 2, y, W - W / 2 - gx, h); };

    if (m_pBtnGnssMenu) {
        int y = gy;
        place(m_pBtnGnssTrack, gx, y, W / 2 - gx, B);
        place(m_pBtnGnssMenu, W / 2 + gx, y, W - W / 2 - gx2, B);
        y += B + gy;
        full(m_pBtnGnssInfo, y, Bn);
        y += Bn + gy;
        full(m_pBtnSkyPlot, y, B);
        y += B + gy;
        if (m_pBtnAntennaHeight) {
            full(m_pBtnAntennaHeight, y, Bn);
            y += Bn + gy;
        }
        // In stakeout the mode button is hidden and y isn't advanced, so Measure takes over its
        // row.
        if (BarMode(m_nMode) == Stakeout) {
            hide(m_pBtnGnssMode);
        } else {
            placeShow(m_pBtnGnssMode, gx, y, W - gx2, Bn);
            y += Bn + gy;
        }
        // Takes what is left down to the bottom margin. In portrait, unscaled, with antenna and
        // mode rows, y runs 1, 34, 64, 97, 127, 157; a bar 300 high leaves 300 - 1 - 157 = 142 for
        // Measure.
        full(m_pBtnGnssMeasure, y, H - gy - y);
    } else if (m_pBtnInstrument) {
        int y = landscape ? gy : gy2;
        int h = B;
        if (m_pBtnSearch) {
            // On a low bar the search row shrinks to 60 percent: with H = 150, H / 5 = 30 is below
            // B = 32 and h becomes 19. The target button's height derives from h and shrinks along
            // with it, from 64 to 38. Without a search row h stays at B.
            if (H / 5 < B)
                h = int(B * 0.6);
            full(m_pBtnSearch, y, h);
            left(m_pBtnSearchLeft, y, h);
            right(m_pBtnSearchRight, y, h);
            y += h + gy;
        }
        left(m_pBtnTrack, y, B);
        right(m_pBtnInstrument, y, B);
        y += B + gy;
        T2* driver = m_pT2 ? m_pT2 : host().GetDriver();
        // The target button is two rows high by default, one row in laser layout mode and half a
        // row for laser devices, which need the room for their extra pairs.
        int targetHeight = 2 * h;
        if (host().IsLaserLayoutMode())
            targetHeight = h;
        else if (driver && isFarloModel(driver->GetActiveProfile()->GetModel()))
            targetHeight = h / 2;
        full(m_pBtnTarget, y, targetHeight);
        y += targetHeight + gy;
        // A pair gets its row only if both of its buttons exist; this holds for the next two pairs
        // as well.
        if (m_pBtnLaserPointer && m_pBtnFarloAux1) {
            left(m_pBtnLaserPointer, y, B);
            right(m_pBtnFarloAux1, y, B);
            y += B + gy;
        }
        if (m_pBtnFarloMinus && m_pBtnFarloPlus) {
            left(m_pBtnFarloMinus, y, B / 2);
            right(m_pBtnFarloPlus, y, B / 2);
            y += B / 2 + gy;
        }
        if (m_pBtnFarloAux2 && m_pBtnFarloAux3) {
            left(m_pBtnFarloAux2, y, B);
            right(m_pBtnFarloAux3, y, B);
            y += B + gy;
        }
        if (BarMode(m_nMode) == Stakeout) {
            // Store and Measure share the rest. With H = 300 and y = 100, Store gets 100, y moves
            // to 201 with gy = 1, and Measure gets 300 - 1 - 201 = 98.
            const int stake = (H - y) / 2;
            placeShow(m_pBtnStoreStake, gx, y, W - gx2, stake);
            hide(m_pBtnMode);
            y += stake + gy;
        } else {
            placeShow(m_pBtnMode, gx, y, W - gx2, B);
            hide(m_pBtnStoreStake);
            y += B + gy;
        }
        full(m_pBtnMeasure, y, H - gy - y);
    } else if (m_pBtnIdleInstrument && m_pBtnConnect) {
        full(m_pBtnIdleInstrument, gy, H / 2);
        // The lower button starts one gap below the upper one: with H = 300 and gy = 1 the upper
        // is 150 high, the lower starts at 152 and is 147 high.
        const int top = gy + H / 2 + gy;
        full(m_pBtnConnect, top, H - gy - top);
    }
    // Cleared last; until Redraw, Refresh or a mode change sets it again, further paints return at
    // the top.
    m_bLayoutDirty = 0;
}

// Lock status 2, or a search already requested, shows the single Search button; 0 and 1, also used
// when there is no driver, show the left and right buttons. Any other status leaves the buttons as
// they are. The groups occupy the same row, so the ones to be hidden are dealt with along with the
// ones to be shown.
void CT2DialogBar::ShowSearchButtons()
{
    T2* driver = m_pT2 ? m_pT2 : host().GetDriver();
    int status = driver ? driver->GetLockStatus() : 0;
    if (m_bSearchRequested == 1)
        status = 2;
    auto show = [this](unsigned id, bool on) {
        // Looked up by number, so a set without search buttons is simply skipped.
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    if (status == 2) {
        show(T2BarCmd::SearchLeft, false);
        show(T2BarCmd::SearchRight, false);
        show(T2BarCmd::Search, true);
        if (m_pBtnSearch)
            m_pBtnSearch->UpdateWindow();
    } else if (status == 0 || status == 1) {
        show(T2BarCmd::SearchLeft, true);
        show(T2BarCmd::SearchRight, true);
        show(T2BarCmd::Search, false);
        if (m_pBtnSearchLeft) {
            m_pBtnSearchLeft->UpdateWindow();
            if (m_pBtnSearchRight)
                m_pBtnSearchRight->UpdateWindow();
        }
    }
}

// Sets a scaled font on high-density screens only; elsewhere the widget keeps the font it has.
void CT2DialogBar::ApplyScaling()
{
    const CHiDpi& s = scaling();
    if (s.IsHD() != 1)
        return;
    // The width comes from Thickness, which scales already; the font is the
    // bar's own.
    if (QWidget* w = GetWidget()) {
        QFont font(QStringLiteral("Tahoma"));
        // The size is scaled in tenths of a point, 80 for 8 points, and divided afterwards, so
        // that a fraction of a point isn't lost.
        font.setPointSizeF(s.ScaleY2(80) / 10.0);
        w->setFont(font);
    }
}

void CT2DialogBar::OnPaint(CDC& dc)
{
    (void)dc;
    LayoutButtons();
}

void CT2DialogBar::OnSize(UINT type, int cx, int cy)
{
    (void)type;
    (void)cx;
    (void)cy;
    Redraw();
}

BOOL CT2DialogBar::PreTranslateMessage(MSG* pMsg)
{
    // The casts through short keep the sign of the coordinates: a low word of 0xFFFF means -1, not
    // 65535. The message is only noted and goes on to the base class.
    if (pMsg && pMsg->message == WM_LBUTTONDOWN)
        m_ptPenDown = CPoint(int(short(LOWORD(pMsg->lParam))), int(short(HIWORD(pMsg->lParam))));
    return CXGToolbar::PreTranslateMessage(pMsg);
}

BOOL CT2DialogBar::OnCommand(UINT id)
{
    const BOOL handled = CXGToolbar::OnCommand(id);
    // The buttons' states follow at once, not only at the next timer tick.
    if (handled && IsCreated())
        RunCommandUpdates();
    return handled;
}

LRESULT CT2DialogBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOVE) {
        OnMove();
        return 0;
    }
    // The test for 0 keeps an ordinary message 0 from being taken for G2_Message should the
    // registered number be 0.
    if (message != 0 && message == QvMessages().G2_Message)
        return OnG2Message();
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

// ---- modes -----------------------------------------------------------------------------

int CT2DialogBar::IsModeLocked(int mode)
{
    using enum BarMode;
    // Numbers not listed, unknown ones included, count as unlocked, so a new mode that must be
    // locked has to be added here.
    switch (BarMode(mode)) {
    case MultiSet: case Resection: case AngleOffset: case AngleOffset2: case LineIntersection:
    case LineAngleOffset: case LineDistanceOffset: case LinePerpendicular: case Trilateration: case Stakeout:
    case Backsight: case SeveralBacksights:
    case RoomSetup: case Benchmark: case CheckBacksight: case CheckShot: case MoveInstrument:
        return 1;
    default:
        return 0;
    }
}

int CT2DialogBar::ShowMeasurementModesMenu()
{
    host().RunMenuPage(8);
    return 1;
}

// Each kind other than 1 is recorded as 2. That includes 0, for which ApplyCurrentTarget, in
// contrast, leaves the driver alone.
void CT2DialogBar::recordTarget(int kind)
{
    T2* driver = m_pT2 ? m_pT2 : host().GetDriver();
    if (!driver)
        return;
    const int chosen = kind == 1 ? 1 : 2;
    driver->SetTargetSelection(chosen);
    driver->SendTarget(chosen, 0, nullptr);
}

void CT2DialogBar::afterModeChange()
{
    // Only the bar whose handle is published may set the shared mode. IsCreated is asked as well,
    // because before creation both handles could be null and compare equal.
    if (s_handle.load() == GetSafeHwnd() && IsCreated())
        s_shownMode = m_nMode;
    m_bLayoutDirty = 1;
    if (IsCreated())
        Invalidate(FALSE);
}

// Switches the mode and brings along what depends on it: the group code toolbar, the mode to
// return to, the wish to stake and the driver's target. The buttons themselves aren't rebuilt;
// they are laid out again, and their captions follow with the next command update.
void CT2DialogBar::SetMode(int mode, CProgressWnd* progress)
{
    using enum BarMode;
    (void)progress;
    const bool groupCodes = BarMode(mode) == GroupCodeDialog || BarMode(mode) == GroupCodeStored;
    if (!groupCodes && host().GetMainWindow() && host().IsGroupCodeBarActive())
        host().ShowGroupCodeToolbar(0);
    switch (BarMode(mode)) {
    case MeasureOnly: case SideShotStored: case SideShot: case DistanceOffset: case ManualDistance:
    case ManualShot: case NoMeasurement:
        // Remembers only the plain measuring modes, so that RestoreMode has somewhere to return to
        // after a procedure: side shot, then resection, then RestoreMode leads back to side shot.
        m_nLastTsMode = mode;
        break;
    default:
        break;
    }
    m_nMode = mode;
    // Another mode chosen with an instrument at hand ends the wish to stake.
    if (BarMode(mode) != Stakeout && GetInstrumentState() != 1)
        m_bStakeMode17 = 0;
    // Comes after the assignment of m_nMode and covers total station types alone; for GNSS types
    // no target is sent.
    if (isTotalStationType(host().GetInstrumentType()))
        recordTarget(GetTargetKindForMode(mode));
    afterModeChange();
}

// Leaves a finished procedure: total station types go back to the mode SetMode remembered, other
// types to GnssTopo. It sets m_nMode directly, so the group code toolbar isn't touched.
void CT2DialogBar::RestoreMode()
{
    using enum BarMode;
    m_bStakeMode17 = 0; // the stakeout is over
    if (isTotalStationType(host().GetInstrumentType())) {
        m_nMode = m_nLastTsMode;
        recordTarget(GetTargetKindForMode(m_nMode));
    } else {
        m_nMode = int(GnssTopo);
    }
    afterModeChange();
}

// Gives 2 for a backsight target, 1 for a foresight target and 0 for modes without either.
int CT2DialogBar::GetTargetKindForMode(int mode) const
{
    using enum BarMode;
    const BarMode m = BarMode(mode);
    if (m == Backsight || m == SeveralBacksights || m == CheckBacksight)
        return 2;
    if (m == MultiSet) {
        // A multi set measures to both kinds of target, so the driver's last kind decides;
        // anything but 2, or no driver, counts as foresight.
        T2* driver = m_pT2 ? m_pT2 : host().GetDriver();
        return driver && driver->GetLastTargetKind() == 2 ? 2 : 1;
    }
    // The range test relies on the order of the BarMode values: a mode inserted between the two
    // ends gets kind 1 unless it is handled above, as the backsight modes and MultiSet are.
    if ((m >= MeasureOnly && m <= ReferenceLine) || m == GroupCodeDialog || m == GroupCodeStored || m == NoMeasurement)
        return 1;
    return 0;
}

// Gives the driver the EDM mode of the program's current target and the target kind of the bar's
// mode. Returns 0 without touching the driver for another instrument type, a missing driver or a
// mode of kind 0, and 1 otherwise.
int CT2DialogBar::ApplyCurrentTarget(int send, CProgressWnd* progress)
{
    if (!isTotalStationType(host().GetInstrumentType()))
        return 0;
    T2* driver = m_pT2 ? m_pT2 : host().GetDriver();
    if (!driver)
        return 0;
    const int kind = GetTargetKindForMode(m_nMode);
    if (kind == 0)
        return 0;
    CTargetCollection* targets = CTargetCollection::GetProgramCollection();
    const int which = kind == 2 ? CTargetCollection::Backsight : CTargetCollection::Foresight;
    if (CTarget* target = targets ? targets->GetCurrentTarget(which, 1) : nullptr)
        driver->SetEdmMode(target->GetEdmMode(), send, progress);
    // Selection 3 is kept for foresight modes and counts as success; without this the frequent
    // calls from OnUpdateMode would set it back to 1. The EDM mode has already been set by then.
    if (kind == 1 && driver->GetTargetSelection() == 3)
        return 1;
    driver->SetTargetSelection(kind);
    if (send == 1) {
        // What is sent follows the mode of the registered bar, which may be another object than
        // this one; without a registered bar this one's mode counts.
        CT2DialogBar* bar = GetInstance() ? GetInstance() : this;
        driver->SendTarget(bar->GetTargetKindForMode(bar->GetMode()), send, progress);
    }
    return 1;
}

// Returns 1 without a link, 2 for a connected driver and 3 for an online receiver. Refresh stores
// the number and OnMove compares against it, so a change from a total station to a receiver is
// noticed as well as a lost link.
int CT2DialogBar::GetInstrumentState() const
{
    const int type = host().GetInstrumentType();
    if (isGnssType(type))
        return host().IsReceiverOnline() == 1 ? 3 : 1;
    T2* driver = host().GetDriver();
    return driver && driver->IsConnected() == 1 ? 2 : 1;
}

// Rebuilds the bar for the current instrument. SetMode comes before CreateButtons because a new
// GNSS set runs its update handlers at once, and these read m_nMode for their captions.
void CT2DialogBar::Refresh(CProgressWnd* progress)
{
    using enum BarMode;
    m_pT2 = host().GetDriver();
    if (m_pT2 && IsCreated())
        m_pT2->SetInstrumentBarWindow(this);
    if (CQVBaseApp* app = QVGetBaseApp())
        m_pDuzStat = app->GetDuzStat();
    m_bLayoutDirty = 1;
    DeleteButtons();
    m_bSearchRequested = 0;
    // Releases LayoutButtons, which places nothing before the first Refresh.
    m_bReady = 1;
    const int type = host().GetInstrumentType();
    BarMode mode = NoMeasurement;
    if (isTotalStationType(type)) {
        // Without an oriented station the mode is NoMeasurement, even when staking was wanted; if
        // the instrument is connected, SetMode then drops that wish.
        if (host().IsStationOriented() != 1)
            mode = NoMeasurement;
        else if (m_bStakeMode17)
            mode = Stakeout;
        else
            mode = BarMode(host().GetDefaultMeasureMode());
    } else if (type == 4 || type == 32) {
        mode = m_bStakeMode17 ? Stakeout : GnssTopo;
    } else if (type == 16) {
        mode = GnssReferenceBase;
    }
    SetMode(mode, progress);
    CreateButtons();
    // Stored after the rebuild, so later WM_MOVE messages do nothing until the state changes
    // again.
    m_nInstrumentState = GetInstrumentState();
    LayoutButtons();
}

// Rebuilds the bar when the link or the kind of instrument has changed; a message without such a
// change costs only the comparison. If the link drops in stakeout, state becomes 1 and the wish is
// set; when it returns as 2, the wish still stands and the mode is still Stakeout, so Refresh gets
// it a second time.
void CT2DialogBar::OnMove()
{
    using enum BarMode;
    const int state = GetInstrumentState();
    if (state == m_nInstrumentState)
        return;
    // A link that drops during stakeout keeps the bar in stakeout; so does
    // the link coming back while the bar still stakes, or the stake bar
    // would be left without its Store and Measure.
    m_bStakeMode17 = (BarMode(m_nMode) == Stakeout && (state == 1 || m_bStakeMode17)) ? 1 : 0;
    Refresh(nullptr);
}

// ---- captions and images ----------------------------------------------------------

CT2DialogBar::ModeLook CT2DialogBar::GetModeLook(int mode) const
{
    using enum BarMode;
    struct Row
    {
        int mode, caption, image, disabled, laserImage, laserDisabled;
    };
    // A laserImage of 0 means the mode has no separate laser picture. On a laser model mode 0
    // shows 3634 instead of 2819, while mode 3 keeps 2825.
    static const Row rows[] = {
        {0, 28433, 2819, 3149, 3634, 3635},  {1, 15560, 2824, 3148, 3631, 3632},
        {2, 28432, 2823, 3147, 3630, 3633},  {3, 28328, 2825, 3143, 0, 0},
        {4, 28326, 2932, 2932, 3628, 3629},  {5, 28340, 2826, 3136, 0, 0},
        {6, 28339, 2827, 3151, 0, 0},        {7, 28341, 2828, 3135, 0, 0},
        {8, 28346, 2829, 3141, 0, 0},        {9, 28342, 2830, 3140, 0, 0},
        {10, 28343, 2838, 3152, 3636, 3637}, {11, 28347, 2831, 3158, 0, 0},
        {12, 28349, 2832, 3137, 0, 0},       {13, 28348, 2833, 3138, 0, 0},
        {14, 28350, 2834, 3139, 0, 0},       {17, 24886, 637, 3103, 0, 0},
        {18, 28322, 2931, 2931, 0, 0},       {19, 0, 3634, 3635, 0, 0},
        {20, 28322, 2931, 2931, 0, 0},       {21, 16602, 2822, 3144, 3626, 3627},
        {24, 28330, 2836, 3131, 0, 0},       {25, 28331, 2816, 3133, 0, 0},
        {26, 28332, 2817, 3134, 3624, 3625}, {27, 28351, 2821, 3142, 0, 0},
        {31, 28316, 2991, 2991, 0, 0},       {44, 16411, 385, 3290, 0, 0},
        {45, 16467, 395, 3290, 0, 0},        {47, 28429, 665, 3100, 0, 0},
    };
    // A mode without a row keeps the look's default values; the suffix below is still worked out.
    ModeLook look;
    for (const Row& r : rows) {
        if (r.mode != mode)
            continue;
        T2* driver = m_pT2 ? m_pT2 : host().GetDriver();
        const bool laser = r.laserImage && driver && driver->IsLaserModel();
        look.caption = r.caption;
        look.image = laser ? r.laserImage : r.image;
        look.disabledImage = laser ? r.laserDisabled : r.disabled;
        break;
    }
    // Adds what is measured to the caption: angles only, or angles and distance. For any other
    // content value the flag decides: multi set and resection count it as both, the backsight
    // modes get no suffix.
    auto suffixOf = [](int content, bool anyOtherIsBoth) {
        if (content == AnglesOnly)
            return 28324;
        if (content == AnglesAndDistance || anyOtherIsBoth)
            return 28323;
        return 0;
    };
    const BarMode m = BarMode(mode);
    if (m == MultiSet)
        look.suffix = suffixOf(m_nMultiSetContent, true);
    else if (m == Resection)
        look.suffix = suffixOf(m_nResectionContent, true);
    else if (m == Backsight || m == SeveralBacksights || m == CheckBacksight)
        look.suffix = suffixOf(m_nBacksightContent, false);
    return look;
}

// A mode without a row gets the caption 28429 and the images 665 and 3100, those of mode 47 in
// GetModeLook.
CT2DialogBar::ModeLook CT2DialogBar::GetGnssModeLook(int mode)
{
    struct Row
    {
        int mode, caption, image, disabled;
    };
    static const Row rows[] = {
        {17, 19026, 637, 3103},  {26, 28332, 3245, 3249}, {32, 28301, 3242, 3246}, {34, 28307, 3244, 3248},
        {35, 28437, 3243, 3247}, {36, 28435, 3532, 3533}, {38, 16693, 3532, 3533}, {39, 28438, 3061, 3250},
        {40, 16571, 3061, 3250}, {41, 28439, 3252, 3261}, {42, 28445, 3251, 3260}, {43, 28446, 3253, 3262},
        {44, 16411, 386, 3290},
    };
    for (const Row& r : rows)
        if (r.mode == mode)
            return {r.caption, 0, r.image, r.disabled};
    return {28429, 0, 665, 3100};
}

// Shows the mode on two buttons: the caption on the mode button, the picture on the measure
// button. The caption serves as the sign of change, which spares the frequent updates a repaint.
// It follows that a new picture appears only together with a different caption; two modes with the
// same text must share their images.
void CT2DialogBar::setCaptionAndImages(CBtn* captioned, CBtn* pictured, const ModeLook& look)
{
    const QString caption = text(look.caption) + text(look.suffix);
    if (!captioned || captioned->GetWindowText() == caption)
        return;
    captioned->SetWindowText(caption);
    if (pictured) {
        pictured->SetImage(look.image);
        pictured->SetDisabledImage(look.disabledImage);
        pictured->Invalidate(TRUE);
    }
}

// ---- update handlers ------------------------------------------------------------------

int CT2DialogBar::isConnected() const
{
    T2* driver = m_pT2 ? m_pT2 : host().GetDriver();
    return driver && driver->IsConnected() == 1 ? 1 : 0;
}

int CT2DialogBar::IsMeasureAllowed(int mode) const
{
    using enum BarMode;
    // The first group may measure before the station is oriented. Modes not listed need an
    // oriented station.
    switch (BarMode(mode)) {
    case MeasureOnly: case MultiSet: case Backsight: case SeveralBacksights: case RoomSetup:
    case ReferenceLine:
        return 1;
    case Resection:
        return host().ResectionCanMeasure() ? 1 : 0;
    case Trilateration:
        // Trilateration takes no shot from the bar: enabling Measure would
        // only lead to a failure message.
        return 0;
    case NoMeasurement:
        return 0;
    default:
        return host().IsStationOriented() == 1 ? 1 : 0;
    }
}

void CT2DialogBar::OnUpdateMode(CCmdUI* ui)
{
    FocusKeeper keep;
    ui->Enable(isConnected());
    const ModeLook look = GetModeLook(m_nMode);
    // Keeps the driver's target selection in step with the mode on each update, with send 0.
    ApplyCurrentTarget(0, nullptr);
    setCaptionAndImages(m_pBtnMode, m_pBtnMeasure, look);
}

void CT2DialogBar::OnUpdateGnssMode(CCmdUI* ui)
{
    FocusKeeper keep;
    bool on = host().IsReceiverOnline() == 1;
    // A receiver of type 16 needs its reference position before the mode can be chosen.
    if (on && host().GetInstrumentType() == 16)
        on = host().IsReferencePositionSet() == 1;
    ui->Enable(on);
    setCaptionAndImages(m_pBtnGnssMode, m_pBtnGnssMeasure, GetGnssModeLook(m_nMode));
}

void CT2DialogBar::OnUpdateMeasure(CCmdUI* ui)
{
    FocusKeeper keep;
    const bool on = isConnected() && IsMeasureAllowed(m_nMode) == 1;
    ui->Enable(on);
    T2* driver = m_pT2 ? m_pT2 : host().GetDriver();
    // "ATR" appears only while Measure is enabled; otherwise the text is cleared.
    ui->SetText(on && driver && driver->GetAtrOn() ? QStringLiteral("ATR") : QString());
}

void CT2DialogBar::OnUpdateLayoutCommands(CCmdUI* ui)
{
    FocusKeeper keep;
    ui->Enable(host().IsLaserLayoutMode() == 1 && isConnected());
}

void CT2DialogBar::OnUpdateTrack(CCmdUI* ui)
{
    FocusKeeper keep;
    ui->Enable(host().IsStationOriented() == 1 && isConnected());
    T2* driver = m_pT2 ? m_pT2 : host().GetDriver();
    if (!driver || !m_pBtnTrack)
        return;
    // Reads the state from the source OnTrack writes to: the tracking mode if the driver has
    // tracking measurement, the map following otherwise. SetCheck is called only on a difference,
    // which spares a repaint on each update.
    const int check = driver->HasTrackingMeasure() ? driver->GetTrackingMode() : driver->GetTrackMapOn();
    if (m_pBtnTrack->GetCheck() != (check ? 1 : 0))
        m_pBtnTrack->SetCheck(check ? 1 : 0);
}

void CT2DialogBar::OnUpdateStoreStake(CCmdUI* ui)
{
    FocusKeeper keep;
    ui->Enable(isConnected());
}

// ---- commands -------------------------------------------------------------------------

void CT2DialogBar::OnInstrumentMenu()
{
    host().ShowInstrumentMenu();
}

void CT2DialogBar::OnConnect()
{
    // The way back after a lost link: the bar shows this set while the
    // instrument is away, and nothing else on it reconnects.
    if (T2* driver = host().GetDriver())
        driver->SetConnectRequested(1);
    // The setup is drawn only after a successful connection.
    if (host().ConnectInstrument() == 1)
        host().RunController(BarControllerCall::DrawSetup, 0, QString());
}

void CT2DialogBar::RunTargetManager()
{
    host().RunTargetManager();
}

void CT2DialogBar::OnTrack()
{
    T2* driver = m_pT2 ? m_pT2 : host().GetDriver();
    if (!driver || !m_pBtnTrack)
        return;
    // The toggle button's check is taken as the state now wanted.
    const int check = m_pBtnTrack->GetCheck();
    if (driver->HasTrackingMeasure()) {
        CProgressWnd progress(host().GetMainWindow(), text(15812), FALSE, FALSE);
        driver->SetTrackingMode(T2::Tracking(check), 0, &progress);
        // Closes the wait window as soon as the driver returns.
        progress.DestroyWindow();
    } else {
        driver->SetTrackMapOn(check);
    }
}

void CT2DialogBar::OnStoreStake()
{
    host().StoreStakedPoint();
}

// ---- GNSS buttons ----------------------------------------------------------------------

void CT2DialogBar::OnGnssTaskMenu()
{
    host().ShowGnssTaskMenu();
}

void CT2DialogBar::OnGnssInfo()
{
    host().NextGnssInfoValue();
}

void CT2DialogBar::OnGnssFollow()
{
    host().ToggleGnssFollow();
}

void CT2DialogBar::SetGnssFollowCheck(int checked)
{
    // Does nothing while another button set is shown, since the pointer is null then.
    if (m_pBtnGnssTrack && m_pBtnGnssTrack->GetCheck() != (checked ? 1 : 0))
        m_pBtnGnssTrack->SetCheck(checked ? 1 : 0);
}

void CT2DialogBar::OnUpdateGnssFollow(CCmdUI* ui)
{
    FocusKeeper keep;
    ui->Enable(host().IsReceiverOnline() == 1);
}

namespace {

// Setting the text only when it differs avoids a repaint at each timer tick; a null button is
// ignored.
void setCaption(CBtn* button, const QString& caption)
{
    if (button && button->GetWindowText() != caption)
        button->SetWindowText(caption);
}

} // namespace

void CT2DialogBar::OnUpdateGnssMeasure(CCmdUI* ui)
{
    FocusKeeper keep;
    if (m_pBtnGnssMeasure) {
        // The check mirrors the actual recording, so a click that didn't start or stop it doesn't
        // leave the toggle button in the wrong state.
        const int recording = host().IsGnssContinuousRecording() == 1 ? 1 : 0;
        if (m_pBtnGnssMeasure->GetCheck() != recording)
            m_pBtnGnssMeasure->SetCheck(recording);
    }
    ui->Enable(host().IsReceiverOnline() == 1 && host().IsGnssMeasureEnabled() == 1);
    setCaption(m_pBtnGnssMeasure, host().GetGnssMeasureButtonText());
}

void CT2DialogBar::OnUpdateGnssInfo(CCmdUI* ui)
{
    FocusKeeper keep;
    ui->Enable(host().IsReceiverOnline() == 1);
    setCaption(m_pBtnGnssInfo, host().GetGnssInfoValueText());
}

void CT2DialogBar::OnUpdateSkyPlot(CCmdUI* ui)
{
    FocusKeeper keep;
    ui->Enable(host().IsReceiverOnline() == 1);
    setCaption(m_pBtnSkyPlot, host().GetGnssSatellitesText());
}

void CT2DialogBar::OnUpdateAntennaHeight(CCmdUI* ui)
{
    FocusKeeper keep;
    ui->Enable(host().IsReceiverOnline() == 1);
    // Two lines: the label, then the current height.
    setCaption(m_pBtnAntennaHeight, text(26472) + QLatin1Char('\n') + host().GetGnssAntennaHeightText());
}

// ---- posted messages --------------------------------------------------------------------

void CT2DialogBar::PostMessageText(const QString& title, const QString& text, int flag1, int flag2)
{
    // May be called from a worker thread. Without a bar the message is dropped. If the window
    // message can't be posted, pop_back removes exactly the entry just added, because the lock is
    // still held.
    MessageQueue& q = messageQueue();
    std::lock_guard<std::mutex> l(q.lock);
    const HWND bar = s_handle.load();
    if (!bar)
        return;
    q.messages.push_back({title, text, flag1, flag2});
    // Under the lock, so that the queue and the posted messages stay one
    // for one.
    if (!::PostMessage(bar, QvMessages().G2_Message, 0, 0))
        q.messages.pop_back();
}

LRESULT CT2DialogBar::OnG2Message()
{
    PendingMessage m;
    {
        // The lock ends with this block, before the prompt opens; held any longer, it would block
        // workers in PostMessageText until the user closes the message.
        MessageQueue& q = messageQueue();
        std::lock_guard<std::mutex> l(q.lock);
        // Possible when the queue was cleared after the window message had been posted.
        if (q.messages.empty())
            return 0;
        m = std::move(q.messages.front());
        q.messages.pop_front();
    }
    CPrompt prompt(m.title, host().GetMainWindow(), 4);
    prompt.ShowMessage(m.text, QString(), QString(), 594, 628);
    // The follow-ups run after the prompt has closed, and both may run, the coordinate system
    // first.
    if (m.flag1 == 1)
        host().RunCoordinateSystemChoice();
    if (m.flag2 == 1)
        host().EditGnssCorrectionLink();
    return 0;
}

void CT2DialogBar::OnGnssModeButton()
{
    using enum BarMode;
    if (BarMode(m_nMode) == Stakeout)
        return;
    host().RunMenuPage(8);
}

// Returns the zero-based index of the chosen entry, or -1 if none was chosen. m_lastMenu points to
// the caller's menu only while it is running and is cleared before that object can go away.
int CT2DialogBar::runModeMenu(CMenu1Dlg& menu)
{
    m_lastMenu = &menu;
    const int result = menu.RunMenu(0);
    m_lastMenu = nullptr;
    return result == CMenu1Dlg::ResultChosen ? menu.GetChosenIndex() : -1;
}

// Shows the menu of the current mode and carries out the choice. The first switch lists the
// entries, the second acts on their position, so adding or moving an entry means changing both.
// Modes without a menu of their own open the general page of measurement modes.
void CT2DialogBar::OnModeButton()
{
    using enum BarMode;
    using C = BarControllerCall;
    struct Menu
    {
        int title;
        const char* help;
        std::vector<int> items;
    };
    // Copied so that both switches work with the same mode, even if m_nMode changes while the menu
    // is open.
    const int mode = m_nMode;
    if (BarMode(mode) == ModelessBacksight) {
        host().RunController(C::RunStationSetup, 1, QString());
        return;
    }
    // The first entry names what is measured, so its text depends on the stored content: 28368 for
    // angles only, 28354 otherwise. The second number does the same for LineAngleOffset.
    const int first5 = m_nMode5Content == AnglesOnly ? 28368 : 28354;
    const int first12 = m_nMode12Content == AnglesOnly ? 28368 : 28354;
    Menu m{0, nullptr, {}};
    switch (BarMode(mode)) {
    case MultiSet: m = {28357, "measurement_mode_muti_set.htm", {28354, 28355, 28360}}; break;
    case Resection: m = {28353, "measurement_mode_resection.htm", {28354, 28355, 28356}}; break;
    case AngleOffset: m = {28374, nullptr, {first5, 28363}}; break;
    case AngleOffset2: m = {28378, nullptr, {first5, 28363}}; break;
    case LineIntersection: m = {28361, nullptr, {28354, 28363}}; break;
    case LineAngleOffset: m = {28367, nullptr, {first12, 28363}}; break;
    case LineDistanceOffset: m = {28364, nullptr, {28354, 28363}}; break;
    case LinePerpendicular: m = {28371, nullptr, {28354, 28363}}; break;
    case Stakeout: m = {19026, nullptr, {25700}}; break;
    case Backsight: case SeveralBacksights: m = {28382, nullptr, {28354, 28368, 28385}}; break;
    case RoomSetup: m = {16602, nullptr, {28354, 16603}}; break;
    case Benchmark: m = {28389, nullptr, {28354, 28391}}; break;
    case CheckBacksight: m = {28392, nullptr, {28354, 28368, 28395}}; break;
    case CheckShot: m = {28396, "Check_Shot.htm", {28354, 28398}}; break;
    case MoveInstrument: m = {28399, nullptr, {28400, 28401}}; break;
    case ReferenceLine: m = {28428, nullptr, {28329}}; break;
    default:
        host().RunMenuPage(8);
        return;
    }
    CMenu1Dlg menu(nullptr);
    menu.SetTitle(text(m.title));
    if (m.help)
        menu.SetHelpPage(QString::fromLatin1(m.help));
    for (int item : m.items)
        menu.AddItem(text(item), 0, 0, 0, 1);
    const int chosen = runModeMenu(menu);
    // A menu left without a choice changes nothing.
    if (chosen < 0)
        return;
    auto controller = [](C call, int arg = 0) { return host().RunController(call, arg, QString()); };
    switch (BarMode(mode)) {
    case MultiSet:
        // The first two entries set what is measured and GetModeLook shows it in the caption; the
        // third hands over to the controller. Choosing 28355 gives index 1 and so angles only.
        if (chosen == 0) m_nMultiSetContent = AnglesAndDistance;
        else if (chosen == 1) m_nMultiSetContent = AnglesOnly;
        else if (chosen == 2) controller(C::RunMultiSet, 3);
        break;
    case Resection:
        if (chosen == 0) m_nResectionContent = AnglesAndDistance;
        else if (chosen == 1) m_nResectionContent = AnglesOnly;
        else if (chosen == 2) {
            host().ShowResectionToolbar(0);
            RestoreMode();
        }
        break;
    case AngleOffset: case AngleOffset2: case LineIntersection: case LineAngleOffset:
    case LineDistanceOffset: case LinePerpendicular: {
        // The first entry just keeps the mode as it is; the second asks the controller for the
        // result that belongs to this mode.
        if (chosen != 1)
            break;
        const BarMode m = BarMode(mode);
        const C call = m == AngleOffset          ? C::AngleOffsetResult
                       : m == AngleOffset2       ? C::AngleOffset2Result
                       : m == LineIntersection   ? C::LineIntersectResult
                       : m == LineAngleOffset    ? C::LineAngleOffsetResult
                       : m == LineDistanceOffset ? C::LineDistanceOffsetResult
                                                 : C::LinePerpPointResult;
        controller(call);
        break;
    }
    case Stakeout:
        if (chosen == 0) {
            // Clears the wish to stake before the host ends the staking, so a Refresh caused by
            // that doesn't lead back into stakeout.
            RestoreMode();
            host().EndStaking();
        }
        break;
    case Backsight: case SeveralBacksights:
        if (chosen == 0) m_nBacksightContent = AnglesAndDistance;
        else if (chosen == 1) m_nBacksightContent = AnglesOnly;
        else if (chosen == 2) {
            controller(C::RunStationSetup, 8);
            RestoreMode();
        }
        break;
    case RoomSetup:
        if (chosen == 1)
            controller(C::RoomSetupResult);
        break;
    case Benchmark:
        if (chosen == 1) {
            controller(C::BenchmarkResult);
            RestoreMode();
        }
        break;
    case CheckBacksight:
        // Shares m_nBacksightContent with the backsight modes, so a choice made here applies there
        // too.
        if (chosen == 0) m_nBacksightContent = AnglesAndDistance;
        else if (chosen == 1) m_nBacksightContent = AnglesOnly;
        else if (chosen == 2) {
            controller(C::CheckBacksightResult);
            RestoreMode();
        }
        break;
    case CheckShot:
        if (chosen == 1) {
            controller(C::ClearPendingPoint);
            RestoreMode();
        }
        break;
    case MoveInstrument:
        if (chosen == 1)
            controller(C::MoveInstrument, 0);
        break;
    case ReferenceLine:
        if (chosen == 0) {
            RestoreMode();
            host().EndReferenceLine();
        }
        break;
    default:
        break;
    }
}

// Starts the mode picked from the modes menu; item is a BarMode number. Where a case calls only
// the controller or the host, this method leaves m_nMode unchanged and the mode change, if any, is
// up to them.
void CT2DialogBar::RunMeasurementMode(int item, const QString& itemText)
{
    using enum BarMode;
    using C = BarControllerCall;
    auto controller = [](C call, int arg = 0, const QString& t = QString()) { return host().RunController(call, arg, t); };
    // Run before a switch to most of the GNSS modes: it stops continuous recording and drops a
    // pending point, so neither carries over into the new mode.
    auto gnssMode = [this](int code) {
        host().SetContinuousRecording(0);
        host().RunController(C::ClearPendingPoint, 0, QString());
        (void)code;
    };
    switch (BarMode(item)) {
    case MeasureOnly: case SideShotStored: case SideShot: case DistanceOffset: case ManualDistance:
    case ManualShot:
        SetMode(item);
        break;
    case MultiSet:
        controller(C::RunMultiSet, 0);
        break;
    case Resection:
        host().ShowResectionToolbar(1);
        SetMode(Resection);
        break;
    case AngleOffset: case AngleOffset2: case LineIntersection: case LineAngleOffset:
    case LineDistanceOffset: case LinePerpendicular: case Trilateration: {
        const BarMode m = BarMode(item);
        const C call = m == AngleOffset          ? C::StartAngleOffset
                       : m == AngleOffset2       ? C::StartAngleOffset2
                       : m == LineIntersection   ? C::StartLineIntersect
                       : m == LineAngleOffset    ? C::StartLineAngleOffset
                       : m == LineDistanceOffset ? C::StartLineDistanceOffset
                       : m == LinePerpendicular  ? C::StartLinePerpPoint
                                                 : C::StartTrilateration;
        // If the controller doesn't return 1, the current mode is set again, which also repeats
        // the side effects of SetMode, such as sending the target.
        SetMode(controller(call) == 1 ? item : m_nMode);
        break;
    }
    case PlanarProjection:
        controller(C::StartPlanarProjection);
        SetMode(m_nMode);
        break;
    case Backsight:
        SetMode(Backsight);
        // A job without points has nothing to choose a station from, so the setup starts with a
        // new point instead.
        if (host().GetJobPointCount() != 0)
            controller(C::RunStationSetup, 0);
        else
            host().SetupStationWithNewPoint(0);
        break;
    case SeveralBacksights:
        SetMode(SeveralBacksights);
        controller(C::RunStationSetup, 1);
        break;
    case RoomSetup:
        controller(C::StartRoomSetup, 0, itemText);
        break;
    case ModelessSetup:
        SetMode(ModelessSetup);
        if (host().GetJobPointCount() != 0)
            controller(C::RunStationSetup, 9);
        else
            host().SetupStationWithNewPoint(9);
        break;
    case Benchmark:
        controller(C::StartBenchmark);
        break;
    case CheckBacksight:
        controller(C::TurnToBacksight);
        break;
    case CheckShot:
        SetMode(CheckShot);
        controller(C::StartPickBacksightPoint);
        break;
    case MoveInstrument:
        controller(C::MoveInstrument, 1);
        break;
    case ScanMenuEntry: {
        T2* driver = m_pT2 ? m_pT2 : host().GetDriver();
        // In the onboard shell only the model code decides between wizard and dialog. Elsewhere a
        // model marked CannotScan gets a message, and a driver without a model row still gets the
        // dialog.
        if (GetDialogHost().IsOnboardShell()) {
            // On the instrument the scanning model runs its own wizard.
            if (driver && driver->GetModelCode() == kScanningModel)
                host().RunScanWizard();
            else
                host().RunScanDialog();
        } else if (const T2ModelRecord* row = driver ? driver->GetModelRow() : nullptr; row && row->CannotScan) {
            CQVBaseApp* app = QVGetBaseApp();
            CPrompt prompt(app ? app->GetProductTitle() : QString(), nullptr, 4);
            prompt.ShowMessage(text(16351));
        } else {
            host().RunScanDialog();
        }
        break;
    }
    case InvertMenuEntry:
        host().ShowInvertTool();
        break;
    case BaselineMenuEntry:
        host().ShowBaselineToolbar();
        break;
    case ReferenceLine:
        host().ShowReferenceLineDialog();
        SetMode(ReferenceLine);
        break;
    case GnssTopo: case GnssOffset: case GnssTiltPoint: case GnssReferencePoint: case GnssReferenceBase:
    case GnssReferenceHere: case GnssReferenceKnown:
        gnssMode(item);
        SetMode(item);
        break;
    case GnssAutoRecord:
        gnssMode(item);
        // The page comes up on the first choice only; the flag is kept in the bar, so choosing the
        // mode again goes straight to SetMode.
        if (!m_bAutoRecordPageShown) {
            host().RunAutoRecordPage();
            m_bAutoRecordPageShown = 1;
        }
        SetMode(GnssAutoRecord);
        break;
    case GnssTiltOffset:
        SetMode(GnssTiltOffset);
        break;
    case GnssReferenceCheck: {
        gnssMode(item);
        SetMode(GnssReferenceCheck);
        CPrompt prompt(text(16571), nullptr, 4);
        prompt.SetHelpPage(QStringLiteral("measurement-mode-gps-reference-point.htm"));
        // The mode is already set when the question appears; any answer but OK takes it back
        // through RestoreMode, which for a GNSS type means GnssTopo.
        if (prompt.AskOKCancel(text(16574)) != 1)
            RestoreMode();
        break;
    }
    case GroupCodeDialog: case GroupCodeStored:
        gnssMode(item);
        host().ShowGroupCodeToolbar(1);
        SetMode(item);
        break;
    default:
        break;
    }
    // Reached after every case, so the driver's target matches whatever mode is now set. For GNSS
    // types it returns without doing anything.
    ApplyCurrentTarget(0, nullptr);
}

// ---- offsets --------------------------------------------------------------------

int CT2DialogBar::ApplyShotOffsets(Shot& shot, double forward, double right, double up)
{
    // Moves a measured point by offsets seen from the instrument and rewrites the shot's angles
    // and distance to match. The unmodified shot and the offsets are stored in DuzStat first, even
    // if the values then prove unusable and 0 is returned.
    DuzStat* state = m_pDuzStat;
    if (!state)
        if (CQVBaseApp* app = QVGetBaseApp())
            state = app->GetDuzStat();
    if (state) {
        state->OffsetShot = shot;
        state->OffsetForward = forward;
        state->OffsetRight = right;
        state->OffsetUp = up;
    }
    // NOVALUE marks a missing number. If one input is missing or not finite, the method returns 0
    // and leaves the shot unchanged.
    const auto set = [](double v) { return v != NOVALUE && std::isfinite(v); };
    if (!set(shot.HA) || !set(shot.ZA) || !set(shot.SD) || !set(forward) || !set(right) || !set(up))
        return 0;
    // The stored factor, kept so that results agree with recorded jobs.
    constexpr double kDegPerRad = 57.295779513093144;
    const double za = shot.ZA / kDegPerRad;
    // A face-two zenith has a negative sine; the distance is its length.
    const double hd = shot.SD * std::fabs(std::sin(za)) + forward;
    const double vd = shot.SD * std::cos(za) + up;
    const double h = std::sqrt(right * right + hd * hd);
    const double sd = std::sqrt(vd * vd + h * h);
    // A shot without length, or a point moved exactly above or below the instrument, has no usable
    // direction. The test also keeps the division by sd below from dividing by 0.
    if (shot.SD <= 0.0 || h <= 0.0 || sd <= 0.0)
        return 0;
    // atan2 equals asin(right / h) while the point is ahead of the
    // instrument and keeps the right quadrant once a back offset puts it
    // behind.
    const double ha = angles::wrap360(shot.HA + std::atan2(right, hd) * kDegPerRad);
    // Rounding can push the quotient slightly past 1, where acos would give NaN; the clamp
    // prevents that.
    double zenith = std::acos(std::clamp(vd / sd, -1.0, 1.0)) * kDegPerRad;
    // acos covers 0 to 180 only, so a face-two reading is mirrored back: a level shot at 270 gives
    // 90 here and 270 again after the subtraction.
    if (shot.ZA > 180.0)
        zenith = 360.0 - zenith;
    // The shot is written only at this point, when all results are known; every earlier return
    // leaves it as it was.
    shot.HA = ha;
    shot.ZA = zenith;
    shot.SD = sd;
    return 1;
}
