/*
 * Builds a grid of fixed rows once, then polls the receiver on a timer and rewrites the value
 * cells whose text has changed. Refresh fetches one epoch and hands it to Fill, which turns each
 * quantity into text and passes it to SetRowValue for writing. Fill finds its cells through
 * m_rows, so OnInitDialog has to insert the rows before the first Refresh. The coordinate system
 * and geoid texts use the hooks of a shared host object where these are set.
 */
#include "gnss/dialogs/GPSDlgDatumInfo.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/CharText.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Data.h"
#include "gnss/dialogs/GnssInfoHost.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"

// The host is constructed on the first call and the same object is returned by reference
// afterwards, so a hook set through it is the one Fill later calls. Hooks may be unset; Fill tests
// each before calling it.
GnssInfoHost& gnssInfoHost()
{
    static GnssInfoHost host;
    return host;
}

namespace {

// The order has to match the labels array in OnInitDialog, and the three coordinate rows must stay
// adjacent because they are addressed as RowCoord0 + i.
enum Row {
    RowLat, RowLon, RowHeight, RowAntenna, RowBaseline, RowCoord0, RowCoord1, RowCoord2,
    RowSystem, RowGeoid, RowSolution, RowHPrec, RowVPrec, RowPdop, RowSats, RowDate, RowTime
};

// Pads with leading zeros, so 7 at width 2 gives "07"; a number longer than the width is not cut.
QString Part(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

CGPSDlgDatumInfo::CGPSDlgDatumInfo(G2& manager, CWnd* pParent) : CGnssGridDialog(Template, pParent), m_g2(manager)
{
}

CGPSDlgDatumInfo::~CGPSDlgDatumInfo() = default;

BOOL CGPSDlgDatumInfo::OnInitDialog()
{
    InitGridDialog(CLoadStr(TextTitle), QStringLiteral("GPS_Position_Information.htm"));

    CSurveyUtilityBase* units = Units();
    // -1 marks the coordinate rows, whose labels come from the unit service: row 6 asks for
    // GetCoordLabel(1). Without that service the label stays empty.
    const int labels[Rows] = {26679, 26680, 26681, 26694, 26695, -1, -1, -1, 26682,
                              26683, 26684, 26685, 26686, 26687, 26688, 26689, 26690};
    for (int i = 0; i < Rows; ++i) {
        QString label;
        if (labels[i] > 0)
            label = CLoadStr(labels[i]);
        else if (units)
            label = units->GetCoordLabel(i - RowCoord0);
        m_rows[i] = m_grid.InsertRow(label);
        m_grid.SetItemState(m_rows[i], 0, GVIS_READONLY);
        m_grid.SetItemFormat(m_rows[i], 0, DT_VCENTER);
    }
    m_grid.AutoSizeColumns();
    // Fills the cells at once, since the timer's first tick comes only after RefreshMs.
    Refresh();
    StartTimer(XGDlg::StatusTimerId, RefreshMs);
    return TRUE;
}

void CGPSDlgDatumInfo::OnTimer(UINT id)
{
    if (id == XGDlg::StatusTimerId)
        Refresh();
    CXGDialog::OnTimer(id);
}

void CGPSDlgDatumInfo::SetRowValue(int row, const QString& text, int red, int groupEnd)
{
    // An unchanged text ends the call before the colour, the counter and the repaint, so a steady
    // value costs no redraw at each tick.
    if (row < 0 || row >= m_grid.GetRowCount() || m_grid.GetItemText(row, 1) == text)
        return;
    m_grid.SetItemText(row, 1, text);
    m_grid.SetItemState(row, 1, GVIS_READONLY);
    m_grid.SetItemFormat(row, 1, DT_VCENTER);
    m_grid.SetItemFgColour(row, 1, red == 1 ? Red : CLR_DEFAULT);
    if (groupEnd) {
        // The mark is OR-ed into the label cell's state to keep the read-only flag set in
        // OnInitDialog; the value cell's state is written whole.
        m_grid.SetItemState(row, 0, m_grid.GetItemState(row, 0) | GroupEndState);
        m_grid.SetItemState(row, 1, GVIS_READONLY | GroupEndState);
    }
    ++m_writes;
    m_grid.Refresh();
}

void CGPSDlgDatumInfo::Refresh()
{
    G2Data data;
    if (m_g2.GetCurrentData(&data) != 1)
        return;
    Fill(data);
}

void CGPSDlgDatumInfo::Fill(const G2Data& data)
{
    const G2DataPosition& pos = data.m_Position;
    auto row = [this](int r) { return m_rows[r]; };
    // Without a solution the rows that depend on one show the same text in red. System, geoid,
    // date and time are filled further down in both cases. The group ends named here, RowBaseline
    // and RowSats, match those of the other branch.
    if (pos.m_SolutionType == G2SolNone) {
        const QString none = CLoadStr(TextNoSolution);
        for (int r : {RowLat, RowLon, RowHeight, RowAntenna, RowBaseline, RowCoord0, RowCoord1, RowCoord2,
                      RowSolution, RowHPrec, RowVPrec, RowPdop, RowSats})
            SetRowValue(row(r), none, 1, r == RowBaseline || r == RowSats);
    } else {
        SetRowValue(row(RowLat), Angle(pos.m_Geod.m_Lat, UA_DmsPrefix1), 0, 0);
        SetRowValue(row(RowLon), Angle(pos.m_Geod.m_Lon, UA_DmsPrefix2), 0, 0);
        SetRowValue(row(RowHeight), Length(pos.m_Geod.m_Height), 0, 0);
        SetRowValue(row(RowAntenna), Length(m_g2.GetConfig().GetAntennaHeight(0)), 0, 0);
        SetRowValue(row(RowBaseline),
                    data.m_Correction.m_BaselineLengthValid ? Length(data.m_Correction.m_BaselineLength)
                                                            : CLoadStr(TextNoBaseline),
                    0, 1);
        // Result 4 replaces only the three projected coordinates; the latitude, longitude and
        // height written above stay on show.
        if (pos.m_Cart.m_ConvertResult == 4) {
            const QString noGrid = CLoadStr(TextNoGrid);
            for (int r : {RowCoord0, RowCoord1, RowCoord2})
                SetRowValue(row(r), noGrid, 1, 0);
        } else if (CSurveyUtilityBase* units = Units()) {
            // The unit service holds the point between calls: it must be set before
            // GetCoordValue(i) is read, and it decides which component belongs to row i, matching
            // the labels it gave.
            units->SetCoordValue(pos.m_Cart.m_North, pos.m_Cart.m_East, pos.m_Cart.m_Elev);
            for (int i = 0; i < 3; ++i)
                SetRowValue(row(RowCoord0 + i), units->GetCoordValue(i), 0, 0);
        }
        SetRowValue(row(RowSolution), m_g2.GetSolutionTypeText(pos.m_SolutionType, 1), 0, 0);
        SetRowValue(row(RowHPrec), Length(CGPSPosition::Length2D(pos.m_Geod.m_SdLat, pos.m_Geod.m_SdLon)), 0, 0);
        SetRowValue(row(RowVPrec), Length(pos.m_Geod.m_SdHeight), 0, 0);
        SetRowValue(row(RowPdop), QString::number(data.m_Satellites.m_Pdop, 'f', 2), 0, 0);
        SetRowValue(row(RowSats), QString::number(data.m_Satellites.m_SatsUsed), 0, 1);
    }

    const GnssInfoHost& host = gnssInfoHost();
    const QString system = host.jobCoordSysName ? host.jobCoordSysName() : QString();
    const bool local = host.localTransformActive && host.localTransformActive();
    SetRowValue(row(RowSystem), local ? CLoadStr(TextLocal) : system, 0, 0);

    CGPSPosition& position = m_g2.GetPositionService();
    // The host's choice and file name take precedence; the position service answers for whichever
    // hook is unset.
    const int choice = host.geoidChoice ? host.geoidChoice() : position.GetGeoidChoice();
    const QString file = host.geoidFile ? host.geoidFile() : position.GetGeoidFileName();
    QString geoid;
    CGPSPosition::FormatGeoidChoice(choice, file, system, 0, geoid);
    SetRowValue(row(RowGeoid), geoid, 0, 1);

    const G2DateTime time = pos.GetTime();
    // The comparison is strict, so a time on the GPS epoch day itself counts as no time and both
    // rows are blanked.
    if (time.IsValid() && time.GetDays() > G2DateTime::GpsEpoch().GetDays()) {
        const QString base = pos.GetTimeBaseText(1);
        // Negative parts skip the padding, which could put zeros in front of the minus sign.
        auto part = [](int v, int width) { return v < 0 ? QString::number(v) : Part(v, width); };
        SetRowValue(row(RowDate),
                    part(time.GetYear(), 4) + u'-' + part(time.GetMonth(), 2) + u'-' + part(time.GetDay(), 2) +
                        u' ' + base,
                    0, 0);
        SetRowValue(row(RowTime),
                    part(time.GetHour(), 2) + u':' + part(time.GetMinute(), 2) + u':' + part(time.GetSecond(), 2) +
                        u' ' + base,
                    0, 0);
    } else {
        SetRowValue(row(RowDate), QStringLiteral(" "), 0, 0);
        SetRowValue(row(RowTime), QStringLiteral(" "), 0, 0);
    }
}
