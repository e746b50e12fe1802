/*
 * Runs the offset dialog from occupation to stored point. OnMeasure pulls the finished occupation
 * out of the manager into the members, RefreshResult shows it and enables the store button, and
 * OnOK computes the shifted point, hands it to the store routine and closes the occupation with
 * the manager. The direction is typed or worked out in OnChooseStartEnd from two further
 * occupations. OnOK works from the members, not from the edit texts, so a typed value counts once
 * its field has lost the focus and was parsed.
 */
#include "gnss/dialogs/GPSOffsetDlg.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "gnss/dialogs/GPSMeasureDlg.h"
#include "gnss/store/SaveRawHelperGnss.h"
#include "platform/mfc/MoreControls.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// Null when there is no application object or its utility base is of another type, so each caller
// here tests the result and has its own fall-back.
CSurveyUtility* Units()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? dynamic_cast<CSurveyUtility*>(app->UtilBase()) : nullptr;
}

QString AngleText(double degrees)
{
    // The angle is normalised only on this path. Without the unit service the raw degrees are
    // printed with four decimals, so 370 would show as 370.0000.
    if (CSurveyUtility* u = Units())
        return u->FormatAngle(CSurveyUtility::NormalizeAngle(degrees, UA_DecDeg), 1, UA_DecDeg, 0, -1);
    return QString::number(degrees, 'f', 4);
}

QString LengthText(double value)
{
    if (CSurveyUtility* u = Units())
        return u->FormatLength(value, 0, 0, 0, -1);
    return QString::number(value, 'f', 3);
}

// The job's direction as the azimuth from north that places a point.
double NorthAzimuth(double direction)
{
    CSurveyUtility* u = Units();
    return u ? u->ApplyAzimuthOrigin(direction) : direction;
}

} // namespace

CGPSOffsetDlg::CGPSOffsetDlg(G2& manager, std::function<int()> occupy, CWnd* pParent)
    : CXGDialog(DlgBaseApp() && DlgBaseApp()->IsLandscape() ? TemplateAlt : Template, pParent), m_g2(manager),
      m_Occupy(std::move(occupy))
{
    MapCommand(IdMeasure, [this] { OnMeasure(); });
    MapCommand(IdStartEnd, [this] { OnChooseStartEnd(); });
}

CGPSOffsetDlg::~CGPSOffsetDlg() = default;

CEditEx& CGPSOffsetDlg::Edit(UINT id)
{
    // The control IDs are consecutive, so the ID gives the index: 3230 to 3232 become 0 to 2.
    // There is no range check; another ID would index outside the array.
    return m_Edits[id - IdDirection];
}

CStaticEx& CGPSOffsetDlg::Value(UINT id)
{
    // Same scheme for the results: 3481 to 3483 are the coordinates at 0 to 2, and 3484 and 3485
    // the precisions at 3 and 4. Renumbering an ID breaks the mapping.
    return m_Values[id - IdValue0];
}

// The elevation angle is taken from the horizontal and subtracted from 90. With horizontal 3 and
// vertical 4 the angle is 53.13, so zenith is 36.87 and slope 5. With horizontal 0 and vertical 2
// the division gives infinity, the arctangent 90 degrees and zenith 0. Either output pointer may
// be null.
void CGPSOffsetDlg::OffsetRecord(double horizontal, double vertical, double* zenith, double* slope)
{
    // 0/0 has no angle: a point without offset is level with the occupation.
    const double z = horizontal == 0.0 && vertical == 0.0 ? 90.0 : 90.0 - std::atan(vertical / horizontal) * 180.0 / M_PI;
    if (zenith)
        *zenith = z;
    if (slope)
        *slope = std::sqrt(horizontal * horizontal + vertical * vertical);
}

