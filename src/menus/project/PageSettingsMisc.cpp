/*
 * Lets the user choose distance and angle units, their decimals, the direction mode and the scale.
 * Setup loads the members from a units object and must run before the page opens, as the first
 * fill shows them. After that each choice goes from its control into a member, and FillControls
 * rebuilds the dependent lists from the members, so one choice decides what the next list offers.
 * StoreTo and ApplyToJob carry the result out. In the units objects, level 0 holds the values in
 * use and level 1 the defaults.
 */
#include "menus/project/PageSettingsMisc.h"

#include <QLabel>
#include <QWidget>

#include "job/TDSRaw.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int TextMetres = 23593, TextIntlFeet = 23595, TextUsFeet = 23596;
constexpr int TextDecimalFeet = 23600, TextFeetInches = 23601;
constexpr int TextDegrees = 23602, TextGon = 23603, TextRadians = 23604;
constexpr int TextAzimuth = 23590, TextSouthAzimuth = 23591, TextBearing = 23592;
// Labels of the rows: distance, decimals, angle, decimals, direction, scale.
constexpr int TextLabels[6] = {23580, 23581, 23582, 23581, 23583, 23584};

UINT UnitsTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (app && app->IsLandscape()) ? CPageSettingsMisc::TemplateLandscape : CPageSettingsMisc::TemplatePortrait;
}

// These two units are measured in sixteenths of an inch instead of decimals, which FillLists
// treats as a case of its own.
bool FeetInches(int unit) { return unit == UL_IntlFeetInches || unit == UL_UsFeetInches; }

// Unit codes the lists cannot show become their family's plain unit, or
// metres and degrees-minutes-seconds when the family is not one of them.
int ListedLengthUnit(int unit)
{
    // Relies on the codes from UL_Metre to UL_UsFeetInches being consecutive and all listed; a
    // code put between them would pass without an entry to select.
    if (unit >= UL_Metre && unit <= UL_UsFeetInches)
        return unit;
    const int base = CSurveyUtilityBase::GetUnitLenBase(unit);
    return (base == UL_IntlFoot || base == UL_UsFoot) ? base : UL_Metre;
}

// The angle codes are compared one by one, so nothing here depends on their order. A listed code
// is returned unchanged.
int ListedAngleUnit(int unit)
{
    if (unit == UA_Dms || unit == UA_DegDecMin || unit == UA_DecDeg || unit == UA_Gon || unit == UA_Radian)
        return unit;
    const int base = CSurveyUtilityBase::GetUnitAngBase(unit);
    return (base == UA_Gon || base == UA_Radian) ? base : UA_Dms;
}

} // namespace

// One shared object, made at the first call; callers set its members through the reference.
UnitsPageServices& unitsPageServices()
{
    static UnitsPageServices services;
    return services;
}

CPageSettingsMisc::CPageSettingsMisc(CWnd* pParent) : CXGDialog(UnitsTemplate(), pParent) {}

CPageSettingsMisc::~CPageSettingsMisc() = default;

// A units service that is set wins over the application, even when it returns null. The result can
// be null, so callers test it or pass it to StoreLevel, which does.
CSurveyUtilityBase* CPageSettingsMisc::ProgramUnits() const
{
    const UnitsPageServices& s = unitsPageServices();
    if (s.programUnits)
        return s.programUnits();
    CQVBaseApp* app = DlgBaseApp();
    return app ? app->UtilBase() : nullptr;
}

// Three sources are possible. Without units, the program's values in use are loaded; with units
// and defaults 1, the program's defaults; otherwise the units' own values. When the program has no
// units object to read from, the members keep what they held.
void CPageSettingsMisc::Setup(int use, int defaults, CSurveyUtilityBase* units)
{
    m_nUse = use;
    CSurveyUtilityBase* from = units;
    int level = 0;
    if (!units || defaults == 1) {
        from = ProgramUnits();
        level = units ? 1 : 0;
    }
    if (from) {
        m_nDistUnit = from->GetUnitLen(level);
        m_nDistDecimals = from->GetPrecLen(level);
        m_nAngUnit = from->GetUnitAng(level);
        m_nAngDecimals = from->GetPrecAng(level);
        m_nDirection = from->GetDirection(level);
        m_nRefraction = from->GetRefractionCurvature(level);
        m_dScale = from->GetScale(level);
    }
    // The defaults are written into the units at once, so they hold them even if the page is never
    // confirmed.
    if (units && defaults == 1)
        StoreTo(units);
}

