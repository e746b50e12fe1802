#pragma once
// Shows one coordinate-system definition, or creates or changes a
// user-defined one: key name, description and the ellipsoid, datum and
// projection parameters as rows of a property tree. OK in an editing mode
// builds the system, datum and ellipsoid definitions and stores them in the
// user dictionaries.

#include "coordsys/GeocsField.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

#include <memory>
#include <vector>

class CGeoCoordSys;
class COptionTreeItemComboBox;

class CGeocsDetailsDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 467;
    static constexpr UINT TemplateIdLandscape = 468;
    static constexpr UINT IdKeyName = 744;
    static constexpr UINT IdDescription = 747;
    static constexpr UINT IdKeyLabel = 1744;
    static constexpr UINT IdDescriptionLabel = 1747;
    static constexpr UINT IdTree = 2578;
    // Posted to itself once a drop-down's notification has returned, so the
    // section is rebuilt outside the row's own handler.
    static constexpr UINT MsgProjectionChanged = 3026;
    static constexpr UINT MsgDatumChanged = 3027;

    static constexpr int TextNew = 15456;
    static constexpr int TextEdit = 15457;
    static constexpr int TextView = 15458;
    static constexpr int TextDefinitionError = 15459;
    static constexpr int TextNothingToStore = 15460;
    static constexpr int TextStoreFailed = 15461;
    static constexpr int TextEllipsoid = 15462;
    static constexpr int TextDatum = 15463;
    static constexpr int TextProjection = 15464;
    static constexpr int TextProjectionRow = 15465;
    static constexpr int TextTechniqueRow = 15466;
    static constexpr int TextChoose = 15467;
    static constexpr int TextNoProjection = 15468;
    static constexpr int TextProjectionValue = 15469;
    static constexpr int TextNoTechnique = 15470;
    static constexpr int TextDatumValue = 15471;
    static constexpr int TextEllipsoidValue = 15472;
    static constexpr int TextKeyLabel = 15482;
    static constexpr int TextDescriptionLabel = 15484;
    static constexpr int TextCopy = 15551;
    static constexpr int TextRestart = 28958;

    enum Mode
    {
        ModeNew,
        ModeCopy,
        ModeEdit,
        ModeView
    };

    explicit CGeocsDetailsDlg(CWnd* pParent = nullptr);
    ~CGeocsDetailsDlg() override;

    // With a system: it is shown (not owned) and the dialog starts from its
    // codes, key and description. Null: a new system.
    void Setup(CGeoCoordSys* system, int viewA, int viewB);
    // Set by the caller before the run when a predefined system is copied.
    int m_bCopy = 0;
    // 1 after OK stored a definition.
    int m_bStored = 0;
    // The system OK built; the caller takes it over.
    CGeoCoordSys* GetNewSystem() const { return m_newSystem; }
    int IsEditable();
    Mode GetMode();

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

    // 1, or 0 with the message and the id of the parameter in error.
    int BuildDefinition(QString& message, int& id);
    void SelectErrorItem(int id);

    // For the tests and screenshots.
    COptionTree& Tree() { return m_tree; }
    CEditEx& KeyBox() { return m_keyBox; }
    CEditEx& DescriptionBox() { return m_descriptionBox; }
    COptionTreeItem* EllipsoidSection() const { return m_ellipsoidSection; }
    COptionTreeItem* DatumSection() const { return m_datumSection; }
    COptionTreeItem* ProjectionSection() const { return m_projectionSection; }
    COptionTreeItem* ProjectionRow() const { return m_projectionRow; }
    COptionTreeItem* DatumRow() const { return m_datumRow; }
    CGeocsField* FindField(int id) const;
    int GetProjectionCode() const { return m_projectionCode; }
    int GetDatumTechnique() const { return m_datumTechnique; }
    // Counts section rebuilds (rows may come back at the same address).
    int GetSectionBuilds() const { return m_sectionBuilds; }
    // The tree's notification for a row whose editor closed.
    void OnItemChanged(COptionTreeItem* item);

private:
    using FieldList = std::vector<std::unique_ptr<CGeocsField>>;

    bool IsViewMode() const { return m_viewA == 1 && m_viewB == 1; }
    void BuildTree();
    void OnProjectionChanged(bool firstBuild);
    void OnDatumChanged(bool firstBuild);
    void RebuildSection(bool projection, bool firstBuild);
    static void MakeFields(FieldList& list, const QList<int>& ids, const QStringList& labels,
                           const QList<double>& values, const QList<int>& kinds);
    void InsertFields(COptionTreeItem* section, FieldList& list);
    void InsertEllipsoidFields(COptionTreeItem* section, FieldList& list);
    void InsertFieldRow(COptionTreeItem* section, CGeocsField& field);
    CGeocsField* FieldOfRow(const COptionTreeItem* row) const;
    void CollectValues(COptionTreeItem* section, QList<int>& ids, QList<double>& values) const;
    void FocusRow(COptionTreeItem* row);
    void Layout();

    COptionTree m_tree;
    COptionTreeItem* m_ellipsoidSection = nullptr;
    COptionTreeItem* m_datumSection = nullptr;
    COptionTreeItem* m_projectionSection = nullptr;
    COptionTreeItem* m_projectionRow = nullptr;
    COptionTreeItem* m_datumRow = nullptr;
    int m_projectionCode = -1;
    int m_datumTechnique = -1;
    CGeoCoordSys* m_shown = nullptr;
    int m_viewA = 0;
    int m_viewB = 0;
    CGeoCoordSys* m_newSystem = nullptr;
    CEditEx m_keyBox;
    CEditEx m_descriptionBox;
    CStaticEx m_keyLabel;
    CStaticEx m_descriptionLabel;
    QString m_keyName;
    QString m_description;
    FieldList m_projectionFields;
    FieldList m_datumFields;
    FieldList m_ellipsoidFields;
    bool m_layoutPending = true;
    int m_sectionBuilds = 0;
};
