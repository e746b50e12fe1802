#pragma once

#include <QString>

#include "platform/mfc/WinTypes.h"

// The private window messages between worker threads and windows. Each number
// is obtained from the system by name, once, so every part of the program that
// uses a name gets the same number.
struct RegisteredMessages
{
    UINT T2_Message;
    UINT QV_StartApp;
    UINT WaitUpdate;
    UINT CGPSSerial_Message;
    UINT CGPSSerial_T2_STOPTS;
    UINT G2_Message;
    UINT G2_Pan;
    UINT G2_SetTrack;
    UINT T2_UpdateTrack;
    UINT T2_ScanProgress;
    UINT T2_Measure;
    UINT T2_UpdateFarlo;
    UINT T2_UpdateStakeBar;
    UINT T2_ViewRecenter;
    UINT T2_SetTrackMapOn;
    UINT OptionTreeComboBoxUpdate_Message;
    UINT OptionTreeUpdate;
    UINT StakeToolbarUpdate_Message;
    UINT TransformControlClose;
    UINT TransformControlRTSClose;
    UINT ObsToolbarUpdate_Message;
    UINT StakeViewDlgUpdate_Message;
    UINT GNSS_Measure_Message;
    UINT GNSS_Reference_Message;
};

// Registers all names on the first call (thread-safe); later calls only read.
const RegisteredMessages& QvMessages();

// The names in declaration order, for checks and traces.
const QString* RegisteredMessageNames(int* count);

// Put into an error text by the radio links: the connect routine then shows
// no failed-connection message of its own.
extern const QString DONT_DISPLAY_ERROR_MESSAGE;
// Characters refused in remembered device names.
extern const QString INVALID_NAME_CHARACTERS;
extern const QString TEXT_SPACE;
extern const QString TEXT_DASH;
