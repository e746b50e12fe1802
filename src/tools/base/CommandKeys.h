#pragma once

// The program's keyboard shortcuts as every dialog asks them. The key map
// that answers is itself a dialog, above the dialog base; the base reaches
// it through the application base as this.
class CCommandKeys
{
public:
    // Commands read through IsCommandKey and never run by the map.
    static constexpr int CommandSip = 29;
    static constexpr int CommandPositive = 51;
    static constexpr int CommandNegative = 52;

    virtual ~CCommandKeys() = default;
    // 1 when the map is on and the key is that of the command's first entry.
    virtual int IsCommandKey(int command, int key) const = 0;
};
