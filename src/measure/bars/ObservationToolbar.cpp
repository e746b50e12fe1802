/*
 * Holds the observation bar's pages, each with three labels, values and colours, and shows one
 * page at a time. Producers write to the page store under m_lock and post a message; its handler
 * runs ShowPage, which copies the page at m_current into the controls. m_kind tells which page set
 * is loaded: 1 and 2 for a station, 3 and 4 for GNSS, the even ones while staking. CreateBar must
 * come before StartBar, which adds the buttons and asks for a layout that the next paint carries
 * out.
 */
#include "measure/bars/ObservationToolbar.h"

#include <QWidget>
#include <algorithm>

#include "messages/RegisteredMessages.h"
#include "platform/mfc/CmdUI.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// Atomic because producers on other threads look the bar up while the window's thread makes or
// destroys it. Null means there is no bar.
std::atomic<CObservationToolbar*> g_bar{nullptr};

// Without an application object there is no scaling, and X and Y return their argument unchanged.
const CHiDpi* Dpi()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetHiDpi() : nullptr;
}
int X(int n)
{
    const CHiDpi* d = Dpi();
    return d ? d->ScaleX(n) : n;
}
int Y(int n)
{
    const CHiDpi* d = Dpi();
    return d ? d->ScaleY(n) : n;
}

QString CoordLabel(int n)
{
    const ObservationServices& s = observationServices();
    const CSurveyUtility* units = s.units ? s.units() : nullptr;
    return units ? units->GetCoordLabel(n, 2, 0, -1) : QString();
}

// Texts enter and leave the page store as copies of their own: a page value
// shared with a producer's locals would be released by two threads at once
// through the library's reference count, which the thread checker cannot
// follow into the uninstrumented library.
QString Own(const QString& text)
{
    // The constructor from pointer and size copies the characters; a plain assignment would share
    // the buffer.
    return text.isEmpty() ? QString() : QString(text.constData(), text.size());
}

} // namespace

// Each service is an optional function, so callers test it before the call. Access takes no lock,
// so set the services before other threads start to use the bar.
ObservationServices& observationServices()
{
    static ObservationServices services;
    return services;
}

CObservationToolbar* QVGetObservationToolbar()
{
    return g_bar.load();
}

// ---- page store -----------------------------------------------------------

template <class F>
void CObservationPages::forEach(int group, int item, F f)
{
    for (auto& page : m_pages)
        if (page->m_group == group && page->m_item == item)
            f(*page);
}

// A page that already exists is left alone, with its labels and values. SetActive can therefore
// ask for its stake pages again without emptying them.
void CObservationPages::AddPage(int group, int item, int enabled, const QString& label1, const QString& label2,
                                const QString& label3)
{
    int index = 0;
    if (Find(group, item, index))
        return;
    auto page = std::make_unique<CObservationPage>(group, item, enabled);
    page->m_labels[0] = Own(label1);
    page->m_labels[1] = Own(label2);
    page->m_labels[2] = Own(label3);
    m_pages.push_back(std::move(page));
}

void CObservationPages::SetLabels(int group, int item, const QString& label1, const QString& label2,
                                  const QString& label3)
{
    forEach(group, item, [&](CObservationPage& p) {
        p.m_labels[0] = Own(label1);
        p.m_labels[1] = Own(label2);
        p.m_labels[2] = Own(label3);
    });
}

void CObservationPages::SetValues(int group, int item, const QString& value1, const QString& value2,
                                  const QString& value3, COLORREF colour1, COLORREF colour2, COLORREF colour3)
{
    forEach(group, item, [&](CObservationPage& p) {
        p.m_values[0] = Own(value1);
        p.m_values[1] = Own(value2);
        p.m_values[2] = Own(value3);
        p.m_colours[0] = colour1;
        p.m_colours[1] = colour2;
        p.m_colours[2] = colour3;
    });
}

void CObservationPages::SetEnabled(int group, int item, int flag)
{
    forEach(group, item, [&](CObservationPage& p) { p.m_enabled = flag; });
}

// When nothing matches, index becomes the page count, one past the last page. SetActive and
// SelectDisplayItem pass m_current straight in, so they rely on index being set in both cases.
bool CObservationPages::Find(int group, int item, int& index) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i]->m_group == group && m_pages[i]->m_item == item) {
            index = int(i);
            return true;
        }
    index = GetCount();
    return false;
}

