/*
 * Builds an option tree from a table of rows and carries the user's changes back to the
 * instrument. The model code picks one of two tables, and m_items and m_shown run parallel to it
 * by row index. A changed item posts a message chosen by its row's Commit; OnT2Message then has
 * ApplyTree move the tree into m_record, and RefreshTree fill the tree again from it. That order
 * matters, because a refresh overwrites whatever the items hold. Closing applies and writes once
 * more.
 */
#include "totalstation/config/T2SettingDlg.h"

#include <QLocale>

#include <vector>

#include "messages/RegisteredMessages.h"
#include "platform/mfc/App.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/T2.h"
#include "totalstation/config/ProgramDriver.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using Field = CT2SettingDlg::Field;

enum class Kind
{
    Heading,
    Edit,
    Combo,
};

// What a change of the row's item sets off in OnItemChanged. None and WaitsForClose both post
// nothing there. ApplyTree goes through the whole table, however, so a waiting row is also sent
// when another row writes at once.
enum class Commit
{
    None,
    WritesAtOnce,
    ConvertsOnly,
    WaitsForClose,
};

struct Choice
{
    int text;            // a text of the module, or 0 for the literal
    const char* literal;
    // The number kept in the record or as the unit choice. Selections are matched by it, not by
    // the position in the list.
    int value;
};

struct Row
{
    Kind kind;
    // Counts in the finished table, and the heading must come before its rows, because buildLayout
    // makes the items in table order.
    int parent; // the heading's row, -1 for the root
    int label;
    Field field;
    Commit commit;
    std::vector<Choice> choices;
    bool readOnly = false;
};

// The values serve directly as unit codes in the conversions, so they must agree with the UT_
// constants, and those of the pressure units with the UP_ constants.
const std::vector<Choice> kTemperatureUnits = {{15244, nullptr, 0}, {15339, nullptr, 1}};
const std::vector<Choice> kPressureUnits = {{15364, nullptr, 0}, {15365, nullptr, 1}, {15366, nullptr, 2}};

// Gives count + 1 choices: levels(3) has the value 0 with text 15310, then 1 to 3 with the texts
// 15370 to 15372.
std::vector<Choice> levels(int count)
{
    std::vector<Choice> out = {{15310, nullptr, 0}};
    for (int i = 1; i <= count; ++i)
        out.push_back({15369 + i, nullptr, i});
    return out;
}

