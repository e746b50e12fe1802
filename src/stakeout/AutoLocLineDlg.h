#pragma once

#include <QString>

#include "platform/mfc/Controls.h"
#include "stakeout/AutoLocDlgBase.h"

class CAutoLocPipeData;
class CAutoLocator;
struct SegmentPnt;

// The wall and pipe dialogs: the engine's pipe-and-wall record, and a line
// chosen on the map that either may be given by.
class CAutoLocLineDlg : public CAutoLocDlgBase
{
public:
    // A segment of the job's linework, or the refusal of one: the dialog
    // comes back in line mode either way.
    void SetLine(const SegmentPnt* segment);
    virtual void UpdateControls() = 0;
    const SegmentPnt* GetChosenLine() const { return m_line; }
    QString GetLineText() const { return m_lineText; }

protected:
    struct LineTexts
    {
        int drawing, otherDrawing, arc, refused, title;
    };
    CAutoLocLineDlg(UINT landscape, UINT portrait, CAutoLocator* engine, CWnd* parent, const LineTexts& texts);
    ~CAutoLocLineDlg() override;

    virtual void enterLineMode() = 0;
    // Keeps the record; before the first showing the line is forgotten.
    void keepRecord(CAutoLocPipeData* pipe);
    // The line's description, or that none is chosen, into the label.
    void showLineText(CStatic& label);

    CAutoLocPipeData* m_pipe = nullptr;
    const SegmentPnt* m_line = nullptr;
    QString m_lineText;

private:
    LineTexts m_texts;
};
