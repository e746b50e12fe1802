#pragma once

#include <memory>

#include "platform/mfc/TabCtrl.h"
#include "ui/dialogs/XGDialog.h"

class CScanParameters;
class CScanSetPage;
class CScanSettingsDlg;

// The tab strip of the scan settings with its four pages, which it owns.
class CScanSetTabCtrl : public CTabCtrl
{
public:
    enum Page { PageType = 0, PageRes = 1, PageDist = 2, PageVideo = 3, PageCount = 4 };

    explicit CScanSetTabCtrl(CScanSettingsDlg* owner);
    ~CScanSetTabCtrl() override;

    CScanSetPage* GetPage(int index) const;
    int GetCurrentPage() const { return m_currentPage; }
    // Makes the four pages' windows for the record (each showing of the
    // dialog makes them anew) and places them.
    void CreatePages(CScanParameters* record);
    void DestroyPages();
    // Places the pages below the strip and shows the current one only.
    void LayOutPages();
    // The dialog window moved: the current page goes with it, under the
    // strip and as high as the client less the bottom buttons' band.
    void FollowMove();
    // Writes the page that is left, shows index and fills it.
    void SelectPage(int index);

protected:
    void OnSelChange() override;

private:
    std::unique_ptr<CScanSetPage> m_pages[PageCount];
    CScanSettingsDlg* m_owner;
    int m_currentPage = 0;
};

// Page 0 of the scan wizard: the scan's settings on four tabs. The left
// button leaves without checks (result 1); Next checks every page and ends
// with 2 when all pass.
class CScanSettingsDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3335;
    static constexpr UINT IdTabs = 2158;
    static constexpr int TextTitle = 15712;
    static constexpr int TextTabType = 93500, TextTabRes = 15710, TextTabDist = 15711;
    static constexpr int ImageLeft = 595, ImageNext = 2653;
    static constexpr int ResultLeave = 1, ResultNext = 2;

    explicit CScanSettingsDlg(CWnd* pParent = nullptr);
    ~CScanSettingsDlg() override;

    // startOnVideo 1 opens the next showing on the video page.
    void SetParameters(CScanParameters* record, int startOnVideo);
    CScanParameters* GetParameters() const { return m_record; }
    int GetCurrentTab() const { return m_currentTab; }
    CScanSetTabCtrl& Tabs() { return *m_tabs; }

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The right button.
    void OnCancel() override;
    void OnNext();

    // The strip's rectangle in the client area, as the layout places it.
    CRect StripRect() const;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnWindowMoved(int x, int y) override;

private:
    void LayOut();

    CScanParameters* m_record = nullptr;
    std::unique_ptr<CScanSetTabCtrl> m_tabs;
    int m_currentTab = 0;
};
