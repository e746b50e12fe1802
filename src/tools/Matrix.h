#pragma once

// Small dense matrices as arrays of row pointers, for the least-squares
// solvers. Sizes are passed with every call; a matrix made by dalloc2d
// starts zeroed and is released with dfree2d.

// nullptr for sizes below 1.
double** dalloc2d(int rows, int cols);
double* dalloc1d(int n);
void dfree2d(double** m, int rows);
void dfree1d(double* v);
void dclear2d(double** m, int rows, int cols);

// Inverts the n x n matrix in place. 0 on success; non-zero when the matrix
// is singular (or holds inf/NaN), and then it is left as it was.
int dinvert2d(double** m, int n);

// c = a b (mode 0), aT b (mode 1) or a bT (mode 2), with a of ar x ac and b
// of br x bc as stored. c must be sized for the product and must not be a
// or b. 0 on success; non-zero (c untouched) when the sizes do not fit or
// the mode is unknown.
int dmult2d(double** a, int ar, int ac, double** b, int br, int bc, double** c, int mode);
// out = a v, a of rows x cols, v of cols, out of rows (not v).
int dmult2d1d(double** a, int rows, int cols, const double* v, double* out);
