/*
 * Writes the job's points as comma-separated A01 records in code page 932, and adds the A01
 * records of such a file to the job's points. Both directions reach the point store through the
 * replay services and take the order of the two plane coordinates from the user's settings, which
 * the file itself does not record. Export first checks all IDs, because that decides how every
 * point is numbered, then walks the point database. Import takes each line on its own and lets the
 * user stop at one that is not stored.
 */
#include "job/SimaFile.h"

#include <QFile>
#include <QStringList>

#include "design/CgPointsQV.h"
#include "job/CsvFields.h"
#include "job/RawFormat.h"
#include "job/RawOutputFile.h"
#include "job/RawReplay.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "platform/win/CodePage.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CSurveyUtility.h"

namespace {

enum Texts {
    TextImportTitle = 16323,
    TextNotStored = 25110,
    TextWriteError = 25118,
};

const char kExportTitle[] = "SIMA File Export";
const char kNumbered[] =
    "Point ID must be numerical for SIMA format. Point ID has been converted to numbers only.";
const QString kNumberChars = QStringLiteral("+-1234567890. ");

CSvPnts* jobPoints()
{
    // Null when the service is not installed as well as when there is no project, so callers must
    // check.
    const RawReplayServices& s = rawReplayServices();
    return s.jobPoints ? s.jobPoints() : nullptr;
}

int coordinateOrder()
{
    CQVBaseApp* app = QVGetBaseApp();
    CSurveyUtilityBase* u = app ? app->UtilBase() : nullptr;
    return u ? u->GetCoordinateOrder() : 1;
}

// A text field of a record: a comma would move every field after it, so it
// becomes the full-width comma of Japanese text; line breaks become blanks.
QString fieldText(QString text)
{
    for (QChar& c : text) {
        if (c == u',')
            c = QChar(0xFF0C);
        else if (c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

QString number(double value)
{
    // A missing value must become an empty field, or the placeholder would be read back as a
    // coordinate.
    if (value == NOVALUE)
        return QString();
    return QString::fromStdString(rawfmt::format("%f", value));
}

// A coordinate field: only the characters of a number, and a number in full.
bool readNumber(const QString& field, double& out)
{
    for (QChar c : field)
        if (!kNumberChars.contains(c))
            return false;
    // The character check lets "1 2" and an empty field through; the conversion refuses both, and
    // out then stays as it was.
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    if (!ok)
        return false;
    out = v;
    return true;
}

QString pointId(CgPoint* p)
{
    return p->hasValue_Name() ? p->getName() : QString();
}

bool allDigits(const QString& id)
{
    // Compared with the ASCII digits only, so full-width digits make an ID non-numeric.
    for (QChar c : id)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

QByteArray SimaFile::ToShiftJis(const QString& text)
{
    QByteArray out;
    codepage::FromUnicode(932, text, out);
    return out;
}

QString SimaFile::FromShiftJis(const QByteArray& bytes)
{
    QString out;
    codepage::ToUnicode(932, bytes, out);
    return out;
}

int SimaFile::AllIdsNumeric(CSvPnts* points)
{
    CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
    CCgPointDB* db = group ? group->GetDatabase() : nullptr;
    // Without a database there is no ID to object to, and Export goes on to write a file without
    // points.
    if (!db)
        return 1;
    for (int more = db->RecFirst(); more; more = db->RecNext()) {
        if (CgPoint* p = points->FindPoint(db->RecName()); p && !allDigits(pointId(p)))
            return 0;
    }
    return 1;
}

QString SimaFile::FormatCoordinates(double north, double east, double elevation, int order)
{
    QString z = number(elevation);
    // Only a positive elevation gets a sign put before it: 5 gives +5.000000, 0 gives 0.000000.
    // The NOVALUE test keeps a lone plus out of an empty field.
    if (elevation != NOVALUE && elevation > 0.0)
        z.prepend(u'+');
    const QString first = order == 1 ? number(north) : number(east);
    const QString second = order == 1 ? number(east) : number(north);
    return first + u',' + second + u',' + z + u',';
}

int SimaFile::Export(const QString& outputPath, const QString& projectPath)
{
    CSvPnts* points = jobPoints();
    CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
    CCgPointDB* db = group ? group->GetDatabase() : nullptr;

    // A single non-numeric ID renumbers the whole job, so a new number cannot meet a kept ID: 7,
    // A2, 9 go out as 1, 2, 3.
    const bool numeric = AllIdsNumeric(points) != 0;
    if (!numeric) {
        RawReplayPrompt(RawPromptNotice, QString::fromLatin1(kExportTitle), QString::fromLatin1(kNumbered));
    }

    CRawOutputFile out;
    if (!out.Create(outputPath, 1)) {
        RawReplayPrompt(RawPromptMessage, QString::fromLatin1(kExportTitle), CLoadStr(TextWriteError).arg(projectPath));
        return 0;
    }
    // The callers drop this result; Failed after each point and Close at the end decide whether
    // the export succeeded.
    auto record = [&out](const QString& text) { return out.WriteBytes(ToShiftJis(text) + '\n'); };

    const RawReplayServices& s = rawReplayServices();
    const QString system = s.jobCoordSysName ? s.jobCoordSysName() : QString();
    record(QStringLiteral("G00,") + m_formatNumber + u',' + fieldText(projectPath) + u',');
    record(QStringLiteral("Z00,"));
    record(system.startsWith(QLatin1String("JGD2K")) ? QStringLiteral("Z01,0,") : QStringLiteral("Z01,"));

    int result = 1;
    bool listOpen = false;
    int counter = 0;
    const int order = coordinateOrder();
    for (int more = db ? db->RecFirst() : 0; more; more = db->RecNext()) {
        CgPoint* p = points->FindPoint(db->RecName());
        if (!p)
            continue;
        // The counter moves only for points that were found, so the numbers run without gaps.
        const QString id = numeric ? pointId(p) : QString::number(++counter);
        // The list opens with its first point, so a job without points has neither A00 nor A99.
        if (!listOpen) {
            record(QStringLiteral("A00,"));
            listOpen = true;
        }
        const Pnt pnt = p->getPnt();
        QString line = QStringLiteral("A01,") + fieldText(id) + u',' + fieldText(pnt.GetDesc()) + u','
            + FormatCoordinates(pnt.GetY(), pnt.GetX(), pnt.GetZ(), order);
        // Only a JobPoint carries a note; it becomes one more field, and an empty note adds none.
        auto* jp = dynamic_cast<JobPoint*>(p);
        if (jp && !jp->GetNote().isEmpty())
            line += fieldText(jp->GetNote()) + u',';
        record(line);
        if (out.Failed()) {
            result = 0;
            break;
        }
    }
    // The list and the file are always closed, so a reader sees where the
    // data ends even after a failed write.
    if (listOpen)
        record(QStringLiteral("A99,"));
    record(QStringLiteral("G99"));
    // Closing can still fail after every record seemed written, and that counts as a failed
    // export.
    if (!out.Close())
        result = 0;
    if (!result) {
        RawReplayPrompt(RawPromptMessage, QString::fromLatin1(kExportTitle), CLoadStr(TextWriteError).arg(projectPath));
    }
    return result;
}

int SimaFile::Import(const QString& inputPath)
{
    QFile file(inputPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // A read that breaks off gives up before any point is added, so the job never takes half a
    // file.
    if (file.error() != QFileDevice::NoError)
        return -1;
    file.close();

    // The records are code page 932; a file that another tool marked as
    // Unicode is read as such.
    QString text;
    // The mark is cut off, otherwise it would cling to the first field and an A01 there would not
    // be recognized.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    else
        text = FromShiftJis(bytes);

    CSvPnts* points = jobPoints();
    const int order = coordinateOrder();
    int count = 0;
    QString remembered;
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // SkipEmptyParts would drop an empty field and move the later ones: in "A01,7,,100,200,"
        // the coordinates would slip one place forward. Empty fields are therefore marked before
        // the split.
        const QStringList f = CsvMarkEmptyFields(line).split(u',', Qt::SkipEmptyParts);
        if (f.isEmpty() || f.at(0) != QLatin1String("A01"))
            continue;

        Pnt p;
        p.SetDefined(1);
        p.SetIdTxt(f.value(1).trimmed());
        p.SetDesc(f.value(2).trimmed());
        double first = 0.0, second = 0.0;
        bool ok = f.size() > 4 && readNumber(f.at(3), first) && readNumber(f.at(4), second);
        if (ok) {
            const bool northFirst = order == 1 || order == 4;
            p.SetY(northFirst ? first : second);
            p.SetX(northFirst ? second : first);
        }
        // A missing field, an empty one or a lone dot means no elevation and is no error; any
        // other text that is not a number refuses the whole point.
        const QString z = f.value(5).trimmed();
        if (ok && !z.isEmpty() && z != QLatin1String(".")) {
            double elevation = 0.0;
            ok = readNumber(z, elevation);
            p.SetZ(elevation);
        }
        if (ok && !p.HasZ())
            p.SetZ(0.0); // a two-dimensional point stands at elevation 0

        if (ok && points && points->AddPoint(&p, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0)) {
            ++count;
            // Overwritten by each stored point, so the next point ID follows from the last one
            // stored.
            remembered = points->GetNextFreeName(p.GetIdTxt());
            continue;
        }
        // The line number counts from 1 and includes blank lines and other records. Any answer but
        // yes ends the import, while points already stored stay and are counted.
        if (RawReplayPrompt(RawPromptYesNo, CLoadStr(TextImportTitle), CLoadStr(TextNotStored).arg(n + 1)) != 1)
            break;
    }

    if (points)
        points->SetAddsRefused(0);
    // With nothing stored there is no name to pass on, and the next point ID stays as it was.
    if (count > 0) {
        if (const auto& set = rawReplayServices().setNextPointId)
            set(remembered);
    }
    return count;
}
