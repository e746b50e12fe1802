#pragma once
// Total-station/GNSS match: pairs of job points (the same point in the
// system the similarity moves from and in the one it moves to), the
// similarity solved from them with each pair's residual, and Apply, which
// moves chosen job points by it and stores them again. Modeless; it works
// on copies, which only OK hands back to the transformation.

#include "coordsys/TransSimilarity.h"
#include "coordsys/Transform.h"
#include "coordsys/dialogs/TransformDlgServices.h"
#include "coordsys/dialogs/TransformPairDlg.h"

#include <array>

class COptionTreeItemCheckBox;
class COptionTreeItemEdit;
class COptionTreeItemStatic;
class CTDSRaw;

class CTransformControlRTSDlg : public CTransformPairDlg
{
public:
    static constexpr UINT TemplateId = 629;
    static constexpr UINT IdDeleteAll = 1151;
    static constexpr UINT IdApply = 2577;
    static constexpr UINT IdParameters = 2006;
    static constexpr int TextTitle = 22974;
    static constexpr int TextMoved = 22975;
    static constexpr int TextHorizontal = 22980;
    static constexpr int TextVertical = 22981;
    static constexpr int TextUnavailable = 22987;
    static constexpr int TextProgressTitle = 23419;
    static constexpr int TextStored = 23433;
    static constexpr int TextSetupCleared = 23445;
    static constexpr int TextProgress = 23473;
    static constexpr int TextDestName = 23474;
    static constexpr int TextDestShort = 23475;
    static constexpr int TextSourceName = 23476;
    static constexpr int TextSourceShort = 23477;
    static constexpr int TextMissingPoint = 23478;
    static constexpr int TextPickPrompt = 23480;
    static constexpr int TextStoredFailed = 23481;
    static constexpr int TextPoint = 15060;
    static constexpr int TextSelect = 20726;
    static constexpr int TextSide = 22044;
    static constexpr int TextDescription = 27599;
    static constexpr int PointChosen = 2382;
    static constexpr int PointCancelled = 2472;
    // A stored point closer than this (3-D, metres) to its pair has not moved.
    static constexpr double MoveTolerance = 0.01;

    enum PickTarget
    {
        PickNone = 0,
        PickDest = 1,
        PickSource = 2
    };

    static inline const QString AskDelete =
        QStringLiteral("Please confirm that the selected control pair is to be deleted?");
    static inline const QString AskDeleteAll = QStringLiteral(
        "Please confirm that all control pairs are to be deleted and the transformation parameters reset?");
    static inline const QString ReportTitle =
        QStringLiteral("Rotate/Translate/Scale - Calculated Similarity Transformation");

    CTransformControlRTSDlg();
    ~CTransformControlRTSDlg() override;
    // The one dialog, for the map chooser's callback; null when none exists.
    static CTransformControlRTSDlg* Instance();

    void LoadTransform(CTransform* transformation, CGridCtrl* pointsGrid);
    void OnPointPicked(int code, const TransformDlgPoint* point);
    // Within MoveTolerance in 3-D of the pair's metres; the point in the
    // job's unit.
    bool IsPointUnchanged(const Pnt& point, double x, double y, double z) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnDeleteAll();
    void OnParameters();
    void OnApply();
    void OnItemChanged(COptionTreeItem* item) override;
    void OnItemClicked(COptionTreeItem* item) override;

    void FillGrid() override;
    void SetState(int state) override;
    void ShowPair();
    void ReadPair() override;
    void WriteReport(CTDSRaw& raw) const;

    // For the tests and screenshots.
    CTransSimilarity& WorkingSimilarity() { return m_similarity; }
    CBtn& Button(UINT id);
    // The text of the moved-point notice at the last binding; empty for none.
    QString MovedNotice() const { return m_movedNotice; }

    COptionTreeItemCheckBox* m_useHorizontalItem = nullptr;
    COptionTreeItemCheckBox* m_useVerticalItem = nullptr;
    COptionTreeItemStatic* m_sourceButton = nullptr;
    COptionTreeItemEdit* m_sourceId = nullptr;
    COptionTreeItemEdit* m_sourceDesc = nullptr;
    std::array<COptionTreeItemEdit*, 3> m_sourceCoords{};
    COptionTreeItemStatic* m_destButton = nullptr;
    COptionTreeItemEdit* m_destId = nullptr;
    COptionTreeItemEdit* m_destDesc = nullptr;
    std::array<COptionTreeItemEdit*, 3> m_destCoords{};

private:
    void BuildEditor() override;
    void UpdateButtons() override;
    void Solve() override;
    void Layout() override;
    void CheckMovedPoints();
    void Notice(const QString& text);
    void Close() override;
    QString DeleteQuestion() const override;
    void OnLeaveList() override;
    // Moves one job point and stores it; counts the result.
    void MovePoint(const Pnt& found, CTDSRaw* raw);
    void BeginBatch(int count);
    void EndBatch();

    CGridCtrl* m_pointsGrid = nullptr;
    int m_pickTarget = PickNone;
    QString m_destName, m_destShort, m_sourceName, m_sourceShort;
    QString m_movedNotice;
    // Apply's counts and whether it moved a point of the station set-up.
    int m_stored = 0;
    int m_failed = 0;
    bool m_setupAffected = false;
    bool m_rawOpened = false;
    class CProgressWnd* m_progress = nullptr;

    CBtn m_deleteAll;
    CBtn m_parameters;
    CBtn m_apply;
};
