#pragma once

#include <QString>

#include "platform/mfc/MoreControls.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CFigures;
class CSvPnts;
class CTDSRaw;
class CgPoint;
class G2DataPosition;
class Shot;

// The one road by which a point is stored or edited interactively: the
// routine prepares the caller's point (ID, description, note, attributes),
// may offer a stored point at the same position, shows the store/edit
// screen and on OK checks the ID, settles a stored ID through the
// existing-point dialog, stores the point, extends the current figure and
// advances the next point ID.
class CDlgEditPnts : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 109;
    static constexpr UINT TemplateLandscape = 2634;

    // Mode flags of EditPoint.
    enum : int
    {
        FlagRole1 = 0x1,
        FlagRole4 = 0x2,
        FlagRole6 = 0x4,
        FlagRole8 = 0x8,
        FlagKeepIdAndCode = 0x10,
        FlagNoHeight = 0x20,
        FlagCoordsReadOnly = 0x40,
        FlagViewOnly = 0x80,
        FlagHeightDisabled = 0x100,
        FlagPlainLeftButton = 0x800,
        FlagFindCoincident = 0x1000,
        FlagEditOnly = 0x2000,
        FlagNoCoordinates = 0x4000,
        FlagIdAndCodeReadOnly = 0x8000,
        FlagAveragingAllowed = 0x10000,
        // An observation the instrument bar stores: the screen offers
        // Traverse beside Store.
        FlagTraverseOffered = 0x20000,
    };
    // Store modes: store, store (offered for a GNSS record), hand to averaging.
    enum : int
    {
        StoreModeStore = 0,
        StoreModeStoreGnss = 1,
        StoreModeAverage = 4
    };
    // Line modes of the application.
    enum : int
    {
        LineModeLine = 2332,
        LineModeSpline = 2333,
        LineModeArc = 2334
    };

    // Controls.
    static constexpr UINT IdPointId = 1282;
    static constexpr UINT IdPointIdLabel = 1281;
    static constexpr UINT IdCoord0 = 2923;
    static constexpr UINT IdCoord1 = 2924;
    static constexpr UINT IdCoord2 = 2925;
    static constexpr UINT IdCoordLabel0 = 873;
    static constexpr UINT IdCoordLabel1 = 876;
    static constexpr UINT IdCoordLabel2 = 877;
    static constexpr UINT IdHeight = 2926;
    static constexpr UINT IdHeightLabel = 1101;
    static constexpr UINT IdDescription = 1286;
    static constexpr UINT IdDescriptionLabel = 1285;
    static constexpr UINT IdCodeList = 1348;
    static constexpr UINT IdStoreMode = 3461;
    static constexpr UINT IdStoreModeLabel = 3460;
    static constexpr UINT IdCodeLookup = 1158;
    static constexpr UINT IdNote = 2899;
    static constexpr UINT IdAdvanced = 2898;
    static constexpr UINT IdLine = 2878;
    static constexpr UINT IdSpline = 2894;
    static constexpr UINT IdArc = 2895;
    static constexpr UINT IdDetails = 2896;
    static constexpr UINT IdGisAttributes = 2897;
    static constexpr UINT IdAveragingInfo = 3235;
    // The completion list's own hide timer: the dialog base's status timer
    // keeps its id and goes on running.
    static constexpr UINT HideTimerId = IdCodeList;
    static constexpr UINT HideTimerMs = 250;

    // Texts.
    static constexpr int TextTitleNew = 21242;
    static constexpr int TextTitleStored = 21243;
    static constexpr int TextPointIdLabel = 21244;
    static constexpr int TextDescriptionLabel = 21245;
    static constexpr int TextStore = 21248;
    static constexpr int TextTraverse = 21249;
    static constexpr int TextGisAttributes = 21250;
    static constexpr int TextCodeLookup = 21251;
    static constexpr int TextNote = 21252;
    static constexpr int TextArc = 21253;
    static constexpr int TextSpline = 21254;
    static constexpr int TextLine = 21255;
    static constexpr int TextAdvanced = 21256;
    static constexpr int TextDetails = 21258;
    static constexpr int TextNoNote = 21261;
    static constexpr int TextNoCoordinates = 21262;
    static constexpr int TextCoordinateRange = 91734;
    static constexpr int TextBadDescription = 21263;
    static constexpr int TextEmptyId = 21266;
    static constexpr int TextInvalidId = 21267;
    static constexpr int TextIdOutOfRange = 21268;
    static constexpr int TextIdBlanks = 21270;
    static constexpr int TextTargetHeight = 21271;
    static constexpr int TextAntennaHeight = 21272;
    static constexpr int TextUseCoincident = 21291;
    static constexpr int TextNoDescription = 22087;
    static constexpr int TextNoDescription2 = 22088;
    static constexpr int TextAllowAlphaNumeric = 23547;
    static constexpr int TextStoreModeGnss = 16241;
    static constexpr int TextStoreModeStore = 16242;
    static constexpr int TextStoreModeAverage = 16243;
    static constexpr int TextStoreModeLabel = 21246;
    static constexpr int TextAveragingInfo = 16253;

    explicit CDlgEditPnts(CWnd* pParent = nullptr);
    ~CDlgEditPnts() override;

    // Prepares and shows the point; see the mode flags. 1 when the point was
    // accepted (stored, only edited with FlagEditOnly or FlagNoCoordinates,
    // or a coincident stored point taken), 2 when cancelled or pnt is null,
    // else the dialog's end code. On 1 pnt holds the point.
    virtual int EditPoint(Pnt* pnt, int flags, Shot* shot, G2DataPosition* gnss, const QString& title);
    // Stores points one after another until a Cancel, each written to the
    // raw file as a store-point record; the number stored.
    int StorePointsLoop();
    // Writes a just-stored point's raw record. When the record cannot be
    // written the user is told the file and the reason and chooses whether a
    // new point stays without its record or is taken out again, so the table
    // and the raw file stay in step. 1 when the record was written.
    static int WriteStoredPointRecord(CTDSRaw* raw, CSvPnts* points, const Pnt& point, int replacedPoint,
                                      CWnd* parent = nullptr);

    int GetStoreMode() const { return m_nStoreMode; }
    // 1 when the point was stored with Store (a side shot), 0 with Traverse
    // (a traverse point).
    int IsSideShot() const { return m_bSideShot; }
    int IsAverageRequested() const { return m_bAverageRequested; }
    // The working point, and where it came from: 2 an observation, 1 a GNSS
    // record, 0 neither. 0 when either pointer is null.
    int GetResultPoint(Pnt* out, int* source) const;
    void SetAllowAveragingInfo(int allow) { m_bAllowAveragingInfo = allow; }
    // The stored point edited, found at the same position or just stored.
    CgPoint* GetStoredPoint() const { return m_pStoredPoint; }

    // Read by callers after EditPoint.
    int m_bNewPoint = 1;
    int m_nInclude = 1;
    int m_bAntennaHeightChanged = 0;
    int m_nStoredCount = 0;
    // Attributes the point is stored with.
    int m_nDtmAttribute = 1;
    int m_nRole = 0;
    int m_nSurveyPointType = 0;
    int m_nGeometry = 1;
    int m_nZone = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(UINT id) override;
    void OnTimer(UINT id) override;
    void DoDataExchange(bool save);

    // The screen's operations.
    void FillCodeList();
    void ShowCodeList(int show);
    void UpdateControlStates();
    void RefreshFields(int withHeight);
    void UpdateLineModeButtons();
    int CheckPointId();
    void JoinConnectedCode(CFigures& figures);
    void OnCoordinateLeft(int position);
    void OnHeightChanged(bool leaving);
    void OnPointIdLeft();
    void OnDescriptionChange();
    void OnDescriptionLeft();
    void OnCodeListSelected();
    void OnStoreModeChanged();
    void OnCodeLookup();
    void OnNoteButton();
    void OnAdvancedButton();
    void OnLineModeButton(int mode);

    // State and controls, for the tests.
    const Pnt& GetWorkingPoint() const { return m_point; }
    int GetFlags() const { return m_nFlags; }
    bool IsCodeListShown() const { return m_codeListShown; }
    bool IsHidePending() const { return m_hidePending; }
    bool IsCompletionArmed() const { return m_completionArmed; }
    int IsOverwriteConfirmed() const { return m_bOverwriteConfirmed; }
    CEditEx& PointIdEdit() { return m_id; }
    CEditEx& CoordEdit(int i) { return m_coord[i]; }
    CStaticEx& CoordLabel(int i) { return m_coordLabel[i]; }
    CEditEx& HeightEdit() { return m_height; }
    CStaticEx& HeightLabel() { return m_heightLabel; }
    CEditEx& DescriptionEdit() { return m_desc; }
    CListBox& CodeList() { return m_codeList; }
    CComboBox& StoreModeList() { return m_storeMode; }
    CStaticEx& StoreModeLabel() { return m_storeModeLabel; }
    CBtn& CodeLookupButton() { return m_lookup; }
    CBtn& NoteButton() { return m_note; }
    CBtn& AdvancedButton() { return m_advanced; }
    CBtn& LineButton() { return m_line; }
    CBtn& SplineButton() { return m_spline; }
    CBtn& ArcButton() { return m_arc; }
    CBtn& DetailsButton() { return m_details; }
    CBtn& GisButton() { return m_gis; }
    CBtn& AveragingInfoButton() { return m_avgInfo; }

