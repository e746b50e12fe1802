/*
 * Converts base positions between text and numbers and carries out the steps that end a base
 * set-up: storing the point, confirming the antenna, writing the raw record, setting the reference
 * position and opening the link. Positions are held in decimal degrees and metres, and conversion
 * happens where text or the raw file is involved. The functions reach the program through host
 * structures whose members may be empty, so each member is tested before it is called. The set-up
 * steps don't call one another; their sequence is up to the caller.
 */
#include "gnss/dialogs/GnssReferenceHost.h"

#include <QLabel>
#include <QStringList>
#include <algorithm>
#include <cstdio>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/store/G2PointStore.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/XGDialog.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"
#include "ui/units/CSurveyUtility.h"

G2ReferenceHost& g2ReferenceHost()
{
    // Built on first use and then shared, so what is assigned through the returned reference is
    // what later calls see.
    static G2ReferenceHost host;
    return host;
}

namespace g2ref {

namespace {

constexpr int TextStoredPointMissing = 92100;

// Without a unit service the text is read as a plain number and both units are ignored: "12.5"
// gives 12.5 for a latitude and a length alike. A refused text returns 0.0, which is also a valid
// entry, so only ok tells the two apart. ok may be null.
double Recall(const QString& text, bool direction, int inUnit, int outUnit, bool* ok)
{
    bool parsed = false;
    double value = 0;
    if (CSurveyUtilityBase* units = Units()) {
        // The unit service reports a refused entry itself.
        value = direction ? units->RecallDirection(text, inUnit, outUnit, 1, nullptr, 0, 0, 0, &parsed)
                          : units->RecallDistance(text, inUnit, outUnit, 1, nullptr, 0, 0, &parsed);
    } else {
        value = text.trimmed().toDouble(&parsed);
    }
    if (ok)
        *ok = parsed;
    return parsed ? value : 0.0;
}

QString Angle(double degrees, int unit)
{
    if (CSurveyUtilityBase* units = Units())
        return units->FormatAngle(degrees, 0, UA_DecDeg, unit, -1);
    // Nine decimals of a degree are about 0.1 mm on the ground, so hardly anything is lost in the
    // plain form.
    return QString::number(degrees, 'f', 9);
}

} // namespace

CSurveyUtilityBase* Units()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? app->UtilBase() : nullptr;
}

QString LatText(double degrees)
{
    return Angle(degrees, UA_DmsPrefix1);
}

QString LonText(double degrees)
{
    return Angle(degrees, UA_DmsPrefix2);
}

QString LengthText(double metres)
{
    if (CSurveyUtilityBase* units = Units())
        return units->FormatLength(metres, 0, UL_Metre, UL_Job, -1);
    return QString::number(metres, 'f', 3);
}

double ParseLat(const QString& text, bool* ok)
{
    // The same unit LatText writes with, so display and entry agree on the form; the longitude
    // pair shares UA_DmsPrefix2 in the same way.
    return Recall(text, true, UA_DmsPrefix1, UA_DecDeg, ok);
}

double ParseLon(const QString& text, bool* ok)
{
    return Recall(text, true, UA_DmsPrefix2, UA_DecDeg, ok);
}

double ParseLength(const QString& text, bool* ok)
{
    return Recall(text, false, UL_Job, UL_Metre, ok);
}

double MetresToJob(double metres)
{
    // Units returns the base type, while the conversion is called through the derived class. With
    // no service, or one of another class, the cast gives null and the value passes through
    // unchanged.
    if (auto* util = dynamic_cast<CSurveyUtility*>(Units()))
        return util->ConvertDistance(metres, UL_Metre, UL_Job);
    return metres;
}

double JobToMetres(double value)
{
    if (auto* util = dynamic_cast<CSurveyUtility*>(Units()))
        return util->ConvertDistance(value, UL_Job, UL_Metre);
    return value;
}

QString Filled(int textId, const QStringList& values)
{
    QString text = CLoadStr(textId);
    // QString::arg replaces the lowest-numbered marker left, so the values must come in marker
    // order: "%1 of %2" with "3" and "7" becomes "3 of 7".
    for (const QString& v : values)
        text = text.arg(v);
    return text;
}

// Passes three gates in turn: the question, the point editor and the lookup in the store. The
// position is written to the stored point alone; record keeps what the editor left in it.
int StoreBasePoint(Pnt& record, double latitude, double longitude, double height, int askText, int titleText,
                   const QString& caption, CWnd* parent)
{
    CPrompt ask(caption, parent, 4);
    if (ask.AskYesNo(CLoadStr(askText), 1) != 1)
        return 0;
    const auto& edit = g2ReferenceHost().editPoint;
    if (!edit || edit(record, 1, CLoadStr(titleText)) != 1)
        return 0;
    const auto& store = g2StoreHost().pointStore;
    CSvPnts* points = store ? store() : nullptr;
    // The name is read after the editor has run, since the user may have changed it there. Having
    // no point store ends in the same notice as an unknown name.
    CgPoint* stored = points ? points->FindPoint(record.GetIdTxt()) : nullptr;
    if (!stored) {
        CPrompt notice(caption, parent, 4);
        notice.ShowNotice(Filled(TextStoredPointMissing, {record.GetIdTxt()}), QString(), QString(), XGDlg::ImageOk,
                          XGDlg::ImageOkDisabled);
        return 0;
    }
    stored->SetGeodetic(latitude, longitude, height, 0, 0, 0);
    return 1;
}