void CPageSettingsMisc::StoreTo(CSurveyUtilityBase* units) const
{
    StoreLevel(units, 0);
}

// Null units are ignored, which lets callers pass the result of ProgramUnits untested.
void CPageSettingsMisc::StoreLevel(CSurveyUtilityBase* units, int level) const
{
    if (!units)
        return;
    units->SetUnitLen(m_nDistUnit, level);
    units->SetPrecLen(m_nDistDecimals, level);
    units->SetUnitAng(m_nAngUnit, level);
    units->SetPrecAng(m_nAngDecimals, level);
    units->SetDirection(m_nDirection, level);
    units->SetRefractionCurvature(m_nRefraction, level);
    units->SetScale(m_dScale, level);
}

// The program's units change for every use, but a mode record is written only for use 0, the open
// project, and only if there is a raw file. The record carries direction, units, scale and
// refraction, not the decimals.
void CPageSettingsMisc::ApplyToJob()
{
    StoreTo(ProgramUnits());
    if (m_nUse != 0)
        return;
    const UnitsPageServices& s = unitsPageServices();
    if (CTDSRaw* raw = s.rawFile ? s.rawFile() : nullptr)
        raw->WriteModeRecord(m_nDirection, m_nDistUnit, m_nAngUnit, m_dScale, m_nRefraction);
}

// While m_filling is set, WindowProc drops selection messages. Without that, OnListChanged would
// start another fill in the middle of this one.
void CPageSettingsMisc::FillControls(int full)
{
    // A list left with one entry announces its selection as it is filled;
    // that is the page's own doing, not a choice, and reading the controls
    // then would meet a scale field not filled yet.
    m_filling = true;
    FillLists(full);
    m_filling = false;
}

