#pragma once

#include <QHash>
#include <QString>

#include "tools/Pnt.h"
#include "tools/TraverseList.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/LayoutDialog.h"
#include "ui/dialogs/StaticEx.h"

class DuzStat;

// The closure of the traverse list against its closing definition: length,
// legs, linear, angular and vertical misclosures with the precisions, the
// report as raw-file notes, and the compass, angle and elevation
// adjustments. An adjustment writes one computed-point record per adjusted
// point and replays the raw file, which recomputes the job's points.
class CTravCloseDlg : public CLayoutDialog
{
public:
    static constexpr UINT Template = 712;
    static constexpr UINT IdLength = 1715;
    static constexpr UINT IdLegs = 872;
    static constexpr UINT IdMisclosure = 2022;
    static constexpr UINT IdDeltas = 864;
    static constexpr UINT IdAngular = 854;
    static constexpr UINT IdPrecision = 909;
    static constexpr UINT IdVertical = 1825;
    static constexpr UINT IdVerticalPrecision = 911;
    static constexpr UINT IdCompass = 1996;
    static constexpr UINT IdElevation = 1998;
    static constexpr UINT IdAngle = 1997;
    // Angular misclosures below this (degrees, 0.75") count as none.
    static constexpr double AngularTolerance = 1.0 / 4800.0;

    explicit CTravCloseDlg(CWnd* parent = nullptr);

    void SetList(TravRecList* list) { m_list = list; }
    // What can be closed (the opening's steps), then the closure.
    void Evaluate();
    void ComputeClosure();
    void WriteReport();
    void OnCompassAdjust();
    void OnAngleAdjust();
    void OnElevationAdjust();

    // The result texts by label id.
    QString Text(UINT id) const;
    int LinearAvailable() const { return m_linear; }
    int AngleAvailable() const { return m_angle; }
    // Adjustments that can run: without legs none of length, without angle
    // stations none of angles.
    bool CanAdjust(UINT id) const;
    double AngularMisclosure() const { return m_angular; }
    const Pnt* KnownPosition() const { return m_known; }
    const Pnt* ObservedPosition() const { return m_observed; }
    CBtn& Button(UINT id) { return id == IdCompass ? m_compass : id == IdElevation ? m_elevation : m_angleButton; }

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;

protected:
    void layout() override;

private:
    enum Adjustment { Compass, Angles, Elevations };
    void adjust(Adjustment kind);
    void compass();
    void angles();
    void elevations();
    void pushTexts();
    void enableButtons();
    void writeAP(Pnt point);
    // The list's points and the current station and foresight take the
    // positions the adjustment wrote.
    void takeAdjusted();
    DuzStat* state() const;
    int angleStations() const;
    bool hasElevations() const;

    TravRecList* m_list = nullptr;
    DuzStat* m_state = nullptr;
    int m_linear = 0;
    int m_angle = 0;
    const Pnt* m_known = nullptr;
    const Pnt* m_observed = nullptr;
    double m_angular = 0.0;
    // The positions of the last adjustment's records, by point name.
    QHash<QString, Pnt> m_adjusted;
    static constexpr int kTexts = 8;
    QString m_text[kTexts];
    CStaticEx m_caption[kTexts];
    CStaticEx m_value[kTexts];
    CBtn m_compass, m_elevation, m_angleButton;
};
