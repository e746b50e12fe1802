#pragma once

#include <QString>

#include "platform/mfc/MoreControls.h"
#include "tools/Shot.h"
#include "ui/dialogs/LayoutDialog.h"
#include "ui/dialogs/StaticEx.h"

// Shown before a motorised instrument turns to a staking target: the angles
// and distances of the turn, whether to turn at all, and zeroing the
// horizontal circle on the target's direction. Lives for one modal run.
class CStakeInfoDlg : public CLayoutDialog
{
public:
    static constexpr UINT TemplateId = 2091;
    static constexpr UINT IdHzDist = 2881, IdVAngle = 2882, IdHzAngle = 2883, IdSlopeDist = 2009;
    static constexpr UINT IdCaptionFirst = 2884; // 2884-2887
    static constexpr UINT IdTurn = 1413;
    static constexpr UINT IdZeroCircle = 2624;

    explicit CStakeInfoDlg(CWnd* parent = nullptr);
    ~CStakeInfoDlg() override;

    void SetPointId(const QString& id) { m_pointId = id; }
    void SetShot(const Shot& shot) { m_shot = shot; }
    const Shot& GetShot() const { return m_shot; }
    int GetTurn() const { return m_turn; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;

    // Zeroes the circle on the target (the middle button after its
    // question). 1 when the instrument took the new reading.
    int ZeroCircle();

    // The shown texts, for tests.
    QString HzAngleText() const { return m_hzAngle; }
    QString VAngleText() const { return m_vAngle; }
    QString SlopeDistText() const { return m_slopeDist; }
    QString HzDistText() const { return m_hzDist; }
    CCheckBox& TurnBox() { return m_turnBox; }

protected:
    void layout() override;

private:
    void Display();

    CStaticEx m_values[4];   // horizontal angle, vertical angle, slope and horizontal distance
    CStaticEx m_captions[4];
    CCheckBox m_turnBox;
    QString m_hzAngle, m_hzDist, m_slopeDist, m_vAngle, m_pointId;
    Shot m_shot;
    int m_turn = 1;
};
