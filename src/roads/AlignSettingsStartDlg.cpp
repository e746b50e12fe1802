/*
 * Edits where an alignment begins: its start station and a start position given by coordinates, a
 * point name or a pick on the map. SetAlignment loads the values, and showing the dialog writes
 * them to the controls. When a field loses focus, its handler reads the texts back, updates the
 * members and the alignment's Start element, moves the alignment through moveStart and redraws
 * with Refresh. Edits therefore reach the alignment before the dialog is left, and leaving hands
 * control back to the owner. The coordinates hold kUnset until known, which the code tests before
 * using them.
 */
#include "roads/AlignSettingsStartDlg.h"

#include <algorithm>

#include "design/AlignmentQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/LXDocQV.h"
#include "roads/AlignSettings.h"
#include "roads/RoadTexts.h"
#include "roads/RoadsHost.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/CoordGeomType.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/Start.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/DialogHost.h"

namespace {

enum Text { TextTitle = 16379, TextPickTip = 20206, TextPickCaption = 20207, TextPickPrompt = 20227,
            TextStation = 92400, TextPoint = 92401 };
constexpr int kImagePick = 633;
constexpr int kPicked = 2382;

// The dialog a map pick reports to. The pick callback captures nothing and looks here, so a pick
// that arrives after the dialog is destroyed finds null instead of a dead object.
CAlignSettings_StartDlg* g_current = nullptr;

// An exact comparison is enough because kUnset is assigned as a marker, not computed.
bool isSet(double v) { return v != CAlignSettings_StartDlg::kUnset; }

// The job point of that name, through the alignment's design document.
const CgPoint* findPoint(const AlignmentQV* alignment, const QString& name)
{
    // Null when there is no alignment or its document is of another type; callers then treat the
    // name as not found.
    const auto* doc = alignment ? dynamic_cast<const LXDocQV*>(alignment->GetLXDocParent()) : nullptr;
    return doc && !name.isEmpty() ? doc->FindPoint(name) : nullptr;
}

} // namespace

CAlignSettings_StartDlg::CAlignSettings_StartDlg(CAlignSettings* owner, CWnd* parent)
    : CLayoutDialog(TemplateId, parent), m_owner(owner)
{
    g_current = this;
}

CAlignSettings_StartDlg::~CAlignSettings_StartDlg()
{
    // A dialog constructed later has already registered itself, and its entry must survive this
    // one's destruction.
    if (g_current == this)
        g_current = nullptr;
    if (IsCreated())
        DestroyWindow();
}

// Loads the start from the alignment, and also repairs it: a missing start station is stored as 0,
// and a missing Start element is created. The length argument is optional and gets 0 when there is
// no alignment. The members are reset first, so the early returns leave nothing from the previous
// alignment.
void CAlignSettings_StartDlg::SetAlignment(AlignmentQV* alignment, double* length)
{
    m_alignment = alignment;
    m_stationText.clear();
    m_coord1Text.clear();
    m_coord2Text.clear();
    m_pointText.clear();
    m_northing = m_easting = kUnset;
    m_startStation = 0.0;
    if (!alignment) {
        if (length)
            *length = 0.0;
        return;
    }
    if (alignment->hasValue_StaStart())
        m_startStation = alignment->getStaStart();
    else
        alignment->setStaStart(0.0);
    if (length)
        *length = alignment->GetLength();

    if (Start* start = alignment->getStart()) {
        // Stored coordinates win over a point reference; the reference is consulted only when the
        // position is missing.
        if (start->hasPosition()) {
            m_northing = start->getNorthing();
            m_easting = start->getEasting();
            return;
        }
        if (!start->hasValue_PntRef())
            return;
        m_pointText = start->getPntRef();
        if (const CgPoint* p = findPoint(alignment, m_pointText)) {
            m_northing = p->getNorthing();
            m_easting = p->getEasting();
            // The point's coordinates are copied into the element, so on the next load the
            // position is found directly, without looking up the name.
            start->setNorthing(m_northing);
            start->setEasting(m_easting);
            return;
        }
        // The reference names a point the document does not have, so it is removed along with any
        // half-set coordinate.
        start->resetValue_Northing();
        start->resetValue_Easting();
        start->resetValue_PntRef();
        m_pointText.clear();
        return;
    }
    // Without a Start element, one is made at 0, 0, 0 and then placed at the beginning of the
    // first geometry element, provided that is a line, curve or spiral with a start of its own.
    auto* start = new Start(alignment);
    start->setNorthing(0.0);
    start->setEasting(0.0);
    start->setElevation(0.0);
    const QList<Object*>& elements = alignment->GetCoordGeoms()->GetFirst()->GeomList();
    if (!elements.isEmpty()) {
        const int kind = elements.first() ? elements.first()->getKind() : -1;
        const auto* first = dynamic_cast<const CoordGeomType*>(elements.first());
        if (first && first->getStart() && (kind == LXK_Spiral || kind == LXK_Curve || kind == LXK_Line)) {
            start->setNorthing(first->getStart()->getNorthing());
            start->setEasting(first->getStart()->getEasting());
        }
    }
    alignment->setStart(start);
}

