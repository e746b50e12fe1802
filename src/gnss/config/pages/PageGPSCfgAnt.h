#pragma once

#include <QString>
#include <optional>

#include "gnss/config/G2Antenna.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CGPSConfig;
class G2;

// The antenna page of a GNSS profile: the model's antenna, its measure-up
// mark and the measured height; for the user-defined antenna also the mark's
// name and offsets. While a receiver is online each antenna choice and the
// closing send the antenna to it.
class CPageGPSCfgAnt : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 342;
    static constexpr UINT TemplateAlternative = 2133;
    static constexpr UINT IdAntenna = 1240;
    static constexpr UINT IdMark = 1008;
    static constexpr UINT IdHeight = 1239;
    static constexpr UINT IdL1 = 744;
    static constexpr UINT IdHorizontal = 3022;
    static constexpr UINT IdVertical = 3023;
    static constexpr UINT IdMarkName = 3024;
    static constexpr int TextTitle = 27109;
    static constexpr int TextRefused = 27110;
    static constexpr int UserAntenna = 100;
    static constexpr int MarkNameChars = 99;

    CPageGPSCfgAnt(G2& manager, CWnd* pParent = nullptr);
    ~CPageGPSCfgAnt() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void UpdateControls();
    // Sends the antenna while a receiver is online; one retry, then the
    // refusal is shown.
    void SendAntenna();

    CComboEx& AntennaList() { return m_antenna; }
    CComboEx& MarkList() { return m_mark; }
    CEditEx& HeightEdit() { return m_edits[0]; }
    CEditEx& L1Edit() { return m_edits[1]; }
    CEditEx& HorizontalEdit() { return m_edits[2]; }
    CEditEx& VerticalEdit() { return m_edits[3]; }
    CEditEx& MarkNameEdit() { return m_edits[4]; }
    CStaticEx& OffsetLabel(int i) { return m_labels[i]; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void OnFieldKillFocus(int index);

    G2& m_g2;
    CGPSConfig* m_pConfig = nullptr;
    std::optional<G2Antenna> m_current;
    CComboEx m_antenna;
    CComboEx m_mark;
    // Height, L1 offset, horizontal and vertical offsets, mark name.
    CEditEx m_edits[5];
    QString m_texts[5];
    // Height, L1, horizontal, vertical; the last three are the offset labels.
    CStaticEx m_labels[4];
    bool m_relayout = true;
};