// Full 1 also builds the family and direction lists, whose entries never change; 0 leaves those
// entries alone and rebuilds only what depends on the choice. The members are adjusted on the way,
// so a fill can change a unit or a number of decimals that has no entry.
void CPageSettingsMisc::FillLists(int full)
{
    m_nDistUnit = ListedLengthUnit(m_nDistUnit);
    m_nAngUnit = ListedAngleUnit(m_nAngUnit);
    const int distFamily = CSurveyUtilityBase::GetUnitLenBase(m_nDistUnit);
    if (full == 1) {
        m_distFamily.ResetContent();
        m_distFamily.AddItem(CLoadStr(TextMetres), UL_Metre);
        m_distFamily.AddItem(CLoadStr(TextIntlFeet), UL_IntlFoot);
        m_distFamily.AddItem(CLoadStr(TextUsFeet), UL_UsFoot);
        m_distFamily.SelectByData(distFamily, 1);
    }
    m_feetFormat.ResetContent();
    // Metres have a single format, so the list stays empty and disabled.
    if (distFamily == UL_Metre) {
        m_feetFormat.EnableWindow(FALSE);
    } else {
        m_feetFormat.EnableWindow(TRUE);
        m_feetFormat.AddItem(CLoadStr(TextDecimalFeet), distFamily);
        // The feet and inches code must directly follow its family's plain foot code. For US feet
        // the two entries carry UL_UsFoot and UL_UsFoot + 1.
        m_feetFormat.AddItem(CLoadStr(TextFeetInches), distFamily + 1);
        m_feetFormat.SelectByData(m_nDistUnit, 1);
    }
    m_distDecimals.ResetContent();
    if (FeetInches(m_nDistUnit)) {
        // Feet and inches have one precision, which replaces whatever number of decimals was set
        // before.
        m_nDistDecimals = SixteenthsOfAnInch;
        m_distDecimals.AddItem(QStringLiteral("1/16"), SixteenthsOfAnInch);
        m_distDecimals.EnableWindow(FALSE);
    } else {
        // The list ends at 6, so a value such as 8 from the loaded units would match no entry; the
        // unit's value from GetPrecLenTest takes its place.
        if (m_nDistDecimals > 6 || m_nDistDecimals < 0)
            m_nDistDecimals = CSurveyUtilityBase::GetPrecLenTest(m_nDistUnit);
        for (int i = 0; i <= 6; ++i)
            m_distDecimals.AddItem(QString::number(i), i);
        m_distDecimals.EnableWindow(TRUE);
    }
    m_distDecimals.SelectByData(m_nDistDecimals, 1);

    const int angFamily = CSurveyUtilityBase::GetUnitAngBase(m_nAngUnit);
    if (full == 1) {
        m_angFamily.ResetContent();
        m_angFamily.AddItem(CLoadStr(TextDegrees), UA_Dms);
        m_angFamily.AddItem(CLoadStr(TextGon), UA_Gon);
        m_angFamily.AddItem(CLoadStr(TextRadians), UA_Radian);
        m_angFamily.SelectByData(angFamily, 1);
    }
    m_angFormat.ResetContent();
    // Degrees are the one angle family with several formats; for gon and radians the list stays
    // empty and disabled.
    if (angFamily == UA_Dms) {
        m_angFormat.EnableWindow(TRUE);
        m_angFormat.AddItem(QStringLiteral("DDD°MM'SS.s\""), UA_Dms);
        m_angFormat.AddItem(QStringLiteral("DDD°MM.m'"), UA_DegDecMin);
        m_angFormat.AddItem(QStringLiteral("DDD.d°"), UA_DecDeg);
        m_angFormat.SelectByData(m_nAngUnit, 1);
    } else {
        m_angFormat.EnableWindow(FALSE);
    }
    // The precision is fitted to the unit first, because the list built next holds that unit's
    // values and is then searched for it.
    m_nAngDecimals = CSurveyUtilityBase::MakePrecAngValid(m_nAngUnit, m_nAngDecimals);
    m_angDecimals.ResetContent();
    for (const auto& [name, value] : CSurveyUtilityBase::GetPrecAngList(m_nAngUnit))
        m_angDecimals.AddItem(name, value);
    m_angDecimals.SelectByData(m_nAngDecimals, 1);

    if (full == 1) {
        m_direction.ResetContent();
        m_direction.AddItem(CLoadStr(TextAzimuth), 0);
        m_direction.AddItem(CLoadStr(TextSouthAzimuth), 1);
        m_direction.AddItem(CLoadStr(TextBearing), 2);
    }
    m_direction.SelectByData(m_nDirection, 1);
    m_strScale = QString::asprintf("%.6f", m_dScale);
    m_scaleEdit.SetWindowText(m_strScale);
    m_refraction.SetCheck(m_nRefraction ? 1 : 0);
}

// Reads only the refraction and the scale; the lists are read one at a time as they change. A
// refused scale brings a message, puts the last good value back in the box and returns false.
bool CPageSettingsMisc::ReadControls()
{
    m_nRefraction = m_refraction.GetCheck() ? 1 : 0;
    m_strScale = m_scaleEdit.GetWindowText();
    CSurveyUtilityBase* units = ProgramUnits();
    bool ok = false;
    // Without a units object a plain number conversion stands in. The test below is written as a
    // negated comparison, so NaN is refused along with zero and negative scales.
    const double scale = units ? units->ParseNumber(m_strScale, &ok) : m_strScale.trimmed().toDouble(&ok);
    // A scale of zero or below would turn every distance into nonsense.
    if (!ok || !(scale > 0.0)) {
        CPrompt prompt(GetTitle(), this);
        prompt.ShowMessage(CLoadStr(TextBadScale));
        m_strScale = QString::asprintf("%.6f", m_dScale);
        m_scaleEdit.SetWindowText(m_strScale);
        return false;
    }
    m_dScale = scale;
    return true;
}

