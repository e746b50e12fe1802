// The store/edit point routine: preparing the point, the checks on OK, the
// store and what follows it, and the loop of the store-point command. The
// screen's controls are in DlgEditPntsScreen.cpp.
#include "job/editpoints/DlgEditPnts.h"

#include "design/CgPointsQV.h"
#include "job/TDSRaw.h"
#include "job/editpoints/EditPointsHost.h"
#include "job/editpoints/ExistPntDlg.h"
#include "job/points/CSvPnts.h"
#include "job/points/PointStoreHost.h"
#include "job/points/db/JobPoint.h"
#include "linework/figures/CFigures.h"
#include "linework/groupcodes/GroupCodeToolbar.h"
#include "linework/groupcodes/GroupCodes.h"
#include "tools/DuzStat.h"
#include "tools/EdFcfDocBase.h"
#include "tools/FeatureCodeText.h"
#include "tools/FeatureControl.h"
#include "tools/Pnt.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// Runs while the base class is being constructed, so it uses no member of the dialog. Without an
// application object the landscape template is taken.
UINT EditTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (!app || app->IsLandscape()) ? CDlgEditPnts::TemplateLandscape : CDlgEditPnts::TemplatePortrait;
}

// The stored point of the name by the application's case rule.
JobPoint* LookupStored(CSvPnts* points, const QString& name)
{
    // Null when there is no store, no group, no point of that name, or the point found is not a
    // JobPoint.
    CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
    return group ? dynamic_cast<JobPoint*>(group->Lookup(name, 0)) : nullptr;
}

Pnt PntOf(const CgPoint* point)
{
    if (const auto* job = dynamic_cast<const JobPoint*>(point))
        return job->getPnt();
    // A null point gives a default Pnt, so callers can pass a failed lookup straight in.
    return point ? point->getPnt() : Pnt();
}

} // namespace

CDlgEditPnts::CDlgEditPnts(CWnd* pParent) : CXGDialog(EditTemplate(), pParent) {}

CDlgEditPnts::~CDlgEditPnts() = default;

int CDlgEditPnts::GetResultPoint(Pnt* out, int* source) const
{
    // Both pointers are required; with either one null nothing is written. The source is 2 for a
    // shot, 1 for a GNSS position and 0 for neither, and the shot wins when both are set.
    if (!out || !source)
        return 0;
    *out = m_point;
    *source = m_pShot ? 2 : m_pGnss ? 1 : 0;
    return 1;
}

