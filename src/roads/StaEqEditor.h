#pragma once

#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class AlignmentQV;
class StaEquation;

// One station equation: its internal station, the back station it meets
// (typed as a display station, or shown from the other equations) and the
// ahead station, with a description. Every field is checked when it is
// left; OK is refused while one is not valid. Run modally; the caller
// applies the values to the equation after OK.
class CStaEqEditor : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3437;
    static constexpr UINT IdInternal = 744;
    static constexpr UINT IdBack = 747;
    static constexpr UINT IdAhead = 772;
    static constexpr UINT IdDescription = 746;
    static constexpr UINT IdError = 821;
    static constexpr int TextNewTitle = 16153;
    static constexpr int TextEditTitle = 16154;
    enum Field { FieldNone = 0, FieldInternal, FieldBack, FieldAhead };

    explicit CStaEqEditor(CWnd* pParent = nullptr);
    ~CStaEqEditor() override;

    // The equation to edit (null for a new one, which starts at the
    // suggested internal station on both stations).
    void Init(AlignmentQV* alignment, StaEquation* equation, double station);
    // The dialog's values into the equation; 0 when it is null.
    int Apply(StaEquation* equation) const;

    // Reads the fields and checks the one that changed (FieldNone: none),
    // then writes the texts back. True when all three stations are valid.
    bool Check(int field);
    // Leaving a field: the check runs when its text changed.
    void OnFieldLeft(int field);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CEditEx& InternalField() { return m_internalEdit; }
    CEditEx& BackField() { return m_backEdit; }
    CEditEx& AheadField() { return m_aheadEdit; }
    CEditEx& DescriptionField() { return m_descEdit; }
    QString ErrorText() const { return m_errorLine.GetWindowText(); }
    double GetInternalStation() const { return m_internal; }
    double GetAheadStation() const { return m_ahead; }
    bool IsValid(int field) const;

protected:
    void OnPaint(CDC& dc) override;

private:
    void ReadFields();
    void WriteFields();
    // Empty text, or the message of a bad one.
    QString CheckCharacters(int field, const QString& text);
    void Layout();

    double m_internal = 0.0;
    double m_ahead = 0.0;
    int m_internalValid = 1;
    int m_backValid = 1;
    int m_aheadValid = 1;
    QString m_internalText;
    QString m_backText;
    QString m_aheadText;
    QString m_descText;
    CEditEx m_internalEdit;
    CEditEx m_backEdit;
    CEditEx m_aheadEdit;
    CEditEx m_descEdit;
    AlignmentQV* m_alignment = nullptr;
    StaEquation* m_equation = nullptr;
    int m_new = 1;
    CStaticEx m_errorLine;
    CStaticEx m_labels[4];
    bool m_layoutDirty = true;
};
