#pragma once

#include <QString>

#include "frame/ToolBar.h"
#include "platform/mfc/Controls.h"
#include "tools/controls/Btn.h"

class ParcelQV;

// The parcel bar (mode 20), shown when a parcel is picked on the map: its
// description and owner, its outline in the work area, storing its
// boundary and a way to the parcel list.
class CParcelTool : public CXGToolbar
{
public:
    enum : UINT { IdList = 923, IdStake = 1016, IdStore = 1771, IdClose = 52, IdText = 1774, IdText2 = 1635 };

    explicit CParcelTool(DockEdge edge);
    ~CParcelTool() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

    // Shows the parcel (null: none, as when its document has gone).
    void Activate(ParcelQV* parcel);
    void DrawParcel();
    ParcelQV* GetParcel() const { return m_parcel; }
    QString GetText() const { return m_text; }
    CBtn& Button(UINT id);

private:
    void layOut();

    ParcelQV* m_parcel = nullptr;
    QString m_text;
    bool m_setUp = false;
    bool m_relayout = false;
    CBtn m_list, m_stake, m_store, m_close;
    CStatic m_caption, m_caption2;
};

void InstallParcelTool();
void RemoveParcelTool();
