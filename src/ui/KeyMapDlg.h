#pragma once

// The keyboard shortcut map and its hot-key dispatch.
// pending: the shortcut table of all commands, its dialog, the settings
// reader and the command dispatch come with the key map; only the three keys
// that every dialog asks about (input panel 29, OK 51, Cancel 52) are kept.
class CKeyMapDlg
{
public:
    static constexpr int CommandSip = 29;
    static constexpr int CommandPositive = 51;
    static constexpr int CommandNegative = 52;

    virtual ~CKeyMapDlg() = default;
    // Returns 1 when the key ran a bound command.
    virtual int HandleKey(unsigned /*key*/, int /*frameMode*/) { return 0; }

    // 1 when the map is on, the key is not 0 and it is the key bound to the
    // command; a command without a binding has key 0 and never matches.
    int IsCommandKey(int command, int key) const
    {
        if (m_disabled || key == 0)
            return 0;
        return KeyOf(command) == key ? 1 : 0;
    }

    int IsDisabled() const { return m_disabled; }
    void SetDisabled(int disabled) { m_disabled = disabled ? 1 : 0; }

    // Binds a key to one of the three dialog commands; others are ignored.
    void SetCommandKey(int command, int key)
    {
        if (int* slot = Slot(command))
            *slot = key;
    }
    int KeyOf(int command) const
    {
        const int* slot = const_cast<CKeyMapDlg*>(this)->Slot(command);
        return slot ? *slot : 0;
    }

private:
    int* Slot(int command)
    {
        switch (command) {
        case CommandSip: return &m_sipKey;
        case CommandPositive: return &m_okKey;
        case CommandNegative: return &m_cancelKey;
        default: return nullptr;
        }
    }

    // The map starts switched off, and these three commands have no default key.
    int m_disabled = 1;
    int m_sipKey = 0;
    int m_okKey = 0;
    int m_cancelKey = 0;
};
