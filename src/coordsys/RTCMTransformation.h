#pragma once
// Protocol: RTCM 10403.3 (RTCM 3), the transformation messages 1021-1027
// that a correction service sends with its corrections: framing, decoding,
// and applying the datum shift, residual grids and projection they describe.
// One set per receiver driver.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/csmap/CsMap.h"

// A projection set up for one target ellipsoid, kept so that projecting
// allocates nothing while the ellipsoid stays the same.
struct RtcmPreparedProjection
{
    CsCsprm prm;
    double a = 0, e = 0;
    bool ready = false;
};

enum RtcmMessageBit {
    RtcmBit1021 = 1,
    RtcmBit1022 = 2,
    RtcmBit1023 = 4,
    RtcmBit1024 = 8,
    RtcmBit1025 = 16,
    RtcmBit1026 = 32,
    RtcmBit1027 = 64,
};

// Fields shared by the two datum-shift messages; 1022 adds the rotation origin.
struct RtcmDatumValues {
    QString sourceName, targetName;
    int systemId = 0;
    int utilized = 0;
    int plateNumber = 0;
    int computation = 0;
    int heightIndicator = 0;
    double validity[4] = {0, 0, 0, 0};   // origin lat, lon, extents; arc-seconds
    double dX = 0, dY = 0, dZ = 0;       // metres
    double R1 = 0, R2 = 0, R3 = 0;       // arc-seconds
    double dS = 0;                       // ppm
    double XP = 0, YP = 0, ZP = 0;       // rotation origin (1022 only), metres
    double as = 0, bs = 0, at = 0, bt = 0;
    int horizontalQuality = 0, verticalQuality = 0;
};

// The body of 1021 and 1022; they differ in the methods they accept.
class CRTCMDatumShift
{
public:
    virtual ~CRTCMDatumShift();
    void Clear();
    // Valid flag after the call; a valid message of the same system id is kept.
    int Set(const RtcmDatumValues& v);
    // Geographic shift, degrees and metres; reports the target axes and the
    // height indicator when valid.  1 when shifted.
    int Apply(double& latitude, double& longitude, double& height, double& at, double& bt, int& heightIndicator) const;

    int valid = 0;
    QString methodName;
    RtcmDatumValues values;
    CsDtShift* shift = nullptr;

protected:
    explicit CRTCMDatumShift(bool badekas) : m_Badekas(badekas) {}

private:
    bool m_Badekas;
};

class CRTCM1021 : public CRTCMDatumShift
{
public:
    CRTCM1021() : CRTCMDatumShift(false) {}
};

class CRTCM1022 : public CRTCMDatumShift
{
public:
    CRTCM1022() : CRTCMDatumShift(true) {}
};

class CRTCM1025
{
public:
    virtual ~CRTCM1025() = default;
    void Clear();
    int Set(int systemId, int type, double latitude, double longitude, double scale, double northing, double easting);
    int Project(double latitude, double longitude, double at, double et, double& northing, double& easting) const;

    int valid = 0;
    QString methodName;
    int systemId = 0, projectionType = 0;
    double latitude = 0, longitude = 0, scale = 0, falseNorthing = 0, falseEasting = 0;

private:
    mutable RtcmPreparedProjection m_Prepared;
};

class CRTCM1026
{
public:
    virtual ~CRTCM1026() = default;
    void Clear();
    int Set(int systemId, int type, double latitude, double longitude, double parallel1, double parallel2,
            double northing, double easting);
    int Project(double latitude, double longitude, double at, double et, double& northing, double& easting) const;

    int valid = 0;
    QString methodName;
    int systemId = 0, projectionType = 0;
    double latitude = 0, longitude = 0, parallel1 = 0, parallel2 = 0, northing = 0, easting = 0;

private:
    mutable RtcmPreparedProjection m_Prepared;
};

class CRTCM1027
{
public:
    virtual ~CRTCM1027() = default;
    void Clear();
    int Set(int systemId, int type, int rectification, double latitude, double longitude, double azimuth,
            double skewDifference, double scalePpm, double northing, double easting);
    int Project(double latitude, double longitude, double at, double et, double& northing, double& easting) const;

    int valid = 0;
    QString methodName;
    int systemId = 0, projectionType = 0, rectification = 0;
    double latitude = 0, longitude = 0, azimuth = 0, skewDifference = 0, scalePpm = 0, northing = 0, easting = 0;

private:
    mutable RtcmPreparedProjection m_Prepared;
};

// Geometry of a 4 x 4 residual grid around its centre: x east, y north.
class CRTCMInterpolation
{
public:
    virtual ~CRTCMInterpolation() = default;
    int FindCell(double x, double y) const;
    int GetCellBounds(int n, double& xw, double& xe, double& ys, double& yn) const;
    static double Quadratic(double t, double f0, double f1, double f2);
    int GetBilinearCorners(double x, double y, const std::vector<double>& values, double& xw, double& xe, double& ys,
                           double& yn, double& sw, double& se, double& nw, double& ne) const;
    int GetBiquadraticBlock(double x, double y, const std::vector<double>& values, double& p, double& q,
                            double block[9]) const;
    int Bilinear(double x, double y, const std::vector<double>& values, double& value) const;
    int Biquadratic(double x, double y, const std::vector<double>& values, double& value) const;
    int Bicubic(double x, double y, const std::vector<double>& values, double& value) const;
    // Method 0 bilinear, 1 biquadratic, 2 bicubic; other methods fail.
    int Interpolate(int method, double x, double y, const std::vector<double>& values, double& value) const;

