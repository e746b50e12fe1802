// The alignment staking dialog: fields, steps, the hand-over to the stake
// bar, the section picture and the map marks.

#include "roads/AlignStakeDlg.h"

#include <QByteArray>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>

#include "design/AlignmentQV.h"
#include "design/CrossSectsQV.h"
#include "design/GradeModelQV.h"
#include "design/surface/SurfaceQV.h"
#include "platform/graphics/Kit.h"
#include "platform/surface/TwSurface.h"
#include "roads/AlignSettings.h"
#include "roads/RoadDialogs.h"
#include "roads/RoadsHost.h"
#include "stakeout/StakeHost.h"
#include "tools/controls/Btn.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCControl.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

// Width of a text in the control's font.
int textWidth(CWnd& control, const QString& text)
{
    // Before the control has a widget the width counts as 0, and layout() falls back on its fixed
    // minimum widths.
    const QWidget* w = control.GetWidget();
    return w ? w->fontMetrics().horizontalAdvance(text) : 0;
}

// What an entry field keeps around its text: frame and inner margins.
int fieldMargin(CWnd& control)
{
    const QWidget* w = control.GetWidget();
    const int frame = w ? w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) : 2;
    // With a frame of 2 this gives 2 * 2 + 4 = 8 plus the scaled 4. layout() adds it to the text
    // width so that the widest value is not cut off at the field's edge.
    return 2 * frame + 4 + DlgScaleX(4);
}

enum Text {
    TextRight = 20243, TextLeft = 20244, TextOnLine = 20245, TextRoadTip = 20247, TextRoad = 20248,
    TextStakeTip = 20249, TextStake = 20250, TextSlopeTip = 20251, TextSlope = 20252, TextPictureTip = 20253,
    TextZoomInTip = 20254, TextZoomOutTip = 20255, TextResetTip = 20256, TextPrevStationTip = 20257,
    TextNextStationTip = 20258, TextNextHingeTip = 20259, TextPrevHingeTip = 20260, TextSection = 20262,
    TextTemplate = 20263, TextSurface = 20264, TextTitle = 20366, TextTitleOf = 32134,
    // Field captions.
    TextCapStation = 91900, TextCapOffset = 91901, TextCapExtra = 91902, TextCapVert = 91903,
    TextCapDesign = 91904, TextCapTotal = 91905, TextCapInterval = 91906,
};
// The HiRes ids are picked when legacyBitmaps() returns true, the plain ones otherwise; see Redraw
// and currentImage.
enum Image {
    ImageRoad = 589, ImageStake = 637, ImageZoomIn = 2644, ImageZoomOut = 2645, ImageReset = 682,
    ImageMark = 1443, ImageMarkHiRes = 3176, ImageCurrent = 1445, ImageCurrentHiRes = 3177,
};
constexpr int kFieldLimit = 256;
constexpr unsigned kLengthStyle = CEditEx::StyleDistance | CEditEx::StyleLimit256;
constexpr unsigned kAlignSettingsCommand = 8;

// Program-wide: the picture was fitted once.
int g_framedOnce = 0;

// The host's hook may be unset; that counts as no legacy bitmaps.
bool legacyBitmaps() { return viewServices().useLegacyBitmap && viewServices().useLegacyBitmap() == 1; }

// May be null, so the formatting and parsing methods below have a plain conversion to fall back
// on.
CSurveyUtility* units() { return stakeHost().Units(); }

struct Rgb
{
    QByteArray data;
    int width = 0, height = 0;
};

// The current-point image, converted once per bitmap.
const Rgb* currentImage()
{
    // Kept for the life of the program and keyed by image id, so switching between the two images
    // converts each once. A missing scene model is not cached and is tried again on the next draw,
    // while an image that came back empty is cached and gives null from then on.
    static std::map<int, Rgb> cache;
    const int id = legacyBitmaps() ? ImageCurrentHiRes : ImageCurrent;
    auto it = cache.find(id);
    if (it == cache.end()) {
        NDCModel* model = SceneModel();
        if (!model)
            return nullptr;
        Rgb rgb;
        rgb.data = model->BitmapToRGB(id, &rgb.width, &rgb.height);
        it = cache.emplace(id, rgb).first;
    }
    return it->second.data.isEmpty() ? nullptr : &it->second;
}

// Asks for the elevation by the name of the surface chosen for staking. No alignment, no surface
// or a result other than 1 from twGetZ counts as no elevation.
bool surfaceZ(const AlignmentQV* alignment, double x, double y, double* z)
{
    const SurfaceQV* surface = alignment ? alignment->RoadStaking().surface : nullptr;
    return surface && twGetZ(surface->getNameChar().constData(), x, y, z) == 1;
}

} // namespace

CAlignStakeDlg::CAlignStakeDlg(StkManager* manager, CWnd* parent)
    : CLayoutDialog(DlgBaseApp() && DlgBaseApp()->IsLandscape() ? TemplateLandscape : TemplatePortrait, parent),
      m_manager(manager), m_preview(std::make_unique<CNDCControl>())
{
    // Half the width of the ground strip: in surface mode Redraw draws its line on the map from
    // minus to plus this offset, and DrawSection samples the surface across the same range.
    m_groundHalfWidth = stakeHost().ConvertDistance(10.0, 1, 0);
    // The alignment is looked up at the time of the query, so the lambda stays right when
    // SetAlignment changes the subject. It captures this, which holds because the dialog owns
    // m_calc.
    m_calc.SetSurfaceQuery([this](double x, double y, double* z) { return surfaceZ(m_calc.Alignment(), x, y, z); });
}

CAlignStakeDlg::~CAlignStakeDlg()
{
    // The window has to go while the buttons and the preview still exist, because DestroyWindow
    // uses them; after this body the members are destroyed.
    if (IsCreated())
        DestroyWindow();
}

// Makes the next DrawSection fit the camera again, even when the user's zoom is being kept.
void CAlignStakeDlg::ResetFramedOnce() { g_framedOnce = 0; }

