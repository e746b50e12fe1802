#pragma once

#include <QString>

// A receiver-internal modem's settings as the driver base reads and writes
// them; callers exchange it by copy.
struct RadioModemSetup
{
    struct Channel
    {
        QString m_Label;
        double m_Value = 0;
    };

    int m_Kind = 1; // the radio model; 1 when new
    int m_ChannelCount = 0;
    int m_CurrentChannel = 0;
    Channel m_Channels[60];
    double m_Frequency = 0; // Hz
    int m_LowestPower = 0;  // mW
    int m_HighestPower = 0;
    int m_Power = 0;
    int m_ProtocolCount = 0; // of the protocol ids the radio supports
    int m_ProtocolIds[50] = {};
    int m_Protocol = 0;
    int m_Scrambling = 0; // 0 off, 1-255
    int m_Sensitivity = 0;
    int m_YesNo = 0;
    int m_LinkRate = 0;
    int m_ChannelSpacing = 0; // Hz
};
