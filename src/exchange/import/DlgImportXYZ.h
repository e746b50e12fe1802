#pragma once
// The ASCII coordinate import: role, delimiter and column layout, the file,
// overwrite and raw-record options; OK imports the file into the job.

#include <QString>

#include <vector>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/LayoutDialog.h"

class CImportXyzHost;
class CGPSPosition;
class CProgressWnd;
struct XyzLine;

class CDlgImportXYZ : public CLayoutDialog
{
public:
    static constexpr UINT TemplateId = 43;
    static constexpr UINT IdRole = 2779;
    static constexpr UINT IdDelimiter = 2649;
    static constexpr UINT IdPath = 2648;
    static constexpr UINT IdLayout = 2650;
    static constexpr UINT IdBrowse = 1384;
    static constexpr UINT IdOverwrite = 1383;
    static constexpr UINT IdWriteRaw = 1402;
    static constexpr UINT IdLabelRole = 92200, IdLabelDelimiter = 92201, IdLabelLayout = 92202,
                          IdLabelPath = 92203;
    enum : int
    {
        TextComma = 21323,
        TextBlank = 21324,
        TextLayout0 = 21325, // 21325 to 21328: layouts 0 to 3
        TextTitle = 21401,
        TextImport = 21409,
        TextImported = 22006,
        TextEncoding = 92375,
        TextNotSaved = 97263,
        TextNotStored = 25110,
        TextQuestionTitle = 25111,
        TextBadLine = 25112,
        TextIdsReplaced = 16302,
        TextIdsTitle = 16303,
        TextRole = 92200,
        TextDelimiter = 92201,
        TextLayout = 92202,
        TextFile = 92203,
        TextOverwrite = 92204,
        TextWriteRaw = 92205,
    };
    static constexpr const char* AutoIdPrefix = "QV_Auto_";

    explicit CDlgImportXYZ(CImportXyzHost& host, CWnd* parent = nullptr);
    ~CDlgImportXYZ() override;

    void SetFolder(const QString& folder) { m_folder = folder; }
    QString GetFolder() const { return m_folder; }
    QString GetFilePath() const { return m_path; }
    void SetFilePath(const QString& path) { m_path = path; }

    // Stores the file's points in the job; the number stored.
    int ImportFile();

    // The next automatic ID ("QV_Auto_" and the counter) that no job point
    // has. Returns 1.
    int MakeAutoPointId(QString& id);

    void OnBrowse();
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    void DoDataExchange(bool save);

    // Choices as read when OK is pressed, and the controls for tests.
    int m_layout = 3;
    QChar m_delimiter = u',';
    int m_overwrite = 0;
    int m_writeRaw = 1;
    CComboEx& RoleCombo() { return m_roleCombo; }
    CComboEx& DelimiterCombo() { return m_delimiterCombo; }
    CComboEx& LayoutCombo() { return m_layoutCombo; }
    CEditEx& PathEdit() { return m_pathEdit; }
    CBtn& BrowseButton() { return m_browse; }
    CCheckBox& OverwriteBox() { return m_overwriteBox; }
    CCheckBox& WriteRawBox() { return m_writeRawBox; }

protected:
    void layout() override;

private:
    struct ReadLine;
    // A line of the extended layouts that gives only its WGS84 position.
    bool NeedsGridFromWgs(const XyzLine& line) const;
    // The grid values of the WGS84 line at index; false when the line cannot
    // be used. The first call converts every later line that needs it too.
    bool GridFromWgs(std::vector<ReadLine>& lines, size_t index);
    int Role() const;

    CImportXyzHost& m_host;
    QString m_folder;
    QString m_path;
    QString m_encoding; // of the file last read, for the end notice
    int m_autoIds = 0;
    int m_notSaved = 0; // stores of the last import that the table does not hold
    // The coordinate system is prepared once per import, when a line first
    // needs it: 0 not yet, 1 ready, 2 dictionaries unusable, 3 no job system.
    int m_wgsState = 0;
    CStaticEx m_labels[4];
    CComboEx m_roleCombo, m_delimiterCombo, m_layoutCombo;
    CEditEx m_pathEdit;
    CBtn m_browse;
    CCheckBox m_overwriteBox, m_writeRawBox;
};
