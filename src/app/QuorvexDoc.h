#pragma once

#include <QString>
#include <memory>

#include "tools/ProjectData.h"
#include "tools/ProjectFiles.h"
#include "tools/base/QVBaseDoc.h"

class CNewProjEngine;
class DXFCollectionQV;
class AutomapCollectionQV;
class StakingListQV;
class Object;
class CView;
class CProjectDesignHost;
class CGroupCodeEngine;
class CBackgroundManager;
class CFeatureDB;
class CScanParameters;
class CFileLock;

// The project document: the one open project. It owns the project's file
// record, point store and design document, carries out creating, opening
// and emptying a project, and reads and writes the project settings file.
class CQuorvexDoc : public CQVBaseDoc
{
public:
    static constexpr int TextNewProjectTitle = 22109;
    static constexpr int TextRawTitle = 22119;
    static constexpr int TextRawNotOpened = 22120;
    static constexpr int TextRawNotCopied = 22121;
    static constexpr int TextAutomapNotReplaced = 22122;
    static constexpr int TextSettingsTitle = 22111;
    static constexpr int TextSettingsNotWritten = 22113;
    static constexpr int TextSurfaceSet = 16288;
    // The one header line of a new automap library.
    static const char* const AutomapHeader;

    CQuorvexDoc();
    ~CQuorvexDoc() override;

    // Project transitions.
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const QString& path) override;
    void OnCloseDocument() override;
    BOOL OnSaveDocument(const QString&) { return TRUE; }
    void DeleteContents() override;
    bool CreateProject(CNewProjEngine* engine);
    bool LoadProject();
    bool EditProjectFiles();
    // The automap template copied over the project's automap file.
    // False when the project's automap file could not be replaced.
    bool CopyAutomapTemplate() const;
    void PrepareRawFile();
    void CreatePointSurface();
    void AssignProjectFiles(const CProjectFiles* files);

    // Takes the lock of the project of these files (kept when held here
    // already); false, after telling why under the title, when another
    // program holds it.
    bool LockProject(const CProjectFiles& files, int title);

    // The project settings file (pass 0: files, job, units; pass 1: layers).
    bool LoadProjectIni(int pass);
    bool SaveProjectIni();
    // Loads the surface files the project lists; those that fail are told once.
    void LoadSurfaceLayers();
    // Rebuilds the background layers the project lists; files that cannot
    // be loaded are told once and stay listed.
    void LoadBackgroundLayers();

    // Paths: the name, the folder (ending in '/'), the project's own design
    // data (name + "_User.xml", with the folder in front when full is 1).
    QString GetProjectName() const { return m_files.GetProjectFile(0); }
    QString GetProjectFolder() const { return m_files.GetProjectFile(1); }
    QString GetUserXmlPath(int full) const;
    CProjectFiles* GetProjectFiles() { return &m_files; }
    QString GetRawFileAtOpen() const { return m_rawAtOpen; }
    CView* GetFirstView() const { return GetView(); }

    // Parts.
    CSvPnts* GetPoints() { return GetPntsBase(); }
    LXDocQV* GetDesignDoc() { return GetLXDocBase(); }
    CgPointsQV* GetCgPoints() override;
    StakingListQV* GetStakingList();
    DXFCollectionQV* GetDxfCollection();
    // The project's automap library; made empty on first use.
    AutomapCollectionQV* GetAutomapCollection();
    CGroupCodeEngine* GetGroupCodeEngine();
    // The LandXML background documents; made empty on first use.
    CBackgroundManager* GetBackgroundManager();
    // The open project's feature list and attribute tables; null when the
    // project names none or it could not be read.
    CFeatureDB* GetFeatureDB() const { return m_featureDb.get(); }
    CProjectLayers* GetLayers() { return &m_layers; }
    // The project's scan settings (onboard builds): made with their defaults
    // on first use, deleted with the contents.
    CScanParameters* GetScanParameters();
    CScanParameters* ScanParametersIfMade() const { return m_scanParameters.get(); }
    // The map's horizontal grid: the main window's grid settings while it
    // has them, else the document's own (no main window, as in tools).
    ProjectGrid& Grid();
    void ResetDesignDoc();

    // The design object highlighted as the work area; returns the previous.
    Object* GetWorkAreaObject() const { return m_workArea; }
    Object* SetWorkAreaObject(Object* object);
    // The object is being deleted: it stops being the work area, drawing
    // nothing.
    void ForgetWorkAreaObject(Object* object)
    {
        if (m_workArea == object)
            m_workArea = nullptr;
    }
    Object* GetSelectedDesignObject() const { return m_selected; }
    void SetSelectedDesignObject(Object* object) { m_selected = object; }

protected:
    void CreateFeatDoc() override;
    void CreateFigures() override;
    void CreatePnts() override;
    void CreateLXDoc() override;

private:
    // Tells the holders of design objects that the design document goes.
    void DesignDocGoing();
    void ShowMessage(const QString& title, const QString& text) const;
    void PrepareAutomapLibrary();
    // The set-up holds its points by address: before the points go it keeps
    // their names, and finds them again among the points read next.
    void ForgetSetupPoints();
    void FindSetupPointsAgain();

    CProjectFiles m_files;
    // Station and backsight of the current and the prepared set-up.
    QString m_setupPoints[2][2];
    QString m_rawAtOpen;
    Object* m_workArea = nullptr;
    Object* m_selected = nullptr;
    StakingListQV* m_pStakingList = nullptr;
    DXFCollectionQV* m_pDxf = nullptr;
    AutomapCollectionQV* m_pAutomap = nullptr;
    CGroupCodeEngine* m_pGroupCodes = nullptr;
    CProjectLayers m_layers;
    // Background entries whose files could not be loaded at open.
    QList<CProjectLayers::Layer> m_unloadedLayers;
    // The project's lock file, held while the project is open here.
    std::unique_ptr<CFileLock> m_lock;
    std::unique_ptr<CBackgroundManager> m_background;
    std::unique_ptr<CFeatureDB> m_featureDb;
    std::unique_ptr<CScanParameters> m_scanParameters;
    ProjectGrid m_grid;
    std::unique_ptr<CProjectDesignHost> m_designHost;
};