int CAlignStakeDlg::ShowFor(AlignmentQV* alignment, int fresh)
{
    // The dialog is shown first because SetAlignment writes into controls that OnInitDialog
    // creates.
    ShowModeless(1);
    SetAlignment(alignment, fresh);
    return 1;
}

BOOL CAlignStakeDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetHelpPage(QStringLiteral("alignment_staking_-_part_1.htm"));
    CXGDialog::OnInitDialog();
    // The narrow portrait bar has room for the right button's image only.
    if (!(DlgBaseApp() && DlgBaseApp()->IsLandscape()))
        if (CBottomButton* right = GetRightButton()) {
            right->SetWindowText(QString());
            right->SetAlign(0);
        }

    // Makes one button with an empty rectangle, since layout() places it later. A caption of 0
    // leaves the text to the code after the call, which sets signs such as < and > itself.
    auto button = [this](std::unique_ptr<CBtn>& b, UINT id, int image, int tip, int caption, int size = 32) {
        b = std::make_unique<CBtn>();
        b->AddButton(this, id, 0, CRect(), image, CLoadStr(tip), 0, size, 1);
        b->SetTooltipText(CLoadStr(tip));
        if (caption)
            b->SetWindowText(CLoadStr(caption));
    };
    button(m_roadSettings, IdRoadSettings, ImageRoad, TextRoadTip, TextRoad);
    button(m_stake, IdStake, ImageStake, TextStakeTip, TextStake);
    button(m_prevStation, IdPrevStation, 0, TextPrevStationTip, 0);
    m_prevStation->SetWindowText(QStringLiteral("<"));
    button(m_nextStation, IdNextStation, 0, TextNextStationTip, 0);
    m_nextStation->SetWindowText(QStringLiteral(">"));
    button(m_prevHinge, IdPrevHinge, 0, TextPrevHingeTip, 0);
    m_prevHinge->SetWindowText(QStringLiteral("<"));
    button(m_nextHinge, IdNextHinge, 0, TextNextHingeTip, 0);
    m_nextHinge->SetWindowText(QStringLiteral(">"));
    button(m_slopeStake, IdSlopeStake, ImageStake, TextSlopeTip, TextSlope);
    button(m_picture, IdPicture, 0, TextPictureTip, 0);
    // While this button is checked, Redraw leaves the section picture as it is and updates the map
    // marks alone.
    m_picture->SetCheckStyle(true);
    m_picture->SetWindowText(QStringLiteral("#"));
    for (auto [b, id, image, tip, text] :
         {std::tuple{&m_zoomIn, IdZoomIn, int(ImageZoomIn), int(TextZoomInTip), "+"},
          std::tuple{&m_zoomOut, IdZoomOut, int(ImageZoomOut), int(TextZoomOutTip), "-"},
          std::tuple{&m_resetZoom, IdResetZoom, int(ImageReset), int(TextResetTip), "="}}) {
        button(*b, id, image, tip, 0, 16);
        (*b)->SetAlign(1);
        (*b)->SetWindowText(QString::fromLatin1(text));
    }

    m_side.Create(this, CRect(), IdSide);
    m_side.SetReadOnly(TRUE);
    m_intervalLabel.Create(this, CRect(), IdIntervalLabel);
    m_intervalLabel.SetWindowText(CLoadStr(TextCapInterval));
    m_designLabel.Create(this, CRect(), IdDesignLabel);
    m_stationCombo.Create(this, CRect(), IdStationCombo);
    m_station.Create(this, CRect(), IdStation);
    m_station.Init(CEditEx::StyleStation | CEditEx::StyleLimit256, this);
    // The elevation style is added for the design elevation alone; the other fields here are plain
    // lengths.
    for (auto [e, id] : {std::pair{&m_offset, IdOffset}, {&m_extraOffset, IdExtraOffset}, {&m_vertOffset, IdVertOffset},
                         {&m_interval, IdInterval}, {&m_designElev, IdDesignElev}, {&m_totalOffset, IdTotalOffset}}) {
        e->Create(this, CRect(), id);
        e->Init(kLengthStyle | (id == IdDesignElev ? CEditEx::StyleElevation : 0u), this);
    }
    for (CEditEx* e : {&m_side, &m_station, &m_offset, &m_extraOffset, &m_vertOffset, &m_interval, &m_designElev,
                       &m_totalOffset})
        e->LimitText(kFieldLimit);
    const int captions[7] = {TextCapStation, TextCapOffset, TextCapExtra, TextCapVert, TextCapDesign, TextCapTotal, 0};
    // Covers the six captions of the array. The interval has m_intervalLabel instead, because
    // UpdateControls greys it out together with its field.
    for (int i = 0; i < 6; ++i) {
        m_caption[i].Create(this, CRect(), UINT(-1));
        m_caption[i].SetWindowText(CLoadStr(captions[i]));
    }
    m_preview->Create(this, CRect(0, 0, 1, 1), IdPreview);
    m_preview->AttachView();
    // DrawSection draws under this key and checks that it is valid, so nothing goes into the
    // picture before this point.
    m_scene = m_preview->GetSegmentKey();
    requestLayout();
    // Fills the station and, through LoadControls, the other entry fields, so that IsTypedOver has
    // texts to compare with before the user can leave a field.
    ShowStation();
    return TRUE;
}

BOOL CAlignStakeDlg::DestroyWindow()
{
    for (auto* b : {&m_picture, &m_nextStation, &m_nextHinge, &m_prevHinge})
        if (*b)
            (*b)->Clear();
    if (m_preview && m_preview->IsCreated())
        m_preview->DestroyWindow();
    // An invalid key makes Redraw skip the picture and the zoom buttons do nothing once the view
    // is gone.
    m_scene = hk::InvalidKey;
    return CXGDialog::DestroyWindow();
}

