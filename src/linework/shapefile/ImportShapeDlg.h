#pragma once

#include <QString>

#include <vector>

#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/LayoutDialog.h"
#include "ui/dialogs/StaticEx.h"

class CShapeDBFRecordInfo;

// Chooses the attribute field whose values become the descriptions of the
// imported points; the first entry is no field.
class CImportShapeDlg : public CLayoutDialog
{
public:
    static constexpr UINT TemplateId = 3333;
    static constexpr UINT IdPrompt = 821;
    static constexpr UINT IdField = 2779;
    static constexpr int TextTitle = 15642;
    static constexpr int TextPrompt = 15643;
    static constexpr int TextNoField = 15644;

    explicit CImportShapeDlg(CWnd* parent = nullptr);
    ~CImportShapeDlg() override;

    void SetFields(const std::vector<CShapeDBFRecordInfo>* fields, const QString& shapeTypeName);
    // The chosen field's index; -1 for no field.
    int GetChosenField() const { return m_chosen; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(bool save);

    CComboEx& FieldBox() { return m_fieldBox; }
    CStaticEx& PromptLabel() { return m_prompt; }

protected:
    void layout() override;

private:
    const std::vector<CShapeDBFRecordInfo>* m_fields = nullptr;
    QString m_typeName;
    int m_chosen = -1;
    CStaticEx m_prompt;
    CComboEx m_fieldBox;
};
