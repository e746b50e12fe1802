#pragma once

#include "platform/mfc/Controls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/LayoutDialog.h"

class CAutoLocPipeData;
class CAutoLocator;

// The ID and description under which a point that automatic layout has just
// located is stored. The stake bar runs it modally after a successful run
// and stores the point with what it returns.
class CAutoLocResultsDlg : public CLayoutDialog
{
public:
    static constexpr UINT Template = 3350;
    enum : UINT { IdPointId = 744, IdDescription = 747, IdIdCaption = 821, IdDescriptionCaption = 823,
                  IdHeader = 3276, IdInfo1 = 825, IdInfo2 = 3263 };

    explicit CAutoLocResultsDlg(CWnd* parent = nullptr);
    ~CAutoLocResultsDlg() override;

    // The engine's pipe record and its description for the point-stake mode.
    void SetData(CAutoLocator* engine, int layoutType);
    void GetResult(QString* id, QString* description, int* overwrite) const;
    int GetLayoutType() const { return m_type; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    CEditEx& IdField() { return m_id; }
    CEditEx& DescriptionField() { return m_description; }

protected:
    void layout() override;

private:
    CAutoLocPipeData* m_pipe = nullptr;
    QString m_idText, m_descriptionText;
    int m_overwrite = 0;
    int m_type = 0;
    CEditEx m_id, m_description;
    CStatic m_idCaption, m_descriptionCaption, m_header, m_info1, m_info2;
};
