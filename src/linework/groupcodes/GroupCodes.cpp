/*
 * Holds named groups of survey codes and steps through them as points are stored. An engine owns a
 * collection, which owns groups, which own items; one current index per level decides which code
 * the next point takes. After a store, AdvanceAfterStore settles the current item's figure link
 * and line toggle, then lets the group move its own index. The set is filled from Settings.xml,
 * from the project's ini store or from the built-in groups, and all three go through the same
 * checked AddGroup and AddItem, so a refused entry is skipped and the rest still loads.
 */
#include "linework/groupcodes/GroupCodes.h"

#include "design/DesignHost.h"
#include "linework/figures/CFigures.h"
#include "tools/IniConfig.h"
#include "tools/base/QVBaseApp.h"
#include "tools/figures/CFiguresBase.h"
#include "ui/settings/Offsets.h"

#include <algorithm>
#include <tinyxml.h>

namespace groupcodes {

// Applies to group names only. Item codes have a looser rule, since built-in ones such as "C/L"
// need the slash. The terminating zero ends the loop in SetNameChecked.
const char16_t ForbiddenNameChars[] = u",.*?\\/:;\"'<>|!()&%";

namespace {
// One chooser shared by all engines, built on first use. An empty function means that SelectItem
// asks the project's figure list.
CGroupCodeEngine::FigureChooser& figureChooser()
{
    static CGroupCodeEngine::FigureChooser chooser;
    return chooser;
}

// Returns 0, the failure result of the checked setters, so that a caller can set the message and
// leave in one statement. A null message is allowed.
int fail(int* message, int text)
{
    if (message)
        *message = text;
    return 0;
}

// The leading decimal number of a hand-editable value, as the C library
// reads it: no digits give 0, so a damaged piece reads like a missing one.
int decimal(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    long long v = 0;
    // The bound on v stops the loop soon after the int range is passed, so the 64-bit sum can't
    // overflow however many digits follow; the clamp below then brings it back to the largest int.
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9' && v <= 0x7FFFFFFF; ++i)
        v = v * 10 + (t[i].unicode() - '0');
    v = std::min<long long>(v, 0x7FFFFFFF);
    return int(negative ? -v : v);
}
} // namespace

CFiguresBase* CurrentFigures()
{
    return designHost().jobFigures();
}

} // namespace groupcodes

using namespace groupcodes;

// ---- item

int CGroupCodeItem::SetCodeChecked(const QString& code, int lineToggle, int* message)
{
    if (code.isEmpty())
        return fail(message, TextNoCode);
    if (code.size() > MaxNameChars)
        return fail(message, TextCodeTooLong);
    // A comma would split the code in the project file, where an item is stored as
    // code,toggle,figure and taken apart again at the commas.
    if (code.contains(u',') || code.contains(u'"'))
        return fail(message, TextCodeBadChar);
    m_code = code.trimmed();
    SetLineToggle(lineToggle);
    return 1;
}

// Toggles run from 0 to 3: none, line, arc point, spline. A value outside that range, as a
// hand-edited file may hold, becomes 0.
void CGroupCodeItem::SetLineToggle(int toggle)
{
    m_lineToggle = toggle >= 0 && toggle <= 3 ? toggle : 0;
}

// Steps 0, 1, 2, 3 and back to 0. Unlike toggleTo, it leaves the figure link alone.
void CGroupCodeItem::CycleLineToggle()
{
    m_lineToggle = (m_lineToggle + 1) % 4;
}

void CGroupCodeItem::toggleTo(int value)
{
    // Choosing the active toggle again switches it off and drops the figure link with it. Going
    // from one toggle to another, say line to spline, keeps the link.
    if (m_lineToggle == value) {
        m_lineToggle = 0;
        m_figure = 0;
    } else {
        m_lineToggle = value;
    }
}

