#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "tools/Pnt.h"

class CgPoint;
class CTransform;
class CWnd;
class G2;

// What the base set-up and seed dialogs ask of the program beyond the
// manager and the GNSS store host. The application fills it; an empty
// member gives the fall-back noted beside it.
struct G2ReferenceHost
{
    // The map's point selection: on with a prompt, the callback taking the
    // chosen point (null: none chosen); and off again. Empty: the callback
    // is called at once with null.
    std::function<void(const QString& prompt, std::function<void(const Pnt* point)> done)> enterSelectPoint;
    std::function<void()> leaveSelectPoint;
    // The job's point chooser, run modally; null when none was chosen.
    std::function<CgPoint*()> runPointPicker;
    // The store screen on the point (mode flags, title); 1 on OK. Empty: 0.
    std::function<int(Pnt& point, int flags, const QString& title)> editPoint;
    // The profile's antenna page, run modally. Empty: not shown.
    std::function<void()> antennaPage;
    // The job's local transformation; null: none.
    std::function<CTransform*()> transform;
};
G2ReferenceHost& g2ReferenceHost();

// The pieces the three dialogs share: entry and display of positions in the
// job's units, and the base set-up that both base dialogs end with.
class CSurveyUtilityBase;

namespace g2ref {

// The job's unit service; null without one (plain numbers then).
CSurveyUtilityBase* Units();
// Latitude, longitude (decimal degrees) and a length from metres as shown.
QString LatText(double degrees);
QString LonText(double degrees);
QString LengthText(double metres);
// Typed values: a latitude or longitude into decimal degrees, a length in
// the job's unit into metres; *ok false when the text was refused.
double ParseLat(const QString& text, bool* ok);
double ParseLon(const QString& text, bool* ok);
double ParseLength(const QString& text, bool* ok);
double MetresToJob(double metres);
double JobToMetres(double value);
// Fills %1, %2... of a loaded text; the text is never a printf format.
QString Filled(int textId, const QStringList& values);

// Stores the base as a job point when the user says yes to askText: the
// store screen (titleText) on the record, then the stored point, found by
// the record's new name, gets the position. 1 when stored; a stored point
// that cannot be found again is reported and counts as not stored.
int StoreBasePoint(Pnt& record, double latitude, double longitude, double height, int askText, int titleText,
                   const QString& caption, CWnd* parent);
// The antenna page, then the profile validated and Settings.xml saved.
void ConfirmAntenna(G2& manager);
// The base set-up records in the job's raw file (with the point when it
// has a name).
void WriteBaseSetup(G2& manager, const Pnt* point, double latitude, double longitude, double height);
// The driver knows its reference position; the correction-link page opens.
void StartBaseLink(G2& manager);
// The working profile's reference position, then Settings.xml saved.
void SetReferencePosition(G2& manager, double latitude, double longitude, double height, bool save);

} // namespace g2ref

class CXGDialog;

namespace g2ref {

// Places rows of controls under the dialog's header: each row a label (may
// be null) in the left part, then its other controls sharing the rest.
void PlaceRows(CXGDialog& dialog, const std::vector<std::vector<CWnd*>>& rows);

// A value as the C library's "%.<decimals>f" gives it; Qt's own formatting
// rounds exact halves the other way.
QString FixedText(double value, int decimals);

} // namespace g2ref