// The scale is read before anything else because the fill at the end rewrites its box from
// m_dScale, and a value just typed would be lost.
void CPageSettingsMisc::OnListChanged(UINT id)
{
    if (!ReadControls())
        return;
    switch (id) {
    case IdDistanceFamily:
    case IdFeetFormat: {
        // Both lists carry unit codes as item data, so either selection is a complete unit.
        // Picking a foot family therefore starts with decimal feet, and the decimals are reset
        // because the old number belonged to the old unit.
        CComboEx& list = id == IdDistanceFamily ? m_distFamily : m_feetFormat;
        m_nDistUnit = list.GetSelData();
        m_nDistDecimals = CSurveyUtilityBase::GetPrecLenTest(m_nDistUnit);
        break;
    }
    case IdDistanceDecimals: m_nDistDecimals = m_distDecimals.GetSelData(); break;
    case IdAngleFamily:
    case IdAngleFormat: {
        // The degrees family carries UA_Dms, so picking it starts with degrees, minutes and
        // seconds; the format list can then change that.
        CComboEx& list = id == IdAngleFamily ? m_angFamily : m_angFormat;
        m_nAngUnit = list.GetSelData();
        m_nAngDecimals = CSurveyUtilityBase::GetPrecAngTest(m_nAngUnit);
        break;
    }
    case IdAngleDecimals: m_nAngDecimals = m_angDecimals.GetSelData(); break;
    case IdDirection: m_nDirection = m_direction.GetSelData(); break;
    default: break;
    }
    FillControls(0);
}

// The result can be ignored, as a refused scale has already been replaced in the box. The fill
// writes an accepted one with six decimals, so 2 comes back as 2.000000.
void CPageSettingsMisc::OnScaleKillFocus()
{
    ReadControls();
    FillControls(0);
}

// Stores the values as the program's defaults at level 1, leaving those in use at level 0 alone,
// and then closes the page as OK does. The base OnOK is called directly because the controls have
// just been read. A refused scale keeps the page open and saves nothing.
void CPageSettingsMisc::SaveAsDefault()
{
    if (!ReadControls()) {
        FillControls(0);
        return;
    }
    StoreLevel(ProgramUnits(), 1);
    if (const UnitsPageServices& s = unitsPageServices(); s.saveSettings)
        s.saveSettings();
    CPrompt prompt(CLoadStr(TextDefaultTitle), this);
    prompt.SetHelpPage(QStringLiteral("save_as_default_settings.htm"));
    prompt.ShowMessage(CLoadStr(TextDefaultSaved));
    CXGDialog::OnOK();
}

// The controls have to exist before FillControls(1), which writes to all the lists, the scale box
// and the refraction box.
BOOL CPageSettingsMisc::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetMiddleButton(CLoadStr(TextDefaultButton), 0, 0);
    SetHelpPage(QStringLiteral("units_scale.htm"));
    m_refraction.Create(this, CRect(), IdRefraction);
    m_static.Create(this, CRect(), IdStatic);
    struct List
    {
        CComboEx* list;
        UINT id;
    };
    for (const List& l : {List{&m_angDecimals, IdAngleDecimals}, List{&m_angFormat, IdAngleFormat},
                          List{&m_angFamily, IdAngleFamily}, List{&m_distDecimals, IdDistanceDecimals},
                          List{&m_feetFormat, IdFeetFormat}, List{&m_distFamily, IdDistanceFamily},
                          List{&m_direction, IdDirection}})
        l.list->Create(this, CRect(), l.id);
    m_scaleEdit.Create(this, CRect(), IdScale);
    for (int i = 0; i < 6; ++i)
        m_labels[i].Create(this, CRect(), 0, CLoadStr(TextLabels[i]));
    CXGDialog::OnInitDialog();
    m_scaleEdit.Init(CEditEx::StyleLimit256);
    // The hidden refraction box still carries its value: FillLists sets the check and ReadControls
    // reads it back into m_nRefraction.
    m_refraction.ShowWindow(SW_HIDE);
    m_static.ShowWindow(SW_HIDE);
    // FillLists never enables or disables the family lists, so this lock lasts while the page is
    // open. The format within a family can still be changed.
    if (m_nUse == 0) {
        // An open project keeps its unit families: its data are in them.
        m_distFamily.EnableWindow(FALSE);
        m_angFamily.EnableWindow(FALSE);
    }
    FillControls(1);
    m_relayout = true;
    return TRUE;
}