// Searches by control id. Gives null for an id that is no button of this dialog, and before
// OnInitDialog has made the buttons.
CBtn* CAlignStakeDlg::Button(UINT id) const
{
    for (const auto* b : {&m_roadSettings, &m_stake, &m_prevStation, &m_nextStation, &m_prevHinge, &m_nextHinge,
                          &m_slopeStake, &m_picture, &m_zoomIn, &m_zoomOut, &m_resetZoom})
        if (*b && (*b)->GetDlgCtrlID() == int(id))
            return b->get();
    return nullptr;
}

// ---------------------------------------------------------------- subject

void CAlignStakeDlg::SetAlignment(AlignmentQV* alignment, int fresh)
{
    // A null alignment changes nothing: the dialog keeps its present subject.
    if (!alignment)
        return;
    const RoadStakeFields& f = alignment->RoadStaking();
    if (fresh == 1)
        m_stationCombo.SetWindowText(FormatStation(alignment->InternalToDisplayStation(m_calc.Station(), 0, nullptr)));
    // Comes before m_calc.SetAlignment, which in surface mode computes at once and asks the
    // surface for elevations.
    if (f.surfaceMode && f.surface)
        roadsHost().SetActiveSurface(f.surface);
    m_calc.SetAlignment(alignment, fresh, m_manager ? m_manager->StationInterval : 10.0);
    SetTitle(CLoadStr(TextTitleOf) + alignment->getName());
    QString label;
    // The tests run in the same order as in FindSection: cross-section mode wins over template
    // mode.
    if (f.crossSectMode) {
        label = CLoadStr(TextSection) + f.sectionLabel;
        FillStationCombo();
        if (m_stationCombo.GetCount() > 0) {
            // In cross-section mode the first listed station is entered, so that the dialog opens
            // at a station that has a section of the label.
            m_stationCombo.SetCurSel(0);
            double s = NOVALUE;
            if (ParseStation(m_stationCombo.GetLBText(0), &s) && s != NOVALUE)
                m_calc.EnterStation(s);
        }
    } else if (f.templateMode) {
        label = CLoadStr(TextTemplate) + f.templateName;
    } else if (f.surfaceMode && f.surface) {
        label = CLoadStr(TextSurface) + f.surface->getName();
    }
    m_designLabel.SetWindowText(label);
    relayoutOnNextPaint();
    // UpdateControls switches between the station combo and the station field before ShowStation
    // writes the texts. Redraw comes last, as it draws what m_calc holds by then.
    UpdateControls();
    ShowStation();
    Redraw(0);
}

void CAlignStakeDlg::FillStationCombo()
{
    m_stationCombo.ResetContent();
    AlignmentQV* a = m_calc.Alignment();
    if (!a)
        return;
    const QString label = a->RoadStaking().sectionLabel;
    // Lists the cross sections that have a surface of the staked label and passes over the others,
    // so the stations offered are those with a section to stake.
    for (Object* o : a->GetCrossSects()->GetCrossSectList()) {
        auto* x = dynamic_cast<CrossSectQV*>(o);
        CrossSectSurfQV* s = x ? x->FindSurfaceByLabel(label) : nullptr;
        if (!s)
            continue;
        const int i = m_stationCombo.AddString(FormatStation(a->InternalToDisplayStation(x->getSta(), 0, nullptr)));
        m_stationCombo.SetItemData(i, std::intptr_t(s));
    }
}

void CAlignStakeDlg::SelectComboStation()
{
    AlignmentQV* a = m_calc.Alignment();
    if (!a || m_calc.Station() == NOVALUE)
        return;
    const QString text = FormatStation(a->InternalToDisplayStation(m_calc.Station(), 0, nullptr));
    // Takes the first entry that begins with the formatted station. Without a match the selection
    // stays, and LoadControls still writes the station as the combo's text.
    for (int i = 0; i < m_stationCombo.GetCount(); ++i)
        if (m_stationCombo.GetLBText(i).startsWith(text)) {
            m_stationCombo.SetCurSel(i);
            return;
        }
}

// ---------------------------------------------------------------- texts

QString CAlignStakeDlg::FormatLength(double v) const
{
    // No value shows as an empty field, not as the digits of the sentinel. Without the unit
    // helper, 12.5 becomes "12.500".
    if (v == NOVALUE)
        return QString();
    CSurveyUtility* u = units();
    return u ? u->FormatLength(v, 0, UL_Job, UL_Job, -1) : QString::number(v, 'f', 3);
}

QString CAlignStakeDlg::FormatStation(double v) const
{
    if (v == NOVALUE)
        return QString();
    CSurveyUtility* u = units();
    return u ? u->FormatLength(v, 1, UL_Job, UL_Job, -1) : AlignmentQV::StationText(v);
}

void CAlignStakeDlg::LoadControls()
{
    if (!m_offset.IsCreated())
        return;
    // Setting texts can send WM_COMMAND notifications to this dialog; WindowProc runs no handler
    // for them while the flag is set.
    m_updating = true;
    const CAlignStakeCalc& c = m_calc;
    Show(m_totalOffset, FormatLength(c.TotalOffset()));
    Show(m_offset, FormatLength(c.Offset()));
    Show(m_designElev, FormatLength(c.DesignElevation()));
    Show(m_interval, FormatLength(c.Interval()));
    Show(m_extraOffset, FormatLength(c.ExtraOffset()));
    Show(m_vertOffset, FormatLength(c.VertOffset()));
    int side = TextOnLine;
    // The offset field shows no sign, so this word carries the side: an offset of -3 shows as 3
    // with the word for left. An offset of 0 is on the line whatever the side.
    if (c.Offset() != 0.0)
        side = c.Side() > 0 ? TextRight : TextLeft;
    m_side.SetWindowText(CLoadStr(side));
    if (AlignmentQV* a = c.Alignment(); a && c.Station() != NOVALUE)
        m_stationCombo.SetWindowText(FormatStation(a->InternalToDisplayStation(c.Station(), 0, nullptr)));
    m_updating = false;
}

