#pragma once

#include <QString>

class CProgressWnd;
class CTargetCollection;
class T2;

// One reflector the total station measures to: a prism, a reflective tape or
// none (reflectorless). Held by value and copied field by field.
//
// The prism constant is kept on the stored scale, on which the round prism
// has 0 mm, the 360-degree prism 23.1 mm and tape and reflectorless 34.4 mm;
// the user sees and types the stored value minus 34.4 (the relative constant).
class CTarget
{
public:
    enum Type
    {
        Prism = 0,
        Reflectorless = 1,
        Tape = 2,
    };
    // Reflector kind (Icon) of the targets the user defines.
    static constexpr int UserDefinedKind = 4;
    // EdmMode when no EDM mode is chosen.
    static constexpr int NoEdmMode = -1;
    // Reflector code of the generic targets and of the empty constructor.
    static constexpr int GenericDefine = 9;
    // Reflector code meaning that no reflector is selected.
    static constexpr int ReflectorlessDefine = 13;
    // Stored constant minus this is what the user sees (mm).
    static constexpr double RelativeOffset = 34.4;
    // Characters a name may not hold.
    static constexpr const char* ForbiddenNameChars = ",.*?\\/:\"'<>|";

    // Family 0, empty name, prism, height 0, no EDM mode, kind 4, code 9,
    // constant 0.
    CTarget();
    // The built-in tables' form: height 0, no EDM mode. Out-of-range type,
    // kind or family are refused as by the setters.
    CTarget(const QString& name, int type, int kind, int define, double prismConstant, int family);
    virtual ~CTarget();
    CTarget(const CTarget&) = default;
    CTarget& operator=(const CTarget&) = default;

    QString GetName() const { return m_name; }
    // The name, trimmed of blanks at both ends, is stored when it is not
    // empty, not longer than maxLength characters (0: any length), holds none
    // of ForbiddenNameChars and, with checkDuplicate and isNew both 1, no
    // target of the list (the program's list when none is given) has exactly
    // this name. Returns 1 then; else 0, the name unchanged and, when error is
    // given, the reason in it.
    int SetName(const QString& name, QString* error = nullptr, int checkDuplicate = 0, int isNew = 1,
                int maxLength = 0, const CTargetCollection* list = nullptr);

    // Family 0-6, type 0-2 and kind 0-9: out-of-range values (negative ones
    // too) give 0 and leave the field.
    int GetManufacturer() const { return m_manufacturer; }
    int SetManufacturer(int family);
    int GetType() const { return m_type; }
    int SetType(int type);
    int GetKind() const { return m_icon; }
    int SetKind(int kind);

    // Metres above the point.
    double GetHeight() const { return m_height; }
    void SetHeight(double height) { m_height = height; }
    int GetDefine() const { return m_define; }
    void SetDefine(int define) { m_define = define; }
    // Millimetres, stored scale.
    double GetPrismConstant() const { return m_prismConstant; }
    void SetPrismConstant(double constant) { m_prismConstant = constant; }
    // Millimetres, as the user sees them.
    double GetRelativeConstant() const { return m_prismConstant - RelativeOffset; }
    void SetRelativeConstant(double constant) { m_prismConstant = constant + RelativeOffset; }

    // Index into the connected model's EDM-mode list, -1 for none.
    int GetEdmMode() const { return m_edmMode; }
    // Stores the mode and makes it the driver's current EDM mode (sent to the
    // instrument with send 1). No mode (-1) leaves the driver's alone.
    void SetEdmMode(int mode, int send = 0, CProgressWnd* progress = nullptr);

    // The first EDM mode of the connected model that suits the type: neither
    // reflectorless nor tape for a prism, a tape mode for tape, a
    // reflectorless mode otherwise. -1 when none suits or no model is there.
    int FindDefaultEdmMode() const;
    int FindDefaultEdmMode(T2* driver) const;
    // Keeps the EDM mode when it is a valid index whose reflectorless flag
    // agrees with the type (not reflectorless for a prism); else sets
    // FindDefaultEdmMode. Always 1.
    int CheckEdmMode();

    // Built-in targets may not be edited or deleted.
    int IsBuiltIn() const;
    // A target of kind "User Defined".
    int IsUserDefined() const;
    // The reflector type the driver puts into target commands: 1 prism,
    // 2 tape, 0 reflectorless or anything else.
    int GetReflectorTypeCode() const;

    static QString GetTypeName(int type);
    static QString GetKindName(int kind);

private:
    int m_manufacturer = 0;
    QString m_name;
    int m_type = Prism;
    double m_height = 0.0;
    int m_edmMode = NoEdmMode;
    int m_icon = UserDefinedKind;
    int m_define = GenericDefine;
    double m_prismConstant = 0.0;
};
