#pragma once

#include <QString>

#include "tools/controls/EditEx.h"
#include "ui/dialogs/XGDialog.h"

// What the results window shows of a text file: its last 64512 characters
// (after a line saying that more came before, when there was more), decoded
// as a whole from UTF-8, or from Windows-1252 when the bytes are not UTF-8.
// Only the file's tail is read. A missing file is shown empty and is not
// made; false, with the reason, when the file exists but cannot be read.
class CResultsText
{
public:
    static constexpr int MaxShown = 64512;
    // Enough bytes for MaxShown characters of four bytes and a few over.
    static constexpr qint64 TailBytes = 262144;

    static bool Read(const QString& path, QString* shown, QString* error = nullptr);
    // The shown form of a whole decoded text.
    static QString Shown(const QString& text);
    // Bytes of a file's tail as text: UTF-8 when valid (a character cut at
    // the start of the tail dropped), else Windows-1252.
    static QString Decode(const QByteArray& bytes, bool cutAtStart);
};

// The results window: a text file in a monospaced field, scrolled to its
// end. Modal, made on the stack with template 170.
class CDlgResults : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 170;
    static constexpr UINT IdText = 1015;

    explicit CDlgResults(CWnd* parent = nullptr, UINT templateId = TemplateId);
    ~CDlgResults() override;

    void SetFileName(const QString& path) { m_fileName = path; }
    QString GetFileName() const { return m_fileName; }
    QString GetText() const { return m_text; }
    CEditEx& TextField() { return m_field; }

    BOOL OnInitDialog() override;

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void placeField();

    QString m_text;
    QString m_fileName;
    CEditEx m_field{true};
};

// The results window on a file, as the program shows files to the user.
void ShowResultsWindow(CWnd* parent, const QString& path, const QString& title, const QString& helpPage);
