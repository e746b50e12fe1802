#pragma once
// Dialog tests on the coordinate-system library: a program folder of their
// own whose Mapping folder takes the user dictionaries, and the shared
// dictionaries of the tree unless a test gives its own.

#include "coordsys/GeoCoordSys.h"
#include "coordsys/dialogs/CoordSysDlgServices.h"
#include "coordsys/dialogs/GeocsDetailsDlg.h"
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

    // The tree's dictionaries with one more predefined system, kUnshowable,
    // on a datum whose technique (16, ATS77) the editor can neither show
    // nor store.
    static constexpr const char* kUnshowable = "ATS77-UTM20";
    void UseDictionaryWithUnshowableDatum()
    {
        const QString dir = m_dictionary.path();
        for (const char* name : {"Ellipsoids.csd", "Groups.csd"})
            ASSERT_TRUE(QFile::copy(QV_SOURCE_DIR "/resources/csmap/" + QString(name), dir + "/" + name));
        const auto extend = [&](const char* name, const QByteArray& block) {
            QFile in(QV_SOURCE_DIR "/resources/csmap/" + QString(name));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            QFile out(dir + "/" + name);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(in.readAll() + "\n" + block);
        };
        extend("Datums.csd", "[DATUM]\nkey_nm=ATS77\nell_knm=GRS1980\nname=Average Terrestrial System 1977\n"
                             "to84_via=16.0\nsource=fixture\n\n");
        extend("Systems.csd", QByteArray("[SYSTEM]\nkey_nm=") + kUnshowable +
                                  "\ndat_knm=ATS77\ngroup=UTM83\nunit=METER\nprj_knm=UTM\n"
                                  "desc_nm=ATS77 / UTM zone 20N\nprj_prm1=20.0\nprj_prm2=1.0\n"
                                  "ll_min=-66.0,40.0\nll_max=-60.0,60.0\nelp_knm=GRS1980\nscl_red=1.0\n"
                                  "quad=1.0\nmap_scl=1.0\n\n");
        CS_setMainDictionary(dir.toLocal8Bit().constData());
        CS_altdr(mapping().toLocal8Bit().constData());
    }

    qvtest::TempFolder m_program;
    qvtest::TempFolder m_dictionary;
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

// The definition editor driven as a user drives it.
// Types into a field's row and closes its editor.
inline void Type(CGeocsDetailsDlg& d, int id, const QString& text)
{
    CGeocsField* field = d.FindField(id);
    ASSERT_NE(field, nullptr) << "no field " << id;
    auto* row = dynamic_cast<COptionTreeItemEdit*>(field->GetTreeItem());
    ASSERT_NE(row, nullptr) << "field " << id << " has no edit row";
    row->SetEditText(text);
    d.Tree().SendNotify(OTN_ITEMCHANGED, row);
}
// Picks an entry of the projection or technique drop-down; the section
// is rebuilt once the dialog's own message has come round.
inline void Choose(CGeocsDetailsDlg& d, bool projection, int code)
{
    const int builds = d.GetSectionBuilds();
    auto* combo = dynamic_cast<COptionTreeItemComboBox*>(projection ? d.ProjectionRow() : d.DatumRow());
    ASSERT_NE(combo, nullptr);
    combo->SelectByData(code, TRUE);
    ASSERT_EQ(int(combo->GetItemData(combo->GetCurSel())), code);
    d.Tree().SendNotify(OTN_ITEMCHANGED, combo);
    ASSERT_TRUE(dlgtest::PumpUntil([&] { return d.GetSectionBuilds() > builds; }, 5000));
}
// A complete transverse Mercator definition on WGS 84 axes, no shift.
// Without the projection or the technique their drop-downs still ask
// for a choice (once chosen, the question entry is gone).
inline void FillValid(CGeocsDetailsDlg& d, bool projection = true, bool technique = true)
{
    d.KeyBox().SetWindowText("NEWTM");
    d.DescriptionBox().SetWindowText("Site grid");
    if (projection) {
        Choose(d, true, 3);
        Type(d, 20, "e9.0000");
        Type(d, 21, "n0.0000");
        Type(d, 22, "0.9996");
        Type(d, 29, "500000");
        Type(d, 30, "0");
    }
    if (technique)
        Choose(d, false, 0);
    Type(d, 204, "6378137");
    Type(d, 205, "6356752.314245");
}

// A stored user-defined transverse Mercator system on WGS 84, key name:.
inline void DefineUserSystem(const QString& name, double falseEasting)
{
    CGeoCoordSys cs;
    ASSERT_EQ(cs.InitUserDefinition(name, "User grid"), 1);
    ASSERT_EQ(cs.SetProjectionParameters(3, {20, 21, 22, 29, 30}, {9.0, 0.0, 0.9996, falseEasting, 0.0}), 1);
    ASSERT_EQ(cs.SetDatumParameters(0, {}, {}), 1);
    ASSERT_EQ(cs.SetEllipsoidParameters({204, 205, 206}, {6378137.0, 6356752.314245, 1 / 298.257223563}), 1);
    ASSERT_EQ(cs.Update(), 1);
}

} // namespace csdlgtest
