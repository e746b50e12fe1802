#pragma once

#include <QString>

#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// Asks the code and the name of a new figure, showing "code:sequence" with
// the next sequence number of the code's feature.
class CDlgNewFig : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 148;
    static constexpr UINT IdName = 979;
    static constexpr UINT IdCode = 1720;
    static constexpr UINT IdIdent = 1987;
    static constexpr int MaxNameLength = 32;
    static constexpr int TextTitle = 21506;
    static constexpr int TextCode = 21507;
    static constexpr int TextNoCode = 22087;
    static constexpr int TextNameTooLong = 21099;

    explicit CDlgNewFig(CWnd* pParent = nullptr);
    ~CDlgNewFig() override;

    QString m_name;
    QString m_code;
    int m_sequence = 0;
    QString GetIdentText() const { return m_ident; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

    // Fills the controls from the members; reading takes the name, 0 when
    // it is too long.
    void Fill();
    int Read();
    void OnChooseCode();

    CEditEx& NameEdit() { return m_nameEdit; }
    CBtn& CodeButton() { return m_codeButton; }

private:
    void ComputeSequence();

    CEditEx m_nameEdit;
    CBtn m_codeButton;
    CStaticEx m_identLabel;
    QString m_ident;
    bool m_relayout = true;
};
