#include "design/AutomapCollectionQV.h"

#include "tools/AtomicFile.h"

#include "design/AutomapObjectQV.h"
#include "design/DesignHost.h"

#include "tools/EdFcfDocBase.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/Prompt.h"

#include <QSet>
#include <QStringEncoder>

#include <utility>

AutomapCollectionQV::~AutomapCollectionQV()
{
    Clear();
}

AutomapObjectQV* AutomapCollectionQV::Find(const QString& code) const
{
    return findAs<AutomapObjectQV>(code);
}

AutomapObjectQV* AutomapCollectionQV::GetOrAddEntry(const QString& code, int* created)
{
    // The file has no quoting: such a code would break its record or, with
    // a line break, make two of it.
    if (code.isEmpty() || code.contains(u',') || code.contains(u'"') || code.contains(u'\n')
        || code.contains(u'\r'))
        return nullptr;
    AutomapObjectQV* entry = Find(code);
    if (!entry) {
        if (created)
            *created = 1;
        entry = new AutomapObjectQV(this);
        if (CEdFcfDocBase* doc = designHost().featureDoc()) {
            FeatureControl* feature = doc->AddFeature(code);
            entry->SetFeature(feature);
            feature->SetName(code);
        }
        entry->SetRecord(code);
        entry->CreateStyle(code);
        entry->setName(code);
        m_map.insert(code, entry);
        m_records.append(entry);
    }
    if (const HWND bar = designHost().topoToolbarWindow(); bar != HWND_NULL)
        ::PostMessage(bar, WM_COMMAND, CommandCodeAdded, 0);
    return entry;
}

int AutomapCollectionQV::RemoveEntry(AutomapObjectQV* entry)
{
    if (!entry || !m_records.contains(entry))
        return 0;
    m_records.removeAll(entry);
    for (auto it = m_map.begin(); it != m_map.end();) {
        if (it.value() == entry)
            it = m_map.erase(it);
        else
            ++it;
    }
    delete entry;
    return 1;
}

void AutomapCollectionQV::AddRecord(const QString& key, AutomapObjectQV* entry)
{
    if (!entry || m_records.contains(entry))
        return;
    entry->setParent(this);
    m_records.append(entry);
    if (!key.isEmpty())
        m_map.insert(key, entry);
}

QByteArray AutomapCollectionQV::LibraryBytes(int encoding) const
{
    QString text = m_header;
    // A header without its line end would swallow the first record.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    for (const AutomapObjectQV* entry : m_records) {
        text += entry->GetRecord();
        text += u'\n';
    }
    switch (encoding) {
    case 2: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case 3: return QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    default: return text.toLatin1(); // 8-bit text: what has no place becomes '?'
    }
}

int AutomapCollectionQV::SaveLibrary(const QString& path)
{
    const QString target = path.isEmpty() ? m_fileName : path;
    CQVBaseApp* app = QVGetBaseApp();
    const QByteArray bytes = LibraryBytes(app ? app->GetEncodingType() : 0);
    // Written beside the library and renamed over it, so a failed write
    // leaves the old library whole.
    if (target.isEmpty() || !qvfile::WriteFileAtomically(target, bytes)) {
        CPrompt prompt(designText(TextSaveTitle));
        prompt.ShowMessage(designText(TextSaveFailed));
        return 0;
    }
    return 1;
}

void AutomapCollectionQV::Clear()
{
    const QList<AutomapObjectQV*> records = std::exchange(m_records, {});
    // Entries added to the map alone (never expected) go as well.
    QSet<Object*> owned(records.begin(), records.end());
    for (Object* o : std::as_const(m_map))
        owned.insert(o);
    m_map.clear();
    qDeleteAll(owned);
}

int AutomapCollectionQV::CacheUnload()
{
    Clear();
    resetCache();
    return 1;
}
