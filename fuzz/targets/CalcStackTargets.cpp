// The COGO tools' own files: the calculator's stack file as it is read back
// at the calculator's start, and the point pattern files of the pattern bar.
#include "FuzzTargets.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

#include "cogo/CalcStack.h"
#include "cogo/PatternFile.h"

namespace qvfuzz {

int CalcStackTarget(const std::uint8_t* data, std::size_t size)
{
    CCalcStack stack;
    stack.FromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (int i = 0; i < CCalcStack::Size; ++i) {
        if (stack.Unit(i) < CCalcStack::Empty || stack.Unit(i) > CCalcStack::Grad)
            std::abort();
        if (!stack.RowText(i).startsWith(QString::number(i + 1) + QLatin1Char(':')))
            std::abort();
    }
    // What was read is written back byte for byte and read the same again.
    const QByteArray written = stack.ToBytes();
    CCalcStack again;
    again.FromBytes(written);
    if (written.size() != CCalcStack::FileSize || again.ToBytes() != written)
        std::abort();
    return 0;
}

int PatternFileTarget(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // A header names a length unit family, or none.
    if (patternfile::HeaderUnit(bytes.left(bytes.indexOf('\n'))) < 0)
        std::abort();
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.pattern"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(bytes);
    f.close();
    PatternList list;
    patternfile::Read(path, list, nullptr);
    // Every entry read stands for a line after the header.
    if (list.size() > bytes.count('\n') + 1)
        std::abort();
    for (const Pattern& p : list)
        if (std::isnan(p.x) || std::isnan(p.y))
            std::abort();
    return 0;
}

} // namespace qvfuzz
