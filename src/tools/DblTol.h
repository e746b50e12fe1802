#pragma once

// Absolute-tolerance comparisons used program-wide. Every test is strict:
// a difference exactly equal to the tolerance is never "within".
int DblLessTol(const double* a, const double* b, double tol);
int DblGreaterTol(const double* a, const double* b, double tol);
int DblEqualTol(const double* a, const double* b, double tol);
int DblLessEqualTol(const double* a, const double* b, double tol);
int DblGreaterEqualTol(const double* a, const double* b, double tol);

// Value forms for callers that hold temporaries.
inline int DblLessTol(double a, double b, double tol) { return DblLessTol(&a, &b, tol); }
inline int DblGreaterTol(double a, double b, double tol) { return DblGreaterTol(&a, &b, tol); }
inline int DblEqualTol(double a, double b, double tol) { return DblEqualTol(&a, &b, tol); }
inline int DblLessEqualTol(double a, double b, double tol) { return DblLessEqualTol(&a, &b, tol); }
inline int DblGreaterEqualTol(double a, double b, double tol) { return DblGreaterEqualTol(&a, &b, tol); }