BOOL CGPSOffsetDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("gps_measurement.htm"));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextStore), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetRightButton(CLoadStr(TextClose), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);

    static constexpr UINT editIds[3] = {IdDirection, IdHorizontal, IdVertical};
    for (int i = 0; i < 3; ++i) {
        m_Edits[i].Create(this, CRect(), editIds[i]);
        m_Edits[i].Init(CEditEx::StyleLimit256);
    }
    // The first three captions belong to the entry fields, the last two to the precision rows. The
    // coordinate rows use m_Labels instead, because their wording comes from the unit service.
    static constexpr UINT captionIds[5] = {3479, 3480, 3491, 3492, 3493};
    static const char* captions[5] = {"Direction:", "Horizontal dist.:", "Vertical dist.:", "Horizontal prec.:",
                                      "Vertical prec.:"};
    for (int i = 0; i < 5; ++i)
        m_Captions[i].Create(this, CRect(), captionIds[i], QString::fromLatin1(captions[i]));
    static constexpr UINT labelIds[3] = {IdLabel0, IdLabel1, IdLabel2};
    static constexpr UINT valueIds[5] = {IdValue0, IdValue1, IdValue2, IdPrecH, IdPrecV};
    for (int i = 0; i < 3; ++i)
        m_Labels[i].Create(this, CRect(), labelIds[i]);
    for (int i = 0; i < 5; ++i) {
        m_Values[i].Create(this, CRect(), valueIds[i]);
        m_Values[i].SetBold(1);
    }
    m_MeasureBtn.Initialize(this, IdMeasure, ImageMeasure, QStringLiteral("Measure"), 0, 32, 1);
    m_MeasureBtn.SetWindowText(QStringLiteral("Measure"));
    m_MeasureBtn.SetAlign(CBtn::AlignOverlap);
    m_StartEndBtn.Initialize(this, IdStartEnd, 0, QStringLiteral("Choose Start and End Points"), 0, 32, 1);
    m_StartEndBtn.SetWindowText(QStringLiteral("Choose Start and End Points"));
    CXGDialog::OnInitDialog();

    // No result is ready yet, so this call blanks the value fields and disables the store button
    // until an occupation succeeds.
    RefreshResult();
    Edit(IdDirection).SetWindowText(AngleText(m_Direction));
    Edit(IdHorizontal).SetWindowText(LengthText(m_Horizontal));
    Edit(IdVertical).SetWindowText(LengthText(m_Vertical));
    if (CSurveyUtility* u = Units())
        for (int i = 0; i < 3; ++i)
            m_Labels[i].SetWindowText(u->GetCoordLabel(i) + QLatin1Char(':'));
    m_Working = Pnt();
    m_StartPoint = Pnt();
    m_EndPoint = Pnt();
    Layout();
    return TRUE;
}

void CGPSOffsetDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    // A size message can arrive before the controls exist; OnInitDialog therefore calls Layout
    // itself once they do.
    if (IsInitialised())
        Layout();
}