void CObservationPages::RemoveStakePages()
{
    // Stake pages are added behind the page set, so removing them does not shift the indices of
    // the other pages.
    std::erase_if(m_pages, [](const std::unique_ptr<CObservationPage>& p) { return p->m_group == 3; });
}

// ---- the bar --------------------------------------------------------------

CObservationToolbar::CObservationToolbar(DockEdge edge) : CXGToolbar(FrameBar::Observation, edge)
{
    MapCommand(IdNextPage, [this] { NextPage(); });
    MapCommand(IdLarger, [this] { ChangeFontSize(+1); });
    MapCommand(IdSmaller, [this] { ChangeFontSize(-1); });
    MapUpdateCommand(IdNextPage, [](CCmdUI* ui) { ui->Enable(TRUE); });
    MapUpdateCommand(IdLarger, [this](CCmdUI* ui) { ui->Enable(m_fontSize < kMaxFontSize); });
    MapUpdateCommand(IdSmaller, [this](CCmdUI* ui) { ui->Enable(m_fontSize > kMinFontSize); });
    // Producers only post this message; the controls are written here, when the window handles it.
    MapMessage(QvMessages().ObsToolbarUpdate_Message, [this](WPARAM, LPARAM) -> LRESULT {
        ShowPage(GetCurrentIndex());
        return 0;
    });
    // The handle is stored before the bar is published, so whoever gets the bar from
    // QVGetObservationToolbar finds a handle that Post can use.
    m_hwnd.store(GetSafeHwnd());
    g_bar.store(this);
}

CObservationToolbar::~CObservationToolbar()
{
    CObservationToolbar* self = this;
    // Clears the pointer only while it still names this bar; if another bar has registered since,
    // that one stays.
    g_bar.compare_exchange_strong(self, nullptr);
}

CStaticEx* CObservationToolbar::Static(int n)
{
    return &m_statics[n];
}

BOOL CObservationToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    static constexpr UINT ids[6] = {IdLabel1, IdLabel2, IdLabel3, IdValue1, IdValue2, IdValue3};
    for (int i = 0; i < 6; ++i) {
        m_statics[i].Create(this, CRect(), ids[i]);
        AddControl(ids[i], &m_statics[i]);
        m_statics[i].ShowWindow(SW_SHOW);
    }
    m_level.Create(this, CRect(), IdLevel);
    AddControl(IdLevel, &m_level);
    // Rows and level share the same area. The bar starts with the rows, and ShowPage swaps them.
    m_level.ShowWindow(SW_HIDE);
    ApplyScaling();
    return TRUE;
}

void CObservationToolbar::ApplyScaling()
{
    const CHiDpi* d = Dpi();
    if (d && d->IsHD()) {
        m_barFont = std::make_unique<QFont>(QStringLiteral("Tahoma"));
        // The size is scaled in tenths of a point to keep the fraction: a scaled result of 125
        // gives 12.5 points. On other screens m_barFont stays null and the buttons keep their
        // default font.
        m_barFont->setPointSizeF(d->ScaleY2(80) / 10.0);
    }
}

int CObservationToolbar::StartBar()
{
    CXGToolbar::StartBar();
    return Activate();
}

int CObservationToolbar::GetCurrentIndex() const
{
    std::lock_guard lock(m_lock);
    return m_current;
}

int CObservationToolbar::GetPageSetKind() const
{
    std::lock_guard lock(m_lock);
    return m_kind;
}

int CObservationToolbar::GetPageCount() const
{
    std::lock_guard lock(m_lock);
    return m_pages.GetCount();
}

// Gives a copy with texts of its own, so the caller can read it after the lock is gone. On failure
// out is unchanged.
bool CObservationToolbar::GetPage(int index, CObservationPage& out) const
{
    std::lock_guard lock(m_lock);
    const CObservationPage* p = m_pages.GetAt(index);
    if (!p)
        return false;
    out = CObservationPage(p->m_group, p->m_item, p->m_enabled);
    for (int i = 0; i < 3; ++i) {
        out.m_labels[i] = Own(p->m_labels[i]);
        out.m_values[i] = Own(p->m_values[i]);
        out.m_colours[i] = p->m_colours[i];
    }
    return true;
}

