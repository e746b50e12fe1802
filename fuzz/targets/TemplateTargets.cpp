// The points-and-figures template files of the template bars.
#include "FuzzTargets.h"

#include <QSet>

#include <cmath>
#include <cstdlib>

#include "linework/templates/TemplateFile.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/CgPoint.h"

namespace qvfuzz {

int TemplateFileTarget(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CTemplateFile t(1);
    t.ReadBytes(bytes);
    // Every item stands for a line of its own.
    if (t.Items().size() > bytes.count('\n') + 1)
        std::abort();
    QSet<QString> names;
    int bases = 0;
    for (const TemplateItem* item : t.Items()) {
        if (item->kind != CTemplateFile::KindPoint)
            continue;
        const Pnt p = item->source->getPnt();
        if (!std::isfinite(p.GetX()) || !std::isfinite(p.GetY()) || !std::isfinite(p.GetZ()))
            std::abort();
        names.insert(item->source->getName());
        bases += item->base;
    }
    if (bases != (t.PointCount() > 0 ? 1 : 0))
        std::abort();
    // Nodes are of the template's own points only, and chained both ways.
    for (const TemplateItem* item : t.Items()) {
        if (item->kind != CTemplateFile::KindFigure)
            continue;
        int count = 0;
        for (const SegmentPnt* n = item->figure->first; n; n = n->next, ++count)
            if (!names.contains(n->pnt.GetIdTxt()) || (n->next && n->next->prev != n) || n->figure != item->figure)
                std::abort();
        if (count == 0 || count != item->figure->nodeCount)
            std::abort();
    }
    // The points section as written reads back to itself.
    const QByteArray written = t.ToBytes();
    CTemplateFile again(1);
    again.ReadBytes(written);
    const QByteArray rewritten = again.ToBytes();
    const qsizetype cut = written.indexOf("Figures_Start");
    bool closingBraceInside = false;
    for (const TemplateItem* item : t.Items())
        if (item->kind == CTemplateFile::KindPoint)
            closingBraceInside = closingBraceInside || item->source->getName().contains(QLatin1String("},"))
                                 || item->source->getPnt().GetDesc().contains(QLatin1String("},"));
    // A name holding "}," closes its braces early: the format has no way to
    // keep it, so such files are not held to the round trip.
    if (!closingBraceInside && rewritten.left(rewritten.indexOf("Figures_Start")) != written.left(cut))
        std::abort();
    return 0;
}

} // namespace qvfuzz
