#pragma once

// Magnetic declination from the International Geomagnetic Reference Field,
// 12th generation: main field for 2015.0 to degree 13, secular variation to
// degree 8, built in (no file is read).
//
// The coefficients were published for 2015.0 to 2020.0. Dates of the years
// 2010 to 2029 outside that span are still computed by extrapolating the
// secular variation linearly, as the model itself predicts, but the result is
// flagged StatusApproximate so that the caller can say the declination is
// approximate. Dates further away, and dates that cannot be read, give
// StatusOutsideModel and write nothing.
class GeomagneticModel
{
public:
    enum Status {
        StatusValid = 0,          // inside the published span
        StatusOutsideModel = 1,   // date unusable; outputs untouched
        StatusUndefined = 2,      // at a magnetic or geographic pole
        StatusApproximate = 3,    // extrapolated beyond the published span
    };

    struct Coefficient
    {
        int n;
        int m;
        double value;   // nT
        double rate;    // nT per year
    };
    static constexpr int kCoefficientCount = 195;
    static constexpr int kSecularCount = 80;   // degrees 1 to 8
    static constexpr int kMaxDegree = 13;

    GeomagneticModel();

    // Declination in degrees (east positive) and its annual change in
    // degrees per year at a WGS84 position (degrees, metres above the
    // ellipsoid). Returns the status.
    int GetDeclination(int year, int month, int day, double latitude, double longitude, double height,
                       double* declination, double* annualChange);

    int GetStatus() const { return m_Status; }
    int GetEpochYear() const { return m_EpochYear; }
    int GetEndYear() const { return m_EndYear; }
    const Coefficient& GetCoefficient(int i) const { return m_Coefficients[i]; }

    // Inner steps, public for the tests that pin them down.
    static double DecimalYear(int year, int month, int day);
    void ExtrapolateCoefficients(double date, double* set) const;
    // X north, Y east, Z down in nT at a geodetic position.
    static void ComputeFieldComponents(const double* set, double latitude, double longitude, double heightKm,
                                       double* x, double* y, double* z);

    // Years whose dates are computed at all (extrapolated outside the
    // published span).
    static constexpr int kFirstComputedYear = 2010;
    static constexpr int kEndComputedYear = 2030;

private:
    struct Field
    {
        double x = 0, y = 0, z = 0, d = 0, i = 0, h = 0, f = 0;
    };
    void LoadCoefficients();
    static void ComputeAngles(Field& f);
    void ComputeDeclination(int year, int month, int day, double latitude, double longitude, double height,
                            double* declination, double* annualChange);

    int m_Status = StatusValid;
    int m_EpochYear = 2015;
    int m_EndYear = 2020;
    const Coefficient* m_Coefficients = nullptr;
    double m_SetA[kCoefficientCount] = {};
    double m_SetB[kCoefficientCount] = {};
    Field m_A;
    Field m_B;
};