void CGPSOffsetDlg::Layout()
{
    CRect area = GetClientRect();
    LayoutControls(area);
    const int gap = DlgScaleY(4);
    // Wide areas put entries and results side by side, others stack them. At a scale of one, 240
    // by 320 is stacked: 320 / 11 - 4 gives rows of 25. Three entries, a 36 high button row and
    // five results then end at 276, inside the area.
    const bool wide = area.Width() > area.Height() + DlgScaleX(40);
    const int rows = wide ? 6 : 11;
    const int rowH = std::clamp(area.Height() / rows - gap, DlgScaleY(20), DlgScaleY(40));
    // The results' labels take the width of their longest word (they may
    // wrap) and their values the width of a grid coordinate, so north and
    // east are never cut; side by side the results' column takes what that
    // needs and the entries the rest.
    auto widestWord = [](CWnd& w) {
        const QWidget* widget = w.GetWidget();
        int widest = 0;
        if (widget)
            for (const QString& word : w.GetWindowText().split(u' ', Qt::SkipEmptyParts))
                widest = std::max(widest, widget->fontMetrics().horizontalAdvance(word));
        return widest;
    };
    int resultLabelW = 0, valueW = 0;
    for (int i = 0; i < 5; ++i) {
        resultLabelW = std::max(resultLabelW, widestWord(i < 3 ? static_cast<CWnd&>(m_Labels[i]) : m_Captions[i]));
        if (const QWidget* v = m_Values[i].GetWidget())
            valueW = std::max({valueW, v->fontMetrics().horizontalAdvance(m_Values[i].GetWindowText()),
                               v->fontMetrics().horizontalAdvance(QStringLiteral("0000000.000m"))});
    }
    resultLabelW += gap;
    const int half = wide ? area.Width() / 2 : area.Width();
    // The results get at least half the width and at most three fifths. With a width of 640 the
    // limits are 320 and 384, so a need of 350 is met exactly and leaves 290 for the entries.
    const int resultW = wide ? std::clamp(resultLabelW + valueW + 3 * gap, half, area.Width() * 3 / 5) : area.Width();
    const int entryW = wide ? area.Width() - resultW : area.Width();
    // Each row spends three gaps: before the label, between label and value, and after the value.
    // The label width limits below subtract 3 * gap for that reason.
    auto place = [&](CWnd& label, CWnd& value, int left, int y, int colW, int labelW) {
        label.MoveWindow(CRect(left + gap, y, left + gap + labelW, y + rowH));
        value.MoveWindow(CRect(left + 2 * gap + labelW, y, left + colW - gap, y + rowH));
    };
    int entryWord = 0;
    for (int i = 0; i < 3; ++i)
        entryWord = std::max(entryWord, widestWord(m_Captions[i]));
    const int entryLabelW = std::min(std::max((entryW - 3 * gap) * 45 / 100, entryWord + gap), (entryW - 3 * gap) * 3 / 5);
    const int resultsLabelW = std::min(std::max(resultLabelW, (resultW - 3 * gap) / 4), (resultW - 3 * gap) * 45 / 100);
    int y = area.top + gap;
    for (int i = 0; i < 3; ++i, y += rowH + gap)
        place(m_Captions[i], m_Edits[i], area.left, y, entryW, entryLabelW);
    const int buttonH = std::max(rowH, DlgScaleY(36));
    m_MeasureBtn.MoveWindow(CRect(area.left + gap, y, area.left + entryW * 2 / 5, y + buttonH));
    m_StartEndBtn.MoveWindow(CRect(area.left + entryW * 2 / 5 + gap, y, area.left + entryW - gap, y + buttonH));
    int left = area.left;
    if (wide) {
        left = area.left + entryW;
        y = area.top + gap;
    } else {
        y += buttonH + gap;
    }
    for (int i = 0; i < 3; ++i, y += rowH + gap)
        place(m_Labels[i], m_Values[i], left, y, resultW, resultsLabelW);
    for (int i = 0; i < 2; ++i, y += rowH + gap)
        place(m_Captions[3 + i], m_Values[3 + i], left, y, resultW, resultsLabelW);
}

LRESULT CGPSOffsetDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Leaving an entry field commits its text. These messages are consumed here, everything else
    // goes to the base class.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        switch (LOWORD(wParam)) {
        case IdDirection: OnKillFocusDirection(); return 0;
        case IdHorizontal: OnKillFocusHorizontal(); return 0;
        case IdVertical: OnKillFocusVertical(); return 0;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CGPSOffsetDlg::OnKillFocusDirection()
{
    CSurveyUtility* u = Units();
    if (!u)
        return;
    bool ok = false;
    const double v = u->RecallDirection(Edit(IdDirection).GetWindowText(), 0, UA_DecDeg, 1, nullptr, 1, 1, 0, &ok);
    if (ok)
        m_Direction = v;
    // Rewritten in either case: a readable entry appears in standard format, an unreadable one is
    // replaced by the last accepted direction.
    Edit(IdDirection).SetWindowText(AngleText(m_Direction));
}