// Drops the pointer only if it is the one held. Afterwards moveStart does nothing and point
// lookups fail, so late focus events cannot touch the alignment.
void CAlignSettings_StartDlg::ForgetAlignment(const AlignmentQV* alignment)
{
    if (alignment && alignment == m_alignment) {
        m_alignment = nullptr;
        m_northing = m_easting = kUnset;
    }
}

int CAlignSettings_StartDlg::ShowModeless(int show)
{
    const int shown = CXGDialog::ShowModeless(show);
    Refresh();
    return shown;
}

void CAlignSettings_StartDlg::Refresh()
{
    m_stationText = roadtext::Station(m_startStation);
    // With a units object, the pair of fields follows its coordinate system, so the first field
    // need not be the northing and the labels change too. Without one, the fields are northing and
    // easting, left empty while unset.
    if (CSurveyUtilityBase* u = roadtext::Units()) {
        u->SetCoordValue(m_northing, m_easting, 0.0);
        m_coord1Text = u->GetCoordValue(0);
        m_coord2Text = u->GetCoordValue(1);
        m_label1Text = u->GetCoordLabel(0);
        m_label2Text = u->GetCoordLabel(1);
    } else {
        m_coord1Text = isSet(m_northing) ? roadtext::Length(m_northing) : QString();
        m_coord2Text = isSet(m_easting) ? roadtext::Length(m_easting) : QString();
    }
    writeControls();
}

BOOL CAlignSettings_StartDlg::OnInitDialog()
{
    SetButtonLayout(5);
    CXGDialog::OnInitDialog();
    SetTitle(CLoadStr(TextTitle));
    m_pick = std::make_unique<CBtn>();
    m_pick->AddButton(this, IdPick, 0, CRect(), kImagePick, CLoadStr(TextPickTip), 0, 32, 1);
    m_pick->SetWindowText(CLoadStr(TextPickCaption));
    for (auto [edit, id] : {std::pair{&m_stationEdit, IdStation}, {&m_coord1Edit, IdCoord1}, {&m_coord2Edit, IdCoord2},
                            {&m_pointEdit, IdPoint}}) {
        *edit = std::make_unique<CEditEx>();
        (*edit)->Create(this, CRect(), id);
        (*edit)->Init(CEditEx::StyleLimit256, this);
    }
    m_stationLabel.Create(this, CRect(), IdLabelStation);
    m_stationLabel.SetWindowText(CLoadStr(TextStation));
    m_pointLabel.Create(this, CRect(), IdLabelPoint);
    m_pointLabel.SetWindowText(CLoadStr(TextPoint));
    m_label1.Create(this, CRect(), IdLabel1);
    m_label2.Create(this, CRect(), IdLabel2);
    // Comes after all edits and labels exist, because writeControls checks only the station edit
    // before writing to the rest.
    Refresh();
    requestLayout();
    return TRUE;
}

