#pragma once
// Dialog tests on the coordinate-system library: a program folder of their
// own whose Mapping folder takes the user dictionaries, and the shared
// dictionaries of the tree unless a test gives its own.

#include "coordsys/GeoCoordSys.h"
#include "coordsys/dialogs/CoordSysDlgServices.h"
#include "platform/csmap/CsMap.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"

#include <QDir>
#include <QFile>

namespace csdlgtest {

class CoordSysDialogTest : public dlgtest::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        QDir(m_program.path()).mkpath("Mapping");
        m_oldProgram = qgetenv("QV_PROGRAM_FOLDER");
        qputenv("QV_PROGRAM_FOLDER", m_program.path().toUtf8());
        CS_altdr(mapping().toLocal8Bit().constData());
    }
    void TearDown() override
    {
        coordSysDlgServices() = CoordSysDlgServices();
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        qputenv("QV_PROGRAM_FOLDER", m_oldProgram);
        DialogTest::TearDown();
    }
    QString mapping() const { return m_program.path() + "/Mapping/"; }

    qvtest::TempFolder m_program;
    QByteArray m_oldProgram;
};

template <class T>
T* child(COptionTreeItem* section, int index)
{
    COptionTreeItem* row = section ? section->GetFirstChild() : nullptr;
    for (int i = 0; row && i < index; ++i)
        row = row->GetNextSibling();
    return dynamic_cast<T*>(row);
}

} // namespace csdlgtest
