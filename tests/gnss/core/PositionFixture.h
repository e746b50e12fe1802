#pragma once
// A conversion service on the tree's distribution dictionaries with an empty
// Mapping/ folder in the test's program folder; message boxes are recorded.

#include "gnss/core/CGPSPosition.h"
#include "platform/csmap/CsMap.h"
#include "platform/csmap/GeoidGrids.h"
#include "platform/csmap/ProjPeer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace postest {

struct Shown
{
    QString title, message;
};

class PositionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mapping = CGPSPosition::MappingFolder();
        QDir(mapping).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mapping));
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        positionServices() = PositionServices();
        positionServices().showMessage = [this](const QString& t, const QString& m) { shown.push_back({t, m}); };
        pos = std::make_unique<CGPSPosition>();
        ASSERT_EQ(pos->OpenDictionaries("Start"), 1);
    }
    void TearDown() override
    {
        pos.reset();
        positionServices() = PositionServices();
        QDir(mapping).removeRecursively();
    }
    void writeMapping(const QString& name, const QByteArray& bytes) const
    {
        QFile f(mapping + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void setJob(const QString& key, int choice = 0, const QString& file = QString())
    {
        QString message;
        ASSERT_EQ(pos->SetJobSystem(key, choice, file, message), 1) << message.toStdString();
    }

    QString mapping;
    std::vector<Shown> shown;
    std::unique_ptr<CGPSPosition> pos;
};

} // namespace postest
