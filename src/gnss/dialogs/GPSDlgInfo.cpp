/*
 * Asks the connected receiver for its details once and lists them in a two-column grid. The first
 * layout posts a message whose handler sends the request and starts a one-shot timer; when that
 * runs out, the grid is filled from the driver's hardware record and the wait cursor is released.
 * A failed request shows a notice, yet the timer still runs and the grid is filled with what the
 * driver holds.
 */
#include "gnss/dialogs/GPSDlgInfo.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/CharText.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2WaitCursor.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

CGPSDlgInfo::CGPSDlgInfo(G2& manager, CWnd* pParent) : CGnssGridDialog(Template, pParent), m_g2(manager)
{
    m_pause.setSingleShot(true);
    QObject::connect(&m_pause, &QTimer::timeout, [this] {
        FillGrid();
        m_wait.reset();
    });
    MapMessage(WM_REQUESTINFO, [this](WPARAM, LPARAM) { return OnRequestInfo(); });
}

CGPSDlgInfo::~CGPSDlgInfo() { m_pause.stop(); }

BOOL CGPSDlgInfo::OnInitDialog()
{
    InitGridDialog(CLoadStr(TextTitle), QStringLiteral("GPS_Sensor_Information.htm"));
    CQVBaseApp* app = DlgBaseApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    m_grid.SetColumnWidth(0, dpi ? dpi->ScaleX2(120) : 120);
    m_grid.SetColumnWidth(1, dpi ? dpi->ScaleX2(400) : 400);
    return TRUE;
}

LRESULT CGPSDlgInfo::OnRequestInfo()
{
    if (m_requested)
        return 0;
    // Set before the request goes out, so another layout message handled in the meantime cannot
    // send a second one.
    m_requested = true;
    m_grid.Refresh();
    m_wait = std::make_unique<G2WaitCursor>();
    G2Base* driver = m_g2.GetDriver();
    if (!driver || driver->RequestReceiverInfo() == 0)
        CPrompt(GetTitle(), this).ShowNotice(NoticeText(), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    // Replies still on their way land in the hardware record meanwhile; the
    // screen keeps being drawn while it waits.
    m_pause.start(m_pauseMs);
    return 0;
}

void CGPSDlgInfo::FillGrid()
{
    const G2ReceiverModel& model = m_g2.GetConfig().GetCurrentModel();
    // Takes the place of the driver's record when there is no driver, so the rows can still be
    // built.
    static const G2DataHardware none;
    G2Base* driver = m_g2.GetDriver();
    const G2DataHardware& hw = driver ? driver->m_Hardware : none;

    m_grid.DeleteNonFixedRows();
    auto add = [this](const QString& label, const QString& value) {
        const int row = m_grid.InsertRow(label);
        m_grid.SetItemText(row, 1, value);
        for (int c = 0; c < 2; ++c) {
            m_grid.SetItemState(row, c, GVIS_READONLY);
            m_grid.SetItemFormat(row, c, DT_VCENTER);
        }
    };
    add(CLoadStr(TextModel), model.Name);
    // Label and value share an index, and an empty label drops its row without shifting the rest:
    // labels A, empty, B show values 0 and 2.
    auto addGroup = [&](const QString* labels, const QString* values, int count) {
        for (int i = 0; i < count; ++i)
            if (!labels[i].isEmpty())
                add(labels[i].left(50), values[i]);
    };
    addGroup(model.IdentityLabels, hw.m_Battery, 3);
    addGroup(model.InfoLabels, hw.m_Info, 10);
    addGroup(model.OptionLabels, hw.m_Options, 15);
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.Refresh();
    m_filled = true;
}
