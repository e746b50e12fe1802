/*
 * Reads one road file under two job length units, turns the resulting model into lines of text and
 * compares them with a stored dump. The host has to report the unit before the file is loaded, so
 * the test sets it ahead of each read. dump() walks from the alignment to its profile surfaces and
 * cross sections, using small helpers that print figures, optional values and object marks, and
 * ends with the document's own XML. Line order and wording are part of the comparison, so a change
 * to any helper's output calls for a new stored dump.
 */
#include "ReaderSupport.h"

#include <QFile>

#include <bit>

#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/CrossSectsQV.h"
#include "design/ProfSurfCollection.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/PntList2D.h"
#include "tools/lx/ProfSurf.h"

using lxtest::Loaded;
using lxtest::ReaderTest;

namespace {

// The unit is a plain member, so a test can change it between reads without installing another
// host.
class JobUnitHost : public lxtest::ReaderHost
{
public:
    int baseUnit = 1;
    int jobBaseLengthUnit() const override { return baseUnit; }
};

class ReadModel : public ReaderTest
{
protected:
    void SetUp() override
    {
        // The base class installs its own host, so it has to run first or it would replace
        // unitHost. Its message recording stays in force, and its TearDown takes unitHost out
        // again before the fixture is destroyed.
        ReaderTest::SetUp();
        setDesignHost(&unitHost);
    }
    JobUnitHost unitHost;
};

// The bit pattern shows differences that rounded decimals hide: 1.0 gives 3ff0000000000000, and
// -0.0 gives 8000000000000000 where 0.0 gives just 0.
QString bits(double v)
{
    return QString::number(std::bit_cast<quint64>(v), 16);
}

// An absent value prints as a bare dash, which keeps it apart from a present zero (0), a present
// empty string ("") and a present text of one dash ("-").
template <class T>
QString value(bool has, const T& v)
{
    if (!has)
        return QStringLiteral("-");
    // The branches must be chosen at compile time, because QString::number has no form that takes
    // a QString.
    if constexpr (std::is_same_v<T, double>)
        return bits(v);
    else if constexpr (std::is_same_v<T, QString>)
        return u'"' + v + u'"';
    else
        return QString::number(v);
}

// The parent is printed as a word and not as an address, since addresses change from run to run
// and could not be compared with a stored file.
QString marks(const Object* o, const Object* parent)
{
    return QStringLiteral("kind %1 flags %2 loaded %3 loadable %4 parent %5")
        .arg(o->getKind())
        .arg(o->getFlags())
        .arg(o->isLoadedCache())
        .arg(o->loadCache())
        .arg(o->getParent() == parent ? QStringLiteral("owner") : QStringLiteral("other"));
}

// The count stands ahead of the values, so a lost or extra figure shows even in a long line.
void dumpLists(QStringList& out, const QList<PntList2D*>& lists, const Object* owner, const QString& indent)
{
    for (const PntList2D* l : lists) {
        QStringList v;
        for (double d : l->values())
            v << bits(d);
        out << indent + QStringLiteral("PntList2D ") + marks(l, owner) + QStringLiteral(" values %1: ").arg(v.size())
                   + v.join(u' ');
    }
}

// Every figure, mark and link of what the reader made of the road's
// sections and profile surfaces, each double as its bits, then the whole
// document as the writer gives it.
QStringList dump(LXDocQV& doc)
{
    QStringList out;
    auto* roads = doc.GetAlignmentsCollection()->findAs<Alignments>(QStringLiteral("Roads"));
    AlignmentQV* a = roads ? roads->findAlignment(QStringLiteral("Main")) : nullptr;
    // The lone line makes the dump far too short, so a missing road fails the test at the size
    // check instead of crashing here.
    if (!a)
        return {QStringLiteral("no alignment")};
    ProfileCollection* profiles = a->GetProfiles();
    for (const QString& key : profiles->map().keys()) {
        auto* p = profiles->findAs<Profile>(key);
        for (const QString& s : p->GetProfSurfCollection()->map().keys()) {
            auto* surf = p->GetProfSurfCollection()->findAs<ProfSurf>(s);
            out << QStringLiteral("ProfSurf %1 %2").arg(s, marks(surf, p->GetProfSurfCollection()));
            dumpLists(out, surf->getPntList2D(), surf, QStringLiteral("  "));
        }
    }
    CrossSectsQV* set = a->GetCrossSects();
    out << QStringLiteral("CrossSects ") + marks(set, a);
    for (const Object* o : set->GetCrossSectList()) {
        auto* x = dynamic_cast<const CrossSectQV*>(o);
        // An object of another type still gets its line, so it can't drop out of the list
        // unnoticed.
        if (!x) {
            out << QStringLiteral("  not a section");
            continue;
        }
        out << QStringLiteral("  CrossSect ") + marks(x, set);
        out << QStringLiteral("    sta %1 angleSkew %2 areaCut %3 areaFill %4 centroidCut %5 centroidFill %6")
                   .arg(value(x->hasValue_Sta(), x->getSta()), value(x->hasValue_AngleSkew(), x->getAngleSkew()),
                        value(x->hasValue_AreaCut(), x->getAreaCut()), value(x->hasValue_AreaFill(), x->getAreaFill()),
                        value(x->hasValue_CentroidCut(), x->getCentroidCut()),
                        value(x->hasValue_CentroidFill(), x->getCentroidFill()));
        // All texts go into one arg call, so a percent sign and digit inside a description are not
        // filled in by a later value.
        out << QStringLiteral("    desc %1 name %2 sectType %3 volumeCut %4 volumeFill %5")
                   .arg(value(x->hasValue_Desc(), x->getDesc()), value(x->hasValue_Name(), x->getName()),
                        value(x->hasValue_SectType(), x->getSectType()),
                        value(x->hasValue_VolumeCut(), x->getVolumeCut()),
                        value(x->hasValue_VolumeFill(), x->getVolumeFill()));
        // -1 means there is no feature object at all, 0 one with an empty list.
        out << QStringLiteral("    features %1").arg(x->Feature() ? x->Feature()->list().size() : -1);
        for (const Object* so : x->GetSurfaceCollection()->list()) {
            auto* s = dynamic_cast<const CrossSectSurfQV*>(so);
            if (!s) {
                out << QStringLiteral("    not a surface");
                continue;
            }
            out << QStringLiteral("    CrossSectSurf ") + marks(s, x)
                       + QStringLiteral(" name %1 desc %2 state %3 built %4")
                             .arg(value(s->hasValue_Name(), s->getName()), value(s->hasValue_Desc(), s->getDesc()),
                                  value(s->hasValue_State(), s->getState()))
                             .arg(s->getBuilt());
            dumpLists(out, s->getPntList2D(), s, QStringLiteral("      "));
        }
    }
    // The XML covers parts of the model not walked above. Splitting it gives every line its own
    // entry, so a mismatch is reported by line.
    FStream written;
    doc.toXml(written);
    out << QString::fromUtf8(written.bytes()).split(u'\n');
    return out;
}

} // namespace

