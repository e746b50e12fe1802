#pragma once

#include <QByteArray>

#include "gnss/core/G2BaseHelpers.h"

namespace tolvanetest {

// A sentence as the receiver sends it: checksum and CR LF added.
inline QByteArray sentence(const QByteArray& body)
{
    QByteArray s = body;
    G2BaseHelpers::AppendNmeaChecksum(s);
    return s;
}

} // namespace tolvanetest
