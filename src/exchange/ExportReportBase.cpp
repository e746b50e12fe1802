#include "exchange/ExportReportBase.h"

#include "tools/AtomicFile.h"
#include "tools/base/QVBaseApp.h"

namespace {

// Markup characters become references, so the browser shows what was typed;
// control characters, which neither HTML nor XML can carry, are dropped.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default:
            if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
                break;
            out += c;
        }
    }
    return out;
}

} // namespace

int CExportReportBase::Write(const QString& path, const QString& title, int /*flag*/)
{
    m_title = title;
    BuildLines();
    return WriteHtml(path);
}

QString CExportReportBase::PadText(const QString& text, const QString& fill, int width)
{
    QString out = text;
    for (qsizetype n = text.size(); n < width; ++n)
        out += fill;
    return out;
}

const QString& CExportReportBase::SpaceFill()
{
    static const QString fill = QStringLiteral(" ");
    return fill;
}

const QString& CExportReportBase::HyphenFill()
{
    static const QString fill = QStringLiteral("-");
    return fill;
}

QByteArray CExportReportBase::BuildHtml() const
{
    QString heading = QStringLiteral("Varnholt ");
    QString version;
    if (CQVBaseApp* app = QVGetBaseApp()) {
        heading += app->GetProductTitle();
        if (!app->IsUnattended())
            app->GetVersionText(version);
    }
    heading += QStringLiteral(" Version: ") + version;

    const QString title = escaped(m_title);
    QString page;
    page += QLatin1String("<html>\n");
    page += QLatin1String("<head>\n");
    page += QLatin1String("<title>") + title + QLatin1String("</title>\n");
    page += QLatin1String("<style> html {min-width:800px;}\n");
    page += QLatin1String("html {min-width:800px;}\n");
    page += QLatin1String("body {font-size:14px;}\n");
    page += QLatin1String(".container {width:800px; margin:0 auto; position:relative; overflow:hidden;}</style>\n");
    page += QLatin1String("</head>\n");
    page += QLatin1String("<body>\n");
    page += QLatin1String("<div class='container'><h1><pre>") + title +
            QLatin1String("<br><span style=\"font-size:60%\">") + escaped(heading) +
            QLatin1String("</span></pre></h1>\n");
    page += QLatin1String("<pre>\n");
    for (const QString& line : m_lines)
        page += escaped(line) + QLatin1Char('\n');
    page += QLatin1String("</pre>\n");
    page += QLatin1String("</div>\n");
    page += QLatin1String("</body>\n");
    page += QLatin1String("</html>\n");
    // The page names no character set: the byte-order mark is what tells a
    // browser that the text is UTF-8.
    return QByteArray("\xEF\xBB\xBF") + page.toUtf8();
}

int CExportReportBase::WriteHtml(const QString& path)
{
    // Written beside the target and renamed over it: a full disk or a folder
    // that refuses the file leaves any earlier report whole, and the caller
    // hears of it instead of announcing a file that is not there.
    return qvfile::WriteFileAtomically(path, BuildHtml()) ? 1 : 0;
}