int CGroupCodeItem::SetFigure(int figure, const CGroupCodeGroup* group, int* message)
{
    // An unchanged number returns before the toggle is touched. Loading depends on this: an item
    // read with toggle 1 and figure 0 keeps its toggle, where the code further down would reset it
    // to 0.
    if (figure == m_figure)
        return 1;
    // Within a group a figure belongs to one item at most. Figure 0 means no link and may repeat;
    // without a group the test is skipped.
    if (figure != 0 && group) {
        for (int i = 0; i < group->GetItemCount(); ++i) {
            const CGroupCodeItem* other = group->GetItemAt(i);
            if (other != this && other->GetFigureNumber() == figure)
                return fail(message, TextFigureTaken);
        }
    }
    m_figure = figure;
    // Keeps link and toggle in step: dropping the link clears the toggle, and a new link turns a
    // toggle of 0 into 1. An arc or spline toggle stays as it is.
    if (figure == 0)
        m_lineToggle = 0;
    else if (m_lineToggle == 0)
        m_lineToggle = 1;
    return 1;
}

QString CGroupCodeItem::GetLineText()
{
    return GetLineText(CurrentFigures());
}

// Showing the text can change the item: the link is also dropped when there is no figure store.
// The toggle is kept then, so a formerly linked item with its toggle on reads as a new line.
QString CGroupCodeItem::GetLineText(CFiguresBase* figures)
{
    if (m_figure != 0) {
        m_figures = figures;
        const FigInfo* info = figures ? figures->FindFigure(m_figure) : nullptr;
        if (info && !info->ended)
            return info->GetDisplayName();
        m_figure = 0;
    }
    return CLoadStr(m_lineToggle != 0 ? TextNewLine : TextNoLine);
}

// ---- group

CGroupCodeGroup::CGroupCodeGroup(const CGroupCodeGroup& other)
{
    *this = other;
}

CGroupCodeGroup& CGroupCodeGroup::operator=(const CGroupCodeGroup& other)
{
    // Without this test a self-assignment would clear the items before copying them.
    if (this == &other)
        return *this;
    m_name = other.m_name;
    m_items.clear();
    // Items are cloned, not shared, so changing the copy leaves the source alone. Their figure
    // numbers and toggles come along.
    for (const auto& item : other.m_items)
        m_items.push_back(std::make_unique<CGroupCodeItem>(*item));
    m_current = other.m_current;
    m_pattern = other.m_pattern;
    m_showPanel = other.m_showPanel;
    return *this;
}

int CGroupCodeGroup::SetNameChecked(const QString& name, int* message)
{
    if (name.isEmpty())
        return fail(message, TextNoGroupName);
    if (name.size() > MaxNameChars)
        return fail(message, TextGroupNameTooLong);
    for (const char16_t* c = ForbiddenNameChars; *c; ++c)
        if (name.contains(QChar(*c)))
            return fail(message, TextGroupNameBadChar);
    // SetName trims, so the stored name has no outer blanks; AddGroup relies on that when it looks
    // for duplicates.
    SetName(name);
    return 1;
}

// The item pointer handed out stays valid when the vector grows, since the vector holds owning
// pointers and not the items themselves. It is left untouched when the code is refused.
int CGroupCodeGroup::AddItem(const QString& code, int lineToggle, CGroupCodeItem** item, int* message)
{
    auto made = std::make_unique<CGroupCodeItem>();
    if (!made->SetCodeChecked(code, lineToggle, message))
        return 0;
    if (item)
        *item = made.get();
    m_items.push_back(std::move(made));
    // Each added item moves the current index back to the first one, so a loader has to restore
    // its saved index after the last item.
    m_current = 0;
    return 1;
}

int CGroupCodeGroup::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return 0;
    m_items.erase(m_items.begin() + index);
    // Keeps the same item current when an earlier one goes: with index 3 current, deleting 1 gives
    // 2. Deleting the current item selects the one that moves into its place.
    if (index < m_current)
        --m_current;
    // Reached when the current item was the last: of five items with index 4 current, deleting 4
    // leaves 3. Deleting the only item gives -1, the mark for none.
    if (m_current >= GetItemCount())
        --m_current;
    return 1;
}