// Both families begin with the atmosphere's temperature and pressure.
std::vector<Row> withAtmosphere(std::vector<Row> rest)
{
    // These five rows shift the ones passed in by five. The heading that stands third in both
    // lists thus becomes row 7, the parent number its rows use; a row added here or before that
    // heading changes it. The first family fills 13 rows, which is all MaxRows allows.
    std::vector<Row> rows = {
        {Kind::Heading, -1, 15308, Field::None, Commit::None, {}},
        {Kind::Edit, 0, 15242, Field::Temperature, Commit::WritesAtOnce, {}},
        {Kind::Combo, 0, 15243, Field::TemperatureUnit, Commit::ConvertsOnly, kTemperatureUnits},
        {Kind::Edit, 0, 15362, Field::Pressure, Commit::WritesAtOnce, {}},
        {Kind::Combo, 0, 15363, Field::PressureUnit, Commit::ConvertsOnly, kPressureUnits},
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

// The "/D" family.
const std::vector<Row>& layout1()
{
    static const std::vector<Row> rows = withAtmosphere({
        {Kind::Edit, 0, 15241, Field::Ppm, Commit::None, {}, true},
        {Kind::Combo, 0, 15367, Field::Int9, Commit::WaitsForClose,
         {{15310, nullptr, 0}, {0, "0.14", 1}, {0, "0.20", 2}}},
        {Kind::Heading, -1, 15368, Field::None, Commit::None, {}},
        {Kind::Edit, 7, 15384, Field::Int1, Commit::WaitsForClose, {}},
        // 92080 stands for the dual-axis choice, whose module number says
        // something else in this module.
        {Kind::Combo, 7, 15380, Field::Int8, Commit::WaitsForClose,
         {{15385, nullptr, 0}, {15386, nullptr, 1}, {92080, nullptr, 2}}},
        {Kind::Combo, 7, 15387, Field::Int2, Commit::WritesAtOnce, levels(5)},
        {Kind::Combo, 7, 15369, Field::Int3, Commit::WritesAtOnce, levels(3)},
        {Kind::Combo, 7, 15388, Field::Int4, Commit::WritesAtOnce, levels(9)},
    });
    return rows;
}

// The path-command family.
const std::vector<Row>& layout2()
{
    static const std::vector<Row> rows = withAtmosphere({
        {Kind::Edit, 0, 15241, Field::Ppm, Commit::WaitsForClose, {}},
        {Kind::Edit, 0, 92081, Field::Refraction, Commit::WaitsForClose, {}},
        {Kind::Heading, -1, 15368, Field::None, Commit::None, {}},
        {Kind::Combo, 7, 15380, Field::Int8, Commit::WaitsForClose,
         {{92080, nullptr, 0}, {15383, nullptr, 1}, {15382, nullptr, 2}}},
        {Kind::Combo, 7, 92082, Field::Int7, Commit::WaitsForClose, {{15310, nullptr, 0}, {15309, nullptr, 1}}},
        {Kind::Combo, 7, 15387, Field::Int2, Commit::WritesAtOnce,
         {{0, "20%", 1}, {0, "40%", 2}, {0, "60%", 3}, {0, "80%", 4}, {0, "100%", 5}}},
    });
    return rows;
}

// Layout 0 gives an empty table. The loops over it then do not run, which keeps them from indexing
// m_items with layout - 1 = -1.
const std::vector<Row>& rowsOf(int layout)
{
    static const std::vector<Row> none;
    return layout == 1 ? layout1() : layout == 2 ? layout2() : none;
}

// Points into the record passed in, for reading and writing alike. Fields that are not plain
// integers give null, which callers must test.
int* intField(T2InstrumentSettings& s, Field f)
{
    switch (f) {
    case Field::Int1: return &s.Do3Value;
    case Field::Int2: return &s.DisplayIllumination;
    case Field::Int3: return &s.TiltCorrection;
    case Field::Int4: return &s.Dn0Value;
    case Field::Int7: return &s.HzCorrection;
    case Field::Int8: return &s.Compensator;
    case Field::Int9: return &s.Do6Value;
    default: return nullptr;
    }
}

// Decimals that keep a reading in its unit: a tenth of a degree, a tenth of
// a hPa or mmHg, a hundredth of an inch of mercury.
int temperatureDecimals()
{
    return 1;
}

int pressureDecimals(int unit)
{
    return unit == UP_InHg ? 2 : 1;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// A typed number: the sign and decimal point may be typed; either decimal
// separator is taken.
bool readNumber(const QString& text, double* value)
{
    // Text such as "1013,2" is read as 1013.2. A thousands separator is not understood: "1,013.2"
    // turns into "1.013.2" and fails. On failure, and for an empty text, the caller's value is
    // left alone.
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok)
        *value = v;
    return ok;
}

// The instrument is busy while the work lasts.
template <class Work>
void underWaitCursor(Work work)
{
    CWinApp* app = AfxGetApp();
    // Without an application object the work still runs, just without the cursor.
    if (app)
        app->BeginWaitCursor();
    work();
    if (app)
        app->EndWaitCursor();
}

} // namespace

CT2SettingDlg::CT2SettingDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CT2SettingDlg::~CT2SettingDlg() = default;

int CT2SettingDlg::LayoutOf(std::uint32_t modelCode)
{
    switch (modelCode) {
    case 0x100004: case 0x100008: case 0x4000001: case 0x4000008: case 0x40000002: case 0x80010002:
    case 0x80020002:
        return 1;
    case 0x10000004:
        return 2;
    default:
        return 0;
    }
}

T2* CT2SettingDlg::driver() const
{
    return programDriver();
}

// Asked anew at each use, since the dialog object outlives an opening and the driver may then
// report another model. No driver counts as layout 0.
int CT2SettingDlg::currentLayout() const
{
    T2* t = driver();
    return t ? LayoutOf(t->GetModelCode()) : 0;
}

BOOL CT2SettingDlg::CreateTree(const CRect& rect)
{
    return m_tree.Create(0, rect, this, OT_OPTIONS_SHADEEXPANDCOLUMN | OT_OPTIONS_SHADEROOTITEMS, IdTree);
}

BOOL CT2SettingDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    CXGDialog::OnInitDialog();
    CRect rect = GetClientRect();
    rect.DeflateRect(20, 20);
    if (!CreateTree(rect)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_tree.SetNotify(TRUE, this);
    RefreshTree(true);
    // Has to follow RefreshTree, which makes the items. Later openings skip it and so keep what
    // the user collapsed.
    if (m_expandedOnce == 0) {
        m_tree.ExpandAll();
        m_expandedOnce = 1;
    }
    return TRUE;
}

void CT2SettingDlg::OnPaint(CDC& dc)
{
    if (IsLayoutNeeded() && m_tree.IsCreated()) {
        CRect rect = GetClientRect();
        LayoutControls(rect);
        m_tree.MoveWindow(CRect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 2));
        SetLayoutNeeded(false);
    }
    CXGDialog::OnPaint(dc);
}

