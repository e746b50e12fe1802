/*
 * Checks the paths, starts the outside converter and follows it through a shared block until it
 * ends, reports 100 percent or is cancelled. Both conversions go through Run and then look for the
 * output file themselves, so a reported success without a file still counts as a failure. Failure
 * texts go to the caller's message when one is given.
 */
#include "view/background/DwgConverter.h"

#include "platform/win/ChildProcess.h"
#include "platform/win/SharedBlock.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "view/background/BackGndMgrDlg.h"
#include "view/background/BackgroundHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Looks at the file name only, so a dot in a folder name is not taken for an extension. Without a
// dot the result is empty.
QString ExtensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString ProgramFolder()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetProgramFolder() : QString();
}

} // namespace

bool CDwgConverter::FileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// Compares the last three characters, so the extension must be three letters without its dot.
int CDwgConverter::HasExtension(const QString& path, const QString& extension)
{
    return path.size() >= 3 && path.right(3).toLower() == extension.toLower() ? 1 : 0;
}

bool CDwgConverter::MakeDxfName(const QString& input, QString* folder, QString* out)
{
    const QString lower = input.toLower();
    // The extension's text must stand once in the path, so that taking it
    // away leaves the drawing's name.
    const char* ext = lower.endsWith(QLatin1String("dxf")) ? ".dxf"
                      : lower.count(QLatin1String(".dwg")) == 1 ? ".dwg"
                                                                 : ".dgn";
    // "x.dwg.dwg" holds ".dwg" twice, so the choice above falls to ".dgn", which is not there, and
    // the name is refused.
    if (lower.count(QLatin1String(ext)) != 1)
        return false;
    QString where = folder ? *folder : QString();
    if (!where.isEmpty() && !where.endsWith(QLatin1Char('/')))
        where += QLatin1Char('/');
    if (where.isEmpty())
        where = QFileInfo(input).path() + QLatin1Char('/');
    // The caller gets back the folder really used, ending in a slash, even when the naming below
    // fails.
    if (folder)
        *folder = where;
    return CBackGndMgrDlg::MakeDxfName(input, where, out);
}

void CDwgConverter::FormatError(int code, QString* message)
{
    if (!message)
        return;
    switch (code) {
    // An empty message is how a caller tells a cancelled run from a failed one.
    case 1: message->clear(); break;
    case 3: *message = CLoadStr(TextCannotRead); break;
    case 4: *message = CLoadStr(TextCannotWrite); break;
    default: *message = CLoadStr(TextFailed).arg(code); break;
    }
}

int CDwgConverter::ConvertToDxf(const QString& input, QString* out, QString* message)
{
    // Returns 0, so a failure can store its text and leave in one statement.
    auto tell = [message](const QString& text) {
        if (message)
            *message = text;
        return 0;
    };
    const QString ext = ExtensionOf(input).toLower();
    if (ext != QLatin1String("dwg") && ext != QLatin1String("dgn"))
        return tell(CLoadStr(TextNotDrawing));
    if (!FileExists(input))
        return tell(CLoadStr(TextMissing).arg(input));
    QString folder = backgroundHost().ProjectFolder();
    QString name;
    if (!MakeDxfName(input, &folder, &name))
        return tell(CLoadStr(TextNoName));
    if (!Run(input, name, message))
        return 0;
    if (!FileExists(name))
        return tell(CLoadStr(TextNotConverted).arg(ExtensionOf(input)) + QStringLiteral("\r\n\r\n")
                    + CLoadStr(TextCheckConverter));
    if (out)
        *out = name;
    return 1;
}

int CDwgConverter::ConvertDxfToDwg(const QString& input, QString* output, QString* message)
{
    if (ExtensionOf(input).toLower() != QLatin1String("dxf") || !output)
        return 0;
    if (!FileExists(input)) {
        if (message)
            *message = CLoadStr(TextMissing).arg(input);
        return 0;
    }
    const QString given = ExtensionOf(*output);
    // The ending is added, not exchanged: "plan.bak" becomes "plan.bak.dwg". The caller's string
    // changes even if the run then fails.
    if (given.toLower() != QLatin1String("dwg"))
        *output += QStringLiteral(".dwg");
    // An old file left here could pass for this run's result in the check after the run.
    if (FileExists(*output))
        QFile::remove(*output);
    if (!Run(input, *output, message))
        return 0;
    if (FileExists(*output))
        return 1;
    if (message)
        *message = CLoadStr(TextNotConverted).arg(given);
    return 0;
}

bool CDwgConverter::Run(const QString& input, const QString& output, QString* message)
{
    const QString ext = ExtensionOf(input).toUpper();
    auto tell = [message](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    const QString program = QDir(ProgramFolder()).filePath(QString::fromLatin1(ProgramName));
    if (ProgramFolder().isEmpty() || !QFileInfo(program).isFile())
        return tell(CLoadStr(TextNoConverter).arg(ext));
    // A block of this run alone: no other program can open or fake it.
    SharedBlock block;
    QString reason;
    if (!block.Create(QStringLiteral("qv-dwgconvert"), BlockSize, &reason))
        return tell(CLoadStr(TextNoChannel).arg(ext) + QStringLiteral("\r\n (%1)").arg(reason));
    CProgressWnd progress(AfxGetMainWnd(), CLoadStr(TextConverting), FALSE, TRUE);
    progress.SetRange(0, 10);
    progress.PeekAndPump();

    ChildProcess converter;
    const QStringList arguments{QStringLiteral("-InputFile=") + input, QStringLiteral("-OutputFile=") + output};
    if (!converter.Start(program, arguments,
                         {QString::fromLatin1(ChannelVariable) + QLatin1Char('=') + block.Name()}, &reason)) {
        progress.DestroyWindow();
        return tell(CLoadStr(TextNotStarted).arg(ext, reason));
    }
    int code = 0;
    // No clamped percentage equals -1, so the first pass moves the bar even at 0.
    int last = -1;
    bool cancelled = false;
    for (;;) {
        const bool ended = converter.WaitForEnd(500);
        // Read after the wait, so a converter that has just ended has its last result picked up
        // before the loop stops.
        code = block.ReadInt(ResultOffset);
        const int percent = std::clamp(block.ReadInt(ProgressOffset), 0, 100);
        if (percent != last) {
            last = percent;
            progress.StepIt();
        }
        // Tested before the end of the run, so a cancel wins even if the converter finished in the
        // same pass.
        if (progress.PeekAndPump()) {
            cancelled = true;
            break;
        }
        if (ended || percent == 100)
            break;
    }
    if (cancelled) {
        // Replaces whatever code the converter had written, so FormatError clears the message.
        code = 1;
        // A cancelled converter is ended at once, while one that reported 100 percent first gets a
        // short time to leave by itself.
        converter.End();
    } else if (converter.IsRunning() && !converter.WaitForEnd(1000)) {
        // Done by its own account but still there: it is not left behind.
        converter.End();
    }
    // The progress window goes before the result is judged, so it is closed on success and failure
    // alike.
    progress.DestroyWindow();
    if (code != 0) {
        FormatError(code, message);
        return false;
    }
    return true;
}
