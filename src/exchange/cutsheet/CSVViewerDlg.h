#pragma once
// A read-only table of a delimited text file, full screen: every line a row,
// every field a cell, the first rows fixed as headers and every column as
// wide as its widest text.

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/XGDialog.h"

class CCSVViewerDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2627;
    enum : int
    {
        TextOpenFailedTitle = 20826,
        TextOpenFailed = 20827,
        TextTitle = 20829,
    };

    explicit CCSVViewerDlg(CWnd* parent = nullptr);
    ~CCSVViewerDlg() override;

    // The file, its field delimiter, the fixed rows at the top and the
    // decimals number cells are shown with (below 0 as they stand).
    void SetFile(const QString& path, QChar delimiter, int headerRows, int precision);
    QString GetFilePath() const { return m_path; }
    QString GetFileName() const { return m_fileName; }

    // Field n (from 0) of a line: adjacent delimiters hold one blank, a
    // leading delimiter an empty first field, line ends belong to no field.
    // An empty line, or one that begins with a line end, has every field,
    // all of them empty.
    bool GetField(const QString& line, int n, QString& out) const;
    // The fields of a line; 1 (one empty cell) for an empty line or one that
    // begins with a line end.
    int CountFields(const QString& line) const;
    // Reads the file by its byte-order mark (UTF-8, UTF-16LE, else the
    // system's encoding): rows and the largest field count. False when the
    // file cannot be opened.
    bool LoadFile();
    // The grid from the rows read.
    void FillGrid();
    // A number cell again at the precision; other cells as they stand.
    QString FormatNumber(const QString& cell) const;

    int GetRowCount() const { return int(m_rows.size()); }
    int GetColumnCount() const { return m_columns; }
    CGridCtrl& Grid() { return m_grid; }

    BOOL OnInitDialog() override;

protected:
    void OnPaint(CDC& dc) override;

private:
    // The pieces of a line as GetField counts them.
    QStringList Split(const QString& line) const;

    CGridCtrl m_grid;
    QString m_path;
    QString m_fileName;
    QChar m_delimiter = u',';
    int m_headerRows = 0;
    int m_precision = -1;
    // The fields of every line, read once.
    std::vector<QStringList> m_rows;
    int m_columns = 0;
};
