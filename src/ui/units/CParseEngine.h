#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "tools/QvConst.h"

class CgPoint;
class CParseEngine;
class CSurveyUtility;
class IPointFinder;

// One word of a typed entry.
class CParseWord
{
public:
    enum Kind {
        Unclassified = 0,
        Unrecognized = 1,
        PointPair = 2, // ".."
        Plus = 4,
        Minus = 5,
        Times = 6,
        Divide = 7,
        Point = 8,
        Angle = 9,
        QuadrantBearing = 10,
        Distance = 11,
        Station = 12,
    };

    CParseWord() = default;
    CParseWord(const QString& t, int k) : text(t), kind(k) {}
    virtual ~CParseWord() = default;
    CParseWord(const CParseWord&) = default;
    CParseWord& operator=(const CParseWord&) = default;

    bool operator==(const CParseWord& o) const
    {
        return text == o.text && kind == o.kind && point == o.point && value == o.value;
    }
    bool IsOperator() const { return kind >= Plus && kind <= Divide; }
    bool IsValue() const { return kind >= Angle && kind <= Station; }

    // Left op right, in the written order; no test of the operands.
    static double ApplyOperator(double left, int op, double right);

    QString text;
    int kind = Unclassified;
    CgPoint* point = nullptr;
    double value = NOVALUE;
};

// One reading of an entry: an ordered list of words.
class CParseChain
{
public:
    virtual ~CParseChain() = default;

    bool IsComplete() const;
    // True when the chain holds a point separator, split or not yet split.
    bool HoldsPointPair() const;
    // The pattern the words fit, as a string of P, V, O and D (the
    // separator), or empty when they fit none.
    QString Pattern() const;
    // Evaluates a complete chain that fits a pattern: type 0 and 1 as a
    // direction, 2 and 3 as a distance. False when it cannot be evaluated.
    bool Evaluate(const CParseEngine& engine, int type, double* result) const;

    std::vector<CParseWord> words;
};

// The parser of typed distances and directions. It tries every reading of
// the text, keeps those that fit one of the patterns, and evaluates the
// first that fits.
class CParseEngine
{
public:
    enum Type { DirectionType = 0, BearingType = 1, DistanceType = 2, StationType = 3 };

    explicit CParseEngine(const CSurveyUtility& units);
    virtual ~CParseEngine();

    bool EvaluateDistance(const QString& text, int inUnit, int outUnit, double* result,
                          QString* errorText, int allowPointToPoint, int allowOperators);
    bool EvaluateDirection(const QString& text, int inUnit, int outUnit, double* result,
                           QString* errorText, int allowPointToPoint, int allowOperators,
                           int noQuadrantDigit);
    bool Parse(const QString& text, int type, double* result, QString* errorText,
               int allowPointToPoint, int allowOperators);

    // A plain number text (optional minus sign, digits, at most one point)
    // as a value of the angle unit, packed minutes and seconds read into
    // degrees, as a typed direction reads it; false where only the full parse
    // can tell.
    static bool ReadPlainAngle(const char* text, int length, int unit, double& value);

    // Value readers, each giving the value in the output unit.
    bool ParseAngleText(const QString& text, double* value) const;
    bool ParseDistanceText(const QString& text, double* value) const;
    bool ClassifyBearing(const QString& text, int* kind, double* value) const;
    bool ClassifyStation(const QString& text, double* value) const;

    void Clear() { m_chains.clear(); }
    size_t ChainCount() const { return m_chains.size(); }

    // Units of the engine (set by the Evaluate operations; tests may set them).
    void SetUnits(int inLen, int outLen, int inAng, int outAng, bool operators)
    {
        m_inLen = inLen;
        m_outLen = outLen;
        m_inAng = inAng;
        m_outAng = outAng;
        m_operators = operators;
    }

private:
    // Reads a plain number (optional minus sign, digits, at most one point)
    // without building readings; false leaves the entry to the full parse.
    bool quickNumber(const QString& text, int type, double* result) const;
    friend class CParseChain;
    // The readings of one word, in order: the value reading, then the point.
    std::vector<CParseWord> ClassifyWord(const CParseWord& word, int type, bool pointsAllowed) const;
    std::vector<std::vector<CParseWord>> split(const CParseWord& word, bool pointPairs,
                                               bool operators) const;
    void replace(size_t chain, size_t word, const std::vector<std::vector<CParseWord>>& alts);
    bool pointTerm(const CgPoint* a, const CgPoint* b, bool distance, double* out) const;
    bool threePointTerm(const CgPoint* a, const CgPoint* b, const CgPoint* c, bool distance,
                        double* out) const;

    const CSurveyUtility& m_units;
    IPointFinder* m_points = nullptr;
    std::vector<std::unique_ptr<CParseChain>> m_chains;
    int m_inLen = 0, m_outLen = 0, m_inAng = 0, m_outAng = 6;
    bool m_operators = false;
};
