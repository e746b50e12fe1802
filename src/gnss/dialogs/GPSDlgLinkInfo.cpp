/*
 * Shows the state of a correction link as rows of label and value. Each status tick posts a
 * request to the driver, copies the manager's current data into m_snapshot and turns that into a
 * row list chosen by link type. The grid is built from the first valid snapshot; later ticks reuse
 * it and match list rows to grid rows by index alone. The request is not waited for, so a reply
 * shows up on whichever later tick finds it in the published data.
 */
#include "gnss/dialogs/GPSDlgLinkInfo.h"

#include <QPalette>
#include <QScrollBar>
#include <QTableView>
#include <cmath>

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
#include "ui/units/CSurveyUtility.h"

// Scans the text once from left to right and never rereads what it inserted. With a = "{b}" and b
// = "7", the text "{a} of {b}" becomes "{b} of 7"; replacing one name after the other would give
// "7 of 7".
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
                    // Steps over the whole placeholder. If a name is listed twice, the first entry
                    // wins.
                    i += int(key.size());
                    replaced = true;
                    break;
                }
            }
        }
        // A brace that starts no known name is copied like any other character, so an unknown
        // placeholder stays visible in the result.
        if (!replaced)
            out += text[i++];
    }
    return out;
}

namespace {

// The unit brings its own leading blank: 12.5 with two decimals and " %" gives "12.50 %".
QString Fixed(double value, int decimals, const char* unit)
{
    return QString::number(value, 'f', decimals) + QLatin1String(unit);
}

// The name is given without braces; G2FillText adds them.
QString Filled(int text, const char* name, const QString& value)
{
    return G2FillText(CLoadStr(text), {{QLatin1String(name), value}});
}

// Zero is normally a real count and prints "0"; with emptyWhenZero it stands for no value and
// leaves the text empty.
QString Count(int value, bool emptyWhenZero = false)
{
    return emptyWhenZero && value == 0 ? QString() : QString::number(value);
}

// Receiver dates; the epoch a record is reset to shows nothing.
QString Date(const G2DateTime& when)
{
    return when.IsValid() ? CSurveyUtility::FormatDate(when.ToQDateTime()) : QString();
}

// The service reports dates of its own epoch for "none".
QString ServiceDate(const G2DateTime& when)
{
    // A date must lie after 1 January 1999 by GetDays to be shown; that date itself, earlier ones
    // and invalid ones give an empty text.
    static const G2DateTime none(1999, 1, 1, 0, 0, 0);
    return when.IsValid() && when.GetDays() > none.GetDays() ? Date(when) : QString();
}

struct LinkTitle
{
    QString title;
    QString help;
};

// Link types not listed share the general title, and only 2048 has a help page of its own.
LinkTitle TitleOf(int linkType)
{
    const QString info = QStringLiteral("GPS_Correction_Information.htm");
    switch (linkType) {
    case 32: return {QStringLiteral("OmniSTAR Status"), info};
    case 64: return {CLoadStr(35562), info};
    case 512: return {CLoadStr(26486), info};
    case 2048: return {CLoadStr(35567), QStringLiteral("GPS_PyrloSkelvarStatus.htm")};
    default: return {CLoadStr(CGPSDlgLinkInfo::TextTitle), info};
    }
}

} // namespace

CGPSDlgLinkInfo::CGPSDlgLinkInfo(G2& manager, CWnd* pParent) : CGnssGridDialog(Template, pParent), m_g2(manager)
{
}

CGPSDlgLinkInfo::~CGPSDlgLinkInfo() = default;

// Both values must be set before DoModal, since OnInitDialog reads them for the title and the
// notice.
int CGPSDlgLinkInfo::DoModalForLink(int linkType, int transformationWait)
{
    m_linkType = linkType;
    m_transformationWait = transformationWait;
    return DoModal();
}

BOOL CGPSDlgLinkInfo::OnInitDialog()
{
    const LinkTitle t = TitleOf(m_linkType);
    InitGridDialog(t.title, t.help);
    if (m_transformationWait == 1) {
        CPrompt notice(GetTitle(), this);
        CQVBaseApp* app = DlgBaseApp();
        if (app)
            app->PlayAppSound(4);
        notice.ShowNotice(CLoadStr(TextTransformationWait), QString(), QString(), XGDlg::ImageOk,
                          XGDlg::ImageOkDisabled);
    }
    // Started only after the notice has returned. The short first interval fills the grid soon
    // after opening; OnTimer then changes to the one-second interval.
    StartTimer(XGDlg::StatusTimerId, FirstTickMs);
    return TRUE;
}