// A road of every kind of element the reader meets on a road (sections and
// their surfaces in every spelling, point lists in awkward texts, plan and
// vertical geometry, points, a surface), read as it stands and into a job
// in feet: the model is the one the reader has always made of it, to the
// last bit of every figure.
TEST_F(ReadModel, ARoadGivesTheModelItAlwaysGave)
{
    QStringList got;
    for (int unit : {1, 4}) {
        // Both reads go into one list, each under its own heading line, and the stored dump has to
        // hold them in this same order.
        unitHost.baseUnit = unit;
        Loaded l = loadFile(qvtest::dataFile(QStringLiteral("design/road_model.xml")));
        ASSERT_EQ(l.ok, 1) << l.error.toStdString();
        got << QStringLiteral("== job unit %1").arg(unit) << dump(*l.doc);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    // This comes before the comparison, so the new dump is written even when the checks below
    // fail.
    if (qEnvironmentVariableIsSet("QV_DUMP_TO")) {
        QFile f(qEnvironmentVariable("QV_DUMP_TO"));
        if (f.open(QIODevice::WriteOnly))
            f.write(got.join(u'\n').toUtf8());
    }
    QFile golden(qvtest::dataFile(QStringLiteral("design/road_model.dump")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The split must mirror the join used for writing, which adds no final line break. An editor
    // that appends one would add an empty entry and fail the size check: "a\nb" gives two entries,
    // "a\nb\n" three.
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(u'\n');
    // Equal sizes are required first because the loop indexes both lists with the same i; it then
    // stops at the first line that differs.
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i].toStdString(), expected[i].toStdString()) << "line " << i + 1;
}
