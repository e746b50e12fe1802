#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvtest {

TempFolder::TempFolder() = default;

void TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    QFileInfo(f).dir().mkpath(".");
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray TempFolder::read(const QString& name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString dataFile(const QString& relative)
{
    return QString::fromUtf8(QV_TEST_DATA_ROOT) + "/" + relative;
}

QString sharedData(const QString& relative)
{
    const QString p = QString::fromUtf8(QV_SHARED_DATA_ROOT) + "/" + relative;
    return QFileInfo::exists(p) ? p : QString();
}

} // namespace qvtest
