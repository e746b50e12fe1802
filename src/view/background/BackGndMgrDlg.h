#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/TreeCtrl.h"
#include "tools/Pnt.h"
#include "ui/dialogs/XGDialog.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Object;
class LXDocQV;

// What an item of the background layer tree is.
enum LayerKind {
    LayerDrawings = 0,
    LayerImages = 1,
    LayerJob = 2,
    LayerLandXml = 3,
    LayerDxfFile = 4,
    LayerImage = 5,
    LayerDatabase = 6,
    LayerLandXmlDoc = 7,
    LayerDxfLayer = 8,
    LayerPointCode = 9,
    LayerCollection = 10,
};

// The record behind one tree item. Children carry their file's key.
class RecTree
{
public:
    virtual ~RecTree() = default;

    int kind = LayerDrawings;
    HTREEITEM item = nullptr;
    QString name;
    QString key;
    int visible = 0;
    int fileFlag = 0;
    Object* layerObject = nullptr;
    Object* designObject = nullptr;
    // Image layers: width x height x 3 bytes, red, green, blue, top row first.
    QByteArray imageData;
    QString imageName, textureName, shellName;
    int imageValue = 100;
    int imageWidth = 0, imageHeight = 0;
    Pnt upperLeft, lowerRight;

    bool IsFileLevel() const { return kind >= LayerDxfFile && kind <= LayerLandXmlDoc; }
};

// World rectangle of everything drawn in the background.
struct BackgroundExtents
{
    double top = -3.4028234663852886e38;
    double bottom = 3.4028234663852886e38;
    double left = 3.4028234663852886e38;
    double right = -3.4028234663852886e38;
    int valid = 0;
};

