#pragma once
// The control pairs of the job's local transformation: a list of pairs
// (GNSS position and local point) with the residual the current solution
// leaves at each, and an editor to add or change a pair by typing, by
// choosing job points on the map or by measuring. Modeless; it works on
// copies and hands them to the transformation on OK.

#include "coordsys/TransHelmert.h"
#include "coordsys/TransSimilarity.h"
#include "coordsys/Transform.h"
#include "coordsys/dialogs/TransformDlgServices.h"
#include "coordsys/dialogs/TransformPairDlg.h"

#include <QHash>

#include <array>
#include <optional>

class COptionTreeItemCheckBox;
class COptionTreeItemComboBox;
class COptionTreeItemEdit;
class COptionTreeItemStatic;

class CTransformControlDlg : public CTransformPairDlg
{
public:
    static constexpr UINT TemplateId = 638;
    static constexpr int TextTitle = 22974;
    static constexpr int TextHorizontal = 22980;
    static constexpr int TextVertical = 22981;
    static constexpr int TextUnavailable = 22987;
    static constexpr int TextPickGnss = 22991;
    static constexpr int TextPickLocal = 22992;
    static constexpr int TextSolveFailed = 35649;
    static constexpr int PointChosen = 2382;
    static constexpr int PointCancelled = 2472;
    static constexpr int CommandMeasureControl = 39;
    static constexpr double MatchTolerance = 10.0;

    enum ControlFormat
    {
        Geodetic = 0,
        Cartesian = 1
    };
    enum PickTarget
    {
        PickNone = 0,
        PickLocal = 1,
        PickGnss = 2
    };

    static inline const QString AskDelete = QStringLiteral("Please confirm that the selected control is to be deleted?");
    static inline const QString AskZeroLocal = QStringLiteral(
        "The local control point contains the default coordinate values (zeros). Do you want to continue adding "
        "the control point?");
    static inline const QString AskZeroGnss = QStringLiteral(
        "The GNSS control point contains an invalid latitude and logitude. Do you want to continue adding the "
        "control point?");
    static inline const QString AskUseMatch = QStringLiteral(
        "The measured GNSS point has been matched with local control point \"%1\". Would you like to use this "
        "point as the local control?");
    static inline const QString NoGeodetic = QStringLiteral(
        "The selected point does not have associated geodetic coordinates (latitude and longitude). Please select "
        "another point or measure a point with a GNSS instrument.");

    CTransformControlDlg();
    ~CTransformControlDlg() override;
    // The one dialog, for the map chooser's callback; null when none exists.
    static CTransformControlDlg* Instance();

    void LoadTransform(CTransform* transformation);
    void LoadMeasurement(CTransform* transformation, double latitude, double longitude, double height);
    void OnPointPicked(int code, const TransformDlgPoint* point);
    // The nearest job point to the transformed measurement within the
    // tolerance, never one on the untransformed position.
    std::optional<TransformDlgPoint> FindLocalMatch(double latitude, double longitude, double height,
                                                    double tolerance);

    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnItemChanged(COptionTreeItem* item) override;
    void OnItemClicked(COptionTreeItem* item) override;

    void FillGrid() override;
    void SetState(int state) override;
    void ShowPair(int recompute);
    void ReadPair() override;
    void ShowFormatItems();

    // For the tests and screenshots.
    int GetFormat() const { return m_format; }
    const CTransSimilarity& WorkingSimilarity() const { return m_similarity; }
    CBtn& AddButton() { return m_add; }
    CBtn& EditButton() { return m_edit; }
    CBtn& DeleteButton() { return m_delete; }

    COptionTreeItemCheckBox* m_useHorizontalItem = nullptr;
    COptionTreeItemCheckBox* m_useVerticalItem = nullptr;
    COptionTreeItemStatic* m_localPointItem = nullptr;
    COptionTreeItemEdit* m_idItem = nullptr;
    COptionTreeItemEdit* m_descItem = nullptr;
    std::array<COptionTreeItemEdit*, 3> m_localItems{};
    COptionTreeItemStatic* m_gnssPointItem = nullptr;
    COptionTreeItemStatic* m_measureItem = nullptr;
    COptionTreeItemComboBox* m_formatItem = nullptr;
    COptionTreeItemEdit* m_latitudeItem = nullptr;
    COptionTreeItemEdit* m_longitudeItem = nullptr;
    COptionTreeItemEdit* m_heightItem = nullptr;
    std::array<COptionTreeItemEdit*, 3> m_mapItems{};

private:
    // 1 or 2 converted; anything else leaves the outputs alone.
    static int WgsToGrid(double lat, double lon, double h, double* n, double* e, double* z);
    static int GridToWgs(double n, double e, double z, double* lat, double* lon, double* h);
    QString Length(double metres) const;
    void BindTransform(CTransform* transformation);
    void BuildEditor() override;
    void UpdateButtons() override;
    void Solve() override;
    void Layout() override;
    void Close() override;
    QString DeleteQuestion() const override;
    void SetEdit(COptionTreeItemEdit* item, const QString& text);
    bool Edited(const COptionTreeItemEdit* item) const;
    double ReadLength(COptionTreeItemEdit* item, double current);

    CTransHelmert m_helmert;
    int m_format = Geodetic;
    int m_pickTarget = PickNone;
    int m_lastSolve = 0;
    double m_mapNorth = 0, m_mapEast = 0, m_mapElev = 0;
    int m_receiverOnline = 0;
    // The text each editor item was last given, so that untouched items are
    // not read back (a shown text carries only the shown decimals).
    QHash<const COptionTreeItemEdit*, QString> m_shown;
};
