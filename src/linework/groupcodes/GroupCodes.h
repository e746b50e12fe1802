#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "ui/settings/SettingsXML.h"

class CFiguresBase;
class COffsets;
class CGroupCodeGroup;

// Out messages are numbers of the language module; the caller shows them
// (editors) or drops them (file reading).
namespace groupcodes {
constexpr int TextNoGroupName = 16415;
constexpr int TextDuplicateGroup = 16416;
constexpr int TextGroupNameTooLong = 16417;
constexpr int TextGroupNameBadChar = 16418;
constexpr int TextNoCode = 16419;
constexpr int TextCodeTooLong = 16420;
constexpr int TextFigureTaken = 16455;
constexpr int TextCodeBadChar = 21031;
constexpr int TextNoLine = 24394;
constexpr int TextNewLine = 24405;
constexpr int MaxNameChars = 25;
// The characters a group name may not hold.
extern const char16_t ForbiddenNameChars[];

// The open project's figure store, or none.
CFiguresBase* CurrentFigures();
} // namespace groupcodes

class CGroupCodeItem
{
public:
    CGroupCodeItem() = default;
    virtual ~CGroupCodeItem() = default;

    int SetCodeChecked(const QString& code, int lineToggle, int* message = nullptr);
    QString GetCode() const { return m_code; }
    int GetLineToggle() const { return m_lineToggle; }
    void SetLineToggle(int toggle);
    void CycleLineToggle();
    void ToggleLine() { toggleTo(1); }
    void ToggleArcPoint() { toggleTo(2); }
    void ToggleSpline() { toggleTo(3); }
    int GetFigureNumber() const { return m_figure; }
    // Links the figure; refused when another item of the group carries it.
    int SetFigure(int figure, const CGroupCodeGroup* group, int* message = nullptr);
    // The second line of a code button. A figure that is gone or ended
    // loses its link here, so the check happens whenever it is shown.
    QString GetLineText();
    QString GetLineText(CFiguresBase* figures);

private:
    void toggleTo(int value);

    QString m_code;
    int m_lineToggle = 0;
    int m_figure = 0;
    const CFiguresBase* m_figures = nullptr; // store the number was last looked up in
};

class CGroupCodeGroup
{
public:
    CGroupCodeGroup() = default;
    CGroupCodeGroup(const CGroupCodeGroup& other);
    CGroupCodeGroup& operator=(const CGroupCodeGroup& other);
    virtual ~CGroupCodeGroup() = default;

    int SetNameChecked(const QString& name, int* message = nullptr);
    void SetName(const QString& name) { m_name = name.trimmed(); }
    QString GetName() const { return m_name; }

    int AddItem(const QString& code, int lineToggle, CGroupCodeItem** item = nullptr, int* message = nullptr);
    int DeleteItem(int index);
    void MoveCurrentUp();
    void MoveCurrentDown();
    // A group with items but no current one takes the first here.
    int GetCurrentIndex();
    CGroupCodeItem* GetCurrentItem();
    // The stored index without the fix-up.
    int CurrentIndexRaw() const { return m_current; }
    void SetCurrentIndex(int index);
    CGroupCodeItem* GetItemAt(int index) const;
    int GetItemCount() const { return int(m_items.size()); }
    int GetCodePattern() const { return m_pattern; }
    void SetCodePattern(int pattern) { m_pattern = pattern; }
    int GetShowPanel() const { return m_showPanel; }
    void SetShowPanel(int show);
    // Moves the current item on after a stored point.
    void Advance();

private:
    QString m_name;
    std::vector<std::unique_ptr<CGroupCodeItem>> m_items;
    int m_current = -1;
    int m_pattern = 1;
    int m_showPanel = 0;
};

class CGroupCodeCollect
{
public:
    CGroupCodeCollect() = default;
    CGroupCodeCollect(const CGroupCodeCollect& other) { *this = other; }
    CGroupCodeCollect& operator=(const CGroupCodeCollect& other);
    virtual ~CGroupCodeCollect() = default;

    int AddGroup(const QString& name, CGroupCodeGroup** group = nullptr, const CGroupCodeGroup* source = nullptr,
                 int* message = nullptr);
    CGroupCodeGroup* FindGroup(const QString& name, int* index = nullptr) const;
    int DeleteGroup(int index);
    int DeleteGroupByName(const QString& name);
    void Clear();
    CGroupCodeGroup* GetCurrentGroup() const;
    int GetCurrentIndex() const { return m_current; }
    void SetCurrentGroup(int index);
    CGroupCodeGroup* GetGroupAt(int index) const;
    int GetGroupCount() const { return int(m_groups.size()); }

private:
    std::vector<std::unique_ptr<CGroupCodeGroup>> m_groups;
    int m_current = -1;
};

// One set of groups: the program-wide defaults or a project's.
class CGroupCodeEngine : public CSettingsSection
{
public:
    static constexpr const char* SectionName = "GroupCodeDefaults";

    CGroupCodeEngine() = default;
    CGroupCodeEngine(const CGroupCodeEngine& other) = default;
    CGroupCodeEngine& operator=(const CGroupCodeEngine& other) = default;
    ~CGroupCodeEngine() override = default;

    void Clear();
    // Appends the built-in groups; the set is not cleared first.
    void LoadDefaultCodes();
    void SetEnabled(int enabled) { m_enabled = enabled; }
    int IsEnabled() const { return m_enabled; }
    void SetPendingFigure(int figure) { m_pendingFigure = figure; }
    int GetPendingFigure() const { return m_pendingFigure; }
    // The offsets whose one-shot state a stored point ends (not owned; the
    // settings store links its own).
    void SetOffsets(COffsets* offsets) { m_offsets = offsets; }
    COffsets* GetOffsets() const { return m_offsets; }

    CGroupCodeCollect& Groups() { return m_groups; }
    const CGroupCodeCollect& Groups() const { return m_groups; }
    CGroupCodeGroup* GetCurrentGroup() const { return m_groups.GetCurrentGroup(); }
    CGroupCodeItem* GetCurrentItem() const;
    CGroupCodeItem* GetItemAt(int index) const;
    QString GetCurrentCode() const;
    int GetCurrentFigureNumber() const;

    // Choosing the current item again asks for its figure through the
    // project's figure list. A chooser set here (null restores the list)
    // answers instead: the figure number, or 0 for cancelled.
    using FigureChooser = std::function<int()>;
    static void SetFigureChooser(FigureChooser chooser);
    int SelectItem(int index, int* message = nullptr);
    // After a point was stored: links the pending figure, ends a one-shot
    // arc and moves on by the group's pattern.
    void AdvanceAfterStore();
    // Calls of AdvanceAfterStore so far, so that a storing routine whose
    // store screen already moved on does not move on a second time.
    int AdvanceCount() const { return m_advances; }

    int WriteXml(TiXmlElement* parent) override;
    // Null (no section in the file) gives the built-in set.
    int ReadXml(const TiXmlElement* element, double version) override;

    // The project settings file, through the ini store the caller opened.
    // Without "GroupCount" the set is the built-in one.
    void ReadIni();
    // 1 when the ini store took every value.
    int WriteIni() const;

private:
    int m_enabled = 0;
    CGroupCodeCollect m_groups;
    int m_pendingFigure = 0;
    COffsets* m_offsets = nullptr;
    int m_advances = 0;
};