protected:
    void OnPaint(CDC& dc) override;

private:
    // OK's checks and store; sideShot says which button asked for it.
    void Store(int sideShot);
    void CreateControls();
    void LayoutScreen();
    void ShowMessage(const QString& text, const QString& checkCaption = QString(), int* checked = nullptr);
    void AcceptFocusedEntry();
    void SetDescription(const QString& text);
    bool HeightShown() const { return m_heightVisible == 5 && !(m_nFlags & FlagNoHeight); }

    // Per call.
    Pnt m_point;
    CgPoint* m_pStoredPoint = nullptr;
    Shot* m_pShot = nullptr;
    G2DataPosition* m_pGnss = nullptr;
    int m_nFlags = 0;
    QString m_title;
    int m_bInitialised = 0;
    int m_bOverwriteConfirmed = 0;
    int m_bSideShot = 1;
    // Carried over from call to call.
    int m_nStoreMode = StoreModeStore;
    int m_bAverageRequested = 0;
    int m_bAllowAveragingInfo = 1;

    // Texts exchanged with the controls.
    QString m_strId;
    QString m_strCoord[3];
    QString m_strHeight;
    QString m_strDescription;

    // Screen state.
    bool m_completionArmed = true;
    bool m_hidePending = false;
    bool m_codeListShown = false;
    int m_heightVisible = 0;
    bool m_relayout = true;

    CEditEx m_id;
    CEditEx m_coord[3];
    CEditEx m_height;
    CEditEx m_desc;
    CStaticEx m_idLabel;
    CStaticEx m_coordLabel[3];
    CStaticEx m_heightLabel;
    CStaticEx m_descLabel;
    CStaticEx m_storeModeLabel;
    CListBox m_codeList;
    CComboBox m_storeMode;
    CBtn m_lookup;
    CBtn m_note;
    CBtn m_advanced;
    CBtn m_line;
    CBtn m_spline;
    CBtn m_arc;
    CBtn m_details;
    CBtn m_gis;
    CBtn m_avgInfo;
};