void CAlignStakeDlg::ShowStation()
{
    AlignmentQV* a = m_calc.Alignment();
    m_updating = true;
    if (m_station.IsCreated())
        Show(m_station, a && m_calc.Station() != NOVALUE
                            ? FormatStation(a->InternalToDisplayStation(m_calc.Station(), 0, nullptr))
                            : QString());
    m_updating = false;
    LoadControls();
}

void CAlignStakeDlg::Show(CEditEx& field, const QString& text)
{
    field.SetWindowText(text);
    // Remembers the text for IsTypedOver, so the entry fields have to be filled through here; a
    // text set directly would look as if the user had typed it.
    m_shown[field.GetDlgCtrlID()] = text;
}

bool CAlignStakeDlg::IsTypedOver(UINT id)
{
    const auto shown = m_shown.constFind(int(id));
    CWnd* field = GetDlgItem(id);
    // Compares texts, not values: typing the same text again counts as no change. A field that was
    // not filled yet counts as typed over, so its entry is read.
    return shown == m_shown.constEnd() || !field || field->GetWindowText() != *shown;
}

void CAlignStakeDlg::UpdateControls()
{
    // Before OnInitDialog there are no controls to update; m_zoomIn is tested for the whole group.
    if (!m_zoomIn)
        return;
    const bool section = m_calc.HasSection();
    for (CWnd* w : std::initializer_list<CWnd*>{m_zoomIn.get(), m_zoomOut.get(), m_resetZoom.get(), m_picture.get(),
                                                m_preview.get()})
        w->ShowWindow(section ? SW_SHOW : SW_HIDE);
    const bool crossSect = m_calc.CrossSectMode();
    // Cross-section mode steps from section to section, so the interval has no part in it.
    m_interval.EnableWindow(!crossSect);
    m_intervalLabel.EnableWindow(!crossSect);
    // A surface has no hinges to step through.
    m_prevHinge->EnableWindow(!m_calc.SurfaceMode());
    m_nextHinge->EnableWindow(!m_calc.SurfaceMode());
    m_prevStation->EnableWindow(m_calc.CanStepStation());
    m_nextStation->EnableWindow(m_calc.CanStepStation());
    m_side.SetReadOnly(TRUE);
    // The combo and the field share one place in layout(), so one is hidden while the other shows.
    m_stationCombo.ShowWindow(crossSect ? SW_SHOW : SW_HIDE);
    m_station.ShowWindow(crossSect ? SW_HIDE : SW_SHOW);
}

// ---------------------------------------------------------------- entries

bool CAlignStakeDlg::ReadLength(CEditEx& edit, double* value, bool allowEmpty)
{
    // An empty field leaves value untouched and reports allowEmpty. The handlers below pass false,
    // so clearing a length field enters nothing and the reload brings the old value back.
    const QString text = edit.GetWindowText().trimmed();
    if (text.isEmpty())
        return allowEmpty;
    CSurveyUtility* u = units();
    bool ok = false;
    // The parser tells the user what it could not read; the value stays.
    const double v = u ? u->RecallDistance(text, UL_Job, UL_Job, 1, nullptr, 0, 1, &ok) : text.toDouble(&ok);
    if (!ok || v == NOVALUE)
        return false;
    *value = v;
    return true;
}

// On failure internal is set to NOVALUE and a prompt has already been shown, so the callers need
// no message of their own.
bool CAlignStakeDlg::ParseStation(const QString& text, double* internal)
{
    AlignmentQV* a = m_calc.Alignment();
    QString error;
    if (a && a->ParseStation(text, internal, &error) == 1)
        return true;
    *internal = NOVALUE;
    CPrompt prompt(QStringLiteral("Station Error"), this, 4);
    prompt.ShowMessage(error);
    return false;
}

void CAlignStakeDlg::AfterChange()
{
    // Runs after a rejected entry too, and then puts the calculator's values back over what was
    // typed.
    LoadControls();
    Redraw(0);
}

void CAlignStakeDlg::OnKillFocusStation()
{
    double s = NOVALUE;
    const QString text = m_station.GetWindowText().trimmed();
    if (!text.isEmpty())
        ParseStation(text, &s);
    // An empty or unreadable text enters NOVALUE. The dialog then has no station and no point, and
    // the field goes blank.
    m_calc.EnterStation(s);
    ShowStation();
    Redraw(0);
}

void CAlignStakeDlg::OnSelChangeStation()
{
    const int i = m_stationCombo.GetCurSel();
    if (i < 0)
        return;
    double s = NOVALUE;
    // A station that does not parse leaves the station as it was.
    if (ParseStation(m_stationCombo.GetLBText(i), &s) && s != NOVALUE)
        m_calc.EnterStation(s);
    ShowStation();
    Redraw(0);
}

void CAlignStakeDlg::OnKillFocusOffset()
{
    double v = 0.0;
    // The sign typed here picks the side: -3 sets the left side with offset 3, and 3 sets the
    // right side.
    if (ReadLength(m_offset, &v, false))
        m_calc.EnterOffset(v);
    AfterChange();
}

void CAlignStakeDlg::OnKillFocusTotalOffset()
{
    double v = 0.0;
    if (ReadLength(m_totalOffset, &v, false))
        m_calc.EnterTotalOffset(v);
    AfterChange();
}

void CAlignStakeDlg::OnKillFocusExtraOffset()
{
    double v = 0.0;
    if (ReadLength(m_extraOffset, &v, false))
        m_calc.EnterExtraOffset(v);
    AfterChange();
}

void CAlignStakeDlg::OnKillFocusVertOffset()
{
    double v = 0.0;
    if (ReadLength(m_vertOffset, &v, false))
        m_calc.EnterVertOffset(v);
    AfterChange();
}

