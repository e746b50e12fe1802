#include "gnss/dialogs/GPSDlgLinkInfo.h"

#include <QPalette>
#include <QScrollBar>
#include <QTableView>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/CharText.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

QString G2FillText(QString text, const QList<std::pair<QString, QString>>& values)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        bool replaced = false;
        if (text[i] == u'{') {
            for (const auto& [name, value] : values) {
                const QString key = u'{' + name + u'}';
                if (QStringView(text).mid(i).startsWith(key)) {
                    out += value;
                    i += int(key.size());
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

namespace {

QString Fixed(double value, int decimals, const char* unit)
{
    return QString::number(value, 'f', decimals) + QLatin1String(unit);
}

} // namespace

CGPSDlgLinkInfo::CGPSDlgLinkInfo(G2& manager, CWnd* pParent) : CGnssGridDialog(Template, pParent), m_g2(manager)
{
}

CGPSDlgLinkInfo::~CGPSDlgLinkInfo() = default;

int CGPSDlgLinkInfo::DoModalForLink(int linkType, int transformationWait)
{
    m_linkType = linkType;
    m_transformationWait = transformationWait;
    return DoModal();
}

BOOL CGPSDlgLinkInfo::OnInitDialog()
{
    InitGridDialog(CLoadStr(TextTitle), QStringLiteral("GPS_Correction_Information.htm"));
    if (m_transformationWait == 1) {
        CPrompt notice(GetTitle(), this);
        CQVBaseApp* app = DlgBaseApp();
        if (app)
            app->PlayAppSound(4);
        notice.ShowNotice(CLoadStr(TextTransformationWait), QString(), QString(), XGDlg::ImageOk,
                          XGDlg::ImageOkDisabled);
    }
    StartTimer(XGDlg::StatusTimerId, FirstTickMs);
    return TRUE;
}

void CGPSDlgLinkInfo::OnTimer(UINT id)
{
    if (id == XGDlg::StatusTimerId)
        RefreshRows();
    CXGDialog::OnTimer(id);
    if (id == XGDlg::StatusTimerId)
        StartTimer(XGDlg::StatusTimerId, TickMs);
}

void CGPSDlgLinkInfo::OnOK()
{
    KillTimer(XGDlg::StatusTimerId);
    if (m_transformationWait == 1)
        m_g2.ResetPositionChecked();
    CXGDialog::OnOK();
}

void CGPSDlgLinkInfo::PostStatusRequest(G2Base& driver)
{
    // The request's own wait for its verdict runs on the driver's request
    // thread; its result is not needed, the replies are published.
    const int type = m_linkType;
    const bool posted = driver.PostRequest([type](G2Base& d) {
        if (type == 32)
            d.RequestLBandStatus();
        else if (type == 2048)
            d.RequestServiceStatus(6, 0);
        else
            d.RequestReferenceInfo();
    });
    ++(posted ? m_posted : m_skipped);
}

void CGPSDlgLinkInfo::RefreshRows()
{
    G2Base* driver = m_g2.GetDriver();
    if (!driver)
        return;
    PostStatusRequest(*driver);
    if (m_g2.GetCurrentData(&m_snapshot) != 1 || m_snapshot.m_Valid != 1)
        return;

    const QList<Row> rows = LayoutRows(m_snapshot, *driver);
    const bool rebuild = m_rowsDirty == 1;
    if (rebuild) {
        ResetGrid();
        for (const Row& r : rows) {
            const int row = m_grid.InsertRow(r.label);
            for (int c = 0; c < 2; ++c) {
                m_grid.SetItemState(row, c, GVIS_READONLY);
                m_grid.SetItemFormat(row, c, DT_VCENTER);
            }
        }
        ++m_builds;
    }
    // Group headers take the grid's header colour at each refresh.
    const QTableView* view = m_grid.GetView();
    const QColor shade = view ? view->palette().color(QPalette::Button) : QColor(0xC0, 0xC0, 0xC0);
    for (int i = 0; i < int(rows.size()); ++i) {
        if (rows[i].header) {
            for (int c = 0; c < 2; ++c)
                m_grid.SetItemBkColour(i, c, RGB(shade.red(), shade.green(), shade.blue()));
            continue;
        }
        SetCellText(i, 1, rows[i].value, rows[i].placeholder ? 1 : 0);
    }
    if (rebuild) {
        m_grid.AutoSizeColumns();
        CQVBaseApp* app = DlgBaseApp();
        CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
        int width = dpi ? dpi->ScaleX2(300) : 300;
        // Never wider than the grid leaves it, so no sideways scrolling.
        if (const QTableView* v = m_grid.GetView()) {
            const int room = v->width() - 2 * v->frameWidth() - v->verticalScrollBar()->sizeHint().width() -
                             m_grid.GetColumnWidth(0);
            if (room > 0)
                width = qMin(width, room);
        }
        m_grid.SetColumnWidth(1, width);
        m_grid.Refresh();
        m_rowsDirty = 0;
    }
}

void CGPSDlgLinkInfo::SetCellText(int row, int col, const QString& text, int placeholder)
{
    const QString shown = text.isEmpty() && placeholder == 1 ? CLoadStr(TextPlaceholder) : text;
    if (row < 0 || row >= m_grid.GetRowCount() || m_grid.GetItemText(row, col) == shown)
        return;
    m_grid.SetItemText(row, col, shown);
    ++m_writes;
    m_grid.Refresh();
}

QList<CGPSDlgLinkInfo::Row> CGPSDlgLinkInfo::LayoutRows(const G2Data& data, G2Base& driver) const
{
    // pending: the L-band, layout-64 and service layouts (link types 32,
    // 512, 64 and 2048) are not built; the opener does not open the dialog
    // for them.
    return GenericRows(data, driver);
}

QList<CGPSDlgLinkInfo::Row> CGPSDlgLinkInfo::GenericRows(const G2Data& data, G2Base& driver) const
{
    QList<Row> rows;
    auto header = [&](const QString& label) { rows.append(Row{label, QString(), true, false}); };
    auto add = [&](int text, const QString& value, bool placeholder = false) {
        rows.append(Row{CLoadStr(text), value, false, placeholder});
    };
    const G2DataCorrection& c = data.m_Correction;
    const G2DataRadioInfo& radio = data.m_Radio;

    if (driver.GetLinkInfoFields() & 0x20000) {
        header(CLoadStr(26709));
        add(15214, c.m_NetAddress);
        add(15215, QString::number(c.m_NetPort));
    }
    unsigned m = driver.GetLinkInfoFields();
    if (m & 0x1f) {
        header(CLoadStr(26734));
        if (m & 0x1)
            add(26735, c.m_Format, true);
        if (m & 0x2)
            add(26736, c.m_Received == 0 ? QString() : QString::number(c.m_Received), true);
        if (m & 0x4)
            add(26737, c.m_Age == -1.0 ? QString()
                                       : G2FillText(CLoadStr(TextAge), {{QStringLiteral("age"), QString::number(c.m_Age, 'f', 1)}}),
                true);
        if (m & 0x8)
            add(26738, c.m_LinkValue == 0 ? QString() : QString::number(c.m_LinkValue) + u'%', true);
        if (m & 0x10)
            add(26739, c.m_Status);
    }
    if (m_g2.GetConfig().IsRtcmTransformationUsed() == 1) {
        CRTCMTransformaitonMessages& t = driver.RtcmMessages();
        QString text;
        header(CLoadStr(16135));
        add(16177, t.GetTargetSystemText(text));
        add(16648, t.GetDatumShiftText(text));
        add(16649, t.GetHorizontalResidualText(text));
        add(16650, t.GetVerticalResidualText(text));
        add(16651, t.GetProjectionText(text));
    }
    m = driver.GetLinkInfoFields();
    if (m & 0xe0) {
        header(CLoadStr(26740));
        if (m & 0x20)
            add(26741, c.m_StationId, true);
        if ((m & 0x40) && m_linkType != 16) {
            const G2DataPosGeod& p = c.m_RefPos;
            const bool none = p.m_Lat == 0 && p.m_Lon == 0 && p.m_Height == 0;
            add(26742, none ? QString() : Angle(p.m_Lat, UA_DmsPrefix1), true);
            add(26743, none ? QString() : Angle(p.m_Lon, UA_DmsPrefix2), true);
            add(26744, none ? QString() : Length(p.m_Height), true);
        }
        if (m & 0x80)
            add(26710, c.m_RefAntenna, true);
    }
    m = driver.GetLinkInfoFields();
    if (m & 0x1ff00) {
        header(QStringLiteral("Radio"));
        if (m & 0x100)
            rows.append(Row{radio.m_Texts[0], radio.m_Texts[1]});
        if (m & 0x200)
            rows.append(Row{radio.m_Texts[2], radio.m_Texts[3]});
        if (m & 0x400)
            add(26733, Fixed(radio.m_Values[0] * 0.000001, 5, " MHz"));
        if (m & 0x800)
            add(26746, Fixed(radio.m_Values[1] * 0.001, 2, " kHz"));
        if (m & 0x2000)
            add(26749, Fixed(radio.m_Values[2], 0, " dBm"));
        if (m & 0x1000)
            add(26750, Fixed(radio.m_Values[3], 0, " dBm"));
        if (m & 0x4000)
            add(26751, Fixed(radio.m_Values[4], 0, " mW"));
        if (m & 0x8000)
            add(26752, QString::number(radio.m_Int));
        if (m & 0x10000)
            add(26753, radio.m_Text5);
    }
    return rows;
}
