#pragma once

#include <QString>

#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"
#include "ui/settings/Offsets.h"

class CSurveyUtilityBase;

// What both offsets dialogs share: three entries with a clear button each,
// the three running-state buttons, a working copy of the caller's offsets
// that goes back to the caller only on a successful OK, and the report of a
// refused entry.
class COffsetsDlgBase : public CXGDialog
{
public:
    static constexpr UINT IdEdit[3] = {744, 747, 772};
    static constexpr UINT IdEveryShot = 1151;
    static constexpr UINT IdNextShot = 1157;
    static constexpr UINT IdOff = 1158;
    static constexpr int TextTitle = 16413;
    static constexpr int TextErrorTitle = 16445;
    static constexpr int TextOff = 16451;
    static constexpr int TextEveryShotTip = 16453;
    static constexpr int TextNextShotTip = 16454;
    static constexpr int TextEveryShot = 15525;
    static constexpr int TextNextShot = 16456;
    static constexpr int TextClear = 16470;
    static constexpr int ImageError = 594;
    static constexpr int ImageErrorDisabled = 628;

    // Remembers the caller's offsets and edits a copy of them.
    void SetOffsets(COffsets* offsets);
    const COffsets& GetWorkingCopy() const { return m_work; }

    // The unit service for entries and texts; the program's when not set.
    void SetUnits(CSurveyUtilityBase* units) { m_units = units; }

    CEditEx& Edit(int index) { return m_edits[index]; }
    QString GetEntry(int index) const { return m_texts[index]; }
    CBtn& StateButton(int state) { return m_state[state]; }
    CBtn& ClearButton(int index) { return m_clear[index]; }

    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

protected:
    COffsetsDlgBase(UINT templateId, CWnd* pParent);
    ~COffsetsDlgBase() override;

    // The entries' texts from the controls; 0 when they cannot be read.
    int ReadControls();
    // Button states, captions and the entries' texts into the controls.
    virtual void UpdateControls();
    // Title, help, buttons, edits; the derived dialog then fills the texts.
    void InitCommon(UINT clearIds[3]);
    // A changed entry read back and shown formatted; whether it reads.
    virtual bool ReformatEntry(int index) = 0;
    // Stores the entries into the working copy; failed names the entry.
    virtual int ParseEntries(int* failed, QString* error) = 0;
    virtual void ClearEntry(int index) = 0;
    // Rows of the layout below the running state: one widget left of each edit.
    virtual CWnd* RowLead(int index) = 0;
    // Extra rows between the state buttons and the entries.
    virtual int LayoutExtraRows(int top, int left, int width, int row, int gap) { (void)left; (void)width; (void)row; (void)gap; return top; }
    void OnPaint(CDC& dc) override;
    void Layout();

    CSurveyUtilityBase* Units() const;
    QString FormatLength(double value) const;

    COffsets m_work;
    COffsets* m_pCaller = nullptr;
    // Shows the value in entry index and remembers it, so that an entry left
    // as shown keeps its full value instead of the rounded text's.
    void ShowValue(int index, double value, const QString& text);
    // The remembered value while the entry still shows its text.
    bool UnchangedValue(int index, double* value) const;

    QString m_texts[3];
    QString m_shownTexts[3];
    double m_shownValues[3] = {0.0, 0.0, 0.0};
    CEditEx m_edits[3];
    CBtn m_state[3];
    CBtn m_clear[3];
    UINT m_clearIds[3] = {0, 0, 0};
    CSurveyUtilityBase* m_units = nullptr;
    bool m_relayout = true;
};

// The total-station offsets: forward/back, right/left and up/down, each with
// its direction button, reckoned from the instrument or from the target.
class COffsetsTSDlg : public COffsetsDlgBase
{
public:
    static constexpr UINT TemplatePortrait = 3584;
    static constexpr UINT TemplateLandscape = 3585;
    static constexpr UINT IdFromInstrument = 1159;
    static constexpr UINT IdFromTarget = 1153;
    static constexpr UINT IdDirection[3] = {2935, 1163, 3277};
    static constexpr UINT IdClear[3] = {3367, 1477, 1478};
    static constexpr int TextFromInstrument = 16457;
    static constexpr int TextFromTarget = 16458;
    static constexpr int TextDirectionTip[3] = {20964, 20965, 20966};
    // Caption when the flag is 1, and when 0.
    static constexpr int TextDirectionOn[3] = {20969, 20967, 20971};
    static constexpr int TextDirectionOff[3] = {20970, 20968, 20972};

    explicit COffsetsTSDlg(CWnd* pParent = nullptr);
    ~COffsetsTSDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;

    int GetDirectionFlag(int index) const { return m_flags[index]; }
    CBtn& DirectionButton(int index) { return m_direction[index]; }
    CBtn& ReckoningButton(int fromInstrument) { return fromInstrument ? m_fromInst : m_fromTarget; }

protected:
    void UpdateControls() override;
    bool ReformatEntry(int index) override;
    int ParseEntries(int* failed, QString* error) override;
    void ClearEntry(int index) override;
    CWnd* RowLead(int index) override { return &m_direction[index]; }
    int LayoutExtraRows(int top, int left, int width, int row, int gap) override;

private:
    int m_flags[3] = {1, 1, 1};
    CBtn m_fromInst;
    CBtn m_fromTarget;
    CBtn m_direction[3];
};

// The GNSS offset: a direction, a horizontal and a vertical distance.
class COffsetsGNSSDlg : public COffsetsDlgBase
{
public:
    static constexpr UINT TemplatePortrait = 3598;
    static constexpr UINT TemplateLandscape = 3599;
    static constexpr UINT IdClear[3] = {1159, 1153, 2935};
    static constexpr UINT IdLabel[3] = {1564, 1565, 1566};
    static constexpr int TextLabel[3] = {91230, 91231, 91232};

    explicit COffsetsGNSSDlg(CWnd* pParent = nullptr);
    ~COffsetsGNSSDlg() override;

    BOOL OnInitDialog() override;

protected:
    bool ReformatEntry(int index) override;
    int ParseEntries(int* failed, QString* error) override;
    void ClearEntry(int index) override;
    CWnd* RowLead(int index) override { return &m_labels[index]; }

private:
    QString FormatDirection(double degrees) const;

    CStaticEx m_labels[3];
};