void CAlignStakeDlg::OnKillFocusDesignElev()
{
    double v = 0.0;
    // Changes the vertical offset, not the section: with a section elevation of 100, entering
    // 101.25 gives a vertical offset of 1.25.
    if (ReadLength(m_designElev, &v, false))
        m_calc.EnterDesignElevation(v);
    AfterChange();
}

void CAlignStakeDlg::OnKillFocusInterval()
{
    double v = 0.0;
    if (ReadLength(m_interval, &v, false)) {
        m_calc.SetInterval(v);
        // The settings file is written once per change.
        if (m_manager && m_manager->StationInterval != v) {
            m_manager->StationInterval = v;
            roadsHost().SaveSettings();
        }
    }
    m_calc.Compute();
    LoadControls();
    // An interval of 0 or less disables the station buttons outside cross-section mode, so their
    // state is refreshed with the interval.
    UpdateControls();
    Redraw(0);
}

void CAlignStakeDlg::OnPreviousStation()
{
    m_calc.PreviousStation();
    // Selects the list entry first, as ShowStation then writes the exact station as the combo's
    // text.
    SelectComboStation();
    ShowStation();
    Redraw(0);
}

void CAlignStakeDlg::OnNextStation()
{
    m_calc.NextStation();
    SelectComboStation();
    ShowStation();
    Redraw(0);
}

void CAlignStakeDlg::OnPreviousHinge()
{
    m_calc.PreviousHinge();
    AfterChange();
}

void CAlignStakeDlg::OnNextHinge()
{
    m_calc.NextHinge();
    AfterChange();
}

// ---------------------------------------------------------------- staking

bool CAlignStakeDlg::PrepareStake()
{
    roadsHost().LeaveMapViewBar();
    if (CRoadDialogsOwned* roads = m_manager ? m_manager->GetRoadDialogsIfMade() : nullptr)
        roads->HideAlignmentList();
    return true;
}

void CAlignStakeDlg::OnStakePoint()
{
    PrepareStake();
    AlignmentQV* a = m_calc.Alignment();
    if (!a)
        return;
    if (m_manager && m_manager->CheckInstrument() && stakeHost().CheckStationSetup() == 1) {
        // The dialog leaves the screen before the bar comes up. The mode fields are set and the
        // values stored before ShowStakePointBar, because the bar works from what the alignment
        // holds.
        HideModeless();
        m_calc.Compute();
        a->RoadStaking().slopeStake = 0;
        a->RoadStaking().offsetStakeDistance = 0.0;
        m_calc.StoreStakeValues();
        // No bar is opened without a stake point, for instance when the station lies off the
        // alignment.
        if (m_calc.HasPoint())
            roadsHost().ShowStakePointBar(a, m_calc.StakePoint(), m_calc.Station(), m_calc.SignedTotal());
        return;
    }
    BackToRoadDialogs();
}

void CAlignStakeDlg::BackToRoadDialogs()
{
    // Staking cannot start: with the alignment list made, the road settings
    // are sent the close command, which takes the user back to the list
    // they came from (or the full-screen map) instead of an empty screen.
    auto* roads = dynamic_cast<CRoadDialogs*>(m_manager ? m_manager->GetRoadDialogsIfMade() : nullptr);
    // Posted, so the settings handle the command after this method has hidden the dialog.
    if (roads && roads->ListIfMade())
        roads->Settings()->PostMessage(WM_COMMAND, CAlignSettings::CmdClose);
    HideModeless();
}

void CAlignStakeDlg::OnStakeSlope()
{
    PrepareStake();
    AlignmentQV* a = m_calc.Alignment();
    if (!a)
        return;
    if (stakeHost().CheckStationSetup() == 1) {
        HideModeless();
        // Must come before StoreStakeValues so that the stored total leaves out the extra offset:
        // offset 8 with extra offset 2 stores 8 as the total, and the 2 goes to
        // offsetStakeDistance below.
        m_calc.ComputeSlopeStake();
        m_calc.StoreStakeValues();
        a->RoadStaking().slopeStake = 1;
        // The offset stake stands the extra offset beyond the catch point.
        a->RoadStaking().offsetStakeDistance = m_calc.ExtraOffset();
        // Handed over before the bar opens, so that the point is in place when the bar starts.
        roadsHost().SetStakeHingePoint(m_calc.DesignPoint());
        if (m_calc.HasPoint())
            roadsHost().ShowStakePointBar(a, m_calc.StakePoint(), m_calc.Station(), m_calc.SignedTotal());
        return;
    }
    BackToRoadDialogs();
}

void CAlignStakeDlg::OnRoadSettings()
{
    HideModeless();
    if (m_manager)
        m_manager->ShowAlignSettings(m_calc.Alignment(), 0);
}

void CAlignStakeDlg::OnMapView()
{
    HideModeless();
    stakeHost().ShowMapViewBar(this);
}

void CAlignStakeDlg::OnCancel()
{
    // The marks are drawn in the map, not in this window, so hiding the dialog alone would leave
    // them there.
    ClearMapMarks();
    HideModeless();
}