namespace {

void SaveSettings()
{
    CQVBaseApp* app = DlgBaseApp();
    if (CSettingsXML* settings = app ? app->GetSettingsXml() : nullptr)
        settings->Save();
}

} // namespace

// The page comes first so that validation sees what the user entered, and saving comes last so
// that it follows any change validation makes. Without a page, the other two steps still run.
void ConfirmAntenna(G2& manager)
{
    if (const auto& page = g2ReferenceHost().antennaPage)
        page();
    manager.GetConfig().ValidateProfile();
    SaveSettings();
}

void WriteBaseSetup(G2& manager, const Pnt* point, double latitude, double longitude, double height)
{
    const auto& rawFile = g2StoreHost().rawFile;
    CTDSRaw* raw = rawFile ? rawFile() : nullptr;
    if (!raw)
        return;
    CGPSConfig& config = manager.GetConfig();
    Pnt copy;
    // A point without a name is passed on as null, just like no point at all. A named one goes in
    // as a local copy, because the caller's point is const.
    const bool named = point && !point->GetIdTxt().isEmpty();
    if (named)
        copy = *point;
    // Both antenna heights are fetched in the job's unit, and the height is converted from metres
    // to match; latitude and longitude go in as given.
    raw->WriteBaseSetup(named ? &copy : nullptr, G2AntennaHeightInJobUnit(config, 1),
                        G2AntennaHeightInJobUnit(config, 0), G2CurrentRawAntenna(config), latitude, longitude,
                        MetresToJob(height));
}

void StartBaseLink(G2& manager)
{
    // The flag is set before the link page opens, so anything run from the page already finds it
    // set. Without a driver the page still opens.
    if (G2Base* driver = manager.GetDriver())
        driver->m_ReferencePositionSet = 1;
    if (const auto& link = managerServices().editCorrectionLink)
        link();
}

void SetReferencePosition(G2& manager, double latitude, double longitude, double height, bool save)
{
    // The working profile changes in memory at once; with save false, no settings save follows.
    structReferenceG2& r = manager.GetConfig().WorkingProfile.Reference;
    r.Latitude = latitude;
    r.Longitude = longitude;
    r.Height = height;
    if (save)
        SaveSettings();
}

} // namespace g2ref

namespace g2ref {

void PlaceRows(CXGDialog& dialog, const std::vector<std::vector<CWnd*>>& rows)
{
    const CRect client = dialog.GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(3);
    const int left = client.left + DlgScaleX(8);
    const int right = client.right - DlgScaleX(8);
    const int top = client.top + dialog.GetHeaderHeight() + vgap * 2;
    const int bottom = client.bottom - dialog.GetButtonBarHeight() - vgap;
    const int count = int(rows.size());
    // Leaves before the division by count below.
    if (count == 0)
        return;
    // The height is each row's share of the space less the gap, held between 12 and 18 scaled
    // units. At scale 1 with 200 free, 8 rows give 200 / 8 - 3 = 22, cut to 18; 16 rows give 12 -
    // 3 = 9, raised to 12. The lower limit is applied last and takes precedence over the share.
    const int line = std::max(DlgScaleY(12), std::min(DlgScaleY(18), (bottom - top) / count - vgap));
    const int labelW = (right - left) * 2 / 5;
    int y = top;
    for (const std::vector<CWnd*>& row : rows) {
        // An empty row takes no height, but a row holding just a null label still moves y on and
        // so makes a blank line.
        if (row.empty())
            continue;
        int x = left;
        if (row[0]) {
            if (auto* text = qobject_cast<QLabel*>(row[0]->GetWidget()))
                text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            row[0]->MoveWindow(left, y, labelW - gap, line);
        }
        x = left + labelW;
        const int fields = int(row.size()) - 1;
        if (fields > 0) {
            // There is one gap fewer than there are fields: 310 wide with gap 5 and three fields
            // gives (310 - 10) / 3 = 100 each. A null field leaves its slot blank, because x still
            // moves on.
            const int w = (right - x - gap * (fields - 1)) / fields;
            for (int i = 1; i < int(row.size()); ++i) {
                // A combo is given six line heights, yet y moves on by one line, so the extra
                // height does not push the next rows down.
                if (auto* combo = dynamic_cast<CComboEx*>(row[i]))
                    combo->PlaceWindow(x, y, w, line * 6);
                else if (row[i])
                    row[i]->MoveWindow(x, y, w, line);
                x += w + gap;
            }
        }
        y += line + vgap;
    }
}

QString FixedText(double value, int decimals)
{
    // Room for the largest double in fixed form: a sign, 309 digits, the point and up to 88
    // decimals. Anything longer is cut by snprintf and does not overrun the array.
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return QString::fromLatin1(text);
}

} // namespace g2ref
