#pragma once
// The dialogs of the ASCII export: its options (format, precision,
// delimiter, angles, header, averaged measurements, range, encoding), the
// output-format editor with its grid of field combos, and the sort options.
// They work on the export command's copies of the format list and options.

#include <QList>
#include <QString>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/LayoutDialog.h"

class CAsciiOutFormat;
class CAsciiOutFormatCollection;
class CAsciiOutSpec;

// The second of each dialog's two layouts: the layout flag is the portrait
// screen.
bool AsciiOutPortraitLayout();

class CAsciiOutSortDlg : public CLayoutDialog
{
public:
    static constexpr UINT Template = 3447, TemplatePortrait = 3448;
    static constexpr UINT IdSort = 2779;
    static constexpr UINT IdTime = 3474;
    static constexpr UINT IdSortLabel = 821;
    static constexpr UINT IdTimeLabel = 822;

    CAsciiOutSortDlg(CWnd* parent = nullptr, int sortDefine = 1000, int timeDefine = 2000);

    int GetSortDefine() const { return m_sort; }
    int GetTimeDefine() const { return m_time; }
    CComboEx& SortCombo() { return m_sortCombo; }
    CComboEx& TimeCombo() { return m_timeCombo; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void layout() override;

private:
    int m_sort;
    int m_time;
    CStatic m_sortLabel, m_timeLabel;
    CComboEx m_sortCombo, m_timeCombo;
};

class CAsciiOutFormatDlg : public CLayoutDialog
{
public:
    static constexpr UINT Template = 3413, TemplatePortrait = 3414;
    static constexpr UINT IdName = 744;
    static constexpr UINT IdNameLabel = 745;
    static constexpr UINT IdGrid = 1150;
    static constexpr UINT IdSort = 1151;
    enum : int
    {
        TextNew = 16050,
        TextEdit = 16051,
        TextBadName = 16052,
        TextField = 16053,
        TextStore = 24601,
        TextNameLabel = 96080,
        TextSort = 96081,
    };
    static constexpr int LastCode = 60;

    explicit CAsciiOutFormatDlg(CWnd* parent = nullptr);
    ~CAsciiOutFormatDlg() override;

    // Mode 1 makes a new format, 0 edits one.
    void SetFormat(int mode, const CAsciiOutFormat* format, CAsciiOutFormatCollection* list);
    // The dialog's values into the format; in mode 1 the format joins the
    // list (which then owns it, or has deleted it when its name is refused).
    void ApplyToFormat(CAsciiOutFormat* format);

    QString GetName() const { return m_name; }
    const QList<int>& GetCodes() const { return m_codes; }
    int GetSortDefine() const { return m_sort; }
    int GetTimeDefine() const { return m_time; }
    CEditEx& NameEdit() { return m_nameEdit; }
    CGridCtrl& Grid() { return m_grid; }
    CBtn& SortButton() { return m_sortButton; }

    void RefreshGrid();
    void FillGrid();
    void SetFieldCombo(int row, int withEmpty);
    void OnGridClick(int row);
    void OnGridEndEdit(int row, int col);
    void OnSortOptions();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;

protected:
    void layout() override;

private:
    int m_mode = 1;
    QString m_name;
    QList<int> m_codes;
    int m_row = 0;
    int m_sort = 1000;
    int m_time = 2000;
    CAsciiOutFormatCollection* m_list = nullptr;
    CStatic m_nameLabel;
    CEditEx m_nameEdit;
    CGridCtrl m_grid;
    CBtn m_sortButton;
};

class CAsciiOutSpecDlg : public CLayoutDialog
{
public:
    static constexpr UINT Template = 3415, TemplatePortrait = 3416;
    static constexpr UINT IdRange = 744;
    static constexpr UINT IdPrecision = 2779;
    static constexpr UINT IdDelimiter = 2802;
    static constexpr UINT IdAngles = 2803;
    static constexpr UINT IdHeader = 1401;
    static constexpr UINT IdAveraged = 1417;
    static constexpr UINT IdFormat = 2804;
    static constexpr UINT IdEncoding = 2805;
    static constexpr UINT IdNew = 1151;
    static constexpr UINT IdEdit = 1157;
    static constexpr UINT IdDelete = 1158;
    enum : int
    {
        TextTitle = 16054,
        TextNew = 16066,
        TextEdit = 16067,
        TextDelete = 16068,
        TextNewTip = 16069,
        TextEditTip = 16070,
        TextDeleteTip = 16071,
        TextRange = 96072,
        TextPrecision = 96073,
        TextDelimiter = 96074,
        TextAngles = 96075,
        TextHeader = 96076,
        TextAveraged = 96077,
        TextFormat = 96078,
        TextEncoding = 96079,
    };

    explicit CAsciiOutSpecDlg(CWnd* parent = nullptr);
    ~CAsciiOutSpecDlg() override;

    void LoadFromSpec(const CAsciiOutSpec* spec, CAsciiOutFormatCollection* list);
    int StoreToSpec(CAsciiOutSpec* spec, QString* error = nullptr) const;
    int ReadControls();
    void RefreshControls();
    void UpdateButtons();

    void OnNewFormat();
    void OnEditFormat();
    void OnDeleteFormat();
    void OnFormatChanged();

    QString GetOutputFormat() const { return m_format; }
    CEditEx& RangeEdit() { return m_rangeEdit; }
    CComboEx& PrecisionCombo() { return m_precision; }
    CComboEx& DelimiterCombo() { return m_delimiter; }
    CComboEx& AngleCombo() { return m_angles; }
    CComboEx& FormatCombo() { return m_formatCombo; }
    CComboEx& EncodingCombo() { return m_encoding; }
    CCheckBox& HeaderBox() { return m_header; }
    CCheckBox& AveragedBox() { return m_averaged; }
    CBtn& NewButton() { return m_new; }
    CBtn& EditButton() { return m_edit; }
    CBtn& DeleteButton() { return m_delete; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void layout() override;

private:
    QString m_range;
    int m_prec = 3;
    int m_delim = 0;
    int m_angular = 1;
    int m_headerFlag = 1;
    int m_averagedFlag = 0;
    QString m_format;
    CAsciiOutFormatCollection* m_list = nullptr;
    // The encoding setting when the dialog came up, put back on Cancel.
    int m_encodingAtStart = 0;

    CStatic m_labels[7];
    CEditEx m_rangeEdit;
    CComboEx m_precision, m_delimiter, m_angles, m_formatCombo, m_encoding;
    CCheckBox m_header, m_averaged;
    CBtn m_new, m_edit, m_delete;
};
