#pragma once

#include <memory>

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/LayoutDialog.h"

class CTH_Data;

// The layout target-height record edited on a copy: the three heights
// (metres in the record, the job's unit on screen), which of them is in use
// and the iteration flag. Face 1 is the inaccessible-point face the floor
// and ceiling layout opens; face 0 the laser-dot-offset face of the
// instrument bar and the station set-up. Callers read the copy after OK.
class CAutoLocTHDlg : public CLayoutDialog
{
public:
    static constexpr UINT TemplateLandscape = 3312, TemplatePortrait = 3311;
    enum : UINT { IdHeightA = 744, IdHeightB = 747, IdHeightC = 772, IdAutoLoc = 1401, IdCaption = 821,
                  IdMode0 = 1195, IdMode1 = 1202, IdMode2 = 1424, IdMode3 = 2855 };

    explicit CAutoLocTHDlg(CWnd* parent = nullptr);
    ~CAutoLocTHDlg() override;

    void SetTHData(const CTH_Data* record, int face);
    const CTH_Data* GetTHData() const { return m_record.get(); }
    int GetMode() const { return m_mode; }
    int GetFace() const { return m_face; }

    virtual bool Validate();
    virtual void UpdateControls();

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CEditEx& Field(int i) { return m_fields[i]; }
    CCheckBox& AutoLocBox() { return m_autoLoc; }
    CRadioButton& Radio(int i) { return m_radios[i]; }

protected:
    void layout() override;

private:
    void readControls();
    void onFieldLeft(int index);

    std::unique_ptr<CTH_Data> m_record;
    QString m_texts[3];
    int m_mode = -1;
    int m_face = 1;
    CEditEx m_fields[3];
    CStatic m_caption;
    CCheckBox m_autoLoc;
    CRadioButton m_radios[4];
};
