#pragma once

class CSurveyUtilityBase;

// Element geometry is always computed unscaled: while alive, the job's scale
// factor is 1; the previous factor is put back when it goes.
class ElementScaleGuard
{
public:
    ElementScaleGuard();
    ~ElementScaleGuard();
    ElementScaleGuard(const ElementScaleGuard&) = delete;
    ElementScaleGuard& operator=(const ElementScaleGuard&) = delete;

private:
    CSurveyUtilityBase* m_utility = nullptr;
    double m_previous = 1.0;
};