void CGPSDlgLinkInfo::OnTimer(UINT id)
{
    if (id == XGDlg::StatusTimerId)
        RefreshRows();
    CXGDialog::OnTimer(id);
    // Set after the base handler has run, so that this interval is the one in force for the next
    // tick.
    if (id == XGDlg::StatusTimerId)
        StartTimer(XGDlg::StatusTimerId, TickMs);
}

void CGPSDlgLinkInfo::OnOK()
{
    // The timer goes first, so no refresh runs while the dialog is closing.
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
    // The link type is captured by value and the dialog not at all, because the request runs on
    // another thread and may still run after the dialog is gone.
    const bool posted = driver.PostRequest([type](G2Base& d) {
        if (type == 32)
            d.RequestLBandStatus();
        else if (type == 2048)
            d.RequestServiceStatus(6, 0);
        else
            d.RequestReferenceInfo();
    });
    // The conditional selects the member itself, so exactly one of the two counters grows with
    // each call.
    ++(posted ? m_posted : m_skipped);
}

void CGPSDlgLinkInfo::RefreshRows()
{
    G2Base* driver = m_g2.GetDriver();
    if (!driver)
        return;
    PostStatusRequest(*driver);
    // Without valid data the grid keeps its last contents, and a grid not yet built stays marked
    // dirty, so the build waits for a later tick.
    if (m_g2.GetCurrentData(&m_snapshot) != 1 || m_snapshot.m_Valid != 1)
        return;

    const QList<Row> rows = LayoutRows(m_snapshot, *driver);
    // Remembered because the column sizing below has to wait until the cells are filled.
    const bool rebuild = m_rowsDirty == 1;
    if (rebuild) {
        ResetGrid();
        // Only labels and cell formats are set here; the values go through the common loop below,
        // on the first fill as on later ones.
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
        // A group header has no value, so only its colour is set.
        if (rows[i].header) {
            for (int c = 0; c < 2; ++c)
                m_grid.SetItemBkColour(i, c, RGB(shade.red(), shade.green(), shade.blue()));
            continue;
        }
        SetCellText(i, 1, rows[i].value, rows[i].placeholder ? 1 : 0);
    }
    if (rebuild) {
        // Sized after filling, so that the real texts are measured; the value column then gets its
        // own width.
        m_grid.AutoSizeColumns();
        CQVBaseApp* app = DlgBaseApp();
        CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
        int width = dpi ? dpi->ScaleX2(300) : 300;
        // Never wider than the grid leaves it, so no sideways scrolling.
        if (const QTableView* v = m_grid.GetView()) {
            // Room for the scroll bar is kept whether or not it is visible. A view of 480 with a
            // frame of 1, a scroll bar of 17 and a label column of 200 leaves 480 - 2 - 17 - 200 =
            // 261, so a preferred 300 becomes 261. If nothing is left, the preferred width stays.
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
    // The placeholder is put in before the comparison, so a cell that already shows it is not
    // written again at each tick.
    const QString shown = text.isEmpty() && placeholder == 1 ? CLoadStr(TextPlaceholder) : text;
    // The row is checked before the cell is read, so a list longer than the grid is simply cut
    // off. The column is not checked; callers must pass a valid one.
    if (row < 0 || row >= m_grid.GetRowCount() || m_grid.GetItemText(row, col) == shown)
        return;
    m_grid.SetItemText(row, col, shown);
    ++m_writes;
    m_grid.Refresh();
}

QList<CGPSDlgLinkInfo::Row> CGPSDlgLinkInfo::LayoutRows(const G2Data& data, G2Base& driver) const
{
    switch (m_linkType) {
    case 32:
    case 512: {
        // Both link types use one builder, which tells them apart through m_linkType. Bit 4 of the
        // mode is the HP option: mode 6 has it, mode 3 does not.
        const structProfileG2& p = m_g2.GetConfig().WorkingProfile;
        return LBandRows(data.m_LBand, CGPSConfig::GetMakeOfModel(p.Model), (p.OmniSTAR.Mode & 4) != 0);
    }
    case 64: return Layout64Rows(data.m_LBand);
    case 2048: return ServiceRows(data.m_LBand);
    default: break;
    }
    return GenericRows(data, driver);
}

// Each mask group gets its header only if one of its bits is set. A mask of 0x20021 gives the
// network header with two rows, the correction header with the format row, and the station header
// with the station id: seven rows, plus the transformation group if that is in use.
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
        // Zero means nothing received yet; the empty text lets the placeholder appear.
        if (m & 0x2)
            add(26736, c.m_Received == 0 ? QString() : QString::number(c.m_Received), true);
        // Exactly -1 marks a missing age, so an age of 0 is still shown, as 0.0.
        if (m & 0x4)
            add(26737, c.m_Age == -1.0 ? QString()
                                       : G2FillText(CLoadStr(TextAge), {{QStringLiteral("age"), QString::number(c.m_Age, 'f', 1)}}),
                true);
        if (m & 0x8)
            add(26738, c.m_LinkValue == 0 ? QString() : QString::number(c.m_LinkValue) + u'%', true);
        if (m & 0x10)
            add(26739, c.m_Status);
    }
    // This group depends on the configuration and not on the driver's mask.
    if (m_g2.GetConfig().IsRtcmTransformationUsed() == 1) {
        CRTCMTransformaitonMessages& t = driver.RtcmMessages();
        // One buffer serves all five getters; each result is stored in its row before the next
        // call can overwrite it.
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
        // Link type 16 gets no position rows even if the mask asks for them.
        if ((m & 0x40) && m_linkType != 16) {
            const G2DataPosGeod& p = c.m_RefPos;
            // Only three exact zeros count as no position; a point on the equator with another
            // longitude or height is still shown.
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
        // For these two rows the label comes from the radio data along with the value, not from
        // the string table.
        if (m & 0x100)
            rows.append(Row{radio.m_Texts[0], radio.m_Texts[1]});
        if (m & 0x200)
            rows.append(Row{radio.m_Texts[2], radio.m_Texts[3]});
        // The value is scaled from Hz: 461025000 gives "461.02500 MHz". The bandwidth-style row
        // below turns 12500 into "12.50 kHz".
        if (m & 0x400)
            add(26733, Fixed(radio.m_Values[0] * 0.000001, 5, " MHz"));
        if (m & 0x800)
            add(26746, Fixed(radio.m_Values[1] * 0.001, 2, " kHz"));
        // Rows appear in the order of this code, not of the bits: 0x2000 comes before 0x1000.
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

// Builds the layout for types 32 and 512. The order of the add calls is the order on screen, so a
// row moved here moves in the grid.
QList<CGPSDlgLinkInfo::Row> CGPSDlgLinkInfo::LBandRows(const G2DataLBandInfo& l, std::uint32_t make, bool hp) const
{
    QList<Row> rows;
    auto add = [&](int text, const QString& value, bool placeholder = false) {
        rows.append(Row{CLoadStr(text), value, false, placeholder});
    };
    const bool type32 = m_linkType == 32;
    const bool hemisphere = make == MakeHemisphere;
    const bool pirella = make == MakePirella;
    const bool levels = pirella || make == MakeNovAtel;
    // Takes Hz: 1539982500 becomes "1539.9825".
    auto mhz = [](double hz) { return QString::number(hz * 0.000001, 'f', 4); };
    auto level = [](double v) { return QString::number(v, 'f', 1); };

    // trunc, not a cast: a huge or NaN frequency has no int.
    add(26756, std::trunc(l.m_Frequency) == 0.0 ? QStringLiteral("Auto") : Filled(TextRequestedMhz, "mhz", mhz(l.m_Frequency)));
    add(26757, Filled(TextTrackedMhz, "mhz", mhz(l.m_Frequency2)));
    add(26758, Filled(TextDataRate, "rate", QString::number(l.m_BaudRate)));
    // Two makes show the signal as a filled text with one decimal; the others show a bare whole
    // number under another label.
    if (levels)
        add(26759, Filled(TextSignalLevel, "level", level(l.m_CN0)), true);
    else
        add(26755, QString::number(l.m_CN0, 'f', 0), true);
    add(26761, l.m_TrackingState, true);
    // For these makes m_LockTime is printed as a level, not as a time.
    if (levels)
        add(26760, Filled(TextLevel, "value", level(l.m_LockTime)));
    add(26762, l.m_ServiceName, true);
    if (type32) {
        add(26764, l.m_ServiceSerial);
        if (hemisphere) {
            add(35539, l.m_ServiceId, true);
            add(35584, l.m_Subscription1, true);
            add(35579, Date(l.m_PeriodStart), true);
            add(35583, Date(l.m_Expiry1));
        } else {
            add(26765, l.m_Subscription1, true);
            add(26766, Date(l.m_Expiry1));
        }
        if (hp && !hemisphere) {
            add(26767, l.m_Subscription2);
            add(26768, Date(l.m_Expiry2));
            add(26769, l.m_ServiceStatus2);
            add(26770, l.m_Convergence);
            add(26771, Count(l.m_StatusLast));
        }
        if (hp) {
            // Labels count from 1 and the array from 0, so station 12 reads index 11. A slot
            // holding 0 leaves its cell blank.
            for (int n = 1; n <= 12; ++n)
                rows.append(Row{Filled(TextStationN, "n", QString::number(n)), Count(l.m_HpSatellites[n - 1], true)});
        }
        // The HP option is tested several times because the station rows stand between the groups;
        // merging the tests would change the row order.
        if (hp && hemisphere) {
            add(35585, l.m_ServiceStatus2);
            add(35586, l.m_Convergence);
            add(35587, l.m_Subscription2);
        }
        if (hp && !hemisphere) {
            add(26773, l.m_ServiceStatus1);
            add(26774, Count(l.m_StatusValues[0]));
            add(26775, Count(l.m_StatusValues[1]));
            add(26776, Count(l.m_StatusValues[2]));
            add(26777, QString());
        }
    }
    // An invalid expiry date gives an empty text here and so shows the placeholder.
    if (m_linkType == 512) {
        add(35570, l.m_ServiceStatus1, true);
        add(35583, Date(l.m_Expiry2), true);
    }
    if (pirella) {
        add(26763, Filled(TextLevel, "value", level(l.m_SeedAge)));
        static const char* const seeds[] = {"Not seeded", "Manual", "DGPS", "RTK Fixed"};
        // The range check protects the table: 3 gives "RTK Fixed", while -1 or 4 leaves the cell
        // blank.
        add(26754, l.m_SeedKind >= 0 && l.m_SeedKind < 4 ? QLatin1String(seeds[l.m_SeedKind]) : QString());
    }
    return rows;
}

// The layout is fixed at seven rows. Rows that leave out the last two fields are neither headers
// nor placeholder rows, and their zero counts print as "0".
QList<CGPSDlgLinkInfo::Row> CGPSDlgLinkInfo::Layout64Rows(const G2DataLBandInfo& l) const
{
    return {
        Row{CLoadStr(26733), Fixed(l.m_Frequency * 0.000001, 6, " MHz"), false, true},
        Row{CLoadStr(16682), l.m_TextO, false, true},
        Row{CLoadStr(16677), Count(l.m_CountE)},
        Row{CLoadStr(16678), Count(l.m_CountF)},
        Row{CLoadStr(16679), l.m_TrackingState},
        Row{CLoadStr(16680), Count(l.m_CountG)},
        Row{CLoadStr(16681), Count(l.m_CountH)},
    };
}

QList<CGPSDlgLinkInfo::Row> CGPSDlgLinkInfo::ServiceRows(const G2DataLBandInfo& l) const
{
    // The placeholder is on by default here, unlike in the other builders. The percentages and the
    // signal value turn it off, as their text always contains a number.
    auto row = [](int text, const QString& value, bool placeholder = true) {
        return Row{CLoadStr(text), value, false, placeholder};
    };
    // The flag means something only when a period kind is present; otherwise the placeholder
    // appears, so that a zero is not shown as off.
    const QString flag = l.m_PeriodKind.isEmpty() ? QString() : CLoadStr(l.m_ServiceFlag != 0 ? TextFlagOn : TextFlagOff);
    // The second number decides: 3 and 0 count as no pair, while 0 and 5 are both filled in.
    const QString pair = l.m_ValuePair[1] == 0
                             ? QString()
                             : G2FillText(CLoadStr(TextValuePair), {{QStringLiteral("a"), QString::number(l.m_ValuePair[0])},
                                                                    {QStringLiteral("b"), QString::number(l.m_ValuePair[1])}});
    // Always the same sixteen rows, whatever the data, so the row indexes used by RefreshRows stay
    // valid from tick to tick.
    return {
        row(25569, l.m_ServiceCounter == 0 ? QString() : QString::number(l.m_ServiceCounter)),
        row(26762, l.m_ServiceName),
        row(35537, Fixed(l.m_PercentA, 2, " %"), false),
        row(35538, Fixed(l.m_PercentB, 2, " %"), false),
        row(26755, Fixed(l.m_CN0, 2, " dB/Hz"), false),
        row(35540, l.m_TrackingState),
        row(35541, l.m_ServiceState),
        row(35542, l.m_AccuracyClass),
        row(35543, l.m_PeriodKind),
        row(35544, flag),
        row(35572, l.m_Region),
        row(35545, l.m_Network),
        row(35579, ServiceDate(l.m_PeriodStart)),
        row(35546, ServiceDate(l.m_PeriodEnd)),
        row(35547, l.m_ServiceStatus1),
        row(35548, pair),
    };
}
