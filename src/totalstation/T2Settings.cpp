// The instrument's own settings, its information texts and the optional
// features of one robotic model.
#include "totalstation/T2.h"

#include <QMutexLocker>

#include <chrono>
#include <thread>

#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"

namespace {

// The models whose settings travel as lines beginning with a slash and D; the reading and the
// writing below both branch on it.
bool isSlashDSettingsModel(std::uint32_t code)
{
    switch (code) {
    case 0x100004: case 0x100008: case 0x4000001: case 0x4000008: case 0x40000002: case 0x80010002: case 0x80020002:
        return true;
    default:
        return false;
    }
}

constexpr std::uint32_t kPathCommandModel = 0x10000004;

// The values are passed on as C varargs, so each type must match its format: double for %f, int
// for %d.
QByteArray line(const char* format, auto... values)
{
    return QString::asprintf(format, values...).toLatin1();
}

} // namespace

void T2::pause(int ms)
{
    // An installed function replaces the sleep completely; without one the calling thread blocks
    // for the whole time.
    if (m_pauseFn) {
        m_pauseFn(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int T2::sendSettingsLine(const QByteArray& text)
{
    return SendAndWait(text.constData(), int(text.size()), m_model.CommandSeparator);
}

// Sends the model's queries and returns the settings record afterwards. The results of the sends
// are not looked at and nothing is cleared beforehand, so a query without an answer does not blank
// its value. Other models are sent nothing and get the record as it stands.
T2InstrumentSettings T2::ReadInstrumentSettings()
{
    const std::uint32_t code = m_model.ModelCode;
    if (isSlashDSettingsModel(code)) {
        for (const char* q : {"De\r\n", "/Dm 0\r\n", "/Dm 1\r\n", "/Dm 3\r\n", "/Dm 4\r\n", "/Dp 3\r\n", "/Dp 4\r\n",
                              "/Dp 6\r\n"})
            sendSettingsLine(q);
    } else if (code == kPathCommandModel) {
        for (const char* q : {"get/ppm\r\n", "get/refraction_coeff\r\n", "get/temp_pressure\r\n", "get/compensator\r\n",
                              "get/hz_correction\r\n", "get/display_illumination\r\n"})
            sendSettingsLine(q);
    }
    return GetInstrumentSettings();
}

// Sends one line for each setting that differs from the record and returns 1 when no sent line
// stayed unanswered, which includes the case that nothing had changed. A model of neither group
// gets no lines, and its record simply takes the new values.
int T2::WriteInstrumentSettings(const T2InstrumentSettings& settings)
{
    const T2InstrumentSettings stored = GetInstrumentSettings();
    // The record takes the new values, except those of lines the instrument
    // left unanswered: as only differences are sent, a value recorded without
    // reaching the instrument would never be sent again.
    T2InstrumentSettings kept = settings;
    int allAnswered = 1;
    // One silent line does not end the work: the remaining ones are still tried, and only the
    // result drops to 0.
    const auto send = [&](bool changed, const QByteArray& text, auto onAnswer, auto onSilence) {
        if (!changed)
            return;
        if (sendSettingsLine(text)) {
            onAnswer();
        } else {
            onSilence();
            allAnswered = 0;
        }
    };
    const auto nothing = [] {};
    const std::uint32_t code = m_model.ModelCode;
    const T2InstrumentSettings& s = settings;
    if (isSlashDSettingsModel(code)) {
        // Temperature and pressure share a line, so a change in one sends both and silence takes
        // both back. From 20 and 1013 to 25 and 1013 the line ends in 25,1013; without an answer
        // the record stays at 20 and 1013.
        send(s.Temperature != stored.Temperature || s.Pressure != stored.Pressure,
             line("/De 0.000,0.000,%.0f,%.0f\r\n", s.Temperature, s.Pressure), nothing, [&] {
                 kept.Temperature = stored.Temperature;
                 kept.Pressure = stored.Pressure;
             });
        send(s.Dn0Value != stored.Dn0Value, line("/Dn 0,%d\r\n", s.Dn0Value), nothing,
             [&] { kept.Dn0Value = stored.Dn0Value; });
        // The instrument needs the pause after the first display setting.
        pause(500);
        send(s.TiltCorrection != stored.TiltCorrection, line("/Dn 1,%d\r\n", s.TiltCorrection), nothing,
             [&] { kept.TiltCorrection = stored.TiltCorrection; });
        send(s.DisplayIllumination != stored.DisplayIllumination, line("/Dn 3,%d\r\n", s.DisplayIllumination), nothing,
             [&] { kept.DisplayIllumination = stored.DisplayIllumination; });
        // The laser pointer flag is the reverse of this value, 0 meaning on, and it follows only
        // when the instrument answered.
        send(s.Dn4Value != stored.Dn4Value, line("/Dn 4,%d\r\n", s.Dn4Value),
             [&] { m_laserPointer = s.Dn4Value == 0 ? 1 : 0; }, [&] { kept.Dn4Value = stored.Dn4Value; });
        send(s.Do3Value != stored.Do3Value, line("/Do 3,%d\r\n", s.Do3Value), nothing,
             [&] { kept.Do3Value = stored.Do3Value; });
        send(s.Compensator != stored.Compensator, line("/Do 4,%d\r\n", s.Compensator), nothing,
             [&] { kept.Compensator = stored.Compensator; });
        send(s.Do6Value != stored.Do6Value, line("/Do 6,%d\r\n", s.Do6Value), nothing,
             [&] { kept.Do6Value = stored.Do6Value; });
    } else if (code == kPathCommandModel) {
        send(s.Ppm != stored.Ppm, line("set/ppm/%.6f\r\n", s.Ppm), nothing, [&] { kept.Ppm = stored.Ppm; });
        send(s.RefractionCoefficient != stored.RefractionCoefficient,
             line("set/refraction_coeff/%.5f\r\n", s.RefractionCoefficient), nothing,
             [&] { kept.RefractionCoefficient = stored.RefractionCoefficient; });
        // The comparison uses the full values while the line carries one decimal: going from 20.01
        // to 20.04 still sends a line, with 20.0 in it.
        send(s.Temperature != stored.Temperature || s.Pressure != stored.Pressure,
             line("set/temp_pressure/%.1f,%.1f\r\n", s.Temperature, s.Pressure), nothing, [&] {
                 kept.Temperature = stored.Temperature;
                 kept.Pressure = stored.Pressure;
             });
        send(s.Compensator != stored.Compensator, line("set/compensator/%d\r\n", s.Compensator), nothing,
             [&] { kept.Compensator = stored.Compensator; });
        send(s.HzCorrection != stored.HzCorrection, line("set/hz_correction/%d\r\n", s.HzCorrection), nothing,
             [&] { kept.HzCorrection = stored.HzCorrection; });
        send(s.DisplayIllumination != stored.DisplayIllumination,
             line("set/display_illumination/%d\r\n", s.DisplayIllumination), nothing,
             [&] { kept.DisplayIllumination = stored.DisplayIllumination; });
    }
    // Locked only for the assignment, so the lock is not held during the slow exchanges above.
    QMutexLocker lock(&m_dataLock);
    m_settings = kept;
    return allAnswered;
}

int T2::ReadInstrumentInfo(QString* model, QString* serial, QString* software, QString* firmware, QString* battery,
                           QString* extra1, QString* extra2, QString* extra3)
{
    const T2CommandSlot& info = m_model.InfoCommand;
    // Here the caller's texts are left untouched, whereas an unanswered request further down
    // empties them.
    if (!IsModelChosen() || info.Length <= 0)
        return 0;
    {
        QMutexLocker lock(&m_dataLock);
        // Emptied before the request, so that a field this reply does not bring cannot show the
        // text of an earlier read.
        for (QString* t : {&m_modelText, &m_serialText, &m_versionText, &m_firmwareText, &m_batteryText,
                           &m_extraText[0], &m_extraText[1], &m_extraText[2]})
            t->clear();
        m_batteryValue = NOVALUE;
    }
    QString* outputs[8] = {model, serial, software, firmware, battery, extra1, extra2, extra3};
    if (!SendAndWait(info.Text, info.Length, m_model.CommandSeparator, m_model.InfoTimeout)) {
        // Nothing half-read is handed on as the instrument's answer.
        for (QString* out : outputs)
            if (out)
                out->clear();
        return 0;
    }
    // The order must match that of outputs, as the two arrays are paired by index. The extra texts
    // are numbered from 1 here, not from 0. Callers may pass null for a text they do not want.
    const QString texts[8] = {GetModelText(), GetSerialText(), GetVersionText(), GetFirmwareText(),
                              GetBatteryText(), GetExtraText(1), GetExtraText(2), GetExtraText(3)};
    for (int i = 0; i < 8; ++i)
        if (outputs[i])
            *outputs[i] = texts[i];
    return 1;
}

// Asks four yes-or-no questions and returns 1 whatever the answers are; a feature that is missing
// and a request without an answer both give 0.
int T2::QueryInstrumentFeatures(int* f1, int* f2, int* f3, CProgressWnd* progress)
{
    QString oldText;
    if (progress) {
        oldText = progress->GetText();
        progress->SetPos(0);
        progress->SetText(CLoadStr(15978));
    }
    int answers[4] = {0, 0, 0, 0};
    const char* requests[4] = {"%R1Q,5139,5139:23\r\n", "%R1Q,5139,5139:25\r\n", "%R1Q,5139,5139:34\r\n",
                               "%R1Q,5139,5139:35\r\n"};
    for (int i = 0; i < 4; ++i) {
        // Reset before each request, or a reply that leaves the flag alone would repeat the
        // previous yes.
        m_featureFlag = 0;
        // An unanswered request counts as a no.
        if (sendSettingsLine(requests[i]))
            answers[i] = m_featureFlag == 1 ? 1 : 0;
        // Follows every request, the last one too, so the call takes at least two seconds.
        pause(500);
    }
    // A yes to the first request stands for all three features: answers 1, 0, 0, 0 give 1, 1, 1,
    // while 0, 1, 0, 1 give 1, 0, 1.
    const bool all = answers[0] == 1;
    if (f1)
        *f1 = all ? 1 : answers[1];
    if (f2)
        *f2 = all ? 1 : answers[2];
    if (f3)
        *f3 = all ? 1 : answers[3];
    // The window gets its former text back for its next use; its position stays at 0.
    if (progress)
        progress->SetText(oldText);
    return 1;
}