// The index moves with the item, so the same code stays current and repeated calls carry it to the
// top. At the top nothing happens.
void CGroupCodeGroup::MoveCurrentUp()
{
    if (m_current > 0 && m_current < GetItemCount()) {
        std::swap(m_items[m_current], m_items[m_current - 1]);
        --m_current;
    }
}

void CGroupCodeGroup::MoveCurrentDown()
{
    if (m_current >= 0 && m_current + 1 < GetItemCount()) {
        std::swap(m_items[m_current], m_items[m_current + 1]);
        ++m_current;
    }
}

// Not const, because reading the index may set it. An empty group still returns -1, which
// GetItemAt turns into null.
int CGroupCodeGroup::GetCurrentIndex()
{
    if (m_current == -1 && !m_items.empty())
        m_current = 0;
    return m_current;
}

CGroupCodeItem* CGroupCodeGroup::GetCurrentItem()
{
    return GetItemAt(GetCurrentIndex());
}

// An index out of range is ignored and the former one stays. -1 is accepted, but in a group with
// items the next GetCurrentIndex turns it into 0.
void CGroupCodeGroup::SetCurrentIndex(int index)
{
    if (index >= -1 && index < GetItemCount())
        m_current = index;
}

CGroupCodeItem* CGroupCodeGroup::GetItemAt(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[index].get() : nullptr;
}

void CGroupCodeGroup::SetShowPanel(int show)
{
    if (show == 0 || show == 1)
        m_showPanel = show;
}

// Pattern 0 stays on the item, 1 and 2 run up and down and turn at the ends, 3 and 4 wrap around
// going up or down.
void CGroupCodeGroup::Advance()
{
    const int n = GetItemCount();
    if (n == 0) {
        m_current = -1;
        return;
    }
    const int c = m_current;
    switch (m_pattern) {
    case 0:
        break;
    case 1:
        // At the end only the direction changes, so the last item is used twice, as when a road's
        // next cross-section starts on the side where the previous one ended. Five items give 0 1
        // 2 3 4 4 3 2 1 0 0 1. The direction is held in m_pattern itself and is therefore saved
        // with the group.
        if (c + 1 >= n) {
            m_current = n - 1;
            m_pattern = 2;
        } else {
            m_current = c + 1;
        }
        break;
    case 2:
        if (c - 1 < 0) {
            m_current = 0;
            m_pattern = 1;
        } else {
            m_current = c - 1;
        }
        break;
    case 3:
        m_current = c + 1 >= n ? 0 : c + 1;
        break;
    case 4:
        m_current = c - 1 < 0 ? n - 1 : c - 1;
        break;
    default:
        // For an unknown pattern the index becomes -1, which GetCurrentIndex reads as the first
        // item, so such a group keeps returning to its start.
        m_current = -1;
        break;
    }
}

// ---- collection

CGroupCodeCollect& CGroupCodeCollect::operator=(const CGroupCodeCollect& other)
{
    if (this == &other)
        return *this;
    m_groups.clear();
    for (const auto& group : other.m_groups)
        m_groups.push_back(std::make_unique<CGroupCodeGroup>(*group));
    m_current = other.m_current;
    return *this;
}

int CGroupCodeCollect::AddGroup(const QString& name, CGroupCodeGroup** group, const CGroupCodeGroup* source,
                                int* message)
{
    // Stored names are trimmed, so the new one is trimmed for the comparison too. Otherwise "
    // Roads" would pass beside "Roads".
    if (FindGroup(name.trimmed()))
        return fail(message, TextDuplicateGroup);
    auto made = std::make_unique<CGroupCodeGroup>();
    if (!made->SetNameChecked(name, message))
        return 0;
    // The copy brings the source's name with it, so the checked name has to be set again
    // afterwards.
    if (source) {
        *made = *source;
        made->SetName(name);
    }
    if (group)
        *group = made.get();
    m_groups.push_back(std::move(made));
    // The new group becomes current, so a loader sets the active group after adding the last one.
    m_current = GetGroupCount() - 1;
    return 1;
}

