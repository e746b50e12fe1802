// The background layer manager's files: adding through the chooser, the
// copy of drawings into the project, the loaders, and the layer list the
// project settings file keeps.
#include "view/background/BackGndMgrDlg.h"
#include "view/background/ImageLayer.h"

#include "design/CgPointsQV.h"
#include "tools/lx/LXCollections.h"
#include "design/DXFCollectionQV.h"
#include "design/LXDocQV.h"
#include "design/SurfacesCollectionQV.h"
#include "design/surface/SurfaceQV.h"
#include "exchange/osxml/OsXml.h"
#include "job/points/CSvPnts.h"
#include "setup/TraverseCtrl.h"
#include "tools/PathCheck.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/background/BackgroundHost.h"
#include "view/background/BackgroundManager.h"
#include "view/background/DwgConverter.h"
#include "view/dxf/NDCDxf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Passed as the limit to CheckLowMemory before a drawing or LandXML file is read.
constexpr double LoadMemoryLimit = 10.0; // megabytes
// Cleared from each surface of a LandXML document as it is loaded, before its records are made.
constexpr int SurfaceStateBits = 0x200 | 0x1000 | 0x2000;
// Text with two placeholders, filled in order with the points stored and the points the file
// holds.
constexpr int TextPointsStored = 91848;

QString ProjectFolder()
{
    return backgroundHost().ProjectFolder();
}

