#pragma once

// Staking along a reference line at stations of an alignment: the current
// station, its interval, the horizontal and vertical offsets and how the
// station advances; the reference point where the alignment's normal meets
// the line, the design point moved off it, measured points against it, and
// the texts of the staking bar, the observation bar and the raw-file note.
// No widgets. Lengths in the job's unit, stations internal, azimuths in
// degrees. Every operation that can fail takes an optional error text and
// leaves the stored values alone when it fails.

#include <QString>
#include <vector>

#include "tools/Pnt.h"

class AlignmentQV;
class CSurveyUtility;
struct FigInfo;
struct RawRefLineStake;

class CAlignStakeRefLogic
{
public:
    static constexpr double kNoStation = -99999999.0;
    static constexpr double kFloatMax = 3.4028234663852886e38;

    CAlignStakeRefLogic() = default;
    virtual ~CAlignStakeRefLogic();
    CAlignStakeRefLogic(const CAlignStakeRefLogic&) = delete;
    CAlignStakeRefLogic& operator=(const CAlignStakeRefLogic&) = delete;

    // ---- binding
    // The same alignment again without a line, with a line bound, continues
    // (one auto-advance step when on); anything else binds anew and starts
    // at the first station the line reaches (0.0 when it reaches none).
    void SetAlignment(CSurveyUtility* utility, AlignmentQV* alignment, FigInfo* refLine);
    void ClearRefLine();
    bool IsReady() const { return m_alignment && m_refLine; }
    AlignmentQV* GetAlignment() const { return m_alignment; }
    FigInfo* GetRefLine() const { return m_refLine; }
    void GetRefLineName(QString& name) const;

    int GetAutoAdvance() const { return m_autoAdvance; }
    void SetAutoAdvance(int v) { m_autoAdvance = v; }
    int GetStopAtBoundaries() const { return m_stopAtBoundaries; }
    void SetStopAtBoundaries(int v) { m_stopAtBoundaries = v; }
    // 0 forward (increasing stations), any other value backward.
    int GetDirection() const { return m_direction; }
    void SetDirection(int v) { m_direction = v; }

    double GetStation() const { return m_station; }
    double GetInterval() const { return m_interval; }
    double GetOffset() const { return m_offset; }
    double GetOffsetIncrement() const { return m_offsetIncrement; }
    double GetVerticalOffset() const { return m_verticalOffset; }

    // ---- texts of the values
    QString FormatStation() const;
    void GetStationText(QString& text) const { text = FormatStation(); }
    QString FormatInterval() const;
    QString FormatOffset() const;
    QString FormatOffsetIncrement() const;
    QString FormatVerticalOffset() const;

    // ---- typed values; true when taken
    bool SetStationText(const QString& text, QString* error);
    // An interval of 0 or below is refused as an empty one.
    bool SetIntervalText(const QString& text, QString* error);
    bool SetOffsetText(const QString& text, QString* error);
    bool SetOffsetIncrementText(const QString& text, QString* error);
    bool SetVerticalOffsetText(const QString& text, QString* error);

    // ---- steps
    void NextStation();
    void PreviousStation();
    void IncrementOffset() { m_offset = m_offsetIncrement + m_offset; }
    void DecrementOffset() { m_offset = m_offset - m_offsetIncrement; }

    // ---- geometry
    // Highest and lowest station of the line's vertices that lie on the
    // alignment; false when there is nothing to station or no vertex lies on it.
    bool ComputeStationRange(double* max, double* min);
    // The first element end, or station equation, strictly inside the step
    // from -> to (either direction); false when there is none.
    bool FindElementBoundary(double from, double to, double* station) const;
    bool FindStationEquation(double from, double to, double* station) const;
    // The segment of the line spanning the current station, lower -> upper
    // in station; vertices stay owned by the line.
    bool FindRefSegment(const Pnt** lower, const Pnt** upper, QString* error);
    bool GetRefPointAtStation(const Pnt** lower, const Pnt** upper, Pnt* ref, QString* error);
    // dz at the signed horizontal distance d from a along a -> b.
    bool InterpolateElevation(double d, const Pnt& a, const Pnt& b, double* dz, QString* error) const;
    bool ApplyOffsets(Pnt* point, const Pnt* a, const Pnt* b, QString* error) const;
    bool GetDesignPoint(Pnt* point, double* station, double* offset, QString* error);
    // The measured point against the line: distance along it from the design
    // station's reference point, station of the foot, offset from the line
    // (negative left of it).
    bool ProjectMeasuredPoint(const Pnt& measured, double* along, double* station, double* offset, Pnt* foot,
                              QString* error);
    bool GetCentrelineAndRefPoints(Pnt* centre, Pnt* ref, QString* error);
    bool GetCentrelinePointAtMeasured(const Pnt& measured, Pnt* centre, Pnt* foot, QString* error);

    // ---- reports
    QString FormatSideOffset(double value) const;
    // Mode 1 with the side word, else a signed length.
    QString FormatOffsetText(int mode) const;
    // Three lines, each ended by "\r\r\n", or one message, or empty.
    QString FormatStakeBarText(const Pnt& measured, const Pnt& target, double stationHint);
    bool FormatMeasuredStaOffset(const Pnt& observed, QString* station, QString* offset, QString* height,
                                 QString* error);
    // The note's 18 values for a stored point; false with the short note's
    // message in failure (empty when nothing is bound).
    bool GetRawNoteValues(const Pnt& stored, RawRefLineStake* values, QString* failure);
    QString FormatRawNote(const Pnt& stored);

private:
    struct Vertex
    {
        const Pnt* pnt = nullptr;
        double x = 0.0, y = 0.0; // where it was when stationed
        double station = 0.0;
        bool onAlignment = false;
    };
    // The line's vertices with their stations, worked out once per binding
    // (again when the line changed).
    const std::vector<Vertex>& vertices();
    QString length(double v) const;
    QString stationText(double internal) const;
    // The station magnitude in ten-thousandths, its sign and its remainder.
    bool stepBase(double* x, double* f, int* sign) const;

    CSurveyUtility* m_utility = nullptr;
    AlignmentQV* m_alignment = nullptr;
    FigInfo* m_refLine = nullptr;
    double m_maxStation = kFloatMax;
    double m_minStation = -kFloatMax;
    double m_station = 0.0;
    double m_interval = 10.0;
    double m_offset = 0.0;
    double m_offsetIncrement = 1.0;
    double m_verticalOffset = 0.0;
    int m_autoAdvance = 1;
    int m_stopAtBoundaries = 1;
    int m_direction = 0;
    std::vector<Vertex> m_vertices;
    bool m_verticesKnown = false;
};
