#pragma once

#include "platform/mfc/Controls.h"

class COptionTree;

// The description pane at the foot of the property tree: the selected row's
// label in bold over its description, word-wrapped.
class COptionTreeInfo : public CStatic
{
public:
    void SetOptionsOwner(COptionTree* tree) { m_pTree = tree; }
    COptionTree* GetOptionsOwner() const { return m_pTree; }
    // What the pane shows now: title and text.
    void GetShownTexts(QString* title, QString* text) const;

    void OnPaint(CDC& dc) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    COptionTree* m_pTree = nullptr;
};