QString WithSlash(QString folder)
{
    // An empty folder stays empty: adding the slash would turn a bare name into a path at the
    // root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString FileNameOf(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ExtensionOf(const QString& path)
{
    // The dot is looked for in the name alone, so one in a folder does not count: "jobs.old/plan"
    // gives an empty extension, "jobs.old/Plan.DXF" gives "dxf". Callers compare with lower-case
    // literals and rely on the lowering here.
    const QString name = FileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file whose name is the path's but for letter case (the exact one
// first); empty when there is none. Drawings come from controllers whose
// file systems ignore case, so a name taken in any case is taken.
QString ExistingIgnoringCase(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    const QDir dir = info.absoluteDir();
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (SameText(entry, info.fileName()))
            return dir.filePath(entry);
    return QString();
}

bool LowMemory()
{
    // Any answer but 1 counts as too little memory; the loaders then return before they have read
    // or changed anything.
    return backgroundHost().CheckLowMemory(LoadMemoryLimit, 1) != 1;
}

QString UserXmlName()
{
    // Without a project name the result is empty, and no file can then be taken for the job's own
    // document.
    const QString project = backgroundHost().ProjectName();
    return !project.isEmpty() ? project + QStringLiteral("_User.xml") : QString();
}

} // namespace

// ---------------------------------------------------------------- helpers

int CBackGndMgrDlg::GetConfValue(const QString& configuration, int n)
{
    // Fields count from 0. For "0,WALLS" field 0 gives 0, while field 1 is no number and gives -1,
    // the same answer as for a field that is not there.
    const QStringList fields = configuration.split(QLatin1Char(','));
    if (configuration.isEmpty() || n < 0 || n >= fields.size())
        return -1;
    bool ok = false;
    const int v = fields.at(n).trimmed().toInt(&ok);
    return ok ? v : -1;
}

bool CBackGndMgrDlg::IsListed(const QString& configuration, const QString& name)
{
    // Commas are put round both texts so that a name matches from comma to comma: "WALL" is not
    // found in ",1,WALLS,". The comparison keeps letter case.
    return !name.isEmpty()
           && (QLatin1Char(',') + configuration + QLatin1Char(',')).contains(QLatin1Char(',') + name + QLatin1Char(','));
}

QString CBackGndMgrDlg::PathToSave(const QString& path, const QString& projectFolder)
{
    // A file outside the project keeps its full path. One inside is stored relative to the folder,
    // so the entry still resolves through ResolveSavedPath after the project folder has moved.
    if (projectFolder.isEmpty() || !qvfile::LiesInFolder(path, projectFolder))
        return path;
    const QString folder = QDir::cleanPath(QFileInfo(projectFolder).absoluteFilePath());
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // With the folder /jobs/A the file /jobs/A/maps/plan.dxf gives "maps/plan.dxf"; the added 1
    // skips the slash. The slash in the test keeps /jobs/AB from passing as part of /jobs/A.
    if (full.startsWith(folder + QLatin1Char('/')))
        return full.mid(folder.size() + 1);
    // Reached through a link: the folder's own view of the path.
    return QDir(projectFolder).relativeFilePath(path);
}

QString CBackGndMgrDlg::ResolveSavedPath(const QString& file, const QString& projectFolder)
{
    // The reverse of PathToSave: a relative entry belongs to the project folder, an absolute one
    // is taken as it stands.
    if (file.isEmpty() || QDir::isAbsolutePath(file) || projectFolder.isEmpty())
        return file;
    return WithSlash(projectFolder) + file;
}

bool CBackGndMgrDlg::MakeDxfName(const QString& chosen, const QString& folder, QString* out)
{
    // The made name is in lower case whatever the chosen one was: "Plan.DWG" leads to "plan.dxf".
    // The three extensions all have four characters with the dot, hence the fixed cut below.
    const QString name = FileNameOf(chosen).toLower();
    QString base;
    for (const char* ext : {".dxf", ".dwg", ".dgn"}) {
        if (name.endsWith(QLatin1String(ext))) {
            base = name.left(name.size() - 4);
            break;
        }
    }
    // True for a foreign extension and for a name that is nothing but an extension. The out value
    // is then left untouched.
    if (base.isEmpty())
        return false;
    // With no folder given the name is made beside the chosen file; cutting off just the name's
    // length keeps the slash.
    const QString dir = folder.isEmpty() ? chosen.left(chosen.size() - FileNameOf(chosen).size()) : WithSlash(folder);
    QString made = dir + base + QStringLiteral(".dxf");
    // Tries plan.dxf, then plan-01.dxf, plan-02.dxf and so on until a name is free in any letter
    // case. The width of two is a minimum, so -99 is followed by -100.
    for (int n = 1; !ExistingIgnoringCase(made).isEmpty(); ++n)
        made = dir + base + QStringLiteral("-%1.dxf").arg(n, 2, 10, QLatin1Char('0'));
    if (out)
        *out = made;
    return true;
}

bool CBackGndMgrDlg::CheckNotLoaded(const QString& key)
{
    // Only file-level records are compared, since a drawing's layers carry the same key as their
    // file.
    for (const RecTree* r : m_records) {
        if (r->IsFileLevel() && SameText(r->key, key)) {
            Message(CLoadStr(TextAlreadyLoaded));
            return false;
        }
    }
    return true;
}

int CBackGndMgrDlg::AskReplaceCopy(const QString& chosen, const QString& target)
{
    // Answers: -1 when there is nothing to ask, 1 to replace the old copy, IdMiddle to keep it and
    // make a second one, 0 to give up. A file chosen from its own place in the project needs no
    // question.
    if (SameText(chosen, target) || ExistingIgnoringCase(target).isEmpty())
        return -1;
    CPrompt prompt(GetTitle().isEmpty() ? CLoadStr(TextTitle) : GetTitle(), IsCreated() ? this : nullptr);
    prompt.SetLeftButton(CLoadStr(TextReplace), -1, -1);
    prompt.SetMiddleButton(CLoadStr(TextSecondCopy), -1, -1);
    const int answer = prompt.PromptThreeButtons(CLoadStr(TextReplaceQuestion).arg(FileNameOf(target)));
    if (answer == 1)
        return 1;
    if (answer == int(XGDlg::IdMiddle))
        return answer;
    return 0;
}

int CBackGndMgrDlg::CopyToProject(const QString& chosen, QString& target)
{
    // The chosen file already is the project's copy; target stays as it is and is loaded from
    // there.
    if (SameText(chosen, target))
        return 1;
    QString made;
    if (!MakeDxfName(chosen, ProjectFolder(), &made))
        return 1;
    // The caller loads whatever target names on return, so it has to follow the name really made:
    // with plan.dxf still in the folder this becomes plan-01.dxf.
    target = made;
    // QFile::copy never replaces an existing file.
    if (!QFile::copy(chosen, target)) {
        Message(chosen + QStringLiteral("\r\n\r\n") + CLoadStr(TextNotCopied));
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- adding

int CBackGndMgrDlg::AddFile(int type, int entry)
{
    // Type 1 offers drawings, 2 LandXML, 3 pictures, any other value all of them. What happens to
    // the chosen file depends on its extension alone, not on the type.
    CFileBrowse browse;
    // The import commands of the menu come here too: their chooser says
    // what they import.
    browse.SetTitle(CLoadStr(type == 1 ? TextImportDrawingTitle : type == 2 ? TextImportLandXmlTitle : TextChooserTitle));
    browse.SetFlags(2);
    browse.SetFolder(backgroundHost().DataPath());
    // The chooser lists every pattern of the entry at once; the entry the
    // Add command picked only orders them. The Add command lists the
    // pictures too: it is their only way in.
    const QString pictures = QStringLiteral("Jpeg Image (*.jpg)|*.jpg| Tiff Image (*.tif)|*.tif| Png Image (*.png)|*.png||");
    switch (type) {
    case 1:
        browse.SetFilter(QStringLiteral("*.dwg,*.dxf,*.dgn"),
                         QStringLiteral("AutoCad Dwg/Dxf + Dgn(*.dwg;*.dxf;*.dgn)|*.dwg;*.dxf;*.dgn||"));
        break;
    case 2: browse.SetFilter(QStringLiteral("*.xml"), QStringLiteral("LandXML (*.xml)|*.xml||")); break;
    case 3: browse.SetFilter(QStringLiteral("*.jpg,*.tif,*.png"), pictures); break;
    default:
        browse.SetFilter(entry == 2   ? QStringLiteral("*.xml,*.dxf,*.jpg,*.tif,*.png")
                         : entry == 3 ? QStringLiteral("*.jpg,*.tif,*.png,*.dxf,*.xml")
                                      : QStringLiteral("*.dxf,*.xml,*.jpg,*.tif,*.png"),
                         QStringLiteral("AutoCad Dwg/Dxf + Dgn(*.dwg;*.dxf;*.dgn)|*.dwg;*.dxf;*.dgn|LandXML (*.xml)|*.xml|")
                             + pictures);
        break;
    }
    if (browse.DoModal() != 1)
        return 0;
    const QString chosen = browse.GetPathName();
    const QString name = FileNameOf(chosen);
    const QString ext = ExtensionOf(chosen);
    const QString folder = WithSlash(ProjectFolder());
    QString target;
    if (ext == QLatin1String("dwg") || ext == QLatin1String("dgn")) {
        QString base = name;
        if (base.count(QStringLiteral(".dwg")) == 1)
            base.remove(QStringLiteral(".dwg"));
        else
            base.remove(QStringLiteral(".dgn"));
        // For a drawing that must be converted this name serves the loaded check only; the path
        // that becomes the record's key comes back from the converter.
        target = folder + base + QStringLiteral(".dxf");
    } else if (ext == QLatin1String("dxf")) {
        target = folder + name;
    } else {
        // Files used where they are: their key is their own path.
        target = chosen;
    }
    // Asked before any file is replaced or copied, so a refused drawing leaves the project folder
    // as it was.
    if (!CheckNotLoaded(target))
        return 0;
    if (ext == QLatin1String("dxf")) {
        switch (AskReplaceCopy(chosen, target)) {
        case 1: {
            // The file on disk may differ from target in letter case, so its real name is looked
            // up for the removal. It must be gone before CopyToProject runs, or MakeDxfName would
            // find the name taken and number the new copy.
            const QString old = ExistingIgnoringCase(target);
            if (!QFile::remove(old)) {
                Message(old + QStringLiteral("\r\n\r\n") + CLoadStr(TextNotDeleted));
                return 0;
            }
            break;
        }
        case 0: return 0;
        // Nothing to ask and "second copy" both go on to CopyToProject, which finds a free name by
        // itself.
        default: break;
        }
        if (!CopyToProject(chosen, target))
            return 0;
        LoadDxfLayers(target, 1, QString());
    } else if (ext == QLatin1String("dwg") || ext == QLatin1String("dgn")) {
        LoadDwgLayer(chosen);
    } else if (ext == QLatin1String("xml")) {
        // Adding by hand is the one route that brings the file's survey points into the job.
        // RestoreLayer passes 0 for this argument, otherwise each opening of the project would
        // store them again.
        LoadLandXMLLayer(chosen, QString(), 0, 1);
    } else if (orthophoto::IsImageExtension(ext)) {
        // AddImageLayer's outcome is read from the number of image records before and after.
        const int before = GetImageCount();
        AddImageLayer(chosen, ext, QString());
        return GetImageCount() > before ? 1 : 0;
    } else {
        Message(chosen + QStringLiteral("\r\n\r\n") + CLoadStr(TextUnsupported));
        return 0;
    }
    // Reached once a drawing or LandXML loader has been called. Those return nothing, so 1 says
    // that the file was handed over, not that it gave a layer.
    return 1;
}

// ---------------------------------------------------------------- loaders

void CBackGndMgrDlg::LoadDxfLayers(const QString& path, int report, const QString& configuration)
{
    if (LowMemory())
        return;
    CBackgroundHost& host = backgroundHost();
    DXFCollectionQV* dxf = host.DxfCollection();
    // A missing collection also leaves reader null and ends in the message below, so dxf can be
    // used without a test after it.
    NDCDxf* reader = dxf ? dxf->GetDxfReader() : nullptr;
    QString error;
    if (!reader || reader->ReadFile(host.Model(), path, &error) != 1) {
        Message(error.isEmpty() ? path : error);
        return;
    }
    QString skipped;
    // RestoreLayer passes 0 for report, so opening a project is not held up by the list of skipped
    // items.
    if (report == 1 && reader->GetSkippedReport(&skipped) && !skipped.isEmpty())
        Message(skipped);
    RecTree* drawings = FindKind(LayerDrawings);
    if (drawings) {
        RecTree* file = nullptr;
        QList<RecTree*> added;
        // The collection holds the layers of all loaded drawings; those of this one are told by
        // their file, compared exactly with path.
        for (auto it = dxf->map().cbegin(); it != dxf->map().cend(); ++it) {
            auto* layer = dynamic_cast<DXFObjectQV*>(it.value());
            if (!layer || layer->getFile() != path)
                continue;
            // The file's record is made with its first layer. A drawing that yields no layer
            // therefore gets no record, and RestoreLayer reports it as not restored.
            if (!file) {
                file = AddRecord(LayerDxfFile, FileNameOf(path), path, 1, drawings);
                file->fileFlag = 1;
            }
            // Without a saved configuration the drawing's own setting decides. With one, each
            // layer starts shown and the listed names are hidden afterwards.
            RecTree* r = AddRecord(LayerDxfLayer, it.key(), path,
                                   configuration.isEmpty() ? layer->GetDxfLayerVisible() : 1, file);
            r->layerObject = layer;
            added.append(r);
        }
        if (!configuration.isEmpty()) {
            for (RecTree* r : added) {
                // For "0,WALLS,TREES" the file flag goes off and two layers are hidden. A missing
                // or unreadable first field gives -1, which leaves the flag at 1.
                if (GetConfValue(configuration, 0) == 0) {
                    file->fileFlag = 0;
                    r->layerObject->clearFlags(FileFlagBit);
                    r->layerObject->UpdateVisibility();
                }
                if (IsListed(configuration, r->name))
                    r->visible = 0;
            }
        }
        if (file && m_tree.IsCreated())
            m_tree.SortChildren(file->item);
        if (m_tree.IsCreated() && drawings->item)
            m_tree.Expand(drawings->item, TVE_EXPAND);
    }
    dxf->SetTextVisible(1);
    // Up to here the visible values stand in the records only; this call carries them over to the
    // drawn objects, the icons and the extents.
    ApplyVisibility();
    if (IsCreated())
        Invalidate();
}

void CBackGndMgrDlg::LoadDwgLayer(const QString& path)
{
    CDwgConverter converter;
    QString dxf, message;
    if (!converter.ConvertToDxf(path, &dxf, &message)) {
        // A cancel leaves no message.
        if (!message.isEmpty())
            Message(message);
        return;
    }
    // The layers are keyed by the converted file, so the saved list names the DXF and a later
    // restore needs no conversion.
    LoadDxfLayers(dxf, 1, QString());
}

int CBackGndMgrDlg::ImportSurveyPoints(Object* collection, int enabled)
{
    auto* survey = dynamic_cast<COsPointCollection*>(collection);
    CBackgroundHost& host = backgroundHost();
    CgPointsQV* group = host.JobPointGroup();
    CSvPnts* points = host.Points();
    TraverseCtrl* ctrl = host.Traverse();
    // Reset ahead of the early return, so the failure message cannot show the count of an earlier
    // import. That return gives 1, as having nothing to import is no failure.
    m_pointsStored = 0;
    if (!enabled || !survey || !group || !points || !ctrl)
        return 1;
    CSurveyUtility* units = host.Units();
    // The file's values are texts. They go through the unit settings when there are any, else
    // through a plain conversion; text that is no number becomes 0.
    auto number = [units](const QString& text) {
        bool ok = false;
        const double v = units ? units->ParseNumber(text, &ok) : text.toDouble(&ok);
        return ok ? v : 0.0;
    };
    // Switched off for the length of the loop; both ways out below have to switch it on again.
    group->SetAutoFlush(0);
    QString last;
    for (int i = 0; i < survey->GetCount(); ++i) {
        const COsPoint* s = survey->GetAt(i);
        Pnt p;
        p.SetDefined(1);
        p.SetDesc(s->GetCode());
        p.SetX(number(s->GetEasting()));
        p.SetY(number(s->GetNorthing()));
        p.SetZ(number(s->GetOrthometricHeight()));
        p.SetIdTxt(ctrl->GetNextPointIdText());
        if (!points->AddPoint(&p, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0)) {
            // The points stored so far stay in the job. The id counter is still settled on the
            // last of them, and m_pointsStored tells the caller how far the import came.
            points->SetAddsRefused(0);
            group->SetAutoFlush(1);
            if (!last.isEmpty())
                ctrl->SetNextPointIdText(last, 0, 1);
            return 0;
        }
        ++m_pointsStored;
        // The id is read back from the point after it was stored, and the counter moves on from it
        // before the next pass asks for an id.
        last = p.GetIdTxt();
        ctrl->SetNextPointIdText(last, 0, 0);
    }
    if (!last.isEmpty())
        ctrl->SetNextPointIdText(last, 0, 1);
    group->SetAutoFlush(1);
    return 1;
}

// Loads a LandXML file as a background document or, when it is the job's own, lists the job's
// design. With alreadyLoaded at 1 the job's own file is not read again; for background documents
// the value has no effect. An empty configuration shows all collections.
void CBackGndMgrDlg::LoadLandXMLLayer(const QString& path, const QString& configuration, int alreadyLoaded,
                                      int importPoints)
{
    if (LowMemory())
        return;
    CBackgroundHost& host = backgroundHost();
    if (!host.HasProject())
        return;
    CBackgroundManager* manager = host.Manager();
    LXDocQV* design = nullptr;
    // The name alone decides, in any letter case and in any folder: in the project "Site" a file
    // called site_user.xml is the job's own.
    const bool background = !SameText(FileNameOf(path), UserXmlName());
    if (background) {
        if (!manager->LoadDoc(path, &design))
            return;
        manager->DrawDesignObjects(design);
        // Points without coordinates cannot be marked; said once per file.
        if (const int unplaced = manager->DrawPointMarks(design, host.Automap())) {
            int all = 0;
            if (LXMapCollection* groups = design->GetCgPointsCollection())
                for (Object* g : groups->map())
                    if (auto* points = dynamic_cast<CgPointsQV*>(g))
                        all += points->GetNameMap().count();
            Message(CLoadStr(TextPointsUnplaced).arg(unplaced).arg(all).arg(FileNameOf(path)));
        }
    } else {
        design = host.JobDesign();
        // The job's design exists before its file is listed, so the file is read into it rather
        // than into a new document.
        if (!design || (alreadyLoaded == 0 && !manager->ReadJobLandXML(path, design)))
            return;
    }
    // Applies to the job's own document as well as to a background one.
    if (SurfacesCollectionQV* groups = design->GetSurfacesCollection())
        for (Object* g : groups->map())
            if (auto* set = dynamic_cast<SurfacesQV*>(g); set && set->GetSurfaceCollection())
                for (Object* s : set->GetSurfaceCollection()->map())
                    s->clearFlags(SurfaceStateBits);
    if (!ImportSurveyPoints(design->GetOsPointCollection(), importPoints)) {
        const auto* survey = dynamic_cast<COsPointCollection*>(design->GetOsPointCollection());
        Message(CLoadStr(TextImportFailed) + QStringLiteral("\r\n")
                + CLoadStr(TextPointsStored).arg(m_pointsStored).arg(survey ? survey->GetCount() : 0));
        // A background document without a record could never be removed
        // or saved; the job's own stays and is listed.
        if (background) {
            manager->RemoveDoc(design);
            return;
        }
    }
    RecTree* group = FindKind(LayerLandXml);
    if (group) {
        // The job's own document goes to the top of its group in the tree. In m_records it is
        // appended like any other, so the saved order is that of loading.
        RecTree* r = AddRecord(LayerLandXmlDoc, FileNameOf(path), path, 1, group, !background);
        r->designObject = design;
        if (m_tree.IsCreated() && group->item)
            m_tree.Expand(group->item, TVE_EXPAND);
        // The position in CollectionNames picks the collection: 0 points, 1 figures (listed as
        // "Chains"), 2 alignments, 3 parcels. List and switch must be changed together.
        for (int i = 0; i < CollectionNames.size(); ++i) {
            RecTree* c = AddRecord(LayerCollection, CollectionNames.at(i), path, 1, r, false);
            switch (i) {
            case 0: c->designObject = design->GetCgPointsCollection(); break;
            case 1: c->designObject = design->GetFiguresCollection(); break;
            case 2: c->designObject = design->GetAlignmentsCollection(); break;
            default: c->designObject = design->GetParcelsCollection(); break;
            }
            if (!configuration.isEmpty() && IsListed(configuration, c->name))
                c->visible = 0;
        }
    }
    ApplyVisibility();
    if (IsCreated())
        Invalidate();
}

void CBackGndMgrDlg::AddSavedDesignDoc(const QString& path)
{
    // Once per file; its survey points were the job's before it was saved.
    for (const RecTree* r : m_records)
        if (r->kind == LayerLandXmlDoc && SameText(r->key, path))
            return;
    // Without the tree there is no LandXML group, and the loader would then make no record.
    EnsureTree();
    LoadLandXMLLayer(path, QString(), 1, 0);
    backgroundHost().SaveProjectIni();
}

// ---------------------------------------------------------------- the saved list

QString CBackGndMgrDlg::GetLayerFile(int n) const
{
    // Counts file-level records in the order of m_records. GetLayerConf counts the same way, so
    // one n gives the file and the configuration that belong together; past the end both give an
    // empty text.
    int i = 0;
    for (const RecTree* r : m_records) {
        if (!r->IsFileLevel())
            continue;
        if (i++ == n)
            return r->kind == LayerDatabase ? DatabaseEntry : PathToSave(r->key, ProjectFolder());
    }
    return QString();
}

QString CBackGndMgrDlg::GetLayerConf(int n) const
{
    int i = 0;
    for (const RecTree* r : m_records) {
        // The counter moves for file-level records only, because the first test skips the others
        // before i++ is reached.
        if (!r->IsFileLevel() || i++ != n)
            continue;
        QStringList hidden;
        switch (r->kind) {
        case LayerDxfFile:
            for (const RecTree* l : ChildrenOf(r, LayerDxfLayer))
                if (!l->visible)
                    hidden.append(l->name);
            // With TREES and WALLS hidden and the flag on, the result is "1,TREES,WALLS"; with
            // nothing hidden just "1". LoadDxfLayers reads this form back.
            return QString::number(r->fileFlag) + (hidden.isEmpty() ? QString() : QLatin1Char(',') + hidden.join(QLatin1Char(',')));
        case LayerImage: return QStringLiteral("%1,%2").arg(r->visible).arg(r->imageValue);
        case LayerDatabase:
            for (const RecTree* c : ChildrenOf(r, LayerPointCode))
                if (!c->visible)
                    hidden.append(c->name);
            return hidden.join(QLatin1Char(','));
        default:
            // LandXML documents have no leading value: the text is only the hidden collections,
            // such as "Chains,Parcels".
            for (const RecTree* c : ChildrenOf(r, LayerCollection))
                if (!c->visible)
                    hidden.append(c->name);
            return hidden.join(QLatin1Char(','));
        }
    }
    return QString();
}

void CBackGndMgrDlg::RestoreDatabaseConf(const QString& configuration)
{
    RecTree* database = FindKind(LayerDatabase);
    if (!database)
        return;
    // The group keeps its place in the saved list where the file had it.
    m_records.removeOne(database);
    // GetLayerFile follows m_records, so the group moves to the end at the moment its entry is
    // read, and files restored later come after it. Its codes are found by key and need not move.
    m_records.append(database);
    if (configuration.isEmpty())
        return;
    // Hides only codes that already have a record; a saved name without one is passed over.
    for (RecTree* c : ChildrenOf(database, LayerPointCode))
        if (IsListed(configuration, c->name))
            c->visible = 0;
    ApplyVisibility();
}

bool CBackGndMgrDlg::RestoreLayer(const QString& file, const QString& configuration)
{
    const QString ext = ExtensionOf(file);
    const QString path = ResolveSavedPath(file, ProjectFolder());
    if (m_treeBuilt)
        RefreshDatabaseLayers();
    // AddRecord makes tree items only while the tree control exists, so the window is wanted
    // before the layers are.
    if (!IsCreated())
        ShowModeless(0);
    EnsureTree();
    // Older files name the group by its label.
    if (file == DatabaseEntry || file == CLoadStr(TextDatabase)) {
        RestoreDatabaseConf(configuration);
        return true;
    }
    // A file listed twice, or loaded before, counts as restored and is not read again.
    for (const RecTree* r : m_records)
        if (r->IsFileLevel() && SameText(r->key, path))
            return true;
    // A file that is gone is answered with false here, before a loader could put up a message
    // about it.
    if (!QFileInfo(path).isFile())
        return false;
    if (ext == QLatin1String("dxf"))
        LoadDxfLayers(path, 0, configuration);
    else if (ext == QLatin1String("xml"))
        LoadLandXMLLayer(path, configuration, 0, 0);
    else if (orthophoto::IsImageExtension(ext))
        AddImageLayer(path, ext, configuration);
    // The loaders return nothing, so a record with this key is the proof that the file was taken.
    for (const RecTree* r : m_records)
        if (r->IsFileLevel() && r->key == path)
            return true;
    return false;
}
