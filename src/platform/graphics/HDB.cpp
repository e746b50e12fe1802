/*
 * Tracks the live databases and gives each new one a root segment, library segments and default
 * attributes. Construction makes a database current, and destruction hands that role to the newest
 * one left. EnsureCurrent makes a fallback when none is live.
 */
#include "platform/graphics/HDB.h"

#include "platform/graphics/KitState.h"

#include <QObject>

#include <algorithm>
#include <vector>

namespace {
// Live databases, newest last; the newest is the current one, whatever
// order they are deleted in.
std::vector<HDB*> g_live;
HDB* g_current = nullptr;
long g_databases = 0;
// Declared after g_live so that at exit it is destroyed first, while its destructor can still use
// that list.
std::unique_ptr<HDB> g_fallback;
} // namespace

HDB::HDB() : m_state(std::make_unique<hk::detail::State>())
{
    g_live.push_back(this);
    g_current = this;
    Init();
}

HDB::~HDB()
{
    for (auto& [key, w] : m_state->windows)
        delete w.filter.data();
    m_state->windows.clear();
    g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
    g_current = g_live.empty() ? nullptr : g_live.back();
}

void HDB::Init()
{
    if (m_initialised)
        return;
    m_initialised = true;
    using namespace hk::detail;
    auto root = std::make_unique<Segment>();
    root->isSegment = true;
    m_state->base = g_databases++ << 32;
    // The first database has base 0, hence root key -2; -1 is taken by hk::InvalidKey.
    m_state->root = -2 - m_state->base;
    root->key = m_state->root;
    m_state->nodes.push_back(std::move(root));
    HDB* saved = g_current;
    // The hk calls below take no database argument, so this one is made current while they run and
    // the previous one is put back at the end.
    g_current = this;
    hk::CreateSegment(QStringLiteral("/include library"));
    hk::CreateSegment(QStringLiteral("/style library"));
    hk::CreateSegment(QStringLiteral("/driver"));
    hk::DefineAlias(QStringLiteral("?include library"), QStringLiteral("/include library"));
    hk::DefineAlias(QStringLiteral("?style library"), QStringLiteral("/style library"));
    // the root carries the defaults every segment inherits
    auto* r = static_cast<Segment*>(m_state->nodes[0].get());
    r->attrs.visSet = hk::VisAll;
    // Lights are set explicitly to off: 127 without bit 64 leaves 63.
    r->attrs.visVal = hk::VisAll & ~hk::VisLights;
    r->attrs.selSet = hk::VisAll;
    r->attrs.selVal = hk::VisAll & ~hk::VisLights;
    r->attrs.colourMap = std::make_shared<const QVector<QRgb>>(DefaultColourMap());
    for (int ch = 0; ch < ChCount; ++ch) {
        ColourVal v;
        v.rgb = ch == ChWindows || ch == ChAmbient ? 0xffffffff : 0xff000000;
        r->attrs.colour[ch] = v;
    }
    r->attrs.linePattern = QStringLiteral("----");
    r->attrs.lineWeight = 1.0;
    r->attrs.markerSymbol = QStringLiteral("(*)");
    r->attrs.markerSize = 1.0;
    r->attrs.font = ParseFont(QStringLiteral("name=sans, size=10pt"));
    r->attrs.textAlignment = QStringLiteral("<v");
    g_current = saved;
}

HDB* HDB::GetCurrent()
{
    return g_current;
}

HDB* HDB::EnsureCurrent()
{
    // The constructor sets g_current itself, so the return below gives the new database.
    if (!g_current)
        g_fallback = std::make_unique<HDB>();
    return g_current;
}