bool CObservationToolbar::FindPage(int group, int item, CObservationPage& out) const
{
    std::lock_guard lock(m_lock);
    int index = 0;
    // GetPage takes the lock again, so m_lock has to be one that its owner may lock twice. Holding
    // it across both calls keeps the index valid between them.
    return m_pages.Find(group, item, index) && GetPage(index, out);
}

QString CObservationToolbar::GetShownText(UINT id) const
{
    const CWnd* w = GetDlgItem(id);
    return w ? w->GetWindowText() : QString();
}

COLORREF CObservationToolbar::GetShownColour(UINT id) const
{
    const auto* s = dynamic_cast<const CStaticEx*>(GetDlgItem(id));
    return s ? s->GetTextColor() : 0;
}

bool CObservationToolbar::IsLevelShown() const
{
    const QWidget* w = m_level.GetWidget();
    // isHidden reports the widget's own state, so the answer does not depend on whether the bar
    // itself is on screen.
    return w && !w->isHidden();
}

void CObservationToolbar::Post() const
{
    ::PostMessage(m_hwnd.load(), QvMessages().ObsToolbarUpdate_Message, 0, 0);
}

// Kinds 1 and 2 share one page set, 3 and 4 the other. Going from 1 to 2 only drops the stake
// pages and keeps the values, while going from 1 to 3 rebuilds the list and starts with empty
// values.
void CObservationToolbar::SetupPages(int kind)
{
    // Labels first: the lock is held only for the list.
    const bool station = kind == 1 || kind == 2;
    const bool gnss = kind == 3 || kind == 4;
    const QString coord[3] = {CoordLabel(0), CoordLabel(1), CoordLabel(2)};
    std::lock_guard lock(m_lock);
    m_pages.RemoveStakePages();
    if (station && m_kind != 1 && m_kind != 2) {
        m_pages.RemoveAll();
        m_pages.AddPage(1, 1, 1, CLoadStr(24188), CLoadStr(24189), CLoadStr(24190));
        m_pages.AddPage(1, 2, 1, CLoadStr(24188), CLoadStr(24191), CLoadStr(24192));
        m_pages.AddPage(1, 3, 1, coord[0], coord[1], coord[2]);
        // Added disabled, so NextPage passes over it until SelectDisplayItem enables it.
        m_pages.AddPage(2, 11, 0, CLoadStr(23897), CLoadStr(24700), CLoadStr(16229));
    } else if (gnss && m_kind != 3 && m_kind != 4) {
        m_pages.RemoveAll();
        m_pages.AddPage(1, 1, 1, CLoadStr(24193), CLoadStr(24194), CLoadStr(24195));
        m_pages.AddPage(1, 2, 1, coord[0], coord[1], coord[2]);
        m_pages.AddPage(1, 3, 1, CLoadStr(24196), CLoadStr(24197), CLoadStr(24198));
        m_pages.AddPage(1, 4, 1, CLoadStr(24199), CLoadStr(24200), CLoadStr(24201));
        m_pages.AddPage(2, 12, 0, QString(), QString(), QString());
        m_pages.AddPage(2, 11, 0, CLoadStr(23897), CLoadStr(24700), CLoadStr(16229));
    }
    m_kind = kind;
}

// Starts staking when active is 1, with up to four stake pages, and ends it otherwise. Either way
// the current page is moved, to the first stake page or to the first page of the set.
void CObservationToolbar::SetActive(int active, int count)
{
    const ObservationServices& s = observationServices();
    // Set before the pages change, so that a shot or position arriving from now on does not call
    // SetupPages and remove the stake pages.
    m_staking.store(active);
    if (active == 1) {
        // Read before showBar(1); afterwards it would be the shown state, and a bar that was
        // hidden could not be hidden again when staking ends.
        m_rememberedState = s.observationState ? s.observationState() : 0;
        if (s.showBar)
            s.showBar(1);
        const int kind = GetPageSetKind();
        if (kind == 1)
            SetupPages(2);
        else if (kind == 3)
            SetupPages(4);
        std::lock_guard lock(m_lock);
        // Items run from 7 to 10: a count of 2 adds 7 and 8, and a count above 4 still adds four.
        for (int i = 0; i < 4; ++i)
            if (count > i)
                m_pages.AddPage(3, 7 + i, 1, QString(), QString(), QString());
        m_pages.Find(3, 7, m_current);
    } else {
        if (s.showBar)
            s.showBar(m_rememberedState);
        const int kind = GetPageSetKind();
        // Going back to the plain kind removes the stake pages, so m_current is looked up again
        // afterwards.
        if (kind == 2)
            SetupPages(1);
        else if (kind == 4)
            SetupPages(3);
        std::lock_guard lock(m_lock);
        m_pages.Find(1, 1, m_current);
    }
    Post();
}

