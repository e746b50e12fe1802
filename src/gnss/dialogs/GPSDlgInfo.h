#pragma once

#include <QString>
#include <QTimer>

#include <memory>

#include "gnss/dialogs/GnssGridDialog.h"

class G2;

// The connected receiver's model and the identity, information and option
// strings it reports, asked for once when the dialog is first laid out.
class CGPSDlgInfo : public CGnssGridDialog
{
public:
    static constexpr UINT Template = 418;
    static constexpr UINT WM_REQUESTINFO = WM_USER + 2;
    static constexpr int TextTitle = 26706, TextModel = 26708;
    static constexpr int PauseMs = 1000;

    explicit CGPSDlgInfo(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgInfo() override;

    BOOL OnInitDialog() override;
    // Asks the receiver once, then fills the grid from what the driver holds.
    LRESULT OnRequestInfo();
    void FillGrid();

    // The wait before the grid is filled, for replies still on their way.
    void SetPauseMs(int ms) { m_pauseMs = ms; }
    // True once the grid has been filled.
    bool Filled() const { return m_filled; }
    bool Requested() const { return m_requested; }

    static QString NoticeText() { return QStringLiteral("An error occured while requesting information from the sensor."); }

protected:
    // Each new layout asks (the request itself runs once).
    void OnGridPlaced() override { PostMessage(WM_REQUESTINFO); }

private:
    G2& m_g2;
    bool m_requested = false;
    bool m_filled = false;
    int m_pauseMs = PauseMs;
    QTimer m_pause;
    std::unique_ptr<class G2WaitCursor> m_wait;
};
