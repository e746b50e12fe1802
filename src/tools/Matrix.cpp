/*
 * Allocates, clears, inverts and multiplies dense matrices whose rows are separate heap blocks.
 * The pointers carry no sizes, so the caller must keep the sizes it passes in step with the
 * allocation. The arithmetic routines return 0 on success and 1 on refusal, and they finish
 * checking their arguments before the first write to the result.
 */
#include "tools/Matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

double** dalloc2d(int rows, int cols)
{
    if (rows < 1 || cols < 1)
        return nullptr;
    // Rows are not contiguous, so running past the end of one row does not reach the next.
    double** m = new double*[rows];
    for (int i = 0; i < rows; ++i)
        m[i] = new double[cols]();
    return m;
}

double* dalloc1d(int n)
{
    if (n < 1)
        return nullptr;
    return new double[n]();
}

// rows must be the count given to dalloc2d: a smaller one leaks rows, a larger one reads past the
// pointer table.
void dfree2d(double** m, int rows)
{
    if (!m)
        return;
    for (int i = 0; i < rows; ++i)
        delete[] m[i];
    delete[] m;
}

void dfree1d(double* v) { delete[] v; }

void dclear2d(double** m, int rows, int cols)
{
    if (!m)
        return;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            m[i][j] = 0.0;
}

int dinvert2d(double** m, int n)
{
    if (!m || n < 1)
        return 1;
    // Gauss-Jordan with partial pivoting on a copy, so a singular matrix
    // leaves the caller's values alone.
    std::vector<double> a(std::size_t(n) * n), inv(std::size_t(n) * n, 0.0);
    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double v = m[i][j];
            if (!std::isfinite(v))
                return 1;
            a[i * n + j] = v;
            largest = std::max(largest, std::fabs(v));
        }
        inv[i * n + i] = 1.0;
    }
    if (largest == 0.0)
        return 1;
    // Pivots are judged relative to the largest entry, so scaling the whole matrix does not change
    // the verdict. With n = 3 and a largest entry of 200 the limit is 6e-11.
    const double tiny = largest * 1e-13 * n;
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col]))
                pivot = r;
        // Only a and inv have changed so far, so returning here leaves m intact.
        if (std::fabs(a[pivot * n + col]) <= tiny)
            return 1;
        // Every row operation is applied to both a and inv; once a has become the identity, inv
        // holds the inverse.
        if (pivot != col) {
            for (int j = 0; j < n; ++j) {
                std::swap(a[pivot * n + j], a[col * n + j]);
                std::swap(inv[pivot * n + j], inv[col * n + j]);
            }
        }
        // Copied first, because the loop sets this very element to 1 when j reaches col. The
        // factor f below is copied for the same reason.
        const double p = a[col * n + col];
        for (int j = 0; j < n; ++j) {
            a[col * n + j] /= p;
            inv[col * n + j] /= p;
        }
        for (int r = 0; r < n; ++r) {
            if (r == col)
                continue;
            const double f = a[r * n + col];
            if (f == 0.0)
                continue;
            for (int j = 0; j < n; ++j) {
                a[r * n + j] -= f * a[col * n + j];
                inv[r * n + j] -= f * inv[col * n + j];
            }
        }
    }
    // Finite input can still overflow during elimination, so the result is checked before it is
    // written back.
    for (double v : inv)
        if (!std::isfinite(v))
            return 1;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[i][j] = inv[i * n + j];
    return 0;
}

int dmult2d(double** a, int ar, int ac, double** b, int br, int bc, double** c, int mode)
{
    if (!a || !b || !c || ar < 1 || ac < 1 || br < 1 || bc < 1)
        return 1;
    // Shapes of the operands as used.
    int m, k, k2, n;
    switch (mode) {
    case 0: m = ar; k = ac; k2 = br; n = bc; break;
    case 1: m = ac; k = ar; k2 = br; n = bc; break;
    case 2: m = ar; k = ac; k2 = bc; n = br; break;
    default: return 1;
    }
    // The inner dimensions must agree. In mode 1, a of 5 x 3 and b of 5 x 2 give k = k2 = 5 and a
    // 3 x 2 result.
    if (k != k2)
        return 1;
    auto A = [&](int i, int l) { return mode == 1 ? a[l][i] : a[i][l]; };
    auto B = [&](int l, int j) { return mode == 2 ? b[j][l] : b[l][j]; };
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int l = 0; l < k; ++l)
                s += A(i, l) * B(l, j);
            c[i][j] = s;
        }
    }
    return 0;
}

int dmult2d1d(double** a, int rows, int cols, const double* v, double* out)
{
    if (!a || !v || !out || rows < 1 || cols < 1)
        return 1;
    for (int i = 0; i < rows; ++i) {
        double s = 0.0;
        for (int j = 0; j < cols; ++j)
            s += a[i][j] * v[j];
        out[i] = s;
    }
    return 0;
}
