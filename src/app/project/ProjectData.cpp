/*
 * Holds a project's map layers and group codes in memory and checks values before storing them. A
 * refused value gives false, -1 or null and changes nothing, so a caller can pass in what it read
 * from a file and look at the result. Layers keep the order they were added in, backgrounds apart
 * from surfaces. The current group and current item are plain indexes, with -1 for none.
 */
#include "app/project/ProjectData.h"

namespace {

// A dot counts only after the last slash: "site.v2/plan" has its dot at 4 and its slash at 7, so
// it has no extension.
QString Extension(const QString& file)
{
    const qsizetype dot = file.lastIndexOf(u'.');
    const qsizetype slash = file.lastIndexOf(u'/');
    return (dot < 0 || dot < slash) ? QString() : file.mid(dot + 1);
}

bool HasControlChars(const QString& s)
{
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

} // namespace

bool CProjectLayers::IsBackgroundName(const QString& file)
{
    if (file.compare(QStringLiteral("Database"), Qt::CaseInsensitive) == 0)
        return true;
    static const QStringList kinds = {"dxf", "xml", "jpg", "tif"};
    return kinds.contains(Extension(file).toLower());
}

bool CProjectLayers::IsSurfaceName(const QString& file)
{
    return Extension(file).compare(QStringLiteral("twb"), Qt::CaseInsensitive) == 0;
}

bool CProjectLayers::AddBackground(const QString& file, const QString& config)
{
    if (file.isEmpty() || !IsBackgroundName(file))
        return false;
    m_background.append({file, config});
    return true;
}

bool CProjectLayers::AddSurface(const QString& file, const QString& config)
{
    // The extension is not checked here; ReadPass1 sorts names with IsSurfaceName first. With
    // several surfaces, the last one added is the current one.
    if (file.isEmpty())
        return false;
    m_surfaces.append({file, config});
    m_currentSurface = file;
    return true;
}

void CProjectLayers::Clear()
{
    m_background.clear();
    m_surfaces.clear();
    m_currentSurface.clear();
}

const CProjectLayers::Layer* CProjectLayers::Background(int n) const
{
    return (n >= 0 && n < m_background.size()) ? &m_background[n] : nullptr;
}

const CProjectLayers::Layer* CProjectLayers::Surface(int n) const
{
    return (n >= 0 && n < m_surfaces.size()) ? &m_surfaces[n] : nullptr;
}

bool CProjectGroupCodes::Group::SetShowPanel(int v)
{
    if (v != 0 && v != 1)
        return false;
    m_showPanel = v;
    return true;
}

bool CProjectGroupCodes::Group::SetCurrentItem(int v)
{
    // An empty group takes only -1; with three items, -1 to 2 are taken.
    if (v < -1 || v > ItemCount() - 1)
        return false;
    m_currentItem = v;
    return true;
}

int CProjectGroupCodes::Group::AddItem(const QString& code, int lineMode)
{
    if (code.isEmpty() || code.size() > 25 || code.contains(u',') || code.contains(u'"') || HasControlChars(code))
        return -1;
    m_items.append({code, (lineMode < 0 || lineMode > 3) ? 0 : lineMode, 0});
    return int(m_items.size()) - 1;
}

bool CProjectGroupCodes::Group::SetLineNumber(int index, int number)
{
    if (index < 0 || index >= m_items.size())
        return false;
    if (number != 0) {
        // The search ends before anything is written, so a refused number leaves the item
        // unchanged. An item may be given its own number again.
        for (int i = 0; i < m_items.size(); ++i) {
            if (i != index && m_items[i].lineNumber == number)
                return false;
        }
    }
    Item& item = m_items[index];
    item.lineNumber = number;
    // For example, number 5 turns mode 0 into 1 but leaves mode 2 as it is.
    if (number == 0)
        item.lineMode = 0;
    else if (item.lineMode == 0)
        item.lineMode = 1;
    return true;
}

void CProjectGroupCodes::Clear()
{
    m_groups.clear();
    m_current = -1;
}

CProjectGroupCodes::Group* CProjectGroupCodes::AddGroup(const QString& name)
{
    if (name.trimmed().isEmpty() || HasControlChars(name))
        return nullptr;
    for (const Group& g : m_groups) {
        if (g.name.compare(name, Qt::CaseInsensitive) == 0)
            return nullptr;
    }
    m_groups.append(Group());
    m_groups.last().name = name;
    // The pointer leads into m_groups: a later AddGroup may move the list's storage and Clear
    // empties it, so it must not be kept across either.
    return &m_groups.last();
}

bool CProjectGroupCodes::SetCurrentGroup(int i)
{
    if (i < -1 || i > GroupCount() - 1)
        return false;
    m_current = i;
    return true;
}

void CProjectGroupCodes::LoadDefaultCodes()
{
    // pending: the linework subsystem's built-in groups; none until it exists.
    Clear();
}