void CGPSOffsetDlg::ReadDistance(UINT id, double* member)
{
    CSurveyUtility* u = Units();
    if (!u)
        return;
    bool ok = false;
    const double v = u->RecallDistance(Edit(id).GetWindowText(), 0, 0, 1, nullptr, 1, 1, &ok);
    if (ok)
        *member = v;
    Edit(id).SetWindowText(LengthText(*member));
}

void CGPSOffsetDlg::OnKillFocusHorizontal()
{
    ReadDistance(IdHorizontal, &m_Horizontal);
}

void CGPSOffsetDlg::OnKillFocusVertical()
{
    ReadDistance(IdVertical, &m_Vertical);
}

void CGPSOffsetDlg::OnMeasure()
{
    // State 2 stands for a plain measurement. It also restarts the start/end sequence, since the
    // next choice after 2 is the start point, with or without a pending retry.
    m_StartEnd = 2;
    if ((m_Occupy ? m_Occupy() : 0) == 1) {
        m_g2.GetOffsetMeasurement(&m_Working, &m_Statistics, &m_Data, &m_Start, &m_End, &m_RawOpen, &m_Override,
                                  &m_StoreFlags);
        m_ResultReady = 1;
        m_Measured = m_Working;
    }
    // Also runs after a failed occupation. The ready flag is then 0, so the old result disappears
    // and the store button is disabled, although m_Measured still holds the earlier point.
    RefreshResult();
    if (CQVBaseApp* app = DlgBaseApp())
        app->PlayAppSound(2);
}

