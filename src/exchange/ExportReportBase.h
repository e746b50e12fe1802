#pragma once
// Base of the HTML reports: the report collects plain text lines already laid
// out in fixed-width columns, and the base writes them as one preformatted
// block under the report's title and a small-print heading.

#include <QString>
#include <QStringList>

class CExportReportBase
{
public:
    CExportReportBase() = default;
    virtual ~CExportReportBase() = default;

    // Sets the title, builds the lines and writes the page. 1 when the page
    // was written whole; 0 when the file could not be created or written, in
    // which case an earlier file of that name is left as it was.
    virtual int Write(const QString& path, const QString& title, int flag);
    // The report's own lines; the base has none.
    virtual int BuildLines() { return 0; }

    void AddLine(const QString& text) { m_lines.append(text); }
    void AppendLines(const QStringList& lines) { m_lines.append(lines); }
    void ClearLines() { m_lines.clear(); }
    const QStringList& GetLines() const { return m_lines; }
    QString GetTitle() const { return m_title; }

    // The text followed by the fill up to the width; never cut.
    static QString PadText(const QString& text, const QString& fill, int width);
    // The two fills every report pads with.
    static const QString& SpaceFill();
    static const QString& HyphenFill();

    int WriteHtml(const QString& path);
    // The page as written (UTF-8 with a byte-order mark).
    QByteArray BuildHtml() const;

protected:
    QStringList m_lines;
    QString m_title;
};
