#pragma once

#include <QFont>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "frame/ToolBar.h"
#include "gnss/config/structElectronicBubbleG2.h"
#include "gnss/core/G2LevelCtrl.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/StaticEx.h"

class AlignmentQV;
class CSurveyUtility;
class G2Base;
class G2Data;
class Pnt;
class Shot;

// One page of the observation bar: three labelled values and their colours.
class CObservationPage
{
public:
    CObservationPage(int group, int item, int enabled) : m_group(group), m_item(item), m_enabled(enabled) {}
    virtual ~CObservationPage() = default;

    int m_group;   // 1 main, 2 optional, 3 staking
    int m_item;    // 1-4 main, 11 alignment, 12 level, 7-10 staking
    int m_enabled; // only enabled pages are stepped to and show colours
    QString m_labels[3];
    QString m_values[3];
    COLORREF m_colours[3] = {0, 0, 0};
};

// The bar's pages, found by (group, item). Nothing here locks: the bar holds
// its lock around every call.
class CObservationPages
{
public:
    virtual ~CObservationPages() = default;

    // Nothing when the pair is there already.
    void AddPage(int group, int item, int enabled, const QString& label1, const QString& label2,
                 const QString& label3);
    void SetLabels(int group, int item, const QString& label1, const QString& label2, const QString& label3);
    void SetValues(int group, int item, const QString& value1, const QString& value2, const QString& value3,
                   COLORREF colour1, COLORREF colour2, COLORREF colour3);
    void SetEnabled(int group, int item, int flag);
    // True with the page's position; false with the number of pages.
    bool Find(int group, int item, int& index) const;
    void RemoveStakePages();
    void RemoveAll() { m_pages.clear(); }

    int GetCount() const { return int(m_pages.size()); }
    const CObservationPage* GetAt(int index) const
    {
        return index >= 0 && index < GetCount() ? m_pages[size_t(index)].get() : nullptr;
    }

private:
    template <class F>
    void forEach(int group, int item, F f);
    std::vector<std::unique_ptr<CObservationPage>> m_pages;
};

// What the bar's producers read of the rest of the program. The application
// fills it; tests give their own. Every member
// may be empty, which reads as "nothing there".
struct ObservationServices
{
    std::function<const CSurveyUtility*()> units;
    // Total station. levelCheckFails: 1 when the level check is on and the
    // instrument is not level, with its message.
    std::function<int(QString* message)> levelCheckFails;
    std::function<int()> isStationOriented;
    std::function<double()> targetHeightMetres;
    std::function<int(const Shot& shot, Pnt* out)> computePoint;
    // Staking reference line: 1 when ready, with its three texts.
    std::function<int(const Pnt& point, QString* station, QString* offset, QString* cutFill)> stakeReference;
    std::function<const AlignmentQV*()> workAreaAlignment;
    // GNSS.
    std::function<G2Base*()> gnssDriver;
    std::function<structElectronicBubbleG2()> bubbleSettings;
    std::function<std::uint32_t()> receiverModel;
    // The main window's side (UI thread).
    std::function<int()> observationState;
    std::function<void(int show)> showBar;
    std::function<int()> fontSizeSetting;
    std::function<void(int size)> saveFontSize;
    std::function<void()> relayout;
};
ObservationServices& observationServices();

// The thin bar across the top of the main window with the live measurement
// of the connected instrument, one page of three values at a time. Producers
// on any thread write pages under the bar's lock and post the update
// message; only the UI thread copies a page into the controls.
class CObservationToolbar : public CXGToolbar
{
public:
    enum : UINT
    {
        IdLabel1 = 1988,
        IdLabel2 = 1989,
        IdLabel3 = 1991,
        IdValue1 = 2755,
        IdValue2 = 2756,
        IdValue3 = 2786,
        IdLevel = 2729,
        IdNextPage = 1151,
        IdLarger = 1157,
        IdSmaller = 1158,
    };
    static constexpr int kMinFontSize = 9;
    static constexpr int kMaxFontSize = 18;

    explicit CObservationToolbar(DockEdge edge = DockEdge::Top);
    ~CObservationToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override { return m_height; }
    int StartBar() override;

    // Page sets and the staking display.
    void SetupPages(int kind);
    void SetActive(int active, int count);
    void SelectDisplayItem(int enable);
    void SetStakePage(int index, const QString& label1, const QString& label2, const QString& label3,
                      const QString& value1, const QString& value2, const QString& value3, COLORREF colour1,
                      COLORREF colour2, COLORREF colour3, int post);

    // Runs f on the page store under the bar's lock (any thread); the
    // display follows with the next update.
    void EditPages(const std::function<void(CObservationPages&)>& f)
    {
        std::lock_guard lock(m_lock);
        f(m_pages);
    }

    // Producers: any thread.
    void ShowObservation(const Shot& displayShot, const Shot& measureShot, const QString* message,
                         const QString& marker);
    void ShowGnssPosition(const G2Data& data, int positionChanged, int tiltChanged);

    // UI thread.
    int Activate();
    void NextPage();
    void ChangeFontSize(int delta);
    void ShowPage(int index);
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

    // State for the main window and tests.
    int GetFontSize() const { return m_fontSize; }
    int GetCurrentIndex() const;
    int GetPageSetKind() const;
    int IsStaking() const { return m_staking.load(); }
    // A copy of the page at a list position; false past the end.
    bool GetPage(int index, CObservationPage& out) const;
    bool FindPage(int group, int item, CObservationPage& out) const;
    int GetPageCount() const;
    QString GetShownText(UINT id) const;
    COLORREF GetShownColour(UINT id) const;
    bool IsLevelShown() const;
    const G2LevelCtrl& GetLevelCtrl() const { return m_level; }

private:
    void Post() const;
    // Station, offset and cut/fill of a point against the staking reference
    // line or the work-area alignment.
    void AlignmentTexts(const Pnt& point, const QString& marker, QString texts[3]) const;
    void ApplyScaling();
    void Place();
    CStaticEx* Static(int n);

    mutable std::recursive_mutex m_lock;
    CObservationPages m_pages;
    int m_current = 0;
    int m_kind = 0;
    std::atomic<int> m_staking{0};
    int m_rememberedState = 0;
    std::atomic<HWND> m_hwnd{HWND_NULL};

    CStaticEx m_statics[6]; // labels 1-3, values 1-3
    QString m_texts[6];
    CBtn m_next, m_larger, m_smaller;
    G2LevelCtrl m_level;
    std::unique_ptr<QFont> m_barFont;
    int m_fontSize = 11;
    int m_height = 32;
    int m_layoutPending = 0;
    int m_initialised = 0;
};

// The program's one bar, or null (UI thread or producers: the pointer is set
// once the frame has made it).
CObservationToolbar* QVGetObservationToolbar();
