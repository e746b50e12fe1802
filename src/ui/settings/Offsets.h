#pragma once

#include <QString>

#include "ui/settings/SettingsXML.h"

class CSurveyUtilityBase;
class Pnt;

// The offsets that turn a measured observation into an offset point: kind 0
// (total station) forward/back, right/left and up/down along and across the
// line of sight; kind 1 (GNSS) a direction with a horizontal and a vertical
// distance. One object serves the whole run; the settings store makes and
// owns it and keeps it in its "Offsets" section.
//
// Lengths are in the job's length unit, directions in decimal degrees.
// Forward/back and right/left are always held as seen from the instrument;
// entered as seen from the target they are stored with their signs reversed.
class COffsets : public CSettingsSection
{
public:
    static constexpr const char* SectionName = "Offsets";
    // A value within this distance of 0 counts as not set.
    static constexpr double SetTolerance = 1e-6;

    enum RunningState : int
    {
        EveryShot = 0,
        NextShotOnly = 1,
        Off = 2,
    };
    enum Kind : int
    {
        TotalStation = 0,
        Gnss = 1,
    };
    // Components of FormatComponent.
    enum Component : int
    {
        Orientation = 0,
        FwdBack = 1,
        RightLeft = 2,
        UpDown = 3,
    };

    // Texts of the language module.
    static constexpr int TextFromInstrument = 16459;
    static constexpr int TextFromTarget = 16460;
    static constexpr int TextForward = 16461;
    static constexpr int TextBack = 16462;
    static constexpr int TextRight = 15107;
    static constexpr int TextLeft = 15108;
    static constexpr int TextUp = 16463;
    static constexpr int TextDown = 16464;
    static constexpr int TextSummaryHz = 16471;
    static constexpr int TextSummaryVt = 16472;
    static constexpr int TextSummaryForward = 16473;
    static constexpr int TextSummaryBack = 16474;
    static constexpr int TextSummaryRight = 16475;
    static constexpr int TextSummaryLeft = 16476;
    static constexpr int TextSummaryUp = 16477;
    static constexpr int TextSummaryDown = 16478;

    COffsets() = default;
    COffsets(const COffsets& other) = default;
    COffsets& operator=(const COffsets& other) = default;
    ~COffsets() override = default;

    // Adds "Offsets" with its eight values under the parent. 0 when nothing
    // could be written (no parent, element not made), so a save that lost
    // the section does not pass for a good one.
    virtual int Save(TiXmlElement* parent);
    // Reads the values of the element; a missing or unreadable value keeps
    // its field. 0 for a null element (nothing changes). The file version
    // is not consulted.
    virtual int Load(const TiXmlElement* element, int versionMajor = 0, int versionMinor = 0);

    int WriteXml(TiXmlElement* parent) override { return Save(parent); }
    int ReadXml(const TiXmlElement* element, double version) override;

    int GetRunningState() const { return m_runningState; }
    void SetRunningState(int state) { m_runningState = state; }
    bool IsNextShotOnly() const { return m_runningState == NextShotOnly; }
    // A one-shot offset has been used: state 1 becomes 2.
    void EndNextShotOnly();
    int GetFromInst() const { return m_fromInst; }
    void SetFromInst(int fromInst) { m_fromInst = fromInst ? 1 : 0; }

    // Whether any value of the kind is set; never in state 2. Kind 1 looks at
    // the two distances only, any other kind at the three total-station values.
    bool HasValues(int kind) const;

    // The value as the user sees it: magnitude, sign flag (1 for zero or
    // positive) and 1 when set.
    int GetFwdBack(double* magnitude, int* positive) const;
    int GetRightLeft(double* magnitude, int* positive) const;
    int GetUpDown(double* magnitude, int* positive) const;
    double GetDirection() const { return m_direction; }

    // Held values, in the instrument's frame.
    double StoredFwdBack() const { return m_fwdBack; }
    double StoredRightLeft() const { return m_rightLeft; }
    double StoredUpDown() const { return m_upDown; }
    double GetHzDist() const { return m_hzDist; }
    double GetVtDist() const { return m_vtDist; }
    void SetTsValues(double fwdBack, double rightLeft, double upDown);
    void SetGnssValues(double direction, double hzDist, double vtDist);

    // Direction, zenith angle and slope distance of the GNSS offset.
    void GetGnssOffsetVASD(double* direction, double* zenith, double* slope) const;
    // Moves the point by the GNSS offset: the horizontal distance along the
    // direction and the vertical distance up.
    void ApplyGnssOffset(Pnt& point) const;

    // Reads the three typed total-station values (empty gives 0). A sign
    // choice of 0 negates its value (back, left, down). Nothing is stored
    // unless all three read; then failedIndex (0-2) names the first that did
    // not and errorText holds the entry's reason. Units: the program's unit
    // service when null.
    int ParseTsOffsets(const QString& fwdBack, const QString& rightLeft, const QString& upDown, int forward,
                       int right, int up, int* failedIndex, QString* errorText, CSurveyUtilityBase* units = nullptr);
    // The same for the GNSS direction and the two distances.
    int ParseGnssOffsets(const QString& direction, const QString& hzDist, const QString& vtDist, int* failedIndex,
                         QString* errorText, CSurveyUtilityBase* units = nullptr);

    // One total-station component as a labelled text (empty for kind 1 and
    // without values): label, ":" with colon, spaces up to padWidth (-1
    // none), and for components 1-3 the magnitude in the job's unit.
    void FormatComponent(QString* text, int kind, int component, int colon, int padWidth,
                         CSurveyUtilityBase* units = nullptr) const;
    // The short form for the group-code tool bar: one indicator per
    // component, "-" for a component that is not set.
    void FormatSummary(QString* text, int kind) const;

    static bool IsSet(double value);

private:
    // Reversed when entered as seen from the target.
    double seen(double stored) const { return m_fromInst ? stored : -stored; }

    int m_runningState = EveryShot;
    int m_fromInst = 1;
    double m_fwdBack = 0.0;
    double m_rightLeft = 0.0;
    double m_upDown = 0.0;
    double m_direction = 0.0;
    double m_hzDist = 0.0;
    double m_vtDist = 0.0;
};
