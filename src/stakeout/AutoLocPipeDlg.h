#pragma once

#include <QString>
#include <memory>

#include "platform/mfc/Controls.h"
#include "stakeout/AutoLocLineDlg.h"
#include "tools/Pnt.h"
#include "tools/controls/EditEx.h"

class CAutoLocPipeData;
class CAutoLocator;
class CBtn;

// A pipe through a wall: its axis through two job points or along a
// segment, and whether the run first turns to the pipe's midpoint.
class CAutoLocPipeDlg : public CAutoLocLineDlg
{
public:
    static constexpr UINT TemplatePortrait = 3349, TemplateLandscape = 3390;
    enum : UINT {
        IdStart = 744, IdEnd = 747, IdStartCaption = 823, IdEndCaption = 825, IdLineCaption = 3263,
        IdLineText = 821, IdOptionText = 3276, IdModePoints = 1157, IdModeLine = 1158, IdAsAimed = 1159,
        IdAimFirst = 1153, IdChooseLine = 1151,
    };
    enum PipeMode { PipeByPoints = 2, PipeByLine = 3 };

    explicit CAutoLocPipeDlg(CAutoLocator* engine, CWnd* parent = nullptr);
    ~CAutoLocPipeDlg() override;

    void SetData(CAutoLocPipeData* pipe, const Pnt* point);
    void UpdateControls() override;
    bool Validate(QString* message);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetPipeMode() const { return m_mode; }
    int GetStartOption() const { return m_option; }
    CEditEx& StartEdit() { return m_pointEdit[0]; }
    CEditEx& EndEdit() { return m_pointEdit[1]; }

protected:
    void layout() override;
    void enterLineMode() override { m_mode = PipeByLine; }

private:
    void readControls();

    int m_mode = PipeByPoints;
    int m_option = 0;
    QString m_points[2];
    CEditEx m_pointEdit[2];
    CStatic m_pointCaption[2], m_lineCaption, m_lineLabel, m_optionText;
    std::unique_ptr<CBtn> m_modeButtons[2], m_asAimed, m_aimFirst, m_choose;
};
