#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <memory>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "design/LXDocQV.h"
#include "design/landxml/LandXML.h"
#include "platform/mfc/ModalScript.h"
#include "support/TestSupport.h"

namespace lxtest {

// A host that keeps the OsXML points it is handed and a fixed clock.
class ReaderHost : public DesignHost
{
public:
    QList<OsPointRecord> osPoints;
    QString userPath;
    CgPointsQV* job = nullptr;
    CgPointsQV* jobPointGroup() const override { return job; }
    void addOsPoint(Object*, const OsPointRecord& point) override { osPoints.append(point); }
    QString userXmlPath() const override { return userPath; }
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 4), QTime(15, 4, 5)); }
};

struct Loaded
{
    std::unique_ptr<LXDocQV> doc;
    int ok = 0;
    QString error;
};

// Installs the host and records every message the reader shows instead of
// waiting for someone to close it.
class ReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setDesignHost(&host);
        ModalScript::SetStrict([this](const QString& what) {
            messages << what;
            return 0;
        });
    }
    void TearDown() override
    {
        ModalScript::Clear();
        ModalScript::SetStrict(nullptr);
        setDesignHost(nullptr);
    }

    // Reads the file into a fresh document.
    Loaded loadFile(const QString& path)
    {
        Loaded l;
        l.doc = std::make_unique<LXDocQV>();
        LandXML reader;
        l.ok = reader.Load(path, l.doc.get(), nullptr, l.error);
        return l;
    }
    // Writes the bytes to a file of the test's folder and reads it.
    Loaded load(const QByteArray& xml, const QString& name = QStringLiteral("in.xml"))
    {
        dir.write(name, xml);
        return loadFile(dir.file(name));
    }

    ReaderHost host;
    QStringList messages;
    qvtest::TempFolder dir;
};

} // namespace lxtest
