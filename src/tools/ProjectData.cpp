/*
 * Keeps the background and surface layers as lists of file and configuration pairs. AddBackground
 * filters by name, AddSurface refuses only an empty name, and neither looks for duplicates.
 */
#include "tools/ProjectData.h"

namespace {

// A dot before the last slash belongs to a folder: "maps.v2/plan" has no extension. The case is
// kept, so callers compare without regard to it.
QString Extension(const QString& file)
{
    const qsizetype dot = file.lastIndexOf(u'.');
    const qsizetype slash = file.lastIndexOf(u'/');
    return (dot < 0 || dot < slash) ? QString() : file.mid(dot + 1);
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
    if (file.isEmpty())
        return false;
    m_surfaces.append({file, config});
    m_currentSurface = file;
    return true;
}

// Matches the exact text, including case, unlike the name checks above.
void CProjectLayers::RemoveSurface(const QString& file)
{
    m_surfaces.removeIf([&](const Layer& l) { return l.file == file; });
}

void CProjectLayers::SetSurfaceConfig(int n, const QString& config)
{
    if (n >= 0 && n < m_surfaces.size())
        m_surfaces[n].config = config;
}

void CProjectLayers::Clear()
{
    m_background.clear();
    m_surfaces.clear();
    m_currentSurface.clear();
}

// The pointer leads into the list and must not be kept across a change to it. An index out of
// range gives nullptr.
const CProjectLayers::Layer* CProjectLayers::Background(int n) const
{
    return (n >= 0 && n < m_background.size()) ? &m_background[n] : nullptr;
}

const CProjectLayers::Layer* CProjectLayers::Surface(int n) const
{
    return (n >= 0 && n < m_surfaces.size()) ? &m_surfaces[n] : nullptr;
}
