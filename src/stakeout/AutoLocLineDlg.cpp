/*
 * Keeps the line chosen on the map for the wall and pipe dialogs. SetLine takes the segment,
 * passes the IDs of its two ends to the record held by keepRecord and refreshes the controls;
 * showLineText writes its description into a label. m_line only points at the segment and is not
 * deleted here.
 */
#include "stakeout/AutoLocLineDlg.h"

#include <algorithm>

#include "job/points/CSvPnts.h"
#include "stakeout/AutoLocPipeData.h"
#include "stakeout/AutoLocTexts.h"
#include "stakeout/AutoLocator.h"
#include "tools/SegmentPnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

CAutoLocLineDlg::CAutoLocLineDlg(UINT landscape, UINT portrait, CAutoLocator* engine, CWnd* parent,
                                 const LineTexts& texts)
    : CAutoLocDlgBase(landscape, portrait, engine, parent), m_lineText(CLoadStr(AutoLocText::NoLine)), m_texts(texts)
{
}

CAutoLocLineDlg::~CAutoLocLineDlg() = default;

void CAutoLocLineDlg::keepRecord(CAutoLocPipeData* pipe)
{
    m_pipe = pipe;
    // Once initialised, the dialog keeps its chosen line even when it is given another record.
    if (m_initialised)
        return;
    m_line = nullptr;
    m_lineText = CLoadStr(AutoLocText::NoLine);
}

void CAutoLocLineDlg::SetLine(const SegmentPnt* segment)
{
    enterLineMode();
    m_line = nullptr;
    m_lineText = CLoadStr(AutoLocText::NoLine);
    const int refused = RefusalOf(segment, m_texts.drawing, m_texts.otherDrawing, m_texts.arc, m_texts.refused);
    // A null segment, or one without a figure, is dropped with no message, and the dialog returns
    // with no line.
    if (refused == 0)
        m_line = segment;
    else if (segment && segment->figure)
        showFailure(m_texts.title, refused);
    // Reading next relies on RefusalOf having turned down a segment with no following node.
    if (m_line && m_pipe)
        m_pipe->SetSource(m_line->pnt.GetIdTxt(), m_line->next->pnt.GetIdTxt(), m_line->graphicsKey);
    UpdateControls();
    ShowModeless(1);
}

void CAutoLocLineDlg::showLineText(CStatic& label)
{
    m_lineText = CLoadStr(AutoLocText::NoLine);
    // A figure not drawn yet has no key to find it by: the segment itself.
    if (m_line && m_pipe && !m_pipe->Describe(&m_lineText))
        CAutoLocPipeData::DescribeNode(m_line, &m_lineText);
    label.SetWindowText(m_lineText);
}
