#pragma once

#include <QString>
#include <memory>

class CFileBrowseQV;

// The file chooser as callers use it: made on the stack, configured, run
// once, then asked for the choice. Results keep the last selection also
// after a cancel; read them only after DoModal gave 1.
class CFileBrowse
{
public:
    CFileBrowse();
    ~CFileBrowse();
    CFileBrowse(const CFileBrowse&) = delete;
    CFileBrowse& operator=(const CFileBrowse&) = delete;

    // CFileBrowseQV's mode flags.
    void SetFlags(int flags);
    void SetFolder(const QString& folder);
    void SetFilter(const QString& pattern, const QString& description = QString());
    void SetTitle(const QString& title);
    void SetHelpPage(const QString& page);

    // 1 when a choice was accepted, 2 when cancelled.
    int DoModal();

    QString GetPathName() const;
    // The last part of the chosen path.
    QString GetFileName() const;
    // The current folder, ending in '/'.
    QString GetFolderPath() const;
    // The text after the last dot of the chosen path's name, in lower case;
    // empty when the name holds no dot.
    QString GetFileExt() const;

    // After a successful export: a one-button notice naming the written file.
    void ReportFileWritten();
    // The same notice for a chooser that is gone.
    static void ShowFileWritten(const QString& title, const QString& path);

    CFileBrowseQV& Dialog() { return *m_dlg; }

private:
    std::unique_ptr<CFileBrowseQV> m_dlg;
};
