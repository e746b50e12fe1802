#pragma once
// A page as a surveyor's browser draws it: headless Chromium's screenshot of
// a written file, and how much of it is ink.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

namespace qvtest {

struct BrowserShot
{
    QImage image; // null when Chromium drew nothing
    QString log;  // what Chromium said, for the failure message
};

// Where a test keeps a shot for a look: beside the test program, as the
// dialogs' screenshots are.
inline QString BrowserShotPath(const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
}

// Draws page (a file path) at width x height and saves the screenshot as png.
// A profile of its own, so runs beside each other never share one.
inline BrowserShot ShootInBrowser(const QString& page, const QString& png, int width = 1024, int height = 768)
{
    BrowserShot shot;
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty()) {
        shot.log = QStringLiteral("chromium is not installed (scripts/install-deps installs it)");
        return shot;
    }
    QTemporaryDir profile;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                       QStringLiteral("--hide-scrollbars"), QStringLiteral("--no-first-run"),
                       QStringLiteral("--user-data-dir=") + profile.path(),
                       QStringLiteral("--window-size=%1,%2").arg(width).arg(height),
                       QStringLiteral("--screenshot=") + QDir(png).absolutePath(),
                       QUrl::fromLocalFile(QDir(page).absolutePath()).toString()});
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(2000);
    }
    shot.log = QString::fromLocal8Bit(p.readAll());
    shot.image.load(png);
    return shot;
}

// Pixels clearly darker than the white page, in the rows [top, bottom).
inline int InkPixels(const QImage& image, int top = 0, int bottom = -1)
{
    if (bottom < 0 || bottom > image.height())
        bottom = image.height();
    int ink = 0;
    for (int y = std::max(0, top); y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                ++ink;
    return ink;
}

// What is wrong with a drawn report page (empty: nothing): a blank shot, no
// heading at the top, no lines below it, or ink outside the centred column
// of columnWidth pixels that the report's style sets.
inline QString ReportPageFaults(const QImage& image, int columnWidth = 800)
{
    QStringList faults;
    if (InkPixels(image) == 0)
        return QStringLiteral("the page is blank");
    const int headingRows = 100;
    if (InkPixels(image, 0, headingRows) < 300)
        faults << QStringLiteral("no heading in the top %1 rows").arg(headingRows);
    if (InkPixels(image, headingRows) < 1000)
        faults << QStringLiteral("no report lines below the heading");
    const int left = (image.width() - columnWidth) / 2;
    const int right = left + columnWidth;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((x < left || x >= right) && qGray(image.pixel(x, y)) < 160)
                ++outside;
    if (outside > 0)
        faults << QStringLiteral("%1 pixels of ink outside the column %2..%3").arg(outside).arg(left).arg(right);
    return faults.join(QStringLiteral("; "));
}

} // namespace qvtest