// Ignores case, so "road-2lane" finds "Road-2Lane". The index is written only on a match.
CGroupCodeGroup* CGroupCodeCollect::FindGroup(const QString& name, int* index) const
{
    for (int i = 0; i < GetGroupCount(); ++i) {
        if (m_groups[i]->GetName().compare(name, Qt::CaseInsensitive) == 0) {
            if (index)
                *index = i;
            return m_groups[i].get();
        }
    }
    return nullptr;
}

int CGroupCodeCollect::DeleteGroup(int index)
{
    if (index < 0 || index >= GetGroupCount())
        return 0;
    m_groups.erase(m_groups.begin() + index);
    // Same index rule as in DeleteItem: the current group stays current when an earlier one goes,
    // and removing the last remaining group gives -1.
    if (index < m_current)
        --m_current;
    if (m_current >= GetGroupCount())
        --m_current;
    return 1;
}

int CGroupCodeCollect::DeleteGroupByName(const QString& name)
{
    int index = -1;
    return FindGroup(name, &index) ? DeleteGroup(index) : 0;
}

void CGroupCodeCollect::Clear()
{
    m_groups.clear();
    m_current = -1;
}

CGroupCodeGroup* CGroupCodeCollect::GetCurrentGroup() const
{
    return GetGroupAt(m_current);
}

void CGroupCodeCollect::SetCurrentGroup(int index)
{
    if (index >= -1 && index < GetGroupCount())
        m_current = index;
}

CGroupCodeGroup* CGroupCodeCollect::GetGroupAt(int index) const
{
    return index >= 0 && index < GetGroupCount() ? m_groups[index].get() : nullptr;
}

// ---- engine

void CGroupCodeEngine::Clear()
{
    // The offsets link and the advance count are kept: the link is set from outside, and callers
    // compare the count before and after a store.
    m_groups.Clear();
    m_enabled = 0;
    m_pendingFigure = 0;
}

void CGroupCodeEngine::LoadDefaultCodes()
{
    struct Builtin
    {
        const char* name;
        int pattern;
        int showPanel;
        std::vector<std::pair<const char*, int>> codes;
    };
    static const Builtin builtins[] = {
        {"Road-2Lane", 1, 0, {{"E/ASPH", 1}, {"FL", 1}, {"C/L", 1}, {"FL", 1}, {"E/ASPH", 1}}},
        {"Road-4Lane",
         1,
         0,
         {{"E/ASPH", 1}, {"FL", 1}, {"LL", 1}, {"C/L", 1}, {"LL", 1}, {"FL", 1}, {"E/ASPH", 1}}},
        {"Structures",
         0,
         1,
         {{"HOUSE", 1},
          {"DECK", 1},
          {"O/HANG", 0},
          {"EAVE", 0},
          {"PEAK", 0},
          {"GARAGE", 1},
          {"OUTBLDG", 1},
          {"B/WALL", 1},
          {"T/WALL", 1},
          {"CHLFENCE", 1},
          {"WOODFENCE", 1},
          {"FP", 0}}},
        {"Utilities",
         0,
         1,
         {{"U/POLE", 0},
          {"ANCHOR", 0},
          {"LAMP", 0},
          {"SIGN", 0},
          {"CB", 0},
          {"DMH", 0},
          {"SMH", 0},
          {"MH", 0},
          {"HYDRANT", 0},
          {"W/METER", 0},
          {"W/VALVE", 0},
          {"G/VALVE", 0}}},
    };
    for (const Builtin& b : builtins) {
        CGroupCodeGroup* group = nullptr;
        // A group of that name already in the set stays as it is.
        if (!m_groups.AddGroup(QString::fromLatin1(b.name), &group))
            continue;
        group->SetCodePattern(b.pattern);
        group->SetShowPanel(b.showPanel);
        for (const auto& [code, toggle] : b.codes)
            group->AddItem(QString::fromLatin1(code), toggle);
        group->SetCurrentIndex(0);
    }
    // The last group in the set becomes current: with an empty set to begin with, that is index 3,
    // "Utilities".
    m_groups.SetCurrentGroup(m_groups.GetGroupCount() - 1);
}

