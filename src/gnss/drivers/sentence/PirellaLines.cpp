/*
 * Reads the receiver's comma-separated text replies into program data. Field and Number fetch
 * single values by position, and Without and TrimmedEnd strip them further. ReadLBandLine takes a
 * line only while the pending command is the one it answers and fills the L-band settings over
 * several calls, so the beams must be read before the selected one can be found among them.
 * ReadDiskLine flattens an XML line with XmlFields and then reads it by position. EditModes works
 * on a joined mode list and touches no other data.
 */
#include "gnss/drivers/sentence/PirellaLines.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2DataStatus.h"

namespace pirella {

QString Field(const QString& line, int n)
{
    QString f;
    G2BaseHelpers::GetField(line, n, f);
    return f.trimmed();
}

double Number(const QString& line, int n)
{
    // Starts at 0, so a field for which the helper stores nothing reads as 0.
    double v = 0;
    G2BaseHelpers::GetFieldDouble(line, n, &v);
    return v;
}

QString Without(QString s, std::initializer_list<QChar> chars)
{
    for (QChar c : chars)
        s.remove(c);
    return s;
}

QString TrimmedEnd(QString s, std::initializer_list<QChar> chars)
{
    while (!s.isEmpty() && std::find(chars.begin(), chars.end(), s.back()) != chars.end())
        s.chop(1);
    return s;
}

// <File name="a" size="2048"/> becomes <File,name,a,size,2048 and so the value of attribute k is
// field 2k+1. A blank inside a value would split it and shift the later fields.
QString XmlFields(const QString& line)
{
    QString s = line;
    const qsizetype first = std::find_if(s.begin(), s.end(), [](QChar c) { return c != u' ' && c != u'\t'; }) - s.begin();
    s.remove(0, first);
    s.replace(u' ', u',').replace(u'=', u',');
    s.remove(u'"');
    return TrimmedEnd(s, {u'/', u'>'});
}

bool Contains(const QString& s, const char* what) { return s.contains(QLatin1String(what)); }
bool Starts(const QString& s, const char* what) { return s.startsWith(QLatin1String(what)); }

void ReadLBandLine(const QString& line, const QString& pending, G2DataLBandConfig& lband)
{
    auto beamLine = [&] {
        return Without(Field(line, 1), {u' '}) == QLatin1String("LBandBeams") &&
               G2BaseHelpers::CountFields(line) == 7;
    };
    auto addBeam = [&] {
        // "1200 baud" loses its blank, then the word, and leaves 1200; the rate stays 0 if no
        // number is read.
        QString baud = Without(Field(line, 4), {u' '});
        baud.remove(QLatin1String("baud"));
        int rate = 0;
        G2BaseHelpers::GetFieldInt(baud, 1, &rate);
        lband.AddBeam(Without(Field(line, 2), {u' '}), Number(line, 3), rate, Without(Field(line, 5), {u' ', u'"'}));
    };
    if (Contains(pending, "lstLBandBeams") && beamLine() && Contains(Field(line, 2), "LBAS1|"))
        addBeam();
    if (Contains(pending, "getLBandBeams") && beamLine()) {
        // User beams are matched by their whole id, while the built-in ones above only need
        // "LBAS1|" somewhere in the field.
        const QString id = Without(Field(line, 2), {u' '});
        if (id == QLatin1String("User1") || id == QLatin1String("User2") || id == QLatin1String("User3"))
            addBeam();
    }
    if (Contains(line, "LBandSelectMode") && Contains(pending, "getLBandSelectMode")) {
        const QString id = Without(Field(line, 4), {u' '});
        // The reply names the beam, so its index comes from the beams already loaded; without a
        // match the old selection stays, and with equal texts the last one wins.
        for (int i = 0; i < lband.GetBeamCount(); ++i)
            if (lband.GetBeam(i)->m_Text == id)
                lband.m_SelectedBeam = i;
    }
    if (Contains(line, "LBAS1PPPConfig") && Contains(pending, "getLBAS1PPPConfig")) {
        const QString level = Without(Field(line, 2), {u' '});
        lband.m_Modes[0] = level.compare(QLatin1String("APEX"), Qt::CaseInsensitive) == 0       ? 1
                           : level.compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) == 0 ? 2
                                                                                                 : 0;
    }
    if (Contains(line, "PPPDatumOffset") && Contains(pending, "getPPPDatumOffset")) {
        // Fields 3, 4 and 5 hold the three offsets; field 2 is the mode.
        for (int i = 0; i < 3; ++i)
            lband.m_DatumOffset[i] = Number(line, 3 + i);
        const QString mode = Without(Field(line, 2), {u' '}).toLower();
        lband.m_Mode2 = mode == QLatin1String("auto") ? 1 : mode == QLatin1String("manual") ? 2 : 0;
    }
    if (Contains(line, "PPPAutoSeed") && Contains(pending, "getPPPAutoSeed")) {
        const QString mode = Without(Field(line, 2), {u' '}).toLower();
        // Compared as a whole, so "dgps+rtkfixed" gives 3 and is not mistaken for plain "dgps"
        // (1). An unknown text gives 0.
        lband.m_AutoSeedMode = mode == QLatin1String("dgps")            ? 1
                               : mode == QLatin1String("rtkfixed")      ? 2
                               : mode == QLatin1String("dgps+rtkfixed") ? 3
                                                                        : 0;
    }
    if (Contains(line, "LBAS1AccessCtrl") && Contains(pending, "getLBAS1AccessCtrl"))
        lband.m_AccessCode = Without(TrimmedEnd(Field(line, 2), {u' ', u'\t'}), {u'"'});
}