// List choices are already in the members by now; only the scale and the refraction remain to be
// read.
void CPageSettingsMisc::OnOK()
{
    if (!ReadControls()) {
        FillControls(0);
        return;
    }
    CXGDialog::OnOK();
}

BOOL CPageSettingsMisc::OnCommand(UINT id)
{
    if (id == XGDlg::IdMiddle) {
        SaveAsDefault();
        return TRUE;
    }
    if (id == IdRefraction) {
        ReadControls();
        FillControls(0);
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

LRESULT CPageSettingsMisc::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        // Returning here also keeps the selection messages of a running fill from the base class.
        if (code == CBN_SELCHANGE && m_filling)
            return 0;
        if (code == CBN_SELCHANGE
            && (id == IdDistanceFamily || id == IdFeetFormat || id == IdDistanceDecimals || id == IdAngleFamily
                || id == IdAngleFormat || id == IdAngleDecimals || id == IdDirection)) {
            OnListChanged(id);
            return 0;
        }
        if (id == IdScale && code == EN_KILLFOCUS) {
            OnScaleKillFocus();
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CPageSettingsMisc::OnPaint(CDC& dc)
{
    // The flag is taken before the base class paints. m_relayout asks for the first layout after
    // the controls are created.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutFields();
        m_relayout = false;
    }
}

// Six rows share one label column, with two half-width fields beside it. A field width of 204 and
// a gap of 4 give halves of 100, the second starting 104 after the first. With a line of 20 and a
// vertical gap of 4 the rows are 24 apart, so the scale row lies 120 below the first.
void CPageSettingsMisc::LayoutFields()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(4);
    const int labelW = DlgScaleX(70);
    const int line = DlgScaleY(20);
    const int x = client.left + gap + labelW + gap;
    const int fieldW = client.right - DlgScaleX(10) - x;
    const int half = (fieldW - gap) / 2;
    // Box and dropped list together.
    const int drop = line * 8;
    int y = client.top + GetHeaderHeight() + vgap;
    // Labels stand level with the closed lists beside them.
    const int box = m_direction.GetWidget() ? qMin(line, m_direction.GetWidget()->sizeHint().height()) : line;
    // Places only the label and leaves y where it is; the caller moves on after placing the field.
    // The scale label, row 5, gets the full line height because an edit box of that height stands
    // beside it.
    const auto row = [&](int label) {
        if (auto* text = qobject_cast<QLabel*>(m_labels[label].GetWidget()))
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_labels[label].MoveWindow(client.left + gap, y, labelW, label == 5 ? line : box);
        m_labels[label].ShowWindow(SW_SHOW);
    };
    // Unlike row, this moves y to the next row itself, so its callers must not.
    const auto pair = [&](int label, CComboEx& a, CComboEx& b) {
        row(label);
        a.PlaceWindow(x, y, half, drop);
        b.PlaceWindow(x + half + gap, y, half, drop);
        y += line + vgap;
    };
    pair(0, m_distFamily, m_feetFormat);
    row(1);
    m_distDecimals.PlaceWindow(x, y, half, drop);
    y += line + vgap;
    pair(2, m_angFamily, m_angFormat);
    row(3);
    m_angDecimals.PlaceWindow(x, y, half, drop);
    y += line + vgap;
    row(4);
    m_direction.PlaceWindow(x, y, half, drop);
    y += line + vgap;
    row(5);
    // An edit box has no dropped list, so it gets the plain line height instead of drop.
    m_scaleEdit.MoveWindow(x, y, half, line);
}
