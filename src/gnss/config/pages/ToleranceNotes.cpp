// The selected tolerance mode's values as two raw-file notes, written again
// only when they change.
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structElectronicBubbleG2.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/core/G2.h"
#include "job/TDSRaw.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

// Builds both texts from the selected mode of the working profile. Each starts as "Not Active" and
// is replaced only if its part of the mode is on, so the caller gets two usable notes even when
// the selection is out of range.
void CGPSConfig::GetToleranceNotes(CTDSRaw& raw, QString& realTime, QString& postProcess)
{
    realTime = QStringLiteral("GNSS Profile Tolerance RT: Not Active");
    postProcess = QStringLiteral("GNSS Profile Tolerance PP: Not Active");
    const structProfileG2& p = WorkingProfile;
    // A damaged selection reads no mode at all.
    if (p.Selected_Tolerance < 0 || p.Selected_Tolerance > 2)
        return;
    const structToleranceG2& m = p.Tolerance[p.Selected_Tolerance];
    if (m.RealTime == 1) {
        // Lengths follow the raw file's units object; without one they are metres with three
        // decimals.
        CSurveyUtility* units = raw.Utility();
        auto length = [units](double metres) {
            return units ? units->FormatLength(metres, 0, UL_Metre, UL_Job, -1) : QString::asprintf("%.3f", metres);
        };
        const QString solution =
            m_Manager ? m_Manager->GetSolutionTypeText(m.Solution, 0) : QString::number(m.Solution);
        // An ID of -1 accepts any reference; others are padded to four digits, 7 becoming "0007".
        const QString ref = p.Reference.ID == -1 ? QStringLiteral("Any") : QString::asprintf("%04d", p.Reference.ID);
        // Stays empty while the bubble is disabled, so the note then ends after StdDevV.
        QString tilt;
        const structElectronicBubbleG2& b = p.ElectronicBubble;
        if (b.Enable == 1)
            tilt = QStringLiteral(",Tilt=")
                   + (b.TiltReject == 1 ? QString::asprintf("%.2f", b.TiltRejectValue) : QStringLiteral("Off"));
        // One pass of substitution: a text that holds "%n" stays as it is.
        realTime = QStringLiteral("GNSS Profile Tolerance RT: Obs=%1,Solution=%2,Elev=%3,PDOP=%4,SVs=%5,RefID=%6,"
                                  "StdDevH=%7,StdDevV=%8%9")
                       .arg(QString::number(m.Observations), solution, QString::number(m.SVElevation),
                            QString::asprintf("%.1f", m.PDOP), QString::number(m.SVComputed), ref,
                            length(m.StdDevHorz), length(m.StdDevVert), tilt);
    }
    if (m.PostProcess == 1) {
        static const char* const usages[3] = {"Always", "Auto Start", "Manual Start"};
        // A usage outside 0-2 leaves the field blank instead of reading past the table.
        const QString usage = m.PPUsage >= 0 && m.PPUsage <= 2 ? QLatin1String(usages[m.PPUsage]) : QString();
        // Each time is labelled by its upper bound: the value for 4 satellites appears as
        // TimeLessThan5SV.
        postProcess = QStringLiteral("GNSS Profile Tolerance PP: Usage=%1,TimeLessThan5SV=%2,TimeLessThan6SV=%3,"
                                     "TimeLessThan7SV=%4,TimeLessThan8SV=%5,Time8OrMoreSV=%6")
                          .arg(usage)
                          .arg(m.PPTime4SV)
                          .arg(m.PPTime5SV)
                          .arg(m.PPTime6SV)
                          .arg(m.PPTime7SV)
                          .arg(m.PPTime8SV);
    }
}

// Returns 1 when both notes were written, 0 when nothing changed or a write failed.
int CGPSConfig::LogToleranceNotes(CTDSRaw& raw)
{
    QString realTime, postProcess;
    GetToleranceNotes(raw, realTime, postProcess);
    // The texts are compared, not the values: PDOP 3.04 and 3.01 both read "3.0" and cause no new
    // note. If either text differs, both are written.
    if (realTime == m_LastRealTimeNote && postProcess == m_LastPostProcessNote)
        return 0;
    // Only notes that reached the file count as written: a failed write is
    // tried again with the next point.
    if (raw.WriteNote(realTime) != 1 || raw.WriteNote(postProcess) != 1)
        return 0;
    // Remembered together, so if the second write fails, the first note is written again next
    // time.
    m_LastRealTimeNote = realTime;
    m_LastPostProcessNote = postProcess;
    return 1;
}