void ReadDiskLine(const QString& line, G2DataFileList& files)
{
    auto kilobytes = [](const QString& fields, int n) {
        std::uint64_t bytes = 0;
        G2BaseHelpers::GetFieldUInt64(fields, n, &bytes);
        // Whole kilobytes, rounded down: 2047 bytes give 1.
        return bytes / 1024;
    };
    if (Contains(line, "<Disk ")) {
        const QString f = XmlFields(line);
        files.SetFreeSpace(kilobytes(f, 5));
        files.SetTotalSpace(kilobytes(f, 7));
        // A disk line starts a new listing, so it has to come before the file lines that fill the
        // list again.
        files.RemoveAllFiles();
    }
    if (Contains(line, "<File ")) {
        const QString f = XmlFields(line);
        G2DataFile file;
        file.m_Name = Field(f, 3);
        // Limited while still 64 bits wide, because m_Size is an int and a larger count would not
        // fit.
        file.m_Size = int(std::min<std::uint64_t>(kilobytes(f, 5), INT_MAX));
        file.m_Current = Field(f, 7) == QLatin1String("yes") ? 1 : 0;
        files.AddFile(file);
    }
}

// "StandAlone+DGPS" with add "RTK" and remove "dgps" gives "standalone+rtk". A mode in both lists
// ends up removed, since removal runs last.
QString EditModes(const QString& current, const char* add, const char* remove, bool* changed)
{
    const QString before = current.trimmed().toLower();
    // The receiver's list: modes joined by '+', the first without one.
    QStringList modes = before.split(u'+', Qt::SkipEmptyParts);
    for (QString& m : modes)
        m = m.trimmed();
    auto listOf = [](const char* text) {
        QStringList out;
        // A null list means nothing to add or nothing to remove.
        if (!text)
            return out;
        static const QRegularExpression separators(QStringLiteral("[+,]"));
        for (const QString& f : QString::fromLatin1(text).toLower().split(separators, Qt::SkipEmptyParts))
            if (!f.trimmed().isEmpty())
                out.append(f.trimmed());
        return out;
    };
    // Each mode is looked up in the growing list, so one named twice in add is appended once.
    for (const QString& m : listOf(add))
        if (!modes.contains(m))
            modes.append(m);
    for (const QString& m : listOf(remove))
        modes.removeAll(m);
    const QString after = modes.join(u'+');
    if (changed)
        *changed = after != before;
    return after;
}

} // namespace pirella