LRESULT CAlignStakeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Commands that arrive while the fields are being filled skip the switch and go to the base
    // class.
    if (message == WM_COMMAND && !m_updating) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // A field left as the dialog filled it takes nothing: its text read
        // back would turn a left offset, shown without its sign, to the
        // right, and round the values it shows.
        auto onLeave = [code, id](void (CAlignStakeDlg::*handler)(), CAlignStakeDlg* self) {
            // Other notifications of an entry field, such as a text change, end here with 0 and do
            // not reach the base class.
            if (code == EN_KILLFOCUS && self->IsTypedOver(id))
                (self->*handler)();
            return 0;
        };
        switch (id) {
        case IdStation: return onLeave(&CAlignStakeDlg::OnKillFocusStation, this);
        case IdTotalOffset: return onLeave(&CAlignStakeDlg::OnKillFocusTotalOffset, this);
        case IdOffset: return onLeave(&CAlignStakeDlg::OnKillFocusOffset, this);
        case IdInterval: return onLeave(&CAlignStakeDlg::OnKillFocusInterval, this);
        case IdDesignElev: return onLeave(&CAlignStakeDlg::OnKillFocusDesignElev, this);
        case IdExtraOffset: return onLeave(&CAlignStakeDlg::OnKillFocusExtraOffset, this);
        case IdVertOffset: return onLeave(&CAlignStakeDlg::OnKillFocusVertOffset, this);
        case IdStationCombo:
            if (code == CBN_SELCHANGE)
                OnSelChangeStation();
            return 0;
        case IdStake: OnStakePoint(); return 0;
        case IdSlopeStake: OnStakeSlope(); return 0;
        case IdRoadSettings: OnRoadSettings(); return 0;
        case IdPrevStation: OnPreviousStation(); return 0;
        case IdNextStation: OnNextStation(); return 0;
        case IdPrevHinge: OnPreviousHinge(); return 0;
        case IdNextHinge: OnNextHinge(); return 0;
        case IdPicture: OnMapView(); return 0;
        case IdZoomIn: OnZoomIn(); return 0;
        case IdZoomOut: OnZoomOut(); return 0;
        case IdResetZoom: OnResetZoom(); return 0;
        // Leaves the switch instead of returning, so the base class still handles the key after
        // the marks are gone.
        case CommandCancelKey: ClearMapMarks(); break;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- layout

void CAlignStakeDlg::layout()
{
    if (!m_prevStation)
        return;
    CRect rect = GetClientRect();
    if (rect.Width() > DlgScaleX(400))
        rect.right = rect.left + DlgScaleX(400);
    const bool landscape = DlgBaseApp() && DlgBaseApp()->IsLandscape();
    // Portrait keeps 32 scaled units free for the right button: at a width of 272 without scaling,
    // the three buttons get (272 - 32) / 3 = 80 each and the right one has the 30 that remain
    // inside the edges. Landscape shares the width among four equal buttons.
    const int a = landscape ? rect.Width() / 4 : (rect.Width() - DlgScaleX(32)) / 3;
    const int barH = DlgScaleY(32), barY = rect.bottom - DlgScaleY(1) - barH;
    m_stake->MoveWindow(rect.left + 1, barY, a - 1, barH);
    m_slopeStake->MoveWindow(rect.left + a + 1, barY, a - 1, barH);
    m_roadSettings->MoveWindow(rect.left + 2 * a + 1, barY, a - 1, barH);
    if (CBottomButton* right = GetRightButton())
        right->MoveWindow(rect.left + 3 * a + 1, barY, std::max(1, int(rect.right) - 1 - (rect.left + 3 * a + 1)),
                          barH);

    const int gap = DlgScaleX(3), rowGap = DlgScaleY(2), step = DlgScaleX(22);
    const int top = rect.top + GetHeaderHeight() + rowGap;
    // Eight rows between the header and the button bar; in portrait the
    // picture takes the room below them.
    const int rows = landscape ? 8 : 11;
    // With 176 of height and a gap of 2, landscape gives 176 / 8 - 2 = 20 per row and portrait 176
    // / 11 - 2 = 14, which leaves about three rows for the picture. The height is capped at 22
    // scaled units and does not fall below 1.
    const int row = std::max(1, std::min(DlgScaleY(22), (barY - top) / rows - rowGap));
    // Columns as wide as their texts at the program's font: the longest
    // caption, a station or length of the widest kind, the longest side word.
    const int x0 = rect.left + gap;
    int caption = DlgScaleX(62);
    for (CStatic* c : {&m_caption[0], &m_caption[1], &m_caption[2], &m_caption[3], &m_caption[4], &m_caption[5],
                       &m_intervalLabel})
        caption = std::max(caption, textWidth(*c, c->GetWindowText()) + gap);
    int valueW = DlgScaleX(40);
    for (const QString& t : {FormatLength(-999.999), FormatLength(9999.999)})
        valueW = std::max(valueW, textWidth(m_station, t) + fieldMargin(m_station));
    int sideW = DlgScaleX(20);
    for (int text : {TextRight, TextLeft, TextOnLine})
        sideW = std::max(sideW, textWidth(m_side, CLoadStr(text)) + fieldMargin(m_side));
    const int valueX = x0 + caption + gap;
    // On a narrow screen the lengths give way, the steps stay on the screen.
    valueW = std::max(DlgScaleX(40), std::min(valueW, int(rect.right) - 3 * gap - 2 * step - sideW - valueX));
    // Reaches one gap past the step buttons; in landscape the picture starts after it.
    const int fieldsW = std::min(int(rect.Width()), valueX - int(rect.left) + valueW + gap + sideW + 2 * gap + 2 * step);
    int y = top;
    // Places one row and moves y on to the next. A null control leaves its place empty. Windows
    // that share the row, such as the station combo and the side word, have to be placed before
    // the call.
    auto line = [&](CWnd* cap, CWnd* value, CWnd* b1, CWnd* b2, int buttonsX) {
        if (cap)
            cap->MoveWindow(x0, y, caption, row);
        if (value)
            value->MoveWindow(valueX, y, valueW, row);
        if (b1)
            b1->MoveWindow(buttonsX, y, step, row);
        if (b2)
            b2->MoveWindow(buttonsX + step, y, step, row);
        y += row + rowGap;
    };
    // The station takes the room of the offset and its side word below it.
    const int wideW = valueW + gap + sideW, buttonsX = valueX + wideW + gap;
    m_stationCombo.PlaceWindow(valueX, y, wideW, row);
    m_station.MoveWindow(valueX, y, wideW, row);
    line(&m_caption[0], nullptr, m_prevStation.get(), m_nextStation.get(), buttonsX);
    m_side.MoveWindow(valueX + valueW + gap, y, sideW, row);
    line(&m_caption[1], &m_offset, m_prevHinge.get(), m_nextHinge.get(), buttonsX);
    line(&m_caption[2], &m_extraOffset, nullptr, nullptr, 0);
    line(&m_caption[3], &m_vertOffset, nullptr, nullptr, 0);
    line(&m_caption[4], &m_designElev, nullptr, nullptr, 0);
    line(&m_caption[5], &m_totalOffset, nullptr, nullptr, 0);
    line(&m_intervalLabel, &m_interval, nullptr, nullptr, 0);
    m_designLabel.MoveWindow(x0, y, fieldsW - gap, row);
    y += row + rowGap;

    // The picture beside the fields in landscape, below them in portrait.
    const int px = landscape ? rect.left + fieldsW + gap : x0;
    const int py = landscape ? top : y;
    const int pw = std::max(1, int(rect.right) - gap - px);
    // Four picture buttons under it, narrower when the picture is.
    const int small = std::max(1, std::min(int(DlgScaleX(20)), (pw - 3 * gap) / 4));
    // Takes what is left above the button bar after the small buttons and their gaps, and at least
    // 1 on a very low screen.
    const int ph = std::max(1, barY - rowGap - py - small - rowGap);
    m_preview->MoveWindow(px, py, pw, ph);
    int bx = px;
    for (CBtn* b : {m_zoomIn.get(), m_zoomOut.get(), m_resetZoom.get(), m_picture.get()}) {
        b->MoveWindow(bx, py + ph + rowGap, small, small);
        bx += small + gap;
    }
    // The view has a new size; unless the user has zoomed, DrawSection fits the camera to it
    // again.
    Redraw(0);
}

// ---------------------------------------------------------------- picture

void CAlignStakeDlg::Redraw(int force)
{
    if (hk::IsValidKey(m_scene) && !(m_picture && m_picture->GetCheck()))
        DrawSection(force);
    NDCModel* model = SceneModel();
    if (!model)
        return;
    // Cleared before the station is checked, so that losing the station leaves no old lines on the
    // map.
    model->ClearConstructionLines(GroupSectionLine);
    model->ClearConstructionLines(GroupStakeLine);
    AlignmentQV* a = m_calc.Alignment();
    const double s = m_calc.Station();
    if (!a || s == NOVALUE) {
        model->ClearWorkAreaMarkers(MarkKind);
        RefreshSceneView();
        return;
    }
    if (auto* S = dynamic_cast<CrossSectSurfQV*>(m_calc.Section())) {
        Pnt first, last;
        int n = 0;
        // Counts the vertices by asking for pairs until one fails; n - 1 is then the last.
        for (double o = 0.0, z = 0.0; S->getOffsetElevAt(n, &o, &z); ++n) {
        }
        // Shows the section's extent in plan as one line from its first vertex to its last, both
        // put at elevation 0.
        if (n > 0 && S->GetVertexPoint(&first, 0, 0.0, 1) && S->GetVertexPoint(&last, n - 1, 0.0, 1)) {
            first.SetZ(0.0);
            last.SetZ(0.0);
            model->DrawConstructionLine(&first, &last, 1, 0, GroupSectionLine);
        }
    } else if (m_calc.SurfaceMode()) {
        Pnt left, right;
        // With no section to take the ends from, a line across the alignment as wide as the ground
        // strip shows where the picture is cut. It is left out when either end cannot be placed.
        if (a->GetPointAtStation(&left, s, -m_groundHalfWidth, kOnAlignment) && a->GetPointAtStation(&right, s, m_groundHalfWidth, kOnAlignment)) {
            left.SetZ(0.0);
            right.SetZ(0.0);
            model->DrawConstructionLine(&left, &right, 1, 0, GroupSectionLine);
        }
    }
    model->ClearWorkAreaMarkers(MarkKind);
    const int bitmap = legacyBitmaps() ? ImageMarkHiRes : ImageMark;
    Pnt centre, stake;
    if (a->GetPointAtStation(&centre, s, 0.0, kOnAlignment)) {
        centre.SetZ(0.0);
        model->DrawWorkAreaMarker(centre, bitmap, MarkKind, 0, nullptr, NOVALUE, NOVALUE, 0);
        // Nested, since the connecting line needs both points. The stake marker stands at the
        // total offset, extra offset included.
        if (a->GetPointAtStation(&stake, s, m_calc.SignedTotal(), kOnAlignment)) {
            stake.SetZ(0.0);
            model->DrawWorkAreaMarker(stake, bitmap, MarkKind, 0, nullptr, NOVALUE, NOVALUE, 0);
            model->DrawConstructionLine(&centre, &stake, 1, 0, GroupStakeLine);
        }
    }
    RefreshSceneView();
}

bool CAlignStakeDlg::DrawSection(int force)
{
    const bool section = m_calc.HasSection();
    if (!section || !hk::IsValidKey(m_scene))
        return section;
    AlignmentQV* a = m_calc.Alignment();
    // The bounds start inverted, each beyond the value that the tests further down look for, so a
    // bound that was not set can be recognised there.
    double L = 99999999.0, R = -99999999.0, B = 99999999.0, T = -99999999.0;
    hk::OpenSegmentByKey(m_scene);

    hk::OpenSegment(QStringLiteral("section"));
    // Emptied before each drawing; otherwise earlier pictures would pile up in the segment.
    hk::FlushContents(QStringLiteral("."), QStringLiteral("everything"));
    hk::SetColor(QStringLiteral("markers=blue,lines=blue"));
    hk::SetMarkerSymbol(QStringLiteral("(*)"));
    hk::SetMarkerSize(1.0);
    if (auto* S = dynamic_cast<CrossSectSurfQV*>(m_calc.Section())) {
        S->DrawCrossSection(1.0);
        L = S->getOffsetMin();
        R = S->getOffsetMax();
        B = S->getElevMin();
        T = S->getElevMax();
    } else if (a) {
        double low = 99999999.0, high = -99999999.0;
        std::vector<hk::Pt> ground;
        // Samples in steps of 1 from edge to edge; the 1e-9 keeps rounding from losing the last
        // one. A half width of 10 gives 21 samples.
        for (double o = -m_groundHalfWidth; o <= m_groundHalfWidth + 1e-9; o += 1.0) {
            Pnt p;
            double z = 0.0;
            // Places without ground are left out, and the polyline runs straight from one kept
            // sample to the next.
            if (m_calc.Station() != NOVALUE && a->GetPointAtStation(&p, m_calc.Station(), o, kOnAlignment)
                && surfaceZ(a, p.GetX(), p.GetY(), &z)) {
                ground.push_back({float(o), float(z), 0.0f});
                low = std::min(low, z);
                high = std::max(high, z);
            }
        }
        if (ground.size() > 1)
            hk::InsertPolyline(int(ground.size()), ground.data());
        L = -m_groundHalfWidth;
        R = m_groundHalfWidth;
        B = ground.empty() ? -2.0 : low;
        T = ground.empty() ? 2.0 : high;
    }
    hk::CloseSegment();

    // Replaces bounds that were not set: a right bound of 12 alone gives a left one of -12, and
    // with neither the box runs from -50 to -49.9. Equal bounds are pulled apart so that the
    // camera gets a box with some width and height.
    if (L > 99999998.0)
        L = R < -99999989.0 ? -50.0 : -R;
    if (R == L || R < -99999989.0)
        R = L + 0.1;
    if (B > 99999998.0)
        B = -20.0;
    if (T == B || T < -99999989.0)
        T = B + 2.0;
    const double H = T - B;
    hk::OpenSegment(QStringLiteral("cl"));
    hk::FlushContents(QStringLiteral("."), QStringLiteral("everything"));
    hk::SetColor(QStringLiteral("line=black"));
    // The centre line at offset 0 runs 20 picture heights beyond both bounds, so that it still
    // spans the view after some zooming out: elevations 100 to 104 give a line from 20 to 184.
    hk::InsertLine(0.0f, float(B - 20 * H), 0.0f, 0.0f, float(T + 20 * H), 0.0f);
    hk::CloseSegment();

    const double e = m_calc.SectionElevation(), d = m_calc.DesignElevation();
    hk::OpenSegment(QStringLiteral("current"));
    hk::FlushContents(QStringLiteral("."), QStringLiteral("everything"));
    // Marks the point on the section itself, at the offset without the extra one. With no section
    // elevation there is no height to put it at.
    if (e != NOVALUE)
        if (const Rgb* image = currentImage())
            hk::InsertImage(float(m_calc.SignedOffset()), float(e), 0.0f, QStringLiteral("rgb"), image->width,
                            image->height, image->data.constData());
    hk::CloseSegment();

    hk::OpenSegment(QStringLiteral("offset"));
    hk::FlushContents(QStringLiteral("."), QStringLiteral("everything"));
    // The red marker shows the stake where it differs from the section point; without an extra or
    // vertical offset it would sit on the current-point image.
    if ((m_calc.ExtraOffset() != 0.0 || m_calc.VertOffset() != 0.0) && d != NOVALUE) {
        hk::SetMarkerSymbol(QStringLiteral("()"));
        hk::SetMarkerSize(3.0);
        hk::SetColor(QStringLiteral("markers=red"));
        hk::InsertMarker(float(m_calc.SignedTotal()), float(d), 0.0f);
    }
    hk::CloseSegment();
    // Closes m_scene, opened by key at the top; a return added in between would have to close it
    // as well.
    hk::CloseSegment();

    // Leaves a tenth of the height free above and below: elevations 100 to 104 are framed from
    // 99.6 to 104.4.
    const double m = 0.1 * std::fabs(H);
    // The camera is fitted when forced, for the first picture of the program, and as long as the
    // user has not zoomed.
    if (force == 1 || g_framedOnce == 0 || m_zoomKept == 0) {
        g_framedOnce = 1;
        m_box = {L, R, B - m, T + m};
        m_preview->FitCameraToBox(L, R, B - m, T + m, 0.05, 0);
    }
    // After a zoom the scale is kept and the view follows the current point. Without a section
    // elevation the camera stays where it is.
    if (m_zoomKept == 1 && e != NOVALUE)
        m_preview->CenterCamera(m_calc.SignedOffset(), e);
    m_preview->Redraw();
    return section;
}

void CAlignStakeDlg::ClearMapMarks()
{
    NDCModel* model = SceneModel();
    if (!model)
        return;
    // Goes beyond what Redraw draws: marker kinds 0 to 3 and line group 1 are removed from the map
    // too.
    for (int kind : {0, 1, 2, 3, MarkKind})
        model->ClearWorkAreaMarkers(kind);
    for (int group : {1, GroupStakeLine, GroupSectionLine})
        model->ClearConstructionLines(group);
    RefreshSceneView();
}

void CAlignStakeDlg::OnZoomIn()
{
    if (!hk::IsValidKey(m_scene))
        return;
    hk::OpenSegmentByKey(m_scene);
    hk::ZoomCamera(1.5);
    hk::CloseSegment();
    // From now on DrawSection keeps this zoom and recentres on the current point, until
    // OnResetZoom.
    m_zoomKept = 1;
    m_preview->Redraw();
}

void CAlignStakeDlg::OnZoomOut()
{
    if (!hk::IsValidKey(m_scene))
        return;
    hk::OpenSegmentByKey(m_scene);
    // Not the exact inverse of zooming in: 1.5 * 0.75 = 1.125, so one step in and one step out end
    // slightly closer than the start.
    hk::ZoomCamera(0.75);
    hk::CloseSegment();
    m_zoomKept = 1;
    m_preview->Redraw();
}

void CAlignStakeDlg::OnResetZoom()
{
    // Cleared first: with the zoom still marked as kept, DrawSection would fit the box and then
    // move the camera to the current point.
    m_zoomKept = 0;
    Redraw(1);
}