    double x0 = 0, y0 = 0, dx = 0, dy = 0;
};

// 1023 (latitude/longitude, arc-seconds) and 1024 (northing/easting, metres).
class CRTCMGrid
{
public:
    virtual ~CRTCMGrid() = default;
    void Clear();
    int Set(int systemId, int horizontal, int vertical, double origin1, double origin2, double spacing1,
            double spacing2, double mean1, double mean2, double meanHeight, const std::vector<double>& first,
            const std::vector<double>& second, const std::vector<double>& heights, int hMethod, int vMethod,
            int hQuality, int vQuality, int julianDay);

    int valid = 0;
    int systemId = 0, horizontalShift = 0, verticalShift = 0;
    double origin1 = 0, origin2 = 0, spacing1 = 0, spacing2 = 0, mean1 = 0, mean2 = 0, meanHeight = 0;
    std::vector<double> first, second, heights;
    int horizontalMethod = 0, verticalMethod = 0, horizontalQuality = 0, verticalQuality = 0, julianDay = 0;
    CRTCMInterpolation geometry;

protected:
    // Residuals in the grid's own units at (x, y); outputs not computed keep
    // the caller's values.
    int ApplyAt(double x, double y, double& r1, double& r2, double& rh, bool& horizontalDone) const;
};

class CRTCM1023 : public CRTCMGrid
{
public:
    // Degrees in; residuals in degrees and metres.
    int Apply(double latitude, double longitude, double& dLat, double& dLon, double& dh) const;
};

class CRTCM1024 : public CRTCMGrid
{
public:
    int Apply(double northing, double easting, double& dN, double& dE, double& dh) const;
};

// RTCM 3 framing over a fixed buffer: frames whose CRC-24Q checks are handed
// on whole; anything else is skipped up to the next 0xD3.
class RtcmFrameBuffer
{
public:
    static constexpr int kSize = 4000;
    using FrameFn = void (*)(void* context, const unsigned char* frame, int bodyLength);

    // 0 when bytes were skipped, else 1.  Blocks over kSize are taken in
    // pieces, so nothing is lost to the oldest-bytes rule.
    int Input(const unsigned char* bytes, int length, FrameFn onFrame, void* context);
    int Count() const { return m_Count; }

private:
    int InputPiece(const unsigned char* bytes, int length, FrameFn onFrame, void* context);
    void Drop(int n);

    unsigned char m_Buffer[kSize] = {};
    int m_Count = 0;
};

class CRTCMTransformaitonMessages
{
public:
    CRTCMTransformaitonMessages();
    virtual ~CRTCMTransformaitonMessages();
    CRTCMTransformaitonMessages(const CRTCMTransformaitonMessages&) = delete;
    CRTCMTransformaitonMessages& operator=(const CRTCMTransformaitonMessages&) = delete;

    void Reset();

    // Frames from the stream; 0 when bytes were skipped (no frame start or a
    // failed parity), else the last decode's result, or 1 with no frame.
    int InputData(const unsigned char* bytes, int length);
    // One message body; bitPosition is the first bit after the message
    // number and blockBytes the size of the block.  Always 1; acceptance
    // shows in the received bits.
    int DecodeMessage(int number, std::uint64_t bitPosition, const unsigned char* block, std::size_t blockBytes);

    static std::int64_t ReadBits(const unsigned char* block, std::uint64_t position, int width, bool isSigned);
    static std::int64_t ReadField(const unsigned char* block, std::uint64_t& cursor, int width, bool isSigned);
    static QString ReadText(const unsigned char* block, std::uint64_t position, int n);
    static QString ReadTextField(const unsigned char* block, std::uint64_t& cursor, int n);
    static std::uint32_t Crc24q(const unsigned char* bytes, std::size_t length);

    int ApplyDatumShift(double& latitude, double& longitude, double& height);
    int ApplyProjection(double latitude, double longitude, double& northing, double& easting);
    static double GetEccentricity(double a, double b);
    int ApplyEllipsoidalResiduals(double& latitude, double& longitude);
    int ApplyPlaneResiduals(double& northing, double& easting);
    int GetEllipsoidalHeightResidual(double latitude, double longitude, double& residual);
    int GetPlaneHeightResidual(double northing, double easting, double& residual);

    bool IsMessageUtilized(int bits);
    QString GetTargetSystemText(QString& text);
    QString GetDatumShiftText(QString& text);
    QString GetHorizontalResidualText(QString& text);
    QString GetVerticalResidualText(QString& text);
    QString GetProjectionText(QString& text);

    int Received() const;
    int BufferedBytes() const;

    CRTCM1021 m1021;
    CRTCM1022 m1022;
    CRTCM1023 m1023;
    CRTCM1024 m1024;
    CRTCM1025 m1025;
    CRTCM1026 m1026;
    CRTCM1027 m1027;

private:
    void ResetLocked();
    void DecodeLocked(int number, std::uint64_t bitPosition, const unsigned char* block, std::size_t blockBytes);
    const CRTCMDatumShift* DatumInUse() const;
    QString ResidualText(bool vertical) const;

    // Decoding frees library handles, so it never overlaps applying.
    mutable std::mutex m_Lock;
    RtcmFrameBuffer m_Frames;
    int m_LastDecode = 1;
    int m_Received = 0;
};