// Headings carry Field::None, so asking for that field returns the first heading.
COptionTreeItem* CT2SettingDlg::ItemOf(Field field)
{
    const int layout = currentLayout();
    const std::vector<Row>& rows = rowsOf(layout);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].field == field)
            return m_items[layout - 1][i];
    return nullptr;
}

// The record holds Celsius and hectopascal whatever units are chosen, and only the text is
// converted: 20 degrees Celsius shows as 68.0 in Fahrenheit, 1013.25 hPa as 29.92 in inches of
// mercury. Combo rows get an empty text, as buildLayout selects their entry by value.
QString CT2SettingDlg::shownText(int layout, int row) const
{
    const Row& r = rowsOf(layout)[std::size_t(row)];
    switch (r.field) {
    case Field::Temperature:
        return fixed(CSurveyUtility::ConvertTemperature(m_record.Temperature, UT_Celsius, m_temperatureUnit),
                     temperatureDecimals());
    case Field::Pressure:
        return fixed(CSurveyUtility::ConvertPressure(m_record.Pressure, UP_HectoPascal, m_pressureUnit),
                     pressureDecimals(m_pressureUnit));
    case Field::Ppm:
        return layout == 1 ? QString::asprintf("%.0f", m_record.Ppm) : QString::asprintf("%.4f", m_record.Ppm);
    case Field::Refraction:
        return QString::asprintf("%.6f", m_record.RefractionCoefficient);
    case Field::Int1:
        return QString::number(m_record.Do3Value);
    default:
        return QString();
    }
}

void CT2SettingDlg::dropLayout(int layout)
{
    // The items of a layout the instrument no longer has are taken out of
    // the tree with their headings.
    std::array<COptionTreeItem*, MaxRows>& items = m_items[layout - 1];
    const std::vector<Row>& rows = rowsOf(layout);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == Kind::Heading && items[i])
            m_tree.DeleteItem(items[i]);
    // The pointers must go with the items, or buildLayout would take the deleted ones for
    // reusable.
    items.fill(nullptr);
}

