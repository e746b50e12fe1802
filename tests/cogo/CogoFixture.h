/*
 * Gives tests named job points and the program's own formatting of values, so expected texts
 * follow the units and precision in force. Points are added to the open document and looked up
 * again by name, so a test gets the stored object and not its own copy.
 */
#pragma once
// The running program with a project in metres, job points by name and the
// COGO history as the project keeps it.

#include <QFile>
#include <QString>

#include "app/QuorvexApp.h"
#include "app/commands/CommandsFixture.h"
#include "job/points/CSvPnts.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

class CogoApp : public cmdtest::RunningApp
{
protected:
    CgPoint* Point(const QString& id, double e, double n, double z = NOVALUE)
    {
        Pnt p(id, e, n, z);
        EXPECT_EQ(doc->GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
        CgPoint* stored = doc->GetPoints()->FindPoint(id);
        EXPECT_NE(stored, nullptr) << id.toStdString();
        return stored;
    }
    CSurveyUtility* Units() { return app->GetUtility(); }
    QString Length(double v) { return Units()->FormatLength(v, 0, 0, 0, -1); }
    QString Angle(double v) { return Units()->FormatAngle(v, 0, 0, 0, -1); }
    QString Direction(double v) { return Units()->FormatAngle(v, 1, 0, 0, -1); }
    QString History()
    {
        QFile f(app->CogoHistoryPath());
        // A history that cannot be opened reads as empty text.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};
