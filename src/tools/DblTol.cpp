/*
 * Compares doubles by testing the difference a - b against tol. A NaN operand makes each test
 * return 0.
 */
#include "tools/DblTol.h"

int DblLessTol(const double* a, const double* b, double tol)
{
    const double d = *a - *b;
    return d < -tol ? 1 : 0;
}

int DblGreaterTol(const double* a, const double* b, double tol)
{
    const double d = *a - *b;
    return d > tol ? 1 : 0;
}

int DblEqualTol(const double* a, const double* b, double tol)
{
    const double d = *a - *b;
    // With tol zero even identical values fail, because 0 < 0 is false; callers need a positive
    // tolerance.
    const double negTol = -tol;
    return (d < tol && d > negTol) ? 1 : 0;
}

int DblLessEqualTol(const double* a, const double* b, double tol)
{
    const double d = *a - *b;
    return d < tol ? 1 : 0;
}

int DblGreaterEqualTol(const double* a, const double* b, double tol)
{
    const double d = *a - *b;
    return d > -tol ? 1 : 0;
}
