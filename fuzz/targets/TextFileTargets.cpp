// Small files the program reads from outside: a voice note's WAV header, a
// receiver console's script, the COGO results file and the language lines
// of the settings file.
#include "FuzzTargets.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdlib>
#include <memory>

#include "cogo/DlgResults.h"
#include "gnss/dialogs/GPSDlgTerminal.h"
#include "job/notes/Sound.h"
#include "platform/resources/LanguageLines.h"
#include "platform/resources/ResourceModule.h"

namespace qvfuzz {

int WaveHeaderTarget(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    WaveHeader h;
    if (!WaveHeader::Parse(bytes, &h))
        return 0;
    // A header that was read is written back to the same 44 bytes, apart
    // from the format block's length, which we always write as 16.
    QByteArray again = h.ToBytes();
    QByteArray head = bytes.left(WaveHeader::Size);
    head.replace(16, 4, again.mid(16, 4));
    if (again != head)
        std::abort();
    if (h.IsPlayable()) {
        // What the player hands the sound device must be a layout it takes.
        if (h.channels < 1 || h.channels > 8 || h.blockAlign == 0 || h.samplesPerSecond > 384000)
            std::abort();
    }
    return 0;
}

int TerminalScript(const std::uint8_t* data, std::size_t size)
{
    const QStringList commands = CGPSDlgTerminal::ScriptCommands(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QString& c : commands) {
        if (c.size() > CGPSDlgTerminal::ScriptPieceLength || c.contains(u'\n'))
            std::abort();
        const QByteArray wire = CGPSDlgTerminal::CommandBytes(c);
        if (wire.isEmpty())
            continue;
        // One line on the wire, within the port's buffer.
        if (wire.size() > CGPSDlgTerminal::MaxCommandLength + 2 || !wire.endsWith("\r\n")
            || wire.left(wire.size() - 2).contains('\r') || wire.left(wire.size() - 2).contains('\n'))
            std::abort();
    }
    return 0;
}

int CogoResults(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("results.txt"), data, size);
    QString shown, error;
    if (!CResultsText::Read(path, &shown, &error))
        return 0;
    // The tail of a long file, headed by one line that says so.
    if (shown.size() > CResultsText::MaxShown + 256)
        std::abort();
    // The decoder must also survive the bytes as a tail cut anywhere.
    const QByteArray bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    for (qsizetype cut : {qsizetype(1), qsizetype(2), qsizetype(3)}) {
        if (cut >= bytes.size())
            break;
        const QString tail = CResultsText::Shown(CResultsText::Decode(bytes.mid(cut), true));
        if (!tail.isEmpty() && tail.at(0).isLowSurrogate())
            std::abort();
    }
    return 0;
}

int LanguageFile(const std::uint8_t* data, std::size_t size)
{
    const LanguageLines lines = LanguageLines::Parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (lines.language.size() > 1999 || lines.language.contains(u'\n'))
        std::abort();
    return 0;
}

// A language module's text tables: the input split at its first NUL into
// two tables, so that numbers defined twice meet across them.
int ResourceTables(const std::uint8_t* data, std::size_t size)
{
    const QString folder = Scratch(QStringLiteral("Resxx"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray tables[] = {nul < 0 ? bytes : bytes.left(nul), nul < 0 ? QByteArray() : bytes.mid(nul + 1)};
    auto write = [&](const QString& name, const QByteArray& content) {
        QFile f(folder + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
    };
    write(QStringLiteral("version.txt"), "3.1.23.0\n");
    write(QStringLiteral("a.txt"), tables[0]);
    write(QStringLiteral("b.txt"), tables[1]);
    QString error;
    const std::unique_ptr<CResourceModule> module = CResourceModule::Load(folder, &error);
    // Damaged lines are counted, never fatal.
    if (!module)
        std::abort();
    // Each line gives at most one text or one problem.
    const qsizetype lines = tables[0].count('\n') + tables[1].count('\n') + 2;
    if (module->StringCount() + module->Problems().size() > lines)
        std::abort();
    return 0;
}

} // namespace qvfuzz