CGroupCodeItem* CGroupCodeEngine::GetCurrentItem() const
{
    CGroupCodeGroup* group = GetCurrentGroup();
    return group ? group->GetCurrentItem() : nullptr;
}

CGroupCodeItem* CGroupCodeEngine::GetItemAt(int index) const
{
    CGroupCodeGroup* group = GetCurrentGroup();
    return group ? group->GetItemAt(index) : nullptr;
}

QString CGroupCodeEngine::GetCurrentCode() const
{
    const CGroupCodeItem* item = GetCurrentItem();
    return item ? item->GetCode() : QString();
}

int CGroupCodeEngine::GetCurrentFigureNumber() const
{
    const CGroupCodeItem* item = GetCurrentItem();
    return item ? item->GetFigureNumber() : 0;
}

void CGroupCodeEngine::SetFigureChooser(FigureChooser chooser)
{
    figureChooser() = std::move(chooser);
}

// The first choice of an item only makes it current; choosing it again asks for a figure.
// Cancelling returns 1 and changes nothing. A figure taken by another item returns 0 with a
// message, while a missing current group returns 0 without one.
int CGroupCodeEngine::SelectItem(int index, int* message)
{
    CGroupCodeGroup* group = GetCurrentGroup();
    if (!group)
        return 0;
    if (index != group->GetCurrentIndex()) {
        group->SetCurrentIndex(index);
        return 1;
    }
    CGroupCodeItem* item = group->GetCurrentItem();
    if (!item)
        return 1;
    int figure = 0;
    if (figureChooser()) {
        figure = figureChooser()();
    } else if (auto* figures = dynamic_cast<CFigures*>(CurrentFigures())) {
        FigInfo* chosen = nullptr;
        if (figures->ChooseFigure(nullptr, &chosen) && chosen)
            figure = chosen->number;
    }
    if (figure == 0)
        return 1;
    return item->SetFigure(figure, group, message);
}

void CGroupCodeEngine::AdvanceAfterStore()
{
    // Counted before the group is looked up, so the call shows in AdvanceCount even when there is
    // no group to move.
    ++m_advances;
    CGroupCodeGroup* group = GetCurrentGroup();
    if (!group)
        return;
    // Fetched before the group advances: link and toggle changes belong to the item the point was
    // stored with, not to the next one. Advance therefore has to stay last.
    CGroupCodeItem* item = group->GetCurrentItem();
    if (m_pendingFigure != 0) {
        if (item)
            item->SetFigure(m_pendingFigure, group);
        // Cleared even when SetFigure refused the number, so that it can't attach itself to a
        // later item.
        m_pendingFigure = 0;
    }
    // An arc point holds for one stored point; the item then carries on as a plain line, toggle 2
    // becoming 1.
    if (item && item->GetLineToggle() == 2)
        item->SetLineToggle(1);
    // Offsets for the next shot only have now been used once.
    if (m_offsets)
        m_offsets->EndNextShotOnly();
    group->Advance();
}

// ---- Settings.xml

