#pragma once
// Each test gets a program folder of its own whose Mapping folder receives
// the user dictionaries; the distribution dictionaries come from the tree.

#include "coordsys/GeoCoordSys.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

class CoordSysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        QDir(m_program.path()).mkpath("Mapping");
        qputenv("QV_PROGRAM_FOLDER", m_program.path().toUtf8());
    }
    QString mapping() const { return m_program.path() + "/Mapping/"; }

    qvtest::TempFolder m_program;
};