// The background layers in a tree: the job's point database by point code,
// DXF drawings and LandXML documents. Tapping an icon shows or hides what it
// stands for; the dialog adds and removes files and keeps the layer list
// the project settings file saves.
class CBackGndMgrDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2851;
    static constexpr UINT IdTree = 1375;
    static constexpr UINT IdAdd = 1190;
    static constexpr UINT IdRemove = 1157;
    static constexpr UINT IdProperties = 1151;
    enum Text {
        TextAdd = 15006,
        TextRemove = 15007,
        TextProperties = 15008,
        TextImportFailed = 15009,
        TextAlreadyLoaded = 15018,
        TextUnsupported = 15278,
        TextNoProperties = 15640,
        TextReplaceQuestion = 16514,
        TextReplace = 16515,
        TextSecondCopy = 16516,
        TextNotDeleted = 16517,
        TextNotCopied = 16518,
        TextJob = 28837,
        TextDatabase = 28838,
        TextTitle = 28839,
        TextNoCode = 28840,
        TextChooserTitle = 28841,
        TextImportLandXmlTitle = 28844,
        TextImportDrawingTitle = 91852,
        TextDrawings = 28842,
        TextLandXml = 28843,
        TextRemoveNothing = 28845,
        TextMissingLayers = 28846,
        TextImages = 92040,
        TextPointsUnplaced = 91851,
    };
    enum Icon { IconOff = 0, IconOn = 1, IconPartly = 2, IconGroup = 3 };
    // The DXF layer object's state bit that a file's flag sets.
    static constexpr int FileFlagBit = 0x8000;
    // The text the settings file names the point database by.
    static const QString DatabaseEntry;
    static const QStringList CollectionNames;

    explicit CBackGndMgrDlg(CWnd* pParent = nullptr);
    ~CBackGndMgrDlg() override;

    // Shows the dialog (pick 1: after a file was added through the chooser
    // of that type). 1 when shown.
    int Open(int show, int pick, int type);
    BackgroundExtents* GetExtents(BackgroundExtents* out);
    // The same as lowest and highest x (easting), then y; false when invalid.
    bool GetExtentBox(double* xmin, double* ymin, double* xmax, double* ymax);
    void ClearTree();
    void ApplyVisibility();
    void RefreshDatabaseLayers();
    int GetImageCount() const;
    void ApplyDxfFileFlag(RecTree* file);

    // ---- files
    int AddFile(int type, int entry);
    void LoadDxfLayers(const QString& path, int report, const QString& configuration);
    void LoadDwgLayer(const QString& path);
    // An orthophoto with its world file; a saved configuration ("0,40":
    // hidden, value 40) restores one, none is the user's add.
    void AddImageLayer(const QString& path, const QString& extension, const QString& configuration);
    bool LoadImage(const QString& path, const QString& extension, RecTree* record);
    void LoadLandXMLLayer(const QString& path, const QString& configuration, int alreadyLoaded, int importPoints);
    // Rebuilds a saved layer; false when its file could not be loaded.
    bool RestoreLayer(const QString& file, const QString& configuration);
    QString GetLayerFile(int n) const;
    QString GetLayerConf(int n) const;
    void AddSavedDesignDoc(const QString& path);
    bool CheckNotLoaded(const QString& key);
    int AskReplaceCopy(const QString& chosen, const QString& target);
    int CopyToProject(const QString& chosen, QString& target);
    int ImportSurveyPoints(Object* collection, int enabled);
    // The n-th comma-separated field as a number; -1 when absent or not one.
    static int GetConfValue(const QString& configuration, int n);
    // Whether the name is one of the configuration's comma-separated fields.
    static bool IsListed(const QString& configuration, const QString& name);
    // The chooser's filter entry the Add command starts with for a kind.
    static int AddFilterEntry(int kind);
    // A free DXF name in the folder for the chosen file: its name in lower
    // case with ".dxf", numbered "-01", "-02"... when taken. The chosen text
    // itself is left as it is. False for a file that is no drawing.
    static bool MakeDxfName(const QString& chosen, const QString& folder, QString* out);
    // The saved form of a layer path: relative only when it lies inside the
    // project folder, with its letters as they are.
    static QString PathToSave(const QString& path, const QString& projectFolder);
    // A saved layer path as it is opened: relative ones inside the project
    // folder, absolute ones as given.
    static QString ResolveSavedPath(const QString& file, const QString& projectFolder);

    // ---- commands, also for the tests
    void OnAdd();
    void OnRemove();
    void OnProperties();
    // The effect of a tap on the record's icon; false when it has none.
    bool TapIcon(RecTree* record);

    const QList<RecTree*>& Records() const { return m_records; }
    RecTree* FindRecord(int kind, const QString& name) const;
    CTreeCtrl& GetTree() { return m_tree; }
    CButton& GetButton(UINT id);
    int IsTreeBuilt() const { return m_treeBuilt; }
    int GetPointsStored() const { return m_pointsStored; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint(CDC& dc) override;

private:
    void EnsureTree();
    void BuildTree();
    // The tree shows the name, or the text when one is given.
    RecTree* AddRecord(int kind, const QString& name, const QString& key, int visible, RecTree* parent,
                       bool first = false, const QString& text = QString());
    RecTree* FindKind(int kind) const;
    RecTree* SelectedRecord() const;
    QList<RecTree*> ChildrenOf(const RecTree* parent, int childKind) const;
    void SetIcon(RecTree* record, int icon);
    void AddToExtents(std::intptr_t segmentKey);
    void SummariseParent(RecTree* parent, const QList<RecTree*>& children);
    void RestoreDatabaseConf(const QString& configuration);
    void RemoveRecords(const QList<RecTree*>& records);
    void ClearWorkAreaOf(const RecTree* document);
    void Message(const QString& text);
    // The image's texture and shell leave the scene.
    void UnloadImage(const RecTree* record);
    void RemoveImage(RecTree* record);

    CTreeCtrl m_tree;
    CButton m_buttons[3];
    QList<RecTree*> m_records;
    BackgroundExtents m_extents;
    int m_imageCounter = 0;
    int m_treeBuilt = 0;
    // Survey points the last import stored.
    int m_pointsStored = 0;
};
