#pragma once
// Every operation of G2Base after its destructor, in slot order, with the
// base's answer: what a driver that overrides nothing must give. The
// driver's constellation mask is taken to be 12.

#include <QString>

#include <functional>
#include <vector>

#include "gnss/core/G2Base.h"

struct BaseSlot
{
    int slot;
    std::function<long long()> call;
    long long expected;
};

struct BaseSlotTable
{
    explicit BaseSlotTable(G2Base& d)
    {
        operations = {
            {1, [&] { return d.OpenSession(); }, 0}, {2, [&] { return d.ConfigureReceiver(); }, 0},
            {3, [&] { return d.PowerOff(1, 0); }, 0}, {4, [&] { return d.SetPortBaudRate(115200); }, 0},
            {5, [&] { return d.SetAntenna(); }, 0}, {6, [&] { return d.SetElevationMask(); }, 0},
            {7, [&] { return d.RequestReceiverInfo(); }, 0}, {8, [&] { return d.RequestReferenceInfo(); }, 0},
            {9, [&] { return d.RequestLBandStatus(); }, 0}, {10, [&] { return d.RequestServiceStatus(1, 0); }, 0},
            {11, [&] { return d.RequestSatelliteInfo(); }, 0}, {12, [&] { return d.StartPositionOutput(); }, 0},
            {13, [&] { return d.UnusedCapabilityFlag(); }, 0}, {14, [&] { return d.StopOutput(); }, 0},
            {15, [&] { return d.SetDynamics(1, 1); }, 0}, {16, [&] { return d.SetHighPrecisionStaticInit(1); }, 0},
            {17, [&] { return d.SetPositionRate(2); }, 0}, {18, [&] { return d.SetConstellations(12); }, 0},
            {19, [&] { return d.GetConstellations(&systems) * 100 + systems; }, 112},
            {20, [&] { return d.SetGlonassBiasMode(1, 1, 0.5); }, 0},
            {21, [&] { return d.GetGlonassBiasMode(&i, &i, &x); }, 0}, {22, [&] { return d.SupportsGlonassBias(); }, 0},
            {23, [&] { return d.SetNmeaOutput(1, 1, 0x800, 16, 16, 0, 0, 0, 0, 0, 0, 0); }, 0},
            {24, [&] { return d.GetNmeaOutput(&i, &i, &i, &i, &i, &i, &i, &i, &i, &i, &i, &i); }, 0},
            {25, [&] { return d.ResetReceiver(); }, 0}, {26, [&] { return d.ClearReceiverMode(); }, 0},
            {27, [&] { return d.GetMemoryInfo(); }, 0}, {28, [&] { return d.RequestFileList(); }, 0},
            {29, [&] { return d.GetRawLogFileName(&s); }, 0}, {30, [&] { return d.FormatMemory(); }, 0},
            {31, [&] { return d.StartRawLogging("A", 16, 0); }, 0}, {32, [&] { return d.StopRawLogging(); }, 0},
            {33, [&] { return d.SetLoggingAutoStart(1); }, 0}, {34, [&] { return d.GetLoggingAutoStart(&i); }, 0},
            {35, [&] { return d.MarkOccupation(1, "P1", "D"); }, 0}, {36, [&] { return d.SupportsOccupationNames(); }, 0},
            {37, [&] { return d.DeleteFiles("*", -1); }, 0}, {38, [&] { return d.RequestLogSessions(nullptr); }, 0},
            {39, [&] { return d.SetLogSession(nullptr); }, 0}, {40, [&] { return d.SetSeedPosition(nullptr); }, 0},
            {41, [&] { return d.ResetRtk(); }, 0}, {42, [&] { return d.CanResetRtk(); }, 0},
            {43, [&] { return d.SetLBandConfig(); }, 0}, {44, [&] { return d.GetLBandConfig(); }, 0},
            {45, [&] { return d.NeedsNtripRestartConfirm(); }, 0},
            {46, [&] { return d.GetNtripSourcetableViaReceiver(1); }, 0},
            {47, [&] { return d.ConnectNtripViaReceiver("MP", 2, 1); }, 0},
            {48, [&] { return d.SupportsCorrectionLink(); }, 0},
            {49, [&] { return d.StartDataLink(1, 0, 1, 2, 3, 4); }, 0}, {50, [&] { return d.StopDataLink(); }, 0},
            {51, [&] { return d.SetRoverCorrectionInput(-1); }, 0}, {52, [&] { return d.StartBaseOutput(1, 2, 3, 4); }, 0},
            {53, [&] { return d.GetBasePosition(&x, &x, nullptr); }, 0}, {54, [&] { return d.GetLinkInfoFields(); }, 0x7F},
            {55, [&] { return d.SendCorrectionData("ab", 2); }, 0}, {56, [&] { return d.SendNativeCorrectionData("ab", 2); }, 0},
            {57, [&] { return d.HandlesLinkInternally(4, 0); }, 0}, {58, [&] { return d.HasReceiverBubbleSetting(); }, 0},
            {59, [&] { return d.SetReceiverBubble(1); }, 0}, {60, [&] { return d.GetReceiverBubble(&i, 0); }, 0},
            {61, [&] { return d.UsesExternalCalibrationTool(); }, 0}, {62, [&] { return d.IsTiltCompensationFixed(); }, 0},
            {63, [&] { return d.GetSensorCalibrationDate(&i, &i, &i, &i, &i, &i); }, 0},
            {64, [&] { return d.HasTiltSensor(); }, 0}, {65, [&] { return d.SupportsShakeMeasurement(); }, 0},
            {66, [&] { return d.SupportsTiltCalibration(); }, 0}, {67, [&] { return d.StartTiltCalibration(); }, 0},
            {68, [&] { return d.CanCancelTiltCalibration(); }, 0}, {69, [&] { return d.CancelTiltCalibration(); }, 0},
            {70, [&] { return d.TiltCalibrationNeedsFinish(); }, 0}, {71, [&] { return d.FinishTiltCalibration(); }, 0},
            {72, [&] { return d.GetTiltCalibrationProgress(&i, &i); }, 0}, {73, [&] { return d.HasTiltCompensation(); }, 0},
            {74, [&] { return d.SupportsCompassCalibration(); }, 0}, {75, [&] { return d.StartCompassCalibration(); }, 0},
            {76, [&] { return d.CanCancelCompassCalibration(); }, 0}, {77, [&] { return d.CancelCompassCalibration(); }, 0},
            {78, [&] { return d.CompassCalibrationNeedsFinish(); }, 0}, {79, [&] { return d.FinishCalibration(); }, 0},
            {80, [&] { return d.GetCompassCalibrationProgress(&i, &i); }, 0},
            {81, [&] { return d.AppliesDeclinationItself(); }, 0},
            {82, [&] { int v = 2; return d.ProcessReceivedData("$GPGGA", 6, &v) * 10 + v; }, 2},
            {83, [&] { return d.AuxCommandA(1, 2); }, 0}, {84, [&] { return d.AuxCommandB(); }, 0},
            {85, [&] { return d.AuxCommandC(); }, 0}, {86, [&] { return d.GetAuxState(); }, 0},
        };
    }
    BaseSlotTable(const BaseSlotTable&) = delete;
    BaseSlotTable& operator=(const BaseSlotTable&) = delete;

    // Where the operations write.
    int i = 0;
    int systems = -1;
    double x = 0;
    QString s;
    std::vector<BaseSlot> operations;
};