void CDlgEditPnts::ShowMessage(const QString& text, const QString& checkCaption, int* checked)
{
    CPrompt prompt(GetTitle(), this);
    prompt.ShowMessage(text, checkCaption, QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    if (checked)
        *checked = prompt.GetCheck();
}

// Prepares a working copy in m_point, runs the dialog on it and copies it back on OK, so a
// cancelled edit leaves the caller's point as it was. A reference other than 0 means a stored
// point is being edited; 0 means a new one.
int CDlgEditPnts::EditPoint(Pnt* pnt, int flags, Shot* shot, G2DataPosition* gnss, const QString& title)
{
    if (!pnt)
        return IDCANCEL;
    CEditPointsHost& host = editPointsHost();
    CSvPnts* points = host.Points();
    m_pGnss = gnss;
    m_pShot = shot;
    // State of the previous run is cleared here because StorePointsLoop reuses the same dialog
    // object. m_nStoredCount is not reset, as it adds up over the runs.
    m_nFlags = flags;
    m_bInitialised = 0;
    m_bOverwriteConfirmed = 0;
    m_bSideShot = 1;
    m_pStoredPoint = nullptr;
    m_point = *pnt;
    // The working copy gets a height of 0 when it has none, and 0, 0, 0 when the point is
    // undefined. The caller's point is not touched.
    if (!m_point.HasZ())
        m_point.SetZ(0.0);
    if (!m_point.IsDefined())
        m_point.SetXYZ(0.0, 0.0, 0.0);

    if (m_point.GetRef() != 0) {
        m_bNewPoint = 0;
        m_pStoredPoint = points ? points->GetPointByRef(m_point.GetRef()) : nullptr;
        if (m_pStoredPoint) {
            const auto* job = dynamic_cast<const JobPoint*>(m_pStoredPoint);
            // An attribute of 0, or a point that is not a JobPoint, becomes 12; an attribute of 5
            // stays 5. Geometry falls back to 1 in the same way.
            m_nDtmAttribute = job && job->GetDtmAttribute() != 0 ? job->GetDtmAttribute() : 12;
            m_nRole = m_pStoredPoint->hasValue_Role() ? int(m_pStoredPoint->getRole()) : 0;
            if (flags & FlagRole4)
                m_nRole = 4;
            m_nGeometry = job && job->GetGeometry() > 0 ? job->GetGeometry() : 1;
            m_nSurveyPointType = m_pStoredPoint->hasValue_PntSurv() ? int(m_pStoredPoint->getPntSurv()) : 0;
            m_nZone = m_pStoredPoint->hasValue_ZoneNumber() ? int(m_pStoredPoint->getZoneNumber()) : 0;
        } else {
            m_point.SetRef(0);
        }
    } else {
        m_bNewPoint = 1;
        if (!(flags & FlagKeepIdAndCode)) {
            QString next = pointStoreHost().NextPointId();
            // A store without the observation controller (tools, tests)
            // starts from "1"; a proposal that names a point stored by
            // other means meanwhile moves on, so OK never meets it.
            if (points)
                next = points->GetNextFreeName(next.isEmpty() ? QStringLiteral("1") : next);
            m_point.SetIdTxt(next);
            m_point.SetDesc(host.GetCurrentCode());
        }
        CGroupCodeEngine* codes = host.GroupCodes();
        // Comes after the block above, so an enabled group code replaces the description even when
        // FlagKeepIdAndCode kept it.
        if (codes && codes->IsEnabled())
            m_point.SetDesc(codes->GetCurrentCode());
        // A new point does not keep a note passed in: it gets the repeated note or an empty one.
        m_point.SetNote(host.GetRepeatNoteFlag() == 1 ? host.GetRepeatedNote() : QString());
        m_nDtmAttribute = 1;
        // The first flag set in this order wins, so FlagRole1 together with FlagRole6 gives role
        // 1.
        m_nRole = (flags & FlagRole1) ? 1 : (flags & FlagRole4) ? 4 : (flags & FlagRole6) ? 6 : (flags & FlagRole8) ? 8 : 0;
        m_nSurveyPointType = 0;
        const int lineMode = host.GetLineMode();
        m_nGeometry = (lineMode == LineModeSpline || lineMode == LineModeArc) ? 2 : 1;
        m_nZone = 0;
    }

    // The placeholder texts are for display; in the point itself no description is an empty
    // string.
    const QString desc = m_point.GetDesc();
    if (desc == CLoadStr(TextNoDescription) || desc == CLoadStr(TextNoDescription2))
        m_point.SetDesc(QString());
    // The note split off here replaces the one set above, a repeated note included.
    if (m_point.GetDesc().contains(u':')) {
        QString code, note;
        fcode_brkDesc(m_point.GetDesc(), code, note);
        m_point.SetDesc(code);
        m_point.SetNote(note);
    }

    m_title = !title.isEmpty() ? title : CLoadStr(m_bNewPoint ? TextTitleNew : TextTitleStored);

    if (flags & FlagFindCoincident) {
        CSurveyUtility* util = host.Utility();
        // 0.001 is converted by the utility when there is one and used as it is otherwise.
        const double tolerance = util ? util->ConvertDistance(0.001, 1, 0) : 0.001;
        CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
        // Searches at the caller's own coordinates and not at the copy, whose missing height may
        // have been set to 0.
        CgPoint* found = group ? group->FindNearestPointAt(tolerance, pnt->GetY(), pnt->GetX(), pnt->GetZ(), 1) : nullptr;
        if (found) {
            m_pStoredPoint = found;
            CPrompt prompt(m_title, this);
            // Yes hands the found point to the caller as the result: the dialog does not open and
            // nothing is stored. No goes on to the normal edit.
            if (prompt.AskYesNo(CLoadStr(TextUseCoincident), 1) == 1) {
                *pnt = PntOf(found);
                return IDOK;
            }
        }
    }

    const int result = DoModal();
    if (result == IDOK) {
        *pnt = m_point;
        // Marked as defined after each OK of the dialog, also when FlagNoCoordinates let it pass
        // without coordinates.
        pnt->SetDefined(1);
    }
    return result;
}

void CDlgEditPnts::AcceptFocusedEntry()
{
    // OK from a key leaves the focused field without its focus-out: its
    // entry counts as left.
    CWnd* focus = CWnd::GetFocus();
    for (int i = 0; i < 3; ++i)
        if (focus == &m_coord[i])
            OnCoordinateLeft(i);
    if (focus == &m_height)
        OnHeightChanged(true);
    if (m_id.GetWindowText() != m_point.GetIdTxt())
        OnPointIdLeft();
    // A read-only field leaves the description already in m_point as it is.
    if (!m_desc.IsReadOnly())
        m_point.SetDesc(m_desc.GetWindowText());
}

void CDlgEditPnts::OnOK()
{
    Store(1);
}

void CDlgEditPnts::Store(int sideShot)
{
    m_bSideShot = sideShot;
    // The focused field's entry has to be in before the exchange and the checks, which work on the
    // members. A check that fails returns with the dialog still open.
    AcceptFocusedEntry();
    DoDataExchange(true);
    CEditPointsHost& host = editPointsHost();
    if (!crds_xyDefined(m_point) && !(m_nFlags & FlagNoCoordinates)) {
        ShowMessage(CLoadStr(TextNoCoordinates));
        return;
    }
    if (!(m_nFlags & FlagEditOnly) && !CheckPointId())
        return;
    if (m_strDescription.contains(u',') || m_strDescription.contains(u'"')) {
        ShowMessage(CLoadStr(TextBadDescription));
        return;
    }
    // Reached only once the id and the description have passed, so a refused text does not become
    // the current code. It stays set even if AddPoint fails below.
    host.SetCurrentCode(m_strDescription);
    if (m_point.GetDesc().compare(CLoadStr(TextNoDescription), Qt::CaseInsensitive) == 0)
        m_point.SetDesc(QString());
    // Saved after CheckPointId, which may have changed the id they are filed under.
    if (host.IsGisAttributesOn() && !(m_nFlags & FlagNoCoordinates))
        host.SavePendingAttributes(m_point.GetIdTxt());

    // Closes with OK without adding a point here: the caller gets it back through EditPoint.
    // CheckPointId may have switched to averaging just above.
    if (m_nStoreMode == StoreModeAverage || (m_nFlags & (FlagEditOnly | FlagNoCoordinates))) {
        CXGDialog::OnOK();
        return;
    }

    CSvPnts* points = host.Points();
    const int lineMode = host.GetLineMode();
    // A negative zone is raised to 0 first, as -1 cast to unsigned would become a huge number. If
    // the store refuses the point, the dialog stays open.
    if (!points
        || !points->AddPoint(&m_point, 1, 1, m_nRole, m_nDtmAttribute, m_nSurveyPointType, m_nGeometry,
                             unsigned(qMax(0, m_nZone)), lineMode, 1, 0))
        return;

    CFigures* figures = host.Figures();
    CGroupCodeEngine* codes = host.GroupCodes();
    const bool codesOn = codes && codes->IsEnabled();
    if (m_bNewPoint && lineMode != 0 && figures) {
        if (FigInfo* figure = figures->AddStoredPointToFigure(m_point, lineMode, host.GetCurrentFeature(),
                                                              figures->GetActiveFigure())) {
            // The station state, the figures and the group codes each keep the active figure, so
            // the number is passed on to all of them.
            if (DuzStat* stat = host.StationState())
                stat->ActiveFigure = figure->number;
            figures->SetActiveFigure(figure->number);
            if (codesOn)
                codes->SetPendingFigure(figure->number);
        }
        // Arc mode lasts for one stored point and then falls back to line.
        if (lineMode == LineModeArc)
            host.SetLineMode(LineModeLine);
    } else if (m_bNewPoint && lineMode == 0 && figures && !codesOn) {
        JoinConnectedCode(*figures);
    }
    if (m_bNewPoint && codesOn) {
        // Follows the figure work, so the pending figure is set before the group codes move on.
        codes->AdvanceAfterStore();
        CGroupCodeToolbar::RefreshAfterStore();
    }
    // Looked up again by name, because a new point had no stored counterpart before AddPoint.
    m_pStoredPoint = LookupStored(points, m_point.GetIdTxt());
    if (m_bNewPoint)
        pointStoreHost().AdvanceNextPointId(m_point.GetIdTxt());
    // Figures already drawn may run through a point that was edited or replaced.
    if ((!m_bNewPoint || m_bOverwriteConfirmed) && figures)
        figures->RedrawAllFigures();
    // A replaced point is not counted; an edited one is.
    if (!m_bOverwriteConfirmed)
        ++m_nStoredCount;
    CXGDialog::OnOK();
}

// A code the library connects draws its points as one line without a line
// mode: the point joins the open figure of that code, or starts it. The
// figure is not made active, as an active figure turns line coding on for
// every code. Group codes say per code whether points join, so they are left
// to their toggle.
void CDlgEditPnts::JoinConnectedCode(CFigures& figures)
{
    CEdFcfDocBase* doc = editPointsHost().FeatureDoc();
    // A code the document does not know gives null, and the point then joins no figure.
    FeatureControl* feature = doc ? doc->FindFeatNotDefault(m_point.GetDesc()) : nullptr;
    if (feature && feature->IsConnected() && feature->GetSuppressLines() != 1)
        figures.AddPointToFigure(m_point, LineModeLine, feature, figures.OpenFigureOf(feature), 0);
}

// Returns 1 when the store may go on and 0 when the dialog is to stay open. It may also change the
// id, m_nStoreMode and m_bOverwriteConfirmed, which Store reads afterwards.
int CDlgEditPnts::CheckPointId()
{
    CEditPointsHost& host = editPointsHost();
    CSvPnts* points = host.Points();
    const QString id = m_id.GetWindowText();
    // Has to come first, as front and back below need at least one character.
    if (id.isEmpty()) {
        ShowMessage(CLoadStr(TextEmptyId));
        return 0;
    }
    // Said in its own words before the general name check, which refuses it too.
    if (id.front() == QLatin1Char(' ') || id.back() == QLatin1Char(' ')) {
        ShowMessage(CLoadStr(TextIdBlanks));
        return 0;
    }
    if (!points || !points->ValidatePointName(id)) {
        QString message, name, third;
        int code = 0;
        QString text;
        if (points && points->FormatNameError(message, name, third, &code))
            text = message + QLatin1Char(' ') + name;
        else
            text = CLoadStr(TextInvalidId).arg(id);
        // Only this error offers the tick box. Ticking it changes the rule for later ids, but this
        // attempt still returns 0, so the user confirms again.
        if (code == CSvPnts::NameNotDigits) {
            int ticked = 0;
            ShowMessage(text, CLoadStr(TextAllowAlphaNumeric), &ticked);
            if (ticked)
                host.AllowAlphaNumericIds();
        } else {
            ShowMessage(text);
        }
        return 0;
    }
    const CSvPntsHost& rules = pointStoreHost();
    // Only new points are held to the range; a stored point may keep an id outside it.
    if (m_bNewPoint && !points->IsNameInRange(id, rules.PointIdRangeMin(), rules.PointIdRangeMax())) {
        ShowMessage(CLoadStr(TextIdOutOfRange).arg(id, rules.PointIdRangeMin(), rules.PointIdRangeMax()));
        return 0;
    }
    // A stored point would meet itself in the search for an existing name below.
    if (!m_bNewPoint)
        return 1;
    m_bAverageRequested = 0;
    if (!points->PointExists(id, 0))
        return 1;
    if (m_nStoreMode == StoreModeAverage) {
        m_bAverageRequested = 1;
        return 1;
    }
    const Pnt stored = PntOf(LookupStored(points, id));
    const QString next = points->GetNextFreeName(id);
    CExistPntDlg exists(this);
    exists.SetPoints(id, stored, m_point, next, (m_nFlags & FlagAveragingAllowed) ? 1 : 0);
    switch (exists.DoModal()) {
    case CExistPntDlg::ResultReplace:
        m_bOverwriteConfirmed = 1;
        return 1;
    // Setting the mode here makes Store take its early way out, so the averaged point is not added
    // there.
    case CExistPntDlg::ResultAverage:
        m_bAverageRequested = 1;
        m_nStoreMode = StoreModeAverage;
        m_bOverwriteConfirmed = 1;
        return 1;
    case CExistPntDlg::ResultNextFreeId:
        // The id is set in the control as well, since the repeated check reads it from there. If
        // 12 is taken and 13 is free, 13 goes through the whole check again and can still fail the
        // range.
        m_id.SetWindowText(next);
        m_strId = next;
        m_point.SetIdTxt(next);
        m_bOverwriteConfirmed = 0;
        return CheckPointId();
    default:
        // Do not store, and also a dialog that could not be shown: only a
        // choice the user made lets the store go on.
        return 0;
    }
}

// Returns 1 when the record is written or there is no raw file, and 0 when writing failed, whether
// or not the point is kept.
int CDlgEditPnts::WriteStoredPointRecord(CTDSRaw* raw, CSvPnts* points, const Pnt& point, int replacedPoint,
                                         CWnd* parent)
{
    if (!raw)
        return 1;
    CTDSRaw::CallerTells tells(*raw);
    if (raw->WriteSPRecord(point) == 1)
        return 1;
    const QString why = QStringLiteral("The raw record of point %1 could not be written to %2: %3.")
                            .arg(point.GetIdTxt(), raw->GetPath(), raw->GetLastWriteError());
    CPrompt prompt(CLoadStr(TextTitleNew), parent);
    CgPoint* stored = points ? points->FindPoint(point.GetIdTxt()) : nullptr;
    // Deleting a replaced point would not bring back the one it replaced, so the user is only
    // told. For a new point, any answer but yes deletes it.
    if (replacedPoint || !stored) {
        prompt.ShowMessage(why + QStringLiteral("\r\n\r\nThe point is stored without its raw record."));
        return 0;
    }
    if (prompt.AskYesNo(why + QStringLiteral("\r\n\r\nKeep the point without its raw record?"), 0) != 1)
        points->DeletePoint(stored, 0);
    return 0;
}

int CDlgEditPnts::StorePointsLoop()
{
    CEditPointsHost& host = editPointsHost();
    Pnt point;
    for (;;) {
        // The same Pnt serves each round, so it is reset before it goes to EditPoint.
        point.InitPnt();
        if (EditPoint(&point, FlagRole6, nullptr, nullptr, QString()) != IDOK)
            break;
        // Runs after the point is in the store. A failed record does not end the loop; only
        // leaving the dialog without OK does.
        WriteStoredPointRecord(host.RawFile(), host.Points(), point, IsOverwriteConfirmed(), this);
    }
    // The map is redrawn once at the end, also when no point was stored.
    host.RedrawMap();
    return m_nStoredCount;
}
