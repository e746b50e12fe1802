/*
 * Turns the list of message names into system-wide numbers and hands them out as one struct,
 * filled once by position. It also defines shared text constants.
 */
#include "messages/RegisteredMessages.h"

#include "platform/win/NamedObjects.h"

namespace {

// The order must match the fields of RegisteredMessages: entry 0 fills T2_Message, entry 1
// QV_StartApp. The size check below catches a missing name, but not two swapped ones.
const QString kNames[] = {
    "T2_Message", "QV_StartApp", "WaitUpdate", "CGPSSerial_Message", "CGPSSerial_T2_STOPTS",
    "G2_Message", "G2_Pan", "G2_SetTrack", "T2_UpdateTrack", "T2_ScanProgress", "T2_Measure",
    "T2_UpdateFarlo", "T2_UpdateStakeBar", "T2_ViewRecenter", "T2_SetTrackMapOn",
    "OptionTreeComboBoxUpdate_Message", "OptionTreeUpdate", "StakeToolbarUpdate_Message",
    "TransformControlClose", "TransformControlRTSClose", "ObsToolbarUpdate_Message",
    "StakeViewDlgUpdate_Message", "GNSS_Measure_Message", "GNSS_Reference_Message",
};
constexpr int kCount = int(sizeof(kNames) / sizeof(kNames[0]));
static_assert(sizeof(RegisteredMessages) == kCount * sizeof(UINT), "one field per name");

RegisteredMessages Register()
{
    RegisteredMessages m{};
    // The struct holds nothing but UINTs, so it can be filled as an array.
    UINT* fields = reinterpret_cast<UINT*>(&m);
    for (int i = 0; i < kCount; ++i)
        fields[i] = RegisterWindowMessageW(kNames[i]);
    return m;
}

} // namespace

const RegisteredMessages& QvMessages()
{
    static const RegisteredMessages messages = Register();
    return messages;
}

const QString* RegisteredMessageNames(int* count)
{
    // A caller that needs no count may pass null.
    if (count)
        *count = kCount;
    return kNames;
}

const QString DONT_DISPLAY_ERROR_MESSAGE = QStringLiteral("DONT_DISPLAY_ERROR_MESSAGE");
const QString INVALID_NAME_CHARACTERS = QStringLiteral("~#%&*{}\\/:<>?|\"");
const QString TEXT_SPACE = QStringLiteral(" ");
const QString TEXT_DASH = QStringLiteral("-");