int CGroupCodeEngine::WriteXml(TiXmlElement* parent)
{
    if (!parent)
        return 0;
    TiXmlElement section(SectionName);
    for (int g = 0; g < m_groups.GetGroupCount(); ++g) {
        const CGroupCodeGroup* group = m_groups.GetGroupAt(g);
        TiXmlElement xg("Group");
        xg.SetAttribute("Name", group->GetName().toUtf8().constData());
        CSettingsXML::WriteInt(&xg, "CodePattern", group->GetCodePattern());
        CSettingsXML::WriteBool(&xg, "ShowPanel", group->GetShowPanel());
        TiXmlElement items("CodeItems");
        for (int i = 0; i < group->GetItemCount(); ++i) {
            const CGroupCodeItem* item = group->GetItemAt(i);
            TiXmlElement xi("CodeItem");
            xi.SetAttribute("Name", item->GetCode().toUtf8().constData());
            xi.SetAttribute("LineToggle", item->GetLineToggle());
            // InsertEndChild stores a copy of the element, so local elements will do, but each
            // must be complete before it is inserted. Children added to xi or items afterwards
            // would not reach the file.
            items.InsertEndChild(xi);
        }
        xg.InsertEndChild(items);
        section.InsertEndChild(xg);
    }
    parent->InsertEndChild(section);
    return 1;
}

int CGroupCodeEngine::ReadXml(const TiXmlElement* element, double /*version*/)
{
    m_groups.Clear();
    // Only a missing section brings in the built-in groups. A section without groups gives an
    // empty set with no current group.
    if (!element) {
        LoadDefaultCodes();
        return 1;
    }
    for (const TiXmlElement* xg = element->FirstChildElement("Group"); xg; xg = xg->NextSiblingElement("Group")) {
        const char* name = xg->Attribute("Name");
        CGroupCodeGroup* group = nullptr;
        // A group without a name arrives as an empty string, which AddGroup refuses; its items are
        // skipped with it. A duplicate name goes the same way, so the first group of that name
        // wins.
        if (!m_groups.AddGroup(name ? QString::fromUtf8(name) : QString(), &group))
            continue;
        // A missing field takes the new-group default.
        if (const TiXmlElement* p = xg->FirstChildElement("CodePattern"); p && p->GetText())
            group->SetCodePattern(decimal(QString::fromUtf8(p->GetText())));
        if (const TiXmlElement* s = xg->FirstChildElement("ShowPanel"); s && s->GetText()) {
            const QString v = QString::fromUtf8(s->GetText());
            if (v.compare("TRUE", Qt::CaseInsensitive) == 0)
                group->SetShowPanel(1);
            else if (v == "FALSE")
                group->SetShowPanel(0);
        }
        if (const TiXmlElement* items = xg->FirstChildElement("CodeItems")) {
            for (const TiXmlElement* xi = items->FirstChildElement("CodeItem"); xi;
                 xi = xi->NextSiblingElement("CodeItem")) {
                const char* code = xi->Attribute("Name");
                const char* toggle = xi->Attribute("LineToggle");
                // A missing name is refused by the code check, and a missing toggle counts as 0.
                group->AddItem(code ? QString::fromUtf8(code) : QString(), toggle ? decimal(toggle) : 0);
            }
        }
        group->SetCurrentIndex(group->GetItemCount() > 0 ? 0 : -1);
    }
    m_groups.SetCurrentGroup(m_groups.GetGroupCount() - 1);
    return 1;
}

// Creates the section on first request and afterwards returns the registered one. The raw pointer
// is taken before the move, since AdoptSection receives the ownership.
CGroupCodeEngine* CSettingsXML::GetGroupCodeDefaults()
{
    const QString name = QString::fromLatin1(CGroupCodeEngine::SectionName);
    if (auto* engine = dynamic_cast<CGroupCodeEngine*>(GetRegisteredSection(name)))
        return engine;
    auto made = std::make_unique<CGroupCodeEngine>();
    CGroupCodeEngine* engine = made.get();
    // Before any load the set is the built-in one, as for a missing file.
    engine->LoadDefaultCodes();
    engine->SetOffsets(GetOffsets());
    if (!AdoptSection(name, std::move(made)))
        return nullptr;
    return engine;
}

