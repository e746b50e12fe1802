#pragma once

#include <QString>

#include "platform/mfc/Controls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/LayoutDialog.h"

class CgPoint;

// Distances for laying a point out with tapes: A to B, and the two tape
// distances A to C and B to C, with the triangle in the sketch
// "tapestaking". Nothing is stored. One instance, hidden between uses.
class CTapeDlg : public CLayoutDialog
{
public:
    static constexpr UINT TemplateLandscape = 2982, TemplatePortrait = 2981;
    enum : UINT { IdA = 2993, IdB = 752, IdC = 772, IdAB = 975, IdAC = 2994, IdBC = 2995 };
    static constexpr const char* Sketch = "tapestaking";

    explicit CTapeDlg(CWnd* parent = nullptr);
    ~CTapeDlg() override;

    // Shows the dialog and recomputes; false when it could not be shown.
    bool Show();
    void Recompute();
    void DrawSketch(bool eraseOnly);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // A field's text read and resolved (with the unit service's message on
    // leaving the field).
    void OnPointField(UINT id, bool focusLost);

    CgPoint* Point(int which) const { return m_points[which]; }
    QString ResultText(UINT id) const;
    CEditEx& Field(int which) { return m_fields[which]; }

protected:
    void layout() override;

private:
    CgPoint* m_points[3] = {nullptr, nullptr, nullptr};
    QString m_ids[3];
    QString m_results[3];
    CEditEx m_fields[3];
    CStatic m_captions[3];
    CStatic m_resultFields[3];
    CStatic m_resultCaptions[2];
};