bool CAlignSettings_StartDlg::readControls()
{
    if (!m_stationEdit)
        return false;
    m_stationText = m_stationEdit->GetWindowText();
    m_coord1Text = m_coord1Edit->GetWindowText();
    m_coord2Text = m_coord2Edit->GetWindowText();
    m_pointText = m_pointEdit->GetWindowText().trimmed();
    return true;
}

void CAlignSettings_StartDlg::writeControls()
{
    if (!m_stationEdit)
        return;
    // Setting texts can raise notifications; WindowProc ignores commands while this flag is up, so
    // a redraw is not taken for user input.
    m_updating = true;
    m_stationEdit->SetWindowText(m_stationText);
    m_coord1Edit->SetWindowText(m_coord1Text);
    m_coord2Edit->SetWindowText(m_coord2Text);
    m_pointEdit->SetWindowText(m_pointText);
    m_label1.SetWindowText(m_label1Text);
    m_label2.SetWindowText(m_label2Text);
    m_updating = false;
}

void CAlignSettings_StartDlg::moveStart()
{
    if (!m_alignment)
        return;
    // Unset coordinates would carry the whole alignment to the no-value
    // mark: until both are known only the station changes.
    if (isSet(m_northing) && isSet(m_easting))
        m_alignment->MoveStart(m_startStation, m_easting, m_northing);
    else
        m_alignment->setStaStart(m_startStation);
}

// A known name supplies the coordinates and is stored as the reference. An unknown or empty name
// clears the reference and the field but keeps the current coordinates.
void CAlignSettings_StartDlg::OnKillFocusPoint()
{
    if (!readControls())
        return;
    Start* start = m_alignment ? m_alignment->getStart() : nullptr;
    if (const CgPoint* p = findPoint(m_alignment, m_pointText)) {
        m_northing = p->getNorthing();
        m_easting = p->getEasting();
        if (start) {
            start->setPntRef(m_pointText);
            start->setNorthing(m_northing);
            start->setEasting(m_easting);
        }
    } else {
        if (start)
            start->resetValue_PntRef();
        m_pointText.clear();
    }
    moveStart();
    Refresh();
}

void CAlignSettings_StartDlg::OnKillFocusStation()
{
    if (!readControls())
        return;
    double station = 0.0;
    // An unreadable entry keeps the station it had (after the message).
    if (roadtext::ReadDistance(m_stationText, &station)) {
        m_startStation = station;
        moveStart();
    }
    // Rebuilds the text from m_startStation, which also replaces an unreadable entry with the last
    // good station.
    Refresh();
}

// Index 0 is the first field, 1 the second. Example without a units object and with nothing set:
// typing 500 in the second field makes the easting 500, the northing stays kUnset, so the Start
// element gets no coordinates and only the station is written. Typing the northing then completes
// the pair and moves the alignment.
void CAlignSettings_StartDlg::onKillFocusCoord(int index)
{
    if (!readControls())
        return;
    double value = 0.0;
    if (!roadtext::ReadDistance(index == 0 ? m_coord1Text : m_coord2Text, &value)) {
        Refresh();
        return;
    }
    double elevation = 0.0;
    if (CSurveyUtilityBase* u = roadtext::Units()) {
        if (index == 0)
            u->UpdateCoordValue0(value, &m_northing, &m_easting, &elevation);
        else
            u->UpdateCoordValue1(value, &m_northing, &m_easting, &elevation);
    } else {
        (index == 0 ? m_northing : m_easting) = value;
    }
    if (Start* start = m_alignment ? m_alignment->getStart() : nullptr) {
        // Must be compared before the element is overwritten below. A position that departs from
        // the stored one no longer belongs to the named point, so the name is dropped.
        const bool differs = !start->hasValue_Northing() || !start->hasValue_Easting()
                             || start->getNorthing() != m_northing || start->getEasting() != m_easting;
        if (differs) {
            start->resetValue_PntRef();
            m_pointText.clear();
        }
        if (isSet(m_northing) && isSet(m_easting)) {
            start->setNorthing(m_northing);
            start->setEasting(m_easting);
        }
    }
    moveStart();
    Refresh();
}

