#pragma once

#include <QString>
#include <vector>

#include "totalstation/config/Target.h"
#include "ui/settings/SettingsXML.h"

class CProfileT2;
class TiXmlElement;

// The program's list of targets with the current foresight and backsight
// targets; the settings store owns the one list (CSettingsXML::
// GetTargetCollection) and keeps it in the TargetCollection section of
// Settings.xml. Dialogs edit a copy and assign it back.
//
// Every target belongs to a family (its Manufacturer): 0 for the generic and
// user targets, 1-6 for the built-in tables of groups of instrument models.
// The family is part of a target's identity beside its name.
//
// The current indexes are positions in the list, kept in the instrument
// profiles and the program's defaults, not in the section. Every read of a
// current target goes through GetAt, which falls back to the first target.
class CTargetCollection : public CSettingsCollection
{
public:
    // A "kind" argument: 1 the foresight target, anything else the backsight.
    static constexpr int Foresight = 1;
    static constexpr int Backsight = 2;
    static constexpr int BuiltInCount = 46;

    explicit CTargetCollection(CSettingsXML* owner = nullptr);
    ~CTargetCollection() override;
    // The targets and both current indexes; the owner stays.
    CTargetCollection(const CTargetCollection& other);
    CTargetCollection& operator=(const CTargetCollection& other);

    // The settings store's list, or null without a store.
    static CTargetCollection* GetProgramCollection();

    int GetCount() const { return static_cast<int>(m_targets.size()); }
    // The stored target (changed in place by callers); the first one for an
    // index out of range, null for an empty list. Adding targets moves them.
    CTarget* GetAt(int index);
    const CTarget* GetAt(int index) const;
    // Copies the target into the entry: 1, or 0 for no target or a bad index.
    int SetAt(const CTarget* target, int index);
    // 0 for a bad index. A current index past the removed entry moves with its
    // target; one on the removed target falls back to 0.
    int RemoveAt(int index);
    void RemoveAll() { m_targets.clear(); }

    // Appends a copy (1) unless a target of the same family has exactly this
    // name: that one then takes the height and EDM mode, and every other value
    // only when the user may change it (family 0, the user slots of family 5,
    // family 6 names that family 1 lacks); 0 then, or for no target.
    int AddTarget(const CTarget* target);
    // First target of the family whose name equals the name, case ignored.
    CTarget* FindByName(const QString& name, int family);
    // List index of the n-th (from 0) target offered for the family: the
    // family's own and the user-defined targets not of family 5. -1 past the
    // last.
    int FindNthTargetOfType(int n, int family) const;
    // List index of the first target offered for the family (families 0 and
    // 6 only their own); 0 when there is none.
    int FindFirstOfFamily(int family) const;

    // The current target of the kind, its EDM mode checked first with check 1.
    CTarget* GetCurrentTarget(int kind, int check = 0);
    // Its reflector kind; 1 when there is none.
    int GetCurrentTargetKind(int kind);
    int GetCurrentForesightIndex() const { return m_currentForesight; }
    int GetCurrentBacksightIndex() const { return m_currentBacksight; }
    // Both return the previous index.
    int SetCurrentForesightIndex(int index);
    int SetCurrentBacksightIndex(int index);

    // Makes the first target of the type and family current for the kind,
    // with the height and the default EDM mode; 0 and nothing changed when
    // there is none.
    int SelectTargetOfType(int kind, int type, int family, double height);
    // Makes both current targets ones the family offers and checks their EDM
    // modes; 0 for an empty list.
    int CheckCurrentTargets(int family);
    // With fromDefaults 1 from the driver's default indexes, else from the
    // profile.
    void LoadCurrentIndexes(const CProfileT2* profile, int fromDefaults);
    void StoreCurrentIndexes(CProfileT2* profile, int toDefaults) const;

    // Picture number of a reflector kind (small or large).
    static int GetKindImageId(int kind, int large);

    // Sends the current target and EDM mode to a connected total station,
    // its demonstration or the laser meter, under a progress window. 1 when
    // done, 0 when nothing was sent.
    int SetInstrumentTargetAndEdm();

    // The two generic targets and the tables of families 1-6, in table order;
    // the list is not emptied first.
    void AddBuiltInTargets();
    void AddFamily2Targets();
    void AddFamily3Targets();
    void AddFamily4Targets();
    void AddFamily5Targets();
    void AddFamily6Targets();

    // Appends the TargetCollection element; 0 and nothing written for an
    // empty list.
    int Write(TiXmlElement* parent) const;
    // Rebuilds the list: the built-in targets, then the element's targets
    // merged in. Version above 0 is the current layout, else the legacy one.
    // Never fails.
    int Read(const TiXmlElement* element, double version);

    int WriteXml(TiXmlElement* parent) override { return Write(parent); }
    int ReadXml(const TiXmlElement* element, double version) override { return Read(element, version); }

private:
    bool suits(const CTarget& target, int family) const;
    int fitCurrent(int& index, int family);

    std::vector<CTarget> m_targets;
    int m_currentBacksight = 0;
    int m_currentForesight = 0;
};
