// The calculator's stack file as it is read back at the calculator's start.
#include "FuzzTargets.h"

#include <cstdlib>

#include "cogo/CalcStack.h"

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

} // namespace qvfuzz