// Enabling also turns to the alignment page at once; disabling returns to the first page, so the
// bar does not rest on a page that NextPage would skip.
void CObservationToolbar::SelectDisplayItem(int enable)
{
    {
        std::lock_guard lock(m_lock);
        m_pages.SetEnabled(2, 11, enable);
        if (enable == 1)
            m_pages.Find(2, 11, m_current);
        else
            m_pages.Find(1, 1, m_current);
    }
    Post();
}

void CObservationToolbar::SetStakePage(int index, const QString& label1, const QString& label2,
                                       const QString& label3, const QString& value1, const QString& value2,
                                       const QString& value3, COLORREF colour1, COLORREF colour2,
                                       COLORREF colour3, int post)
{
    {
        std::lock_guard lock(m_lock);
        // Outside staking there are no stake pages to fill, so the call ends without a post.
        if (m_kind != 2 && m_kind != 4)
            return;
        // Index 1 to 3 gives item 8 to 10; 0 and anything out of range give item 7.
        const int item = (index >= 1 && index <= 3) ? 7 + index : 7;
        m_pages.SetLabels(3, item, label1, label2, label3);
        m_pages.SetValues(3, item, value1, value2, value3, colour1, colour2, colour3);
    }
    // A caller can fill several pages with post at 0 and have the bar redrawn once, with the last.
    if (post == 1)
        Post();
}

// Shows a page without changing m_current. If there is no page at the index, the last texts stay
// and the rows are shown instead of the level.
void CObservationToolbar::ShowPage(int index)
{
    std::lock_guard lock(m_lock);
    bool level = false;
    if (const CObservationPage* page = m_pages.GetAt(index)) {
        for (int i = 0; i < 3; ++i) {
            m_texts[i] = Own(page->m_labels[i]);
            m_texts[3 + i] = Own(page->m_values[i]);
        }
        // A disabled page still gets its texts, but neither its colours nor the level.
        if (page->m_enabled == 1) {
            for (int i = 0; i < 3; ++i)
                m_statics[3 + i].SetTextColor(page->m_colours[i]);
            level = page->m_item == 12;
        }
        for (int i = 0; i < 6; ++i)
            if (m_statics[i].IsCreated())
                m_statics[i].SetWindowText(m_texts[i]);
    }
    for (CStaticEx& s : m_statics)
        if (s.IsCreated())
            s.ShowWindow(level ? SW_HIDE : SW_SHOW);
    if (m_level.IsCreated())
        m_level.ShowWindow(level ? SW_SHOW : SW_HIDE);
}

// Moves to the next enabled page. With four station pages and the last one disabled, index 2 goes
// to 3, is passed on, wraps to 0 and stops there.
void CObservationToolbar::NextPage()
{
    std::lock_guard lock(m_lock);
    const int count = m_pages.GetCount();
    int wraps = 0;
    if (count == 0) {
        m_current = 0;
    } else {
        for (;;) {
            if (++m_current >= count) {
                m_current = 0;
                ++wraps;
            }
            const CObservationPage* page = m_pages.GetAt(m_current);
            if (page->m_enabled == 1)
                break;
            // The second wrap means a full round found no enabled page; without this test the loop
            // would not end.
            if (wraps >= 2) {
                m_current = 0;
                break;
            }
        }
    }
    // ShowPage locks again while this lock is held, so no producer can change the list between
    // choosing the page and showing it.
    ShowPage(m_current);
}