void CT2SettingDlg::buildLayout(int layout)
{
    // At most one layout has items in the tree. Layout 0 drops both and leaves the tree empty.
    for (int other = 1; other <= 2; ++other)
        if (other != layout)
            dropLayout(other);
    if (layout == 0)
        return;
    const std::vector<Row>& rows = rowsOf(layout);
    std::array<COptionTreeItem*, MaxRows>& items = m_items[layout - 1];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        COptionTreeItem* parent = r.parent < 0 ? nullptr : items[std::size_t(r.parent)];
        if (r.parent >= 0 && !parent)
            continue; // its heading could not be made
        // An item from an earlier refresh is used again, which preserves its expansion; its
        // control and contents are set up afresh below.
        if (!items[i]) {
            COptionTreeItem* made = nullptr;
            switch (r.kind) {
            case Kind::Heading: made = new COptionTreeItem(); break;
            case Kind::Edit: made = new COptionTreeItemEdit(); break;
            case Kind::Combo: made = new COptionTreeItemComboBox(); break;
            }
            items[i] = m_tree.InsertItem(made, parent, CLoadStr(r.label));
            // The tree did not take the item over, so it is still ours to delete.
            if (!items[i])
                delete made;
        }
        if (!items[i])
            continue;
        if (r.kind == Kind::Edit) {
            auto* edit = static_cast<COptionTreeItemEdit*>(items[i]);
            if (!edit->CreateEditItem(r.readOnly ? OT_EDIT_READONLY : 0, 0, 0))
                continue;
            // A sign and a decimal point may be typed.
            if (r.field != Field::Refraction && r.field != Field::Ppm)
                edit->SetNumberStyle(true);
            if (r.readOnly)
                edit->EnableWindow(FALSE);
            // ApplyTree compares with this text. A temperature of 21.37 shows as 21.4, and without
            // the comparison an untouched edit would put 21.4 into the record.
            m_shown[layout - 1][i] = shownText(layout, int(i));
            edit->SetEditText(m_shown[layout - 1][i]);
        } else if (r.kind == Kind::Combo) {
            auto* combo = static_cast<COptionTreeItemComboBox*>(items[i]);
            if (!combo->CreateComboItem(0))
                continue;
            for (const Choice& c : r.choices) {
                const int at = combo->AddString(c.text ? CLoadStr(c.text) : QString::fromLatin1(c.literal));
                combo->SetItemData(at, c.value);
            }
            int value = 0;
            if (r.field == Field::TemperatureUnit)
                value = m_temperatureUnit;
            else if (r.field == Field::PressureUnit)
                value = m_pressureUnit;
            else if (const int* f = intField(m_record, r.field))
                value = *f;
            // Stays -1 when the instrument reports a value that is not among the choices, such as
            // an illumination of 0 in the second layout, whose choices run from 1 to 5. ApplyTree
            // then leaves that value as it is.
            int selected = -1;
            for (int k = 0; k < combo->GetCount(); ++k)
                if (combo->GetItemData(k) == value) {
                    selected = k;
                    break;
                }
            combo->SetCurSel(selected);
        }
    }
}

// Without reading, the record stays as it is and the texts are only formed again, which is enough
// after a change of unit.
void CT2SettingDlg::RefreshTree(bool read)
{
    if (read) {
        if (T2* t = driver())
            underWaitCursor([&] { m_record = t->ReadInstrumentSettings(); });
    }
    m_tree.ShowWindow(SW_HIDE);
    buildLayout(currentLayout());
    m_tree.ShowWindow(SW_SHOW);
}