// ---- project settings file

void CGroupCodeEngine::ReadIni()
{
    Clear();
    int found = 0;
    // The found flag tells a missing entry from a stored 0: a project saved with no groups stays
    // empty and does not get the built-in ones.
    const int count = config_getItemIntValue("CODEGROUPS", "GroupCount", &found);
    for (int g = 1; g <= count; ++g) {
        // Sections and items are numbered from 1, as in CODEGROUP01 and Item01, while CurrentItem
        // and ActiveGroup are indices from 0. WriteIni uses the same numbering, so the two have to
        // change together.
        const QString section = QString::asprintf("CODEGROUP%02d", g);
        const QString name = config_getItemValue(section, "Name");
        const int pattern = config_getItemIntValue(section, "Pattern");
        const int showPanel = config_getItemBoolValue(section, "ShowPanel");
        const int currentItem = config_getItemIntValue(section, "CurrentItem");
        CGroupCodeGroup* group = nullptr;
        if (!m_groups.AddGroup(name, &group))
            continue; // the group goes with all its items
        group->SetCodePattern(pattern);
        group->SetShowPanel(showPanel);
        const int items = config_getItemIntValue(section, "ItemCount");
        for (int i = 1; i <= items; ++i) {
            // "HOUSE,1,7" gives code HOUSE, toggle 1 and figure 7. Missing pieces come back from
            // value() as empty strings and read as 0.
            const QStringList parts =
                config_getItemValue(section, QString::asprintf("Item%02d", i)).split(u',', Qt::SkipEmptyParts);
            CGroupCodeItem* item = nullptr;
            if (group->AddItem(parts.value(0), decimal(parts.value(1)), &item))
                item->SetFigure(decimal(parts.value(2)), group);
        }
        // Has to follow the items, because AddItem resets the index and SetCurrentIndex accepts
        // only existing positions. A saved index beyond the end leaves the first item current.
        group->SetCurrentIndex(currentItem);
    }
    m_groups.SetCurrentGroup(config_getItemIntValue("CODEGROUPS", "ActiveGroup"));
    if (!found)
        LoadDefaultCodes();
}

// Each call stands before "&& ok", so the remaining values are still written after one has failed,
// and the result is 1 only if none did.
int CGroupCodeEngine::WriteIni() const
{
    int ok = config_setItemIntValue("CODEGROUPS", "GroupCount", m_groups.GetGroupCount());
    ok = config_setItemIntValue("CODEGROUPS", "ActiveGroup", m_groups.GetCurrentIndex()) && ok;
    for (int g = 0; g < m_groups.GetGroupCount(); ++g) {
        CGroupCodeGroup* group = m_groups.GetGroupAt(g);
        const QString section = QString::asprintf("CODEGROUP%02d", g + 1);
        ok = config_setItemValue(section, "Name", group->GetName()) && ok;
        ok = config_setItemIntValue(section, "Pattern", group->GetCodePattern()) && ok;
        ok = config_setItemBoolValue(section, "ShowPanel", group->GetShowPanel()) && ok;
        ok = config_setItemIntValue(section, "CurrentItem", group->GetCurrentIndex()) && ok;
        ok = config_setItemIntValue(section, "ItemCount", group->GetItemCount()) && ok;
        for (int i = 0; i < group->GetItemCount(); ++i) {
            const CGroupCodeItem* item = group->GetItemAt(i);
            // Writes the form that ReadIni splits, for example "HOUSE,1,7".
            ok = config_setItemValue(section, QString::asprintf("Item%02d", i + 1),
                                     QString("%1,%2,%3")
                                         .arg(item->GetCode())
                                         .arg(item->GetLineToggle())
                                         .arg(item->GetFigureNumber()))
                 && ok;
        }
    }
    return ok;
}
