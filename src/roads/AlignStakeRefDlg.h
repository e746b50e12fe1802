#pragma once

#include <QString>
#include <memory>

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "stakeout/StakeRefOwned.h"
#include "stakeout/StkManager.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/LayoutDialog.h"

class CAlignStakeRefLogic;
class CBtn;

// Staking along a reference line: the station and its interval, the offset
// from the line and its increment, the vertical offset, and how the station
// advances; its left button stakes the design point of the station on the
// point staking bar. Edits the stake manager's reference-line logic; only
// texts the user changed are read back, so stored values keep the decimals
// the fields do not show. Modeless, owned by the stake manager.
class CAlignStakeRefDlg : public CLayoutDialog, public CStakeRefOwned
{
public:
    static constexpr UINT TemplatePortrait = 3564, TemplateLandscape = 3565;
    enum : UINT {
        IdStation = 744, IdInterval = 747, IdOffset = 772, IdIncrement = 746, IdVertical = 1235,
        IdDirection = 2779, IdAutoAdvance = 1401, IdStopAtBoundaries = 1417, IdPrevStation = 1151,
        IdNextStation = 1157, IdDecrementOffset = 1158, IdIncrementOffset = 1159,
    };

    explicit CAlignStakeRefDlg(StkManager* manager = nullptr, CWnd* parent = nullptr);
    ~CAlignStakeRefDlg() override;

    // CStakeRefOwned: LoadFromLogic, then shown.
    int ShowFor(CAlignStakeRefLogic* logic) override;

    void LoadFromLogic(CAlignStakeRefLogic* logic);
    int ShowModeless(int show) override;
    void Refresh();

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnSettingsChanged();
    void OnPreviousStation();
    void OnNextStation();
    void OnDecrementOffset();
    void OnIncrementOffset();

    // Reads the controls and passes changed texts to the logic. A null error
    // text leaves that group unread (station group) or takes its value only
    // when readable (interval, increment). false names the refused edit.
    bool ApplyFromControls(QString* stationError, QString* intervalError, QString* incrementError,
                           CEditEx** failed);

    CEditEx& StationEdit() { return m_stationEdit; }
    CEditEx& IntervalEdit() { return m_intervalEdit; }
    CEditEx& OffsetEdit() { return m_offsetEdit; }
    CEditEx& IncrementEdit() { return m_incrementEdit; }
    CEditEx& VerticalEdit() { return m_verticalEdit; }
    CComboEx& DirectionCombo() { return m_directionCombo; }
    CCheckBox& AutoAdvanceCheck() { return m_autoAdvanceCheck; }
    CCheckBox& StopAtBoundariesCheck() { return m_stopCheck; }
    CBtn* Button(UINT id) const;

protected:
    void layout() override;

private:
    void writeControls();
    void readControls();
    // The refusal box, then the focus on the edit concerned.
    void refuse(const QString& error, CEditEx* failed);
    void stepStation(bool next);
    void stepOffset(bool up);

    StkManager* m_manager;
    CAlignStakeRefLogic* m_logic = nullptr;
    QString m_stationText, m_intervalText, m_offsetText, m_incrementText, m_verticalText;
    CEditEx m_stationEdit, m_intervalEdit, m_offsetEdit, m_incrementEdit, m_verticalEdit;
    CComboEx m_directionCombo;
    CCheckBox m_autoAdvanceCheck, m_stopCheck;
    CStatic m_caption[6];
    std::unique_ptr<CBtn> m_prevStation, m_nextStation, m_decrement, m_increment;
    int m_autoAdvance = 1;
    int m_stopAtBoundaries = 1;
    int m_direction = 0;
    bool m_updating = false;
};
