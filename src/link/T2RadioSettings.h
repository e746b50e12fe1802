#pragma once

// Radio settings of a total-station profile, as far as the channel needs
// them: connection kinds 8 and 10 open no serial port of their own.
class T2RadioSettings
{
public:
    virtual ~T2RadioSettings() = default;
    virtual int GetConnection() const = 0;
};
