#pragma once
// One coordinate system of the coordinate-system library, addressed by key
// name; while a user-defined system is edited it also owns editable copies of
// the system, datum and ellipsoid definitions.

#include "platform/csmap/CsMap.h"

#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

// Parameter ids of a definition (shared with the editor and the reports).
enum GeocsParamId {
    GEOCS_KEYNAME = 11,
    GEOCS_DESCRIPTION = 13,
    GEOCS_ORG_LNG = 20,
    GEOCS_ORG_LAT = 21,
    GEOCS_SCALE = 22,
    GEOCS_STD_PARALLEL1 = 23,
    GEOCS_STD_PARALLEL2 = 24,
    GEOCS_AZIMUTH = 25,
    GEOCS_PRM26 = 26,
    GEOCS_PRM27 = 27,
    GEOCS_PRM28 = 28,
    GEOCS_FALSE_EASTING = 29,
    GEOCS_FALSE_NORTHING = 30,
    GEOCS_MAX_LAT = 31,
    GEOCS_MAX_LNG = 32,
    GEOCS_MIN_LAT = 33,
    GEOCS_MIN_LNG = 34,
    GEOCS_MAX_X = 35,
    GEOCS_MAX_Y = 36,
    GEOCS_MIN_X = 37,
    GEOCS_MIN_Y = 38,
    GEOCS_ZONE = 39,
    GEOCS_DEFINITION = 53,
    GEOCS_HEMISPHERE = 54,
    GEOCS_DATUM = 101,
    GEOCS_DELTA_X = 106,
    GEOCS_DELTA_Y = 107,
    GEOCS_DELTA_Z = 108,
    GEOCS_ROT_X = 109,
    GEOCS_ROT_Y = 110,
    GEOCS_ROT_Z = 111,
    GEOCS_BWSCALE = 112,
    GEOCS_TECHNIQUE = 113,
    GEOCS_XTRA1 = 115,
    GEOCS_XTRA2 = 116,
    GEOCS_XTRA3 = 117,
    GEOCS_ELLIPSOID = 201,
    GEOCS_E_RAD = 204,
    GEOCS_P_RAD = 205,
    GEOCS_FLAT = 206,
    GEOCS_AXES_ORDER = 207,
};

// Value kinds of definition parameters (text forms in CGeocsField).
enum GeocsValueKind {
    GEOCS_KIND_ANGLE = 0,          // radians, shown as degrees-minutes-seconds
    GEOCS_KIND_LENGTH = 1,
    GEOCS_KIND_SCALE = 2,
    GEOCS_KIND_LONGITUDE_RAD = 3,  // radians, shown with an E/W prefix
    GEOCS_KIND_LATITUDE_RAD = 4,   // radians, shown with an N/S prefix
    GEOCS_KIND_INTEGER = 5,
    GEOCS_KIND_FLATTENING = 6,
    GEOCS_KIND_ARCSECONDS = 7,
    GEOCS_KIND_LATITUDE = 8,
    GEOCS_KIND_LONGITUDE = 9,
    GEOCS_KIND_AZIMUTH = 10,
};

class CGeoCoordSys
{
public:
    CGeoCoordSys();
    virtual ~CGeoCoordSys();
    virtual CGeoCoordSys *CreateNew();

    CGeoCoordSys(const CGeoCoordSys &) = delete;
    CGeoCoordSys &operator=(const CGeoCoordSys &) = delete;

    // A text of the coordinate-system texts, English when no module has it.
    static QString Text(int id);

    QString SetDictionaryFolder(const QString &folder);
    int SetKeyName(const QString &name);
    QString GetKeyName() const;

    int Exists();
    // Existence test of a key name without keeping an object.
    static int Exists(const QString &keyName);

    const CsCsprm *LocateParameters(const QString &name);
    QString GetDescription();
    int GetDescriptions(QString &system, QString &datum, QString &ellipsoid);
    QString GetDescriptionText();
    int GetProjectionCode();
    int GetDatumTechnique();
    int IsUserDefined();

    int InitUserDefinition(const QString &name, const QString &description, QString *errorText = nullptr,
                           int *errorCode = nullptr);
    int Update(QString *errorText = nullptr);
    int Delete(QString *errorText = nullptr);
    static int FlushSystemCache();

    int WriteDefinitions(QIODevice *file);
    int ReadDefinitions(QIODevice *file, int shortLayout);

    // Parameters by id.
    int GetProjectionParameters(CGeoCoordSys *source, int code, QList<int> &ids, QStringList &labels,
                                QList<double> &values, QList<int> &kinds);
    int GetDatumParameters(CGeoCoordSys *source, int technique, QList<int> &ids, QStringList &labels,
                           QList<double> &values, QList<int> &kinds);
    int GetEllipsoidParameters(CGeoCoordSys *source, QList<int> &ids, QStringList &labels, QList<double> &values,
                               QList<int> &kinds);
    int SetProjectionParameters(int code, const QList<int> &ids, const QList<double> &values);
    int SetDatumParameters(int technique, const QList<int> &ids, const QList<double> &values);
    int SetEllipsoidParameters(const QList<int> &ids, const QList<double> &values);
    int Check(QList<int> &ids, QStringList &messages);

    static int GetEditableProjections(QList<int> &codes, QStringList &names);
    static int GetEditableDatumTechniques(QList<int> &codes, QStringList &names);
    static int IsEditableProjection(int code);
    static int IsEditableDatumTechnique(int code);
    static int GetProjectionName(int code, QString &name);
    static int GetProjectionKey(int code, QString &key);
    static int GetDatumTechniqueName(int code, QString &name);

    // The held definitions (null when none is held).
    CsCsdef *GetSystemDefinition() { return m_system; }
    CsDtdef *GetDatumDefinition() { return m_datum; }
    CsEldef *GetEllipsoidDefinition() { return m_ellipsoid; }

    // Sizes of the definition block's records.
    static constexpr int kSystemRecordSize = 824;
    static constexpr int kDatumRecordSize = 412;
    static constexpr int kDatumShortRecordSize = 400;
    static constexpr int kEllipsoidRecordSize = 232;

private:
    void ensureFolder();
    void freeRecords();

    QString m_folder;
    QString m_keyName;
    CsCsdef *m_system = nullptr;
    CsDtdef *m_datum = nullptr;
    CsEldef *m_ellipsoid = nullptr;
};