void CGPSOffsetDlg::OnChooseStartEnd()
{
    // A failed occupation is repeated; otherwise start and end alternate.
    int next = m_StartEnd;
    if (m_Retry)
        next = m_StartEnd == 2 ? 0 : m_StartEnd;
    else
        next = m_StartEnd == 0 ? 1 : 0;
    // Set before the occupation, so StartEndState() already tells which point is being taken. On
    // failure the state stays and m_Retry makes the next press repeat it: 2, 0 (failed), 0, 1.
    m_StartEnd = next;
    if ((m_Occupy ? m_Occupy() : 0) != 1) {
        m_Retry = 1;
        return;
    }
    Pnt held;
    // Only the point is fetched. Statistics, epoch data and times of the last plain measurement
    // stay untouched, so a result waiting to be stored survives choosing a direction.
    m_g2.GetOffsetMeasurement(&held, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    m_Working = held;
    if (m_StartEnd == 0)
        SetStartPoint(held);
    else
        SetEndPoint(held);
    m_Retry = 0;
    UpdateStartEndLabel();
    // Only a finished end point sets the direction. Taking a new start point later leaves the
    // direction as it is until the next end point.
    if (m_StartEnd == 1 && m_StartPoint.IsDefined() && m_EndPoint.IsDefined()) {
        const double a = azm(m_StartPoint, m_EndPoint);
        if (a != NOVALUE) {
            CSurveyUtility* u = Units();
            // From azimuth to job direction here, and back in OnOK, go through the same
            // ApplyAzimuthOrigin call. This relies on applying it twice giving the first angle
            // again, as a half turn does: 30, 210, 30.
            m_Direction = u ? u->ApplyAzimuthOrigin(a) : a;
            Edit(IdDirection).SetWindowText(AngleText(m_Direction));
        }
    }
}

void CGPSOffsetDlg::UpdateStartEndLabel()
{
    // Names the point the next press will take. It is called only after a success, so after a
    // failure the button still names the point to repeat.
    m_StartEndBtn.SetWindowText(m_StartEnd == 0 ? QStringLiteral("End Point") : QStringLiteral("Start Point"));
}

void CGPSOffsetDlg::RefreshResult()
{
    CBottomButton* left = GetLeftButton();
    if (m_ResultReady) {
        const QString n = LengthText(m_Measured.GetY()), e = LengthText(m_Measured.GetX()),
                      z = LengthText(m_Measured.GetZ());
        CSurveyUtility* u = Units();
        // Orders 1 and 4 put north first, 2, 3 and 5 east first; without a unit service north
        // comes first.
        const int order = u ? u->GetCoordinateOrder() : 1;
        if (order == 1 || order == 4) {
            Value(IdValue0).SetWindowText(n);
            Value(IdValue1).SetWindowText(e);
        } else if (order == 2 || order == 3 || order == 5) {
            Value(IdValue0).SetWindowText(e);
            Value(IdValue1).SetWindowText(n);
        }
        Value(IdValue2).SetWindowText(z);
        QString h, v;
        m_g2.GetOffsetPrecisionTexts(&h, &v);
        Value(IdPrecH).SetWindowText(h);
        Value(IdPrecV).SetWindowText(v);
        if (left)
            left->EnableWindow(TRUE);
        // The flag is used up by one display. Another call without a new occupation takes the
        // other branch and clears the fields.
        m_ResultReady = 0;
    } else {
        for (CStaticEx& v : m_Values)
            v.SetWindowText(QString());
        if (left)
            left->EnableWindow(FALSE);
    }
}

void CGPSOffsetDlg::OnOK()
{
    // The recorded offset is the one that places the point, in the azimuth
    // from north the traverse takes, so the raw file agrees with the job.
    const double azimuth = NorthAzimuth(m_Direction);
    // Each store starts again from the occupied point, so a second store with other distances is
    // not added to the previous offset. The dialog stays open after a store, which makes this
    // possible.
    m_Working = m_Measured;
    if (dcalc_trav(m_Measured, azimuth, m_Horizontal, m_Working, 1) != 1)
        return;
    // The traverse gets only direction and horizontal distance; the height is set after it. A
    // measured height of 100 with a vertical distance of -1.5 gives 98.5.
    m_Working.SetZ(m_Measured.GetZ() + m_Vertical);
    double zenith = 90.0, slope = 0.0;
    OffsetRecord(m_Horizontal, m_Vertical, &zenith, &slope);
    G2RawPointValues values;
    values.offsetAzimuth = azimuth;
    values.offsetZenith = zenith;
    values.offsetSlope = slope;
    values.toleranceOverride = m_Override;
    values.offsetHorizontal = m_Horizontal;
    values.offsetVertical = m_Vertical;

    G2MeasureHost& h = g2MeasureHost();
    const int mode = h.barMeasureMode ? h.barMeasureMode() : 32;
    const int stake = mode == 17 ? 1 : 0;
    auto helper = std::make_unique<CSaveRawHelper_GPSMeasureDlg>(mode);
    helper->SetMeasurement(&m_g2, m_Working, m_Statistics, stake, m_Data, m_Start, m_End, stake, m_RawOpen, values);
    int antennaChanged = 0;
    const int result = h.storeWithHelper ? h.storeWithHelper(m_Working, m_StoreFlags + 1, helper.get(), &antennaChanged, QString())
                                         : 0;
    // Ownership passes to the averaging with this result; deleting the helper here would leave it
    // a dangling pointer. With other results the unique_ptr frees it on return.
    if (result == CSaveRawHelper::StateHandedToAveraging)
        helper.release(); // the averaging keeps it and records the occupation
    if (result == 1) {
        // The manager gets a pointer to a copy, so m_Statistics stays as measured for a further
        // store from the same occupation.
        G2DataStatistics statistics = m_Statistics;
        m_g2.StoreMeasuredPoint(&m_Working, &statistics, stake, &m_Data, &m_Start, &m_End, m_RawOpen, values,
                                QString());
        ++m_Stored;
    } else {
        // Nothing was stored here, so the offset is dropped from the working point and a reported
        // antenna change is not passed on.
        m_Working = m_Measured;
        antennaChanged = 0;
    }
    // Called for stored and declined points alike, after the store, so the manager learns the
    // outcome together with the point and the raw state.
    m_g2.FinishOccupation(result == 1 ? 1 : 0, 0, &m_Working, m_RawOpen, antennaChanged);
}

void CGPSOffsetDlg::OnCancel()
{
    m_Working = m_Measured;
    EndDialog(IDCANCEL);
}