void CAlignSettings_StartDlg::OnPickPoint()
{
    // If the host refuses selection mode, the dialog stays visible; it hides only once the map is
    // ready for the pick.
    if (!roadsHost().EnterSelectPoint(1, CLoadStr(TextPickPrompt),
                                      [](int code, const Pnt* point) {
                                          return g_current ? g_current->OnPointPicked(code, point) : 0;
                                      }))
        return;
    HideModeless();
}

int CAlignSettings_StartDlg::OnPointPicked(int code, const Pnt* point)
{
    roadsHost().EnterSelectPoint(0, QString(), nullptr);
    if (code == kPicked && point) {
        m_pointText = point->GetIdTxt();
        // OnKillFocusPoint reads the name back from the edit, so the picked name has to be written
        // there first.
        writeControls();
        OnKillFocusPoint();
    }
    // The dialog returns whether or not a point was picked.
    ShowModeless(1);
    return 1;
}

void CAlignSettings_StartDlg::leave()
{
    HideModeless();
    if (m_owner) {
        m_owner->ShowModeless(1);
        m_owner->ShowStartStation();
    } else {
        roadsHost().RestoreFullScreen();
    }
}

void CAlignSettings_StartDlg::OnOK()
{
    if (!readControls())
        return;
    leave();
}

// Cancel takes back nothing: changes applied when a field lost focus remain.
void CAlignSettings_StartDlg::OnCancel() { leave(); }

LRESULT CAlignSettings_StartDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && !m_updating) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (code == EN_KILLFOCUS) {
            switch (id) {
            case IdPoint: OnKillFocusPoint(); return 0;
            case IdStation: OnKillFocusStation(); return 0;
            case IdCoord1: OnKillFocusCoord1(); return 0;
            case IdCoord2: OnKillFocusCoord2(); return 0;
            default: break;
            }
        }
        if (id == IdPick && code == BN_CLICKED) {
            OnPickPoint();
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CAlignSettings_StartDlg::layout()
{
    // Until OnInitDialog has created the controls there is nothing to place.
    if (!m_pick)
        return;
    CRect rect = GetClientRect();
    if (rect.Width() > DlgScaleX(400))
        rect.right = rect.left + DlgScaleX(400);
    const int gap = DlgScaleX(3), rowGap = DlgScaleY(4);
    const int row = DlgScaleY(24), caption = DlgScaleX(110);
    const int x0 = rect.left + gap, valueX = x0 + caption + gap;
    // With a scale of 1 and a client width of 400, the captions start at 3, the values at 3 + 110
    // + 3 = 116, and the values are 400 - 116 - 3 = 281 wide. The lower limit of 1 keeps the width
    // positive in a very narrow window.
    const int valueW = std::max(1, int(rect.right) - valueX - gap);
    int y = rect.top + GetHeaderHeight() + rowGap;
    auto line = [&](CWnd* label, CWnd* value) {
        label->MoveWindow(x0, y, caption, row);
        value->MoveWindow(valueX, y, valueW, row);
        y += row + rowGap;
    };
    line(&m_stationLabel, m_stationEdit.get());
    line(&m_pointLabel, m_pointEdit.get());
    line(&m_label1, m_coord1Edit.get());
    line(&m_label2, m_coord2Edit.get());
    m_pick->MoveWindow(valueX, y, std::min(valueW, DlgScaleX(140)), DlgScaleY(32));
}
