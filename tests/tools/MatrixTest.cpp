/*
 * Compares the matrix routines with small fixed results. The matrices are plain row pointers that
 * carry no size, so M keeps the sizes beside the pointer and frees it, and expectEq compares
 * element by element. The routines return 0 on success; on any other result the tests expect the
 * matrix they would have written to be unchanged.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "tools/Matrix.h"

namespace {

// A matrix from rows, freed with the fixture.
struct M
{
    // The column count comes from the first row, so the list needs at least one row and no row may
    // be longer than the first.
    M(std::initializer_list<std::initializer_list<double>> rows) : r(int(rows.size())), c(int(rows.begin()->size()))
    {
        m = dalloc2d(r, c);
        int i = 0;
        for (const auto& row : rows) {
            int j = 0;
            for (double v : row)
                m[i][j++] = v;
            ++i;
        }
    }
    M(int rows, int cols) : r(rows), c(cols), m(dalloc2d(rows, cols)) {}
    // A copy would free the same rows twice.
    M(const M&) = delete;
    ~M() { dfree2d(m, r); }
    int r, c;
    double** m;
};

void expectEq(const M& a, std::initializer_list<std::initializer_list<double>> want, double tol)
{
    int i = 0;
    for (const auto& row : want) {
        int j = 0;
        for (double v : row) {
            EXPECT_NEAR(a.m[i][j], v, tol) << i << "," << j;
            ++j;
        }
        ++i;
    }
}

} // namespace

TEST(Matrix, AllocatesZeroedAndClears)
{
    M a(2, 3);
    expectEq(a, {{0, 0, 0}, {0, 0, 0}}, 0);
    a.m[1][2] = 5;
    dclear2d(a.m, 2, 3);
    EXPECT_EQ(a.m[1][2], 0.0);
    EXPECT_EQ(dalloc2d(0, 3), nullptr);
    EXPECT_EQ(dalloc1d(0), nullptr);
    double* v = dalloc1d(3);
    EXPECT_EQ(v[2], 0.0);
    dfree1d(v);
}

TEST(Matrix, InvertsAndReportsSingular)
{
    // The determinant is 4*6 - 7*2 = 10, hence 6/10 = 0.6 in the first place.
    M a{{4, 7}, {2, 6}};
    ASSERT_EQ(dinvert2d(a.m, 2), 0);
    expectEq(a, {{0.6, -0.7}, {-0.2, 0.4}}, 1e-15);

    M b{{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}};
    ASSERT_EQ(dinvert2d(b.m, 3), 0);
    expectEq(b, {{0.75, 0.5, 0.25}, {0.5, 1.0, 0.5}, {0.25, 0.5, 0.75}}, 1e-15);

    struct Case { const char* name; M m; };
    Case singular[] = {
        {"rank one", M{{1, 2}, {2, 4}}},
        {"zero", M{{0, 0}, {0, 0}}},
        {"nearly singular", M{{1, 1}, {1, 1 + 1e-15}}},
    };
    for (Case& c : singular) {
        // The last case has a determinant of about 1e-15, not 0, so a test for exactly zero would
        // let it through.
        const double keep = c.m.m[0][1];
        EXPECT_NE(dinvert2d(c.m.m, 2), 0) << c.name;
        EXPECT_EQ(c.m.m[0][1], keep) << c.name << ": unchanged";
    }
}

TEST(Matrix, MultipliesInEveryMode)
{
    M a{{1, 2, 3}, {4, 5, 6}};    // 2 x 3
    M b{{7, 8}, {9, 10}, {11, 12}}; // 3 x 2
    M ab(2, 2);
    ASSERT_EQ(dmult2d(a.m, 2, 3, b.m, 3, 2, ab.m, 0), 0);
    expectEq(ab, {{58, 64}, {139, 154}}, 0);

    M ata(3, 3);
    // Mode 1 transposes the first factor: 1*1 + 4*4 = 17. Mode 2 below transposes the second: 1 +
    // 4 + 9 = 14.
    ASSERT_EQ(dmult2d(a.m, 2, 3, a.m, 2, 3, ata.m, 1), 0);
    expectEq(ata, {{17, 22, 27}, {22, 29, 36}, {27, 36, 45}}, 0);

    M aat(2, 2);
    ASSERT_EQ(dmult2d(a.m, 2, 3, a.m, 2, 3, aat.m, 2), 0);
    expectEq(aat, {{14, 32}, {32, 77}}, 0);

    // Filled with -1 so that even a clearing to zero before the refusal would show.
    M untouched{{-1, -1}, {-1, -1}};
    EXPECT_NE(dmult2d(a.m, 2, 3, a.m, 2, 3, untouched.m, 0), 0) << "3 columns against 2 rows";
    EXPECT_NE(dmult2d(a.m, 2, 3, b.m, 3, 2, untouched.m, 3), 0) << "unknown mode";
    expectEq(untouched, {{-1, -1}, {-1, -1}}, 0);

    const double v[3] = {1, 0, -1};
    double out[2] = {0, 0};
    ASSERT_EQ(dmult2d1d(a.m, 2, 3, v, out), 0);
    EXPECT_EQ(out[0], -2.0);
    EXPECT_EQ(out[1], -2.0);
}