// A delta of 0 applies the present size again, which Activate uses after reading the setting; the
// clamp also brings a setting outside the limits back into range.
void CObservationToolbar::ChangeFontSize(int delta)
{
    const ObservationServices& s = observationServices();
    m_fontSize = std::clamp(m_fontSize + delta, kMinFontSize, kMaxFontSize);
    if (s.saveFontSize)
        s.saveFontSize(m_fontSize);
    for (CStaticEx& st : m_statics)
        if (st.IsCreated())
            st.SetFontHeight(Y(m_fontSize));
    // Three text rows and the scaled margins of the layout below: a plain
    // "+ 10" is short of them on scaled screens and clips the last row.
    if (m_statics[0].IsCreated())
        m_height = 3 * (m_statics[0].GetTextExtent(QStringLiteral("X")).cy + Y(4)) + Y(1);
    if (s.relayout)
        s.relayout();
    if (IsCreated())
        Invalidate(FALSE);
}

// The buttons and bold type are set up once; the page, font size and layout are renewed at every
// start.
int CObservationToolbar::Activate()
{
    if (!m_initialised) {
        for (int i = 0; i < 6; ++i)
            if (m_statics[i].IsCreated())
                m_statics[i].SetWindowText(m_texts[i]);
        struct Button
        {
            CBtn* button;
            UINT id;
            const char* caption;
        };
        for (const Button& b : {Button{&m_next, IdNextPage, ">"}, Button{&m_smaller, IdSmaller, "-"},
                                Button{&m_larger, IdLarger, "+"}}) {
            // A button that could not be added gets no caption or font.
            if (IsCreated() && b.button->AddButton(this, b.id, 0, CRect(), 0, QString(), 0, 32, 1)) {
                b.button->SetWindowText(QString::fromLatin1(b.caption));
                if (m_barFont && b.button->GetWidget())
                    b.button->GetWidget()->setFont(*m_barFont);
                b.button->ShowWindow(SW_SHOW);
            }
        }
        for (CStaticEx& st : m_statics)
            if (st.IsCreated())
                st.SetBold(1);
        m_initialised = 1;
    }
    ShowPage(GetCurrentIndex());
    const ObservationServices& s = observationServices();
    m_fontSize = s.fontSizeSetting ? s.fontSizeSetting() : m_fontSize;
    ChangeFontSize(0);
    // Only a request: OnPaint does the placing, once the bar has its final size.
    m_layoutPending = 1;
    return 1;
}

void CObservationToolbar::OnPaint(CDC& dc)
{
    (void)dc;
    if (m_layoutPending && IsCreated()) {
        Place();
        m_layoutPending = 0;
    }
}

void CObservationToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    // A turned screen or a new bar height places the controls again.
    if (m_initialised)
        m_layoutPending = 1;
}

// Buttons stand on the left, labels next to them and values last, within at most 400 scaled units.
// Unscaled, with a bar 480 wide, c is 35, h 17 and v 400 - 4 - 50 - 35 = 311; labels start at 37,
// values at 88 and end at 399.
void CObservationToolbar::Place()
{
    const CRect client = GetClientRect();
    const int left = client.left, top = client.top, W = client.Width(), H = client.Height();
    const int usable = X(400) < W ? X(400) : W;
    const int c = X(35), h = c / 2, e = X(50);
    const int v = usable - X(4) - e - c;
    // The last row takes what the division leaves, less the margins: a height of 73 gives rows of
    // 24, 24 and 21, which still hold a text 20 high.
    const int r = H / 3, r3 = H - 2 * r - Y(4);
    auto move = [](CWnd& w, int x, int y, int width, int height) {
        if (w.IsCreated())
            w.MoveWindow(x, y, std::max(0, width), std::max(0, height), FALSE);
    };
    move(m_larger, left + X(1), top + Y(1), h, h);
    move(m_smaller, left + X(1) + h + X(1), top + Y(1), c - X(1) - h, h);
    move(m_next, left + X(1), top + Y(1) + h + Y(1), c, H - Y(3) - h);
    const int x0 = left + X(1) + c + X(1);
    // The level covers the label and value columns together, as it replaces all six texts.
    move(m_level, x0, top + Y(1) + 1, e + v, H - Y(4));
    const int ys[3] = {0, r, 2 * r}, hs[3] = {r, r, r3};
    for (int i = 0; i < 3; ++i) {
        move(m_statics[i], x0, top + Y(1) + ys[i], e, hs[i]);
        move(m_statics[3 + i], x0 + e + X(1), top + Y(1) + ys[i], v, hs[i]);
    }
}
