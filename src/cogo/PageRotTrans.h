#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/XGDialog.h"

class CgPoint;
class CGridCtrl;
class CProgressWnd;

// A point as it was before a run or a coordinate transformation moved it:
// its coordinates and the attributes it is stored with again on undo.
struct RotTransUndoPoint
{
    Pnt point;
    int role = 0;
    int dtm = 0;
    int surveyType = 0;
    int geometry = 1;
    unsigned zone = 0;
};

// Moves a set of the job's points: a rotation about a centre point, a
// translation (point to point, typed offsets, direction and distance) and a
// scaling about a centre point, in that order, each point stored back under
// its own id and logged in the raw file. The old points are kept so the last
// run (or the last transformation of points) can be undone. One modeless
// page for the run.
class CPageRotTrans : public CXGDialog
{
public:
    static constexpr UINT TemplateHD = 2142, TemplateLow = 155;
    enum : UINT {
        IdScaleCentre = 991, IdTranslateTo = 1001, IdTranslateFrom = 1003, IdRotationCentre = 995,
        IdFromDirection = 2738, IdToDirection = 752, IdPageTranslate = 1157, IdPageScale = 1158,
        IdPageRotate = 1151, IdScale = 836, IdAngle = 993, IdOffset2 = 796, IdOffset0 = 999, IdOffset1 = 997,
        IdDistance = 1005, IdDirection = 1004, IdByAngle = 1195, IdByDirections = 1202, IdUndo = 2624,
    };
    // Field texts, in the page's order.
    enum Field { FFrom, FTo, FRotCentre, FScaleCentre, FOffset2, FOffset1, FOffset0, FDistance, FDirection, FScale,
                 FAngle, FToDir, FFromDir, FieldCount };

    explicit CPageRotTrans(int highResolution = 1, CWnd* parent = nullptr);
    ~CPageRotTrans() override;

    // Binds the grid (null: points by id range at confirm); from the second
    // opening on asks whether to clear the values.
    void Restart(CGridCtrl* grid);
    void Transform();
    int TransformGridRows(int translate, int rotate, int scale, int keepOld, int logPoint);
    int TransformRange(int translate, int rotate, int scale, int keepOld, int logPoint);
    void RotatePoint(Pnt& p) const;
    void TranslatePoint(Pnt& p) const;
    void ScalePoint(Pnt& p) const;

    // The undo list, shared with the transformation of points.
    void ClearUndo();
    void AddUndoPoint(const Pnt* point);
    int CanUndo() const { return m_undo.empty() ? 0 : 1; }
    int Undo();
    int GetUndoCount() const { return int(m_undo.size()); }
    const RotTransUndoPoint& GetUndoPoint(int i) const { return *m_undo[size_t(i)]; }
    // A run or an undo under way: a second one, or a project close, waits.
    bool IsBusy() const { return m_busy; }

    // Stores the point under its own id with the given attributes through the
    // job's point store; 1 stored.
    static int StorePoint(const Pnt& p, const RotTransUndoPoint& attributes);
    // Stores a moved point over the stored one of its name with that
    // point's own attributes; 0 when no point has the name.
    static int StoreMovedPoint(const Pnt& moved);

    // Values, for the confirm and the tests.
    void SetPage(int page);
    int GetPage() const { return m_page; }
    void SetRotationMethod(int method);
    int GetRotationMethod() const { return m_method; }
    double GetRotationAngle() const { return m_angle; }
    double GetScaleFactor() const { return m_scale; }
    double GetDirection() const { return m_direction; }
    double GetFromDirection() const { return m_fromDir; }
    double GetToDirection() const { return m_toDir; }
    const Pnt& GetTranslation() const { return m_vector; }
    const Pnt& GetValueTranslation() const { return m_valueTrans; }
    double GetOffsetEast() const { return m_offE; }
    double GetOffsetNorth() const { return m_offN; }
    double GetOffsetElev() const { return m_offZ; }
    const Pnt& GetRotationCentre() const { return m_rotCentre; }
    int GetStationMoved() const { return m_stationMoved; }
    QString GetRangeText() const { return m_range; }
    QString GetText(Field f) const { return m_text[f]; }
    CGridCtrl* GetGrid() const { return m_grid; }
    CEditEx& FieldOf(Field f) { return m_edit[f]; }
    // Types the text into the field and leaves it, as a person would.
    void EnterField(Field f, const QString& text);
    // The field's text read into its member, as on leaving the field.
    void OnFieldLeft(Field f);
    // The members shown in the fields again.
    void UpdateTexts();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint(CDC& dc) override;

private:
    void UpdatePageButtons();
    void ShowControls();
    void Refresh(Pnt& centre) const;
    // The names of the points a run moves: the selected rows, or the range.
    QSet<QString> TargetNames() const;
    void BuildTranslation(bool byPoints, bool byValues);
    // Puts back the points this run stored after a store was refused.
    void RollBack();
    // One point of a pass: kept, changed, stored (when store is set), logged
    // and counted; false when its store was refused.
    bool PassPoint(const CgPoint& stored, int translate, int rotate, int scale, int keepOld, int logPoint,
                   bool store, int& count);
    void NoteTexts(bool rotate, bool scale);
    // The first point of the pass whose record did not reach the disk.
    QString FirstUnwritten() const;
    QString MakeProgressText(int translate, int rotate, int scale, int count) const;

    CEditEx m_edit[FieldCount];
    CBtn m_pageButton[3]; // rotate, translate, scale
    CRadioButton m_byAngle, m_byDirections;
    std::vector<std::unique_ptr<CStatic>> m_labels;
    QString m_text[FieldCount];
    int m_page = 0;
    Pnt m_from, m_to, m_scaleCentre, m_rotCentre;
    Pnt m_vector;
    double m_distance = 0, m_direction = 0;
    double m_offE = 0, m_offN = 0, m_offZ = 0;
    double m_angle = 0;
    double m_scale = 1.0;
    double m_fromDir = 0, m_toDir = 0;
    Pnt m_valueTrans;
    int m_method = 0;
    CGridCtrl* m_grid = nullptr;
    QString m_range;
    int m_stationMoved = 0;
    int m_hasData = 0;
    std::vector<std::unique_ptr<RotTransUndoPoint>> m_undo;
    bool m_busy = false;
    bool m_layout = false;
    // A store refused part way: the point's name.
    QString m_failed;
    QSet<QString> m_changed;
    // The points the current pass stored, in order.
    QStringList m_passNames;
};
