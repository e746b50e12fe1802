// The store/edit point screen: its controls, which of them are shown,
// enabled or read-only, and how editing them changes the working point.
#include <QLabel>

#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structAntennaG2.h"
#include "gnss/core/G2Data.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/editpoints/EditPointsHost.h"
#include "job/editpoints/PntEditAdvanced.h"
#include "job/notes/NoteDlg.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/CgPointDB.h"
#include "linework/figures/CFigures.h"
#include "tools/EdFcfDocBase.h"
#include "tools/FeatureControl.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr int ImageLine = 392;
constexpr int ImageSpline = 387;
constexpr int ImageArc = 389;
constexpr int ImageAveragingInfo = 3303;
constexpr int ImageAveragingInfoOff = 3462;
// Windows virtual-key codes, in the form WM_KEYDOWN carries them in wParam; PreTranslateMessage
// compares against them.
constexpr UINT kKeyBack = 0x08;
constexpr UINT kKeyTab = 0x09;
constexpr UINT kKeyEnter = 0x0D;
constexpr UINT kKeyUp = 0x26;
constexpr UINT kKeyDown = 0x28;
constexpr UINT kKeyDelete = 0x2E;

void Show(CWnd& w, bool show)
{
    w.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace

// Creates the labels, edits and lists with empty rectangles; LayoutScreen gives them their places
// at the first paint. The buttons are not made here but by the table in OnInitDialog.
void CDlgEditPnts::CreateControls()
{
    m_idLabel.Create(this, CRect(), IdPointIdLabel, CLoadStr(TextPointIdLabel));
    m_id.Create(this, CRect(), IdPointId);
    m_descLabel.Create(this, CRect(), IdDescriptionLabel, CLoadStr(TextDescriptionLabel));
    m_desc.Create(this, CRect(), IdDescription);
    // The index into these arrays is the coordinate position 0 to 2, which WindowProc derives
    // again from the control ID and hands to OnCoordinateLeft. The two orders must stay the same.
    const UINT coordIds[3] = {IdCoord0, IdCoord1, IdCoord2};
    const UINT labelIds[3] = {IdCoordLabel0, IdCoordLabel1, IdCoordLabel2};
    for (int i = 0; i < 3; ++i) {
        m_coordLabel[i].Create(this, CRect(), labelIds[i]);
        m_coord[i].Create(this, CRect(), coordIds[i]);
    }
    m_heightLabel.Create(this, CRect(), IdHeightLabel);
    m_height.Create(this, CRect(), IdHeight);
    m_storeModeLabel.Create(this, CRect(), IdStoreModeLabel, CLoadStr(TextStoreModeLabel));
    m_storeMode.Create(this, CRect(), IdStoreMode);
    m_codeList.Create(this, CRect(), IdCodeList);
    m_idLabel.SetWindowText(CLoadStr(TextPointIdLabel));
    m_descLabel.SetWindowText(CLoadStr(TextDescriptionLabel));
    m_storeModeLabel.SetWindowText(CLoadStr(TextStoreModeLabel));
}

// Builds the screen from the flags and the working point set beforehand. The controls must exist
// before the lists are filled and the states are set, and m_bInitialised comes last, so that
// notifications raised while the fields are being filled do not reach the edit handlers.
BOOL CDlgEditPnts::OnInitDialog()
{
    CEditPointsHost& host = editPointsHost();
    SetTitle(m_title);
    SetHelpPage(QStringLiteral("store_edit_points.htm"));
    // Without an observation, or with FlagPlainLeftButton, there is one button: the right one for
    // viewing, else the left one. With an observation Store is shown, and Traverse beside it if
    // offered. For example, a shot with flags 0x20000 gives layout 3, while 0x20800 gives layout 1
    // without Traverse.
    if (!m_pShot || (m_nFlags & FlagPlainLeftButton)) {
        if (m_nFlags & FlagViewOnly) {
            SetButtonLayout(2);
            SetRightButton(GetAltRightButtonText(), -1, -1);
        } else {
            SetButtonLayout(1);
            SetLeftButton((m_nFlags & FlagNoCoordinates) ? GetAltLeftButtonText() : CLoadStr(TextStore), -1, -1);
        }
    } else {
        SetButtonLayout((m_nFlags & FlagTraverseOffered) ? 3 : 1);
        SetLeftButton(CLoadStr(TextStore), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        if (m_nFlags & FlagTraverseOffered)
            SetMiddleButton(CLoadStr(TextTraverse), -1, -1);
    }
    CreateControls();
    CXGDialog::OnInitDialog();

    m_storeMode.ResetContent();
    // The mode travels as item data, because the row number does not tell it: row 0 is
    // StoreModeStoreGnss for a GNSS record and StoreModeStore otherwise. OnStoreModeChanged reads
    // the data back.
    int item = m_storeMode.AddString(CLoadStr(m_pGnss ? TextStoreModeGnss : TextStoreModeStore));
    m_storeMode.SetItemData(item, m_pGnss ? StoreModeStoreGnss : StoreModeStore);
    CSvPnts* points = host.Points();
    // Averaging needs something to average with, so the entry appears only when the caller allows
    // it and the point table is not empty.
    if ((m_nFlags & FlagAveragingAllowed) && points && points->GetPointCount() > 0) {
        item = m_storeMode.AddString(CLoadStr(TextStoreModeAverage));
        m_storeMode.SetItemData(item, StoreModeAverage);
    }
    m_storeMode.SetCurSel(0);
    // A stored point that is being edited has no choice of store mode. ShowCodeList tests
    // m_bNewPoint too, so closing the completion list does not bring the box back.
    if (!m_bNewPoint) {
        m_storeMode.ShowWindow(SW_HIDE);
        m_storeModeLabel.ShowWindow(SW_HIDE);
    }

    // One row per button. The three line mode buttons are toggles of size 24 and get the vertical
    // alignment below; the others are plain push buttons of size 32.
    const struct
    {
        CBtn* button;
        UINT id;
        int text;
        int image;
        int size;
        int toggle;
    } buttons[] = {
        {&m_lookup, IdCodeLookup, TextCodeLookup, 0, 32, 0},
        {&m_note, IdNote, TextNote, 0, 32, 0},
        {&m_advanced, IdAdvanced, TextAdvanced, 0, 32, 0},
        {&m_line, IdLine, TextLine, ImageLine, 24, 1},
        {&m_spline, IdSpline, TextSpline, ImageSpline, 24, 1},
        {&m_arc, IdArc, TextArc, ImageArc, 24, 1},
        {&m_details, IdDetails, TextDetails, 0, 32, 0},
        {&m_gis, IdGisAttributes, TextGisAttributes, 0, 32, 0},
        {&m_avgInfo, IdAveragingInfo, TextAveragingInfo, ImageAveragingInfo, 32, 0},
    };
    for (const auto& b : buttons) {
        b.button->Initialize(this, b.id, b.image, CLoadStr(b.text), b.toggle, b.size);
        b.button->SetWindowText(CLoadStr(b.text));
        if (b.size == 24)
            b.button->SetAlign(CCeButtonST::AlignVertical, TRUE);
    }
    m_avgInfo.SetDisabledImage(ImageAveragingInfoOff);
    // With the lookup button hidden, LayoutScreen gives its width to the description field.
    if (host.GetTopoBarKind() == 1)
        m_lookup.ShowWindow(SW_HIDE);
    m_details.ShowWindow(SW_HIDE);
    m_gis.ShowWindow(SW_HIDE);

    for (CEditEx* e : {&m_id, &m_coord[0], &m_coord[1], &m_coord[2], &m_height})
        e->Init(CEditEx::StyleLimit256);
    m_desc.Init(CEditEx::StyleLimit512);

    if (host.IsGisAttributesOn())
        host.ResetPendingAttributes();

    m_completionArmed = true;
    m_hidePending = false;
    // FillCodeList ends in ShowCodeList(0), which decides about the height field from
    // m_heightVisible. That value is worked out only in UpdateControlStates, so this call has to
    // come before it and not after.
    FillCodeList();
    UpdateControlStates();
    RefreshFields(1);
    UpdateLineModeButtons();
    // Forces a layout at the next paint even when the dialog base sees no need for one, since the
    // controls still have empty rectangles.
    m_relayout = true;

    // The whole description is selected, so the first key typed replaces it. A read-only
    // description does not take the focus.
    if (!(m_nFlags & FlagIdAndCodeReadOnly)) {
        m_desc.SetFocus();
        m_desc.SetSel(0, -1);
    }
    m_bInitialised = 1;
    return FALSE;
}

// Moves text between the controls and the m_str members, and nothing else. With save true the
// working point is still unchanged afterwards; the caller parses the text and puts it into
// m_point.
void CDlgEditPnts::DoDataExchange(bool save)
{
    if (save) {
        m_strId = m_id.GetWindowText();
        for (int i = 0; i < 3; ++i)
            m_strCoord[i] = m_coord[i].GetWindowText();
        m_strHeight = m_height.GetWindowText();
        m_strDescription = m_desc.GetWindowText();
        return;
    }
    m_id.SetWindowText(m_strId);
    for (int i = 0; i < 3; ++i)
        m_coord[i].SetWindowText(m_strCoord[i]);
    m_height.SetWindowText(m_strHeight);
    m_desc.SetWindowText(m_strDescription);
}

// Derives what is shown, enabled and read-only from the flags, the store mode, the role and
// whether the point is new. It must run again whenever one of these changes, as OnStoreModeChanged
// and OnAdvancedButton do.
void CDlgEditPnts::UpdateControlStates()
{
    CEditPointsHost& host = editPointsHost();
    const bool viewOnly = (m_nFlags & FlagViewOnly) != 0;
    const bool averaging = m_nStoreMode == StoreModeAverage;

    // The height belongs to a measurement, so it is shown only for a new point that comes with an
    // observation or a GNSS record. HeightShown compares against this 5 and also applies
    // FlagNoHeight, so both places must keep the same value.
    m_heightVisible = ((m_pShot || m_pGnss) && m_bNewPoint && !host.IsLaserLayoutMode()) ? 5 : 0;
    m_heightLabel.SetWindowText(CLoadStr(m_pShot ? TextTargetHeight : TextAntennaHeight));
    m_height.EnableWindow(!(m_nFlags & FlagHeightDisabled));
    m_height.SetReadOnly(viewOnly);
    // The completion list lies over these fields. Without the m_codeListShown test, a state update
    // during completion would bring them back on top of it.
    const bool heightShown = HeightShown() && !m_codeListShown;
    Show(m_height, heightShown);
    Show(m_heightLabel, heightShown);

    CSurveyUtility* util = host.Utility();
    // Typing coordinates is possible only for roles 0 and 6 and when no flag forbids it. A point
    // of role 4, for example, has read-only coordinates even with flags 0, and choosing role 0
    // under Advanced opens them again.
    const bool coordsEditable =
        (m_nRole == 0 || m_nRole == 6) && !(m_nFlags & FlagCoordsReadOnly) && !viewOnly;
    const bool noCoords = (m_nFlags & FlagNoCoordinates) != 0;
    for (int i = 0; i < 3; ++i) {
        m_coordLabel[i].SetWindowText(noCoords || !util ? QString() : util->GetCoordLabel(i));
        m_coord[i].SetReadOnly(!coordsEditable);
        Show(m_coord[i], !noCoords && !m_codeListShown);
        Show(m_coordLabel[i], !noCoords && !m_codeListShown);
    }

    // The ID can be typed only for a new point, whereas the description of a stored point stays
    // editable. Averaging locks both.
    m_id.SetReadOnly(!m_bNewPoint || averaging || (m_nFlags & (FlagIdAndCodeReadOnly | FlagViewOnly)));
    const bool descReadOnly = averaging || (m_nFlags & (FlagIdAndCodeReadOnly | FlagViewOnly));
    m_desc.SetReadOnly(descReadOnly);
    m_lookup.EnableWindow(!descReadOnly);
    m_note.EnableWindow(!averaging && !viewOnly);
    m_advanced.EnableWindow(!averaging && !viewOnly);
    // FlagNoHeight takes away more than the height: the Advanced button and the line mode buttons
    // go with it.
    Show(m_advanced, !(m_nFlags & FlagNoHeight));
    const bool lineButtons = m_bNewPoint && !averaging && !(m_nFlags & (FlagViewOnly | FlagNoHeight));
    for (CBtn* b : {&m_line, &m_spline, &m_arc})
        Show(*b, lineButtons);
    m_avgInfo.ShowWindow(SW_HIDE);
    m_avgInfo.EnableWindow(!m_bNewPoint && m_pStoredPoint && host.HasAverager(m_pStoredPoint));
}

// Rewrites the fields from the working point, so text typed but not yet taken into m_point is
// lost; handlers must store their entry first. With withHeight 0 the previous m_strHeight is
// written back into the height field, which is why OnHeightChanged saves the typed text around the
// call.
void CDlgEditPnts::RefreshFields(int withHeight)
{
    CEditPointsHost& host = editPointsHost();
    CSurveyUtility* util = host.Utility();
    if (withHeight && util) {
        if (m_pShot) {
            // The observation holds metres; the field shows the job's unit.
            m_strHeight = m_pShot->GetTH() == NOVALUE ? QString() : util->FormatLength(m_pShot->GetTH(), 0, 1, 0, -1);
        } else if (m_pGnss) {
            CGPSConfig* config = host.GnssConfig();
            m_strHeight = config ? util->FormatLength(config->GetWorkingAntenna().Height, 0, 1, 0, -1) : QString();
        }
    }
    m_strId = m_point.GetIdTxt();
    if (util) {
        // The utility keeps the point between these calls: SetCoordValue has to come first, then
        // GetCoordValue returns the text for each position, matching the labels from
        // GetCoordLabel.
        util->SetCoordValue(m_point);
        for (int i = 0; i < 3; ++i)
            m_strCoord[i] = util->GetCoordValue(i);
    }
    m_note.SetWindowText(m_point.GetNote().isEmpty() ? CLoadStr(TextNoNote) : m_point.GetNote());
    m_strDescription = m_point.GetDesc();
    DoDataExchange(false);
}

// Takes over one coordinate when its field loses the focus: the text is parsed, checked against
// the range of the point table, and put into the working point. RefreshFields then shows the point
// again, so a refused entry is replaced by the value that still holds.
void CDlgEditPnts::OnCoordinateLeft(int position)
{
    if (!m_bInitialised || position < 0 || position > 2)
        return;
    CSurveyUtility* util = editPointsHost().Utility();
    DoDataExchange(true);
    if (!util)
        return;
    bool ok = false;
    const double value = util->RecallDistance(m_strCoord[position], 0, 0, 1, nullptr, 1, 1, &ok);
    // A number the point table cannot hold is refused here, with its range,
    // rather than when the point is stored.
    if (ok && !CCgPointDB::CoordinateFits(value)) {
        ok = false;
        ShowMessage(CLoadStr(TextCoordinateRange)
                        .arg(m_strCoord[position].trimmed(),
                             util->FormatLength(CCgPointDB::LowestCoordinate(), 0, UL_Job, UL_Job, 0),
                             util->FormatLength(CCgPointDB::HighestCoordinate(), 0, UL_Job, UL_Job, 0)));
    }
    // An entry the parser could not read (it has said why) keeps the value
    // the field had; 0.0 would move the point to the grid's origin.
    if (ok) {
        // What a position means is left to the utility, so it gets pointers to all three values.
        // They go in the order north, east, elevation, while SetXYZ takes east first: a point with
        // X 500 and Y 1000 gives north 1000 and east 500, and goes back as SetXYZ(500, 1000,
        // elevation).
        double north = m_point.GetY();
        double east = m_point.GetX();
        double elev = m_point.GetZ();
        if (position == 0)
            util->UpdateCoordValue0(value, &north, &east, &elev);
        else if (position == 1)
            util->UpdateCoordValue1(value, &north, &east, &elev);
        else
            util->UpdateCoordValue2(value, &north, &east, &elev);
        m_point.SetXYZ(east, north, elev);
    }
    RefreshFields(1);
}

// Runs at each change of the text with leaving false, and once more with leaving true when the
// field loses the focus. An entry that cannot be parsed leaves the observation, the antenna and
// the point as they were.
void CDlgEditPnts::OnHeightChanged(bool leaving)
{
    if (!m_bInitialised)
        return;
    CEditPointsHost& host = editPointsHost();
    CSurveyUtility* util = host.Utility();
    if (!util)
        return;
    const QString text = m_height.GetWindowText();
    bool ok = false;
    if (m_pShot) {
        const double th = util->RecallDistance(text, 0, 1, leaving ? 1 : 0, nullptr, 1, 1, &ok);
        if (ok) {
            // The point is computed again from the whole observation, so the new target height
            // replaces the earlier one instead of being added to it.
            m_pShot->SetTH(th);
            host.ComputePointFromShot(*m_pShot, m_point);
        }
    } else if (m_pGnss) {
        const double height = util->RecallDistance(text, 0, 1, leaving ? 1 : 0, nullptr, 1, 1, &ok);
        CGPSConfig* config = host.GnssConfig();
        if (ok && config) {
            const int type = m_pGnss->m_AntennaHeightType;
            // Must be read before the new antenna is set, because the correction is the difference
            // between the two readings for the record's own height type.
            const double before = config->GetAntennaHeight(type);
            structAntennaG2 antenna = config->GetWorkingAntenna();
            antenna.Height = height;
            config->SetWorkingAntenna(antenna);
            config->StoreWorkingProfile();
            const double after = config->GetAntennaHeight(type);
            // A lower antenna raises the point: going from 2.0 to 1.8 gives +0.2. Since only the
            // difference is applied, repeated changes add up correctly, 2.0 to 1.8 to 1.5 giving
            // +0.2 and +0.3, and entering the same height again gives 0.
            const double change = before - after;
            m_pGnss->m_Geod.m_Height += change;
            // The geodetic height takes the change as it is, while the Cartesian elevation needs
            // it converted first. The working point then takes its Z from the record, so the two
            // agree.
            m_pGnss->m_Cart.m_Elev += util->ConvertDistance(change, 1, 0);
            m_point.SetZ(m_pGnss->m_Cart.m_Elev);
        }
        if (leaving && host.IsReceiverOnline())
            m_bAntennaHeightChanged = 1;
    }
    if (leaving) {
        RefreshFields(1);
    } else {
        // The typed text stays as it is while typing.
        const QString typed = m_height.GetWindowText();
        RefreshFields(0);
        m_height.SetWindowText(typed);
    }
}

void CDlgEditPnts::OnPointIdLeft()
{
    if (!m_bInitialised)
        return;
    // DoDataExchange overwrites m_strId, so the old text is kept for the comparison. The ID is
    // taken over only on leaving the field, and this handler makes no check for an empty or
    // already stored ID.
    const QString before = m_strId;
    DoDataExchange(true);
    if (m_strId != before || m_strId != m_point.GetIdTxt())
        m_point.SetIdTxt(m_strId);
    RefreshFields(1);
}

// ---- description and completion

void CDlgEditPnts::FillCodeList()
{
    // Offers the keys of the automap entries that have a feature. An entry of another type gives
    // null from the cast and is skipped, and without an automap the list stays empty, so that
    // completion finds nothing.
    m_codeList.ResetContent();
    if (AutomapCollectionQV* automap = editPointsHost().Automap()) {
        const auto& entries = automap->map();
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            const auto* entry = dynamic_cast<const AutomapObjectQV*>(it.value());
            if (entry && entry->GetFeature())
                m_codeList.AddString(it.key());
        }
    }
    ShowCodeList(0);
}

// Keeps the three copies of the description in step: the exchange string, the working point and
// the control.
void CDlgEditPnts::SetDescription(const QString& text)
{
    m_strDescription = text;
    m_point.SetDesc(text);
    m_desc.SetWindowText(text);
}

// Completes the description while it is typed. If TR is typed and the list finds TREE, the field
// becomes TREE with the caret position 2 kept and EE selected, so the next key overwrites the
// proposed part. With a topo bar kind other than 0 the text is taken as typed, without completion
// or upper case.
void CDlgEditPnts::OnDescriptionChange()
{
    if (!m_bInitialised)
        return;
    if (editPointsHost().GetTopoBarKind() != 0) {
        m_strDescription = m_desc.GetWindowText();
        m_point.SetDesc(m_strDescription);
        return;
    }
    if (m_completionArmed) {
        int caret = 0;
        // The caret has to be read before SetDescription replaces the text, since it marks where
        // the typed part ends and the proposal begins.
        m_desc.GetSel(&caret, nullptr);
        QString desc = m_desc.GetWindowText().toUpper();
        const int found = desc.isEmpty() ? LB_ERR : m_codeList.FindString(-1, desc);
        if (found != LB_ERR) {
            ShowCodeList(1);
            m_codeList.SetCurSel(found);
            m_codeList.SetTopIndex(found);
            desc = m_codeList.GetText(found);
            SetDescription(desc);
            m_desc.SetSel(caret, -1);
        } else {
            m_codeList.SetCurSel(-1);
            SetDescription(desc);
            m_desc.SetSel(-1, caret);
        }
    } else {
        // After Backspace or Delete the text stays as it is; completing it would put back at once
        // what was just deleted. The list selection is cleared because the text no longer stands
        // for an entry.
        m_strDescription = m_desc.GetWindowText();
        m_point.SetDesc(m_strDescription);
        m_codeList.SetCurSel(-1);
    }
    // Disarming holds for a single change only.
    m_completionArmed = true;
}

void CDlgEditPnts::OnDescriptionLeft()
{
    if (!m_bInitialised)
        return;
    // The list is not hidden at once, because a click on it takes the focus from the description
    // first. The 250 ms leave time for LBN_SETFOCUS to clear m_hidePending; otherwise the list
    // would vanish before the click could choose an entry.
    m_hidePending = true;
    SetTimer(HideTimerId, HideTimerMs);
    m_strDescription = m_desc.GetWindowText();
    m_point.SetDesc(m_strDescription);
}

void CDlgEditPnts::OnCodeListSelected()
{
    const int sel = m_codeList.GetCurSel();
    if (sel != LB_ERR)
        SetDescription(m_codeList.GetText(sel));
    ShowCodeList(0);
}

// Swaps the completion list with the fields in its area. On closing, each field returns only if
// its own condition still holds: the height through HeightShown, the coordinates without
// FlagNoCoordinates, the store mode for a new point.
void CDlgEditPnts::ShowCodeList(int show)
{
    m_codeListShown = show != 0;
    const bool others = !m_codeListShown;
    const bool heightShown = others && HeightShown();
    Show(m_height, heightShown);
    Show(m_heightLabel, heightShown);
    for (int i = 0; i < 3; ++i) {
        const bool coords = others && !(m_nFlags & FlagNoCoordinates);
        Show(m_coord[i], coords);
        Show(m_coordLabel[i], coords);
    }
    Show(m_storeMode, others && m_bNewPoint);
    Show(m_storeModeLabel, others && m_bNewPoint);
    Show(m_note, others);
    Show(m_codeList, m_codeListShown);
    if (m_codeListShown) {
        if (QWidget* w = m_codeList.GetWidget())
            w->raise();
    } else {
        Invalidate(TRUE);
    }
}

void CDlgEditPnts::OnTimer(UINT id)
{
    if (id == HideTimerId) {
        // The list may have taken the focus in the meantime, which clears the flag; it then stays
        // open. The timer is stopped either way, so it fires once for each time the description is
        // left.
        if (m_hidePending)
            ShowCodeList(0);
        m_hidePending = false;
        KillTimer(HideTimerId);
    }
    CXGDialog::OnTimer(id);
}

// Sees the keys of the description field before the edit does, so m_completionArmed is already set
// when the resulting change reaches OnDescriptionChange. Only Up and Down with a selected entry
// are consumed; Enter and Tab close the list and go on to the base.
BOOL CDlgEditPnts::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && m_bInitialised && pMsg->hwnd == m_desc.GetSafeHwnd()) {
        const UINT key = UINT(pMsg->wParam);
        if (key == kKeyBack || key == kKeyDelete) {
            m_completionArmed = false;
        } else if (key == kKeyUp || key == kKeyDown) {
            const int sel = m_codeList.GetCurSel();
            if (sel != LB_ERR) {
                // The selection stops at the ends without wrapping: with five entries, Down on
                // index 4 gives 5, which is bounded back to 4.
                const int next = qBound(0, sel + (key == kKeyDown ? 1 : -1), m_codeList.GetCount() - 1);
                m_codeList.SetCurSel(next);
                SetDescription(m_codeList.GetText(next));
                return TRUE;
            }
        } else if (key == kKeyEnter || key == kKeyTab) {
            ShowCodeList(0);
        } else {
            m_completionArmed = true;
        }
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

// ---- store mode and buttons

void CDlgEditPnts::OnStoreModeChanged()
{
    const int sel = m_storeMode.GetCurSel();
    if (sel == CB_ERR)
        return;
    m_nStoreMode = int(m_storeMode.GetItemData(sel));
    // Needed because averaging locks the ID, description, note and Advanced, and leaving that mode
    // must release them.
    UpdateControlStates();
}

void CDlgEditPnts::OnCodeLookup()
{
    CEditPointsHost& host = editPointsHost();
    QString code = m_desc.GetWindowText();
    // The zone changes only when the translated code has a feature of its own; otherwise m_nZone
    // keeps its value. If the translation fails, the refresh below shows the description held by
    // the point.
    if (host.TranslateAutomapCode(code)) {
        m_point.SetDesc(code);
        if (CEdFcfDocBase* features = host.FeatureDoc())
            if (FeatureControl* feature = features->FindFeatNotDefault(code))
                m_nZone = feature->GetZone();
    }
    RefreshFields(1);
}

void CDlgEditPnts::OnNoteButton()
{
    CEditPointsHost& host = editPointsHost();
    CNoteDlg note(this);
    note.m_nRepeat = host.GetRepeatNoteFlag();
    note.SetPoint(&m_point);
    if (note.DoModal() == IDOK) {
        // The text is remembered for repetition only when the repeat flag is 1. For other values
        // the flag is stored with the text remembered before, so this point's note does not
        // replace it.
        host.SetRepeatedNote(note.m_nRepeat, note.m_nRepeat == 1 ? note.m_strNote : host.GetRepeatedNote());
        m_point.SetNote(note.m_strNote);
    }
    RefreshFields(1);
}

// Lends the storing attributes to the dialog and takes them back only on OK, so Cancel leaves them
// unchanged. They are held in members of this class, not in m_point. The role decides whether
// coordinates can be typed, hence the state update.
void CDlgEditPnts::OnAdvancedButton()
{
    CPntEditAdvanced advanced(this);
    advanced.m_strTimeStamp = m_pStoredPoint && m_pStoredPoint->hasValue_TimeStamp() ? m_pStoredPoint->getTimeStamp() : QString();
    advanced.m_nRole = m_nRole;
    advanced.m_nDtmAttribute = m_nDtmAttribute;
    advanced.m_nSurveyPointType = m_nSurveyPointType;
    advanced.m_nGeometry = m_nGeometry;
    advanced.m_nZone = m_nZone;
    if (advanced.DoModal() == IDOK) {
        m_nRole = advanced.m_nRole;
        m_nDtmAttribute = advanced.m_nDtmAttribute;
        m_nSurveyPointType = advanced.m_nSurveyPointType;
        m_nGeometry = advanced.m_nGeometry;
        m_nZone = advanced.m_nZone;
        UpdateControlStates();
    }
}

void CDlgEditPnts::OnLineModeButton(int mode)
{
    CEditPointsHost& host = editPointsHost();
    // Pressing the button of the active mode switches it off: with 2332 active, Line gives 0 and
    // Spline gives 2333. The mode lives in the host, and the check marks are then set from it, so
    // at most one button is checked.
    host.SetLineMode(host.GetLineMode() == mode ? 0 : mode);
    UpdateLineModeButtons();
}

void CDlgEditPnts::UpdateLineModeButtons()
{
    CEditPointsHost& host = editPointsHost();
    const int mode = host.GetLineMode();
    m_spline.SetCheck(mode == LineModeSpline);
    m_line.SetCheck(mode == LineModeLine);
    m_arc.SetCheck(mode == LineModeArc);
    // An arc point needs a figure that does not end in an arc already, and a
    // point that is not stored yet.
    CSvPnts* points = host.Points();
    CFigures* figures = host.Figures();
    const bool stored = points && points->PointExists(m_point.GetIdTxt(), 0);
    bool arcAllowed = !stored;
    if (arcAllowed && figures && figures->GetActiveFigure()) {
        const SegmentPnt* last = figures->GetLastSegment(figures->GetActiveFigure());
        arcAllowed = !last || (last->type != 1 && last->type != 2 && last->type != 3);
    }
    m_arc.EnableWindow(arcAllowed);
}

// ---- messages

BOOL CDlgEditPnts::OnCommand(UINT id)
{
    switch (id) {
    case IdCodeLookup: OnCodeLookup(); return TRUE;
    case IdNote: OnNoteButton(); return TRUE;
    case IdAdvanced: OnAdvancedButton(); return TRUE;
    case IdLine: OnLineModeButton(LineModeLine); return TRUE;
    case IdSpline: OnLineModeButton(LineModeSpline); return TRUE;
    case IdArc: OnLineModeButton(LineModeArc); return TRUE;
    case IdGisAttributes: {
        CEditPointsHost& h = editPointsHost();
        if (h.IsGisAttributesOn()) {
            // Takes the ID and description from the controls, not from the working point. The
            // first argument tells whether a point with this ID is already stored.
            const QString id = m_id.GetWindowText().trimmed();
            CSvPnts* points = h.Points();
            h.EditGisAttributes(points && points->FindPoint(id) ? 1 : 0, id, m_desc.GetWindowText());
        }
        return TRUE;
    }
    case IdDetails:
    case IdAveragingInfo: return TRUE;
    case XGDlg::IdMiddle:
        // Repeats the conditions under which OnInitDialog shows Traverse, so the command does
        // nothing on a screen without that button. Store(0) marks a traverse point rather than a
        // side shot.
        if (m_pShot && (m_nFlags & FlagTraverseOffered) && !(m_nFlags & FlagPlainLeftButton))
            Store(0);
        return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

// Routes control notifications to the handlers once the screen is set up. For the edit fields the
// focus and change codes end here; other codes, and everything before m_bInitialised is set, go to
// the base.
LRESULT CDlgEditPnts::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_bInitialised) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        switch (id) {
        case IdCoord0:
        case IdCoord1:
        case IdCoord2:
            if (code == EN_KILLFOCUS)
                OnCoordinateLeft(int(id == IdCoord0 ? 0 : id == IdCoord1 ? 1 : 2));
            if (code == EN_KILLFOCUS || code == EN_SETFOCUS || code == EN_CHANGE)
                return 0;
            break;
        case IdHeight:
            if (code == EN_CHANGE)
                OnHeightChanged(false);
            else if (code == EN_KILLFOCUS)
                OnHeightChanged(true);
            if (code == EN_KILLFOCUS || code == EN_SETFOCUS || code == EN_CHANGE)
                return 0;
            break;
        case IdPointId:
            if (code == EN_KILLFOCUS)
                OnPointIdLeft();
            if (code == EN_KILLFOCUS || code == EN_SETFOCUS || code == EN_CHANGE)
                return 0;
            break;
        case IdDescription:
            if (code == EN_CHANGE)
                OnDescriptionChange();
            else if (code == EN_KILLFOCUS)
                OnDescriptionLeft();
            if (code == EN_KILLFOCUS || code == EN_SETFOCUS || code == EN_CHANGE)
                return 0;
            break;
        case IdCodeList:
            // Gaining the focus cancels the hide that leaving the description has started; losing
            // it closes the list without waiting for a timer.
            if (code == LBN_SELCHANGE)
                OnCodeListSelected();
            else if (code == LBN_SETFOCUS)
                m_hidePending = false;
            else if (code == LBN_KILLFOCUS)
                ShowCodeList(0);
            return 0;
        case IdStoreMode:
            if (code == CBN_SELCHANGE) {
                OnStoreModeChanged();
                return 0;
            }
            break;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

BOOL CDlgEditPnts::DestroyWindow()
{
    for (CBtn* b : {&m_lookup, &m_note, &m_gis, &m_line, &m_spline, &m_arc})
        b->Clear();
    return CXGDialog::DestroyWindow();
}

// ---- layout

void CDlgEditPnts::OnPaint(CDC& dc)
{
    // Asked before the base paints, so the answer is the one that held when this paint began.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutScreen();
        m_relayout = false;
    }
}

void CDlgEditPnts::LayoutScreen()
{
    const CRect client = GetClientRect();
    const bool landscape = client.Width() > client.Height();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(3);
    const int line = DlgScaleY(20);
    const int top = client.top + GetHeaderHeight() + vgap;
    const int bottom = client.bottom - GetButtonBarHeight() - vgap;
    const int left = client.left + gap;
    // Landscape: fields on the left, buttons in a column on the right.
    const int fieldsRight = landscape ? client.left + client.Width() * 62 / 100 : client.right - gap;
    // The labels are as wide as their longest text ("Description", "Target
    // height" in a larger font), up to nine twentieths of the fields' width:
    // a third cut "Target height" at the program's font on 640 x 480.
    int labelW = DlgScaleX(landscape ? 58 : 66);
    // Hidden labels do not count, so a height label that is not shown does not narrow the fields.
    // The cap below wins over the text: with 300 pixels between left and fieldsRight, the labels
    // get at most 135.
    for (CStaticEx* l : {&m_idLabel, &m_descLabel, &m_coordLabel[0], &m_coordLabel[1], &m_coordLabel[2], &m_heightLabel})
        if (auto* text = qobject_cast<QLabel*>(l->GetWidget()); text && !text->isHidden())
            labelW = qMax(labelW, text->fontMetrics().horizontalAdvance(text->text()) + DlgScaleX(4));
    labelW = qMin(labelW, (fieldsRight - left) * 9 / 20);
    const int fieldX = left + labelW + gap;
    const int fieldW = fieldsRight - fieldX;
    // In Qt a child of a dialog not yet on screen is not visible although it is not hidden either,
    // so both are asked. The button must have been initialized, because its widget is used without
    // a null test.
    const int lookupW = m_lookup.IsWindowVisible() || !m_lookup.GetWidget()->isHidden() ? DlgScaleX(44) : 0;

    for (CStaticEx* l : {&m_idLabel, &m_descLabel, &m_coordLabel[0], &m_coordLabel[1], &m_coordLabel[2], &m_heightLabel,
                         &m_storeModeLabel})
        if (auto* text = qobject_cast<QLabel*>(l->GetWidget()))
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    int y = top;
    m_idLabel.MoveWindow(left, y, labelW, line);
    m_id.MoveWindow(fieldX, y, fieldW, line);
    y += line + vgap;
    m_descLabel.MoveWindow(left, y, labelW, line);
    const int descW = editPointsHost().GetTopoBarKind() == 1 ? fieldW : fieldW - (lookupW ? lookupW + gap : 0);
    m_desc.MoveWindow(fieldX, y, descW, line);
    if (lookupW)
        m_lookup.MoveWindow(fieldX + descW + gap, y - DlgScaleY(1), lookupW, line + DlgScaleY(2));
    y += line + vgap;
    const int listTop = y;
    for (int i = 0; i < 3; ++i) {
        m_coordLabel[i].MoveWindow(left, y, labelW, line);
        m_coord[i].MoveWindow(fieldX, y, fieldW, line);
        y += line + vgap;
    }
    m_heightLabel.MoveWindow(left, y, labelW, line);
    m_height.MoveWindow(fieldX, y, fieldW, line);
    y += line + vgap;

    // The completion list covers the fields it hides while completing; in
    // portrait it stops above the row of buttons, which stay usable.
    const int listBottom = landscape ? bottom : y + line;
    // In portrait the list covers the coordinates, the height and the store mode row. With a line
    // of 20 and a vgap of 3, y lies 92 below listTop, the bottom 112 below it, and the list
    // becomes 110 high. It never gets lower than one line.
    m_codeList.MoveWindow(fieldX, listTop, descW, qMax(line, listBottom - listTop - DlgScaleY(2)));

    // The line buttons show their picture over their name: tall and wide
    // enough for both.
    int buttonH = DlgScaleY(36);
    int lineW = DlgScaleX(40);
    for (CBtn* b : {&m_line, &m_spline, &m_arc})
        if (QWidget* w = b->GetWidget()) {
            buttonH = qMax(buttonH, w->sizeHint().height());
            lineW = qMax(lineW, w->sizeHint().width());
        }
    if (landscape) {
        const int x = fieldsRight + gap;
        const int w = client.right - gap - x;
        int by = top;
        int bx = x;
        for (CBtn* b : {&m_line, &m_spline, &m_arc}) {
            // The three buttons share the column and shrink if it is narrow: with w 110 and gap 4
            // each gets 34 instead of a lineW of 40.
            b->MoveWindow(bx, by, qMin(lineW, (w - 2 * gap) / 3), buttonH);
            bx += qMin(lineW, (w - 2 * gap) / 3) + gap;
        }
        by += buttonH + vgap;
        m_storeModeLabel.MoveWindow(x, by, w, line);
        by += line;
        // Four lines of height are passed, but only one is reserved in the column; the next
        // control starts right below the first line.
        m_storeMode.PlaceWindow(x, by, w, line * 4);
        by += line + vgap;
        m_note.MoveWindow(x, by, w, line + DlgScaleY(4));
        by += line + DlgScaleY(4) + vgap;
        m_advanced.MoveWindow(x, by, w, line + DlgScaleY(4));
    } else {
        m_storeModeLabel.MoveWindow(left, y, labelW, line);
        m_storeMode.PlaceWindow(fieldX, y, fieldW, line * 4);
        y += line + vgap;
        int bx = left;
        for (CBtn* b : {&m_line, &m_spline, &m_arc}) {
            b->MoveWindow(bx, y, lineW, buttonH);
            bx += lineW + gap;
        }
        // Beside the line buttons the note and Advanced get a fifth of the
        // row each, which cuts "Advanced" at the program's font: they take
        // a row of their own below.
        y += buttonH + vgap;
        const int half = (client.right - gap - left - gap) / 2;
        const int noteH = line + DlgScaleY(4);
        m_note.MoveWindow(left, y, half, noteH);
        // Takes what the note leaves, so a rounding pixel is not lost: a client width of 321 with
        // gap 4 gives 154 for the note and 155 here.
        m_advanced.MoveWindow(left + half + gap, y, client.right - gap - left - half - gap, noteH);
    }
    // Sibling widgets overlap by stacking order, so the list is put above the fields it shares its
    // area with, and the buttons below are put behind the rest.
    if (QWidget* w = m_codeList.GetWidget())
        w->raise();
    for (CBtn* b : {&m_advanced, &m_details, &m_gis})
        if (QWidget* w = b->GetWidget())
            w->lower();
}
