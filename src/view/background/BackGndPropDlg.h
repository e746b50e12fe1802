#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "platform/mfc/SpinButton.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/XGDialog.h"

class RecTree;

// The properties of a DXF file layer: its name and its file flag, which the
// manager then copies onto the file's layers.
class CBackGndDXFDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2853;
    static constexpr UINT IdFileFlag = 1402;
    static constexpr UINT IdName = 2823;

    explicit CBackGndDXFDlg(CWnd* pParent = nullptr);
    ~CBackGndDXFDlg() override;

    // 1 (OK) when the flag was written into the record.
    int DoModal(RecTree* record);

    BOOL OnInitDialog() override;
    void OnOK() override;
    CCheckBox& FileFlag() { return m_fileFlag; }
    CEdit& Name() { return m_name; }

protected:
    void OnPaint(CDC& dc) override;

private:
    RecTree* m_record = nullptr;
    CStatic m_nameLabel;
    CEdit m_name;
    CCheckBox m_fileFlag;
};

// The properties of an orthophoto layer: its value (0 to 100, kept with the
// project), its size in pixels and where its corners lie.
class CBackGndImageDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2852;
    static constexpr UINT IdValue = 2847;
    static constexpr UINT IdSpin = 1085;
    static constexpr UINT IdName = 2823;
    static constexpr UINT IdSize = 2854;
    static constexpr UINT IdUpperLeftN = 2850;
    static constexpr UINT IdUpperLeftE = 2851;
    static constexpr UINT IdLowerRightE = 2853;
    static constexpr UINT IdLowerRightN = 2852;

    explicit CBackGndImageDlg(CWnd* pParent = nullptr);
    ~CBackGndImageDlg() override;

    // 1 (OK) when the value was written into the record.
    int DoModal(RecTree* record);

    BOOL OnInitDialog() override;
    void OnOK() override;
    CEditEx& Value() { return m_value; }
    CSpinButtonCtrl& Spin() { return m_spin; }
    // The shown text of a field by its id.
    QString FieldText(UINT id) const;

protected:
    void OnPaint(CDC& dc) override;

private:
    static constexpr int FieldCount = 6; // name, size and the four coordinates
    RecTree* m_record = nullptr;
    CStatic m_valueLabel;
    CEditEx m_value;
    CSpinButtonCtrl m_spin;
    CStatic m_labels[FieldCount];
    CEdit m_fields[FieldCount];
};
