#pragma once
// One parameter of a coordinate-system definition with the text form of its
// value kind. The definition editor, the selection's raw-file notes and the
// exports' coordinate-system report print parameters through it, so that
// all three show a value the same way.

#include <QString>
#include <QStringList>

class COptionTreeItem;
class CSurveyUtility;

class CGeocsField
{
public:
    CGeocsField() = default;
    ~CGeocsField() = default;

    void Init(int id, const QString &label, int kind);
    void SetValue(double value);
    void ClearValue();

    int GetId() const { return m_id; }
    int GetKind() const { return m_kind; }
    double GetValue() const { return m_value; }
    bool HasValue() const { return m_hasValue; }
    // The whole label, choices included.
    const QString &GetFullLabel() const { return m_label; }
    // The row label: the text before the first "|".
    QString GetLabel() const;
    bool IsChoice() const { return m_label.contains(QLatin1Char('|')); }
    // The choices after the row label, in order.
    QStringList GetChoices() const;

    QString FormatValue() const;
    // Stores an angle given in degrees in the unit of the field's angle kind.
    void SetAngleDegrees(double degrees);
    // 1 when the text was taken (or equals the current text), 0 when the
    // field's kind takes no text. A whole number or seconds entry that cannot
    // be read is refused with a message and leaves the value as it was.
    int ParseText(const QString &text);

    // Axis fields feed the flattening field (id 206): role 1 semi-major,
    // role 2 semi-minor.
    void SetLink(int role, CGeocsField *flattening);
    int GetLinkRole() const { return m_linkRole; }
    CGeocsField *GetLinkedField() const { return m_linked; }
    int UpdateFlattening(int role, double axis);
    // The axes the flattening field was last fed.
    void SetAxes(double semiMajor, double semiMinor);
    double GetSemiMajor() const { return m_semiMajor; }
    double GetSemiMinor() const { return m_semiMinor; }
    bool HasSemiMajor() const { return m_semiMajorSet; }
    bool HasSemiMinor() const { return m_semiMinorSet; }

    // The row that shows the field; none until it is inserted into a tree.
    COptionTreeItem *GetTreeItem() const { return m_item; }
    void SetTreeItem(COptionTreeItem *item) { m_item = item; }

    // True for the kinds typed as angles (the hemisphere letters apply).
    static bool IsAngleKind(int kind);
    // The unit service that formats and reads values: the application's,
    // or a default one where there is no application (tools, tests).
    static CSurveyUtility *Utility();

private:
    void refreshLinkedRow();
    void recomputeFlattening();

    int m_id = 0;
    QString m_label;
    int m_kind = 0;
    double m_value = 0.0;
    bool m_hasValue = false;
    COptionTreeItem *m_item = nullptr;
    int m_linkRole = 0;
    CGeocsField *m_linked = nullptr;
    double m_semiMajor = 0.0;
    double m_semiMinor = 0.0;
    bool m_semiMajorSet = false;
    bool m_semiMinorSet = false;
};