void CT2SettingDlg::ApplyTree(bool write)
{
    const int layout = currentLayout();
    const std::vector<Row>& rows = rowsOf(layout);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        COptionTreeItem* item = m_items[layout - 1][i];
        if (!item || r.kind == Kind::Heading)
            continue;
        if (r.kind == Kind::Edit) {
            auto* edit = static_cast<COptionTreeItemEdit*>(item);
            if (!edit->IsCreated())
                continue;
            const QString text = edit->GetEditText();
            double value = 0.0;
            // Untouched, or not a number: the record keeps what the
            // instrument reported.
            if (text.trimmed() == m_shown[layout - 1][i].trimmed() || !readNumber(text, &value))
                continue;
            switch (r.field) {
            case Field::Temperature:
                // The unit is still the one the text was shown in, because the unit's row comes
                // after this one in the table. With 68 typed under Fahrenheit and the unit then
                // switched to Celsius, the record gets 20 and the refresh shows 20.0. Moving the
                // unit row ahead of its value would convert with the wrong unit; the same holds
                // for pressure.
                m_record.Temperature = CSurveyUtility::ConvertTemperature(value, m_temperatureUnit, UT_Celsius);
                break;
            case Field::Pressure:
                m_record.Pressure = CSurveyUtility::ConvertPressure(value, m_pressureUnit, UP_HectoPascal);
                break;
            case Field::Ppm: m_record.Ppm = value; break;
            case Field::Refraction: m_record.RefractionCoefficient = value; break;
            case Field::Int1:
                // Only a whole number is taken: 12 is stored, while 12.5 leaves the record
                // unchanged.
                if (value == double(int(value)))
                    m_record.Do3Value = int(value);
                break;
            default: break;
            }
            continue;
        }
        auto* combo = static_cast<COptionTreeItemComboBox*>(item);
        const int selected = combo->IsCreated() ? combo->GetCurSel() : -1;
        // Nothing chosen: the record keeps its value.
        if (selected < 0)
            continue;
        const int value = int(combo->GetItemData(selected));
        if (r.field == Field::TemperatureUnit)
            m_temperatureUnit = value;
        else if (r.field == Field::PressureUnit)
            m_pressureUnit = value;
        else if (int* f = intField(m_record, r.field))
            *f = value;
    }
    // The whole record is sent, whether or not a row changed it.
    if (write) {
        if (T2* t = driver())
            underWaitCursor([&] { t->WriteInstrumentSettings(m_record); });
    }
}

// The two message parameters are the write and read flags of OnT2Message: 1, 1 sends the record
// and reads it back, 0, 0 only converts the shown values.
void CT2SettingDlg::OnItemChanged(COptionTreeItem* item)
{
    const int layout = currentLayout();
    const std::vector<Row>& rows = rowsOf(layout);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!item || m_items[layout - 1][i] != item)
            continue;
        // Posted, so the tree ends its own notification before the items
        // get new windows.
        if (rows[i].commit == Commit::WritesAtOnce)
            PostMessage(QvMessages().T2_Message, 1, 1);
        else if (rows[i].commit == Commit::ConvertsOnly)
            PostMessage(QvMessages().T2_Message, 0, 0);
        return;
    }
}

LRESULT CT2SettingDlg::OnT2Message(WPARAM wParam, LPARAM lParam)
{
    ApplyTree(wParam == 1);
    // After a write the record is read again, so the tree shows what the instrument reports rather
    // than what was typed.
    RefreshTree(lParam == 1);
    return 0;
}

// Closing this way is what sends the waiting rows, so it writes the record and then ends through
// the base class's OnOK instead of discarding the changes.
void CT2SettingDlg::OnCancel()
{
    ApplyTree(true);
    CXGDialog::OnOK();
}

LRESULT CT2SettingDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && wParam == IdTree && lParam) {
        const auto* record = reinterpret_cast<const NMOPTIONTREE*>(lParam);
        if (int(record->hdr.code) == OTN_ITEMCHANGED) {
            OnItemChanged(record->otiItem);
            return 0;
        }
        if (int(record->hdr.code) == OTN_CLICK)
            return 0;
    }
    // The test for 0 keeps WM_NULL, whose number is 0, from being taken for this message if its id
    // were 0.
    if (message == QvMessages().T2_Message && message != 0)
        return OnT2Message(wParam, lParam);
    return CXGDialog::WindowProc(message, wParam, lParam);
}
