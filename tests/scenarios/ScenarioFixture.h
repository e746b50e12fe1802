#pragma once
// What every scenario shares: its own screen, the program on it, the
// screenshots of its main steps under the build folder, and the way a
// person finds the parts of the program's screens (full-screen dialogs with
// a row of buttons at the bottom, menus of centred rows).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <iostream>
#include <memory>

#include "scenarios/Desktop.h"
#include "scenarios/FieldProgram.h"

namespace scenario {

// The main window's title, which the program's notices share.
inline const QString kMainWindow = QStringLiteral("Varnholt Tarvolin");

// One record of a dBASE table as ogrinfo reads it: field name to text.
using Record = QMap<QString, QString>;

// The records of a table read by GDAL's ogrinfo, a reader we did not write.
inline QList<Record> ogrRecords(const QString& dbf)
{
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), dbf});
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QList<Record> out;
    static const QRegularExpression field(QStringLiteral("^\\s+(\\w+) \\(\\w+\\) = (.*)$"));
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QLatin1String("OGRFeature"))) {
            out.append(Record());
            continue;
        }
        const QRegularExpressionMatch m = field.match(line);
        if (m.hasMatch() && !out.isEmpty())
            out.last().insert(m.captured(1), m.captured(2));
    }
    return out;
}

// The rows of a CSV file as python's csv module reads them, a reader we did
// not write; empty when the file cannot be read.
inline QList<QStringList> csvRows(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv, json, sys\n"
                            "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                            "    json.dump(list(csv.reader(f)), sys.stdout)\n"),
             path});
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

class ScenarioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_shots = QStringLiteral(QV_SCENARIO_SHOTS "/%1.%2").arg(QLatin1String(info->test_suite_name()),
                                                                    QLatin1String(info->name()));
        QDir(m_shots).removeRecursively();
        program = std::make_unique<FieldProgram>(desktop);
    }
    void TearDown() override
    {
        if (HasFailure()) {
            shot(QStringLiteral("at-failure"));
            std::cerr << "windows shown: " << desktop.describe().toStdString() << "\nprogram said:\n"
                      << program->output().toStdString() << std::endl;
        }
        program.reset();
    }

    // The screen as it stands, saved as the step's picture.
    void shot(const QString& step)
    {
        desktop.screenshot(QStringLiteral("%1/%2-%3.png").arg(m_shots).arg(++m_shotCount, 2, 10, QLatin1Char('0')).arg(step));
    }

    // The window on top once it has the title; a failure naming what is
    // shown instead when it does not come.
    Window screen(const QString& title, int ms = 30000)
    {
        const Window w = desktop.waitOnTop(title, ms);
        if (!w)
            ADD_FAILURE() << "expected the screen \"" << title.toStdString() << "\"; shown: "
                          << desktop.describe().toStdString();
        return w;
    }

    // Buttons of the bottom row, index of count, left to right.
    void pressBottom(const Window& w, int index, int count) const
    {
        desktop.click(w, w.width * (2 * index + 1) / (2 * count), w.height - 18);
    }
    // Rows of a button menu: index of count, centred between the title and
    // the bottom row.
    void pressMenuRow(const Window& w, int index, int count) const
    {
        const int centre = (w.height - 14) / 2;
        desktop.click(w, w.width / 2, centre + (2 * index - (count - 1)) * 18);
    }

    Desktop desktop;
    std::unique_ptr<FieldProgram> program;

private:
    QString m_shots;
    int m_shotCount = 0;
};

} // namespace scenario

// The named screen on top, or the scenario ends here.
#define SCREEN(var, title)                                                                                             \
    const ::scenario::Window var = screen(title);                                                                     \
    if (!var)                                                                                                          \
        return
