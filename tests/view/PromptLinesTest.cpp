// The map prompt broken into lines for a window narrower than the prompt.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include "view/PromptLines.h"

namespace {

TEST(PromptLines, EachLineFitsAndNoWordIsLostOrSplit)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    const QFontMetrics m(font);
    const QString prompt = QStringLiteral("Drag a box around the part of the map to zoom to.");
    const int margin = 5;
    struct Case {
        int width;
        int lines; // -1: at least two
    };
    const int whole = m.horizontalAdvance(prompt);
    for (const Case c : {Case{whole + 2 * margin + 1, 1}, Case{whole / 2, -1}, Case{240, -1}}) {
        SCOPED_TRACE(c.width);
        const QStringList lines = WrapPromptLines(prompt, m, c.width, margin);
        if (c.lines > 0)
            EXPECT_EQ(lines.size(), c.lines);
        else
            EXPECT_GE(lines.size(), 2);
        for (const QString& line : lines) {
            EXPECT_LE(m.horizontalAdvance(line), c.width - 2 * margin) << line.toStdString();
            EXPECT_FALSE(line.startsWith(u' ') || line.endsWith(u' ')) << line.toStdString();
        }
        EXPECT_EQ(lines.join(u' '), prompt);
    }
}

TEST(PromptLines, GivenBreaksStayAndAnOverlongWordStandsAlone)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    const QFontMetrics m(font);
    const QStringList two = WrapPromptLines(QStringLiteral("Pick a point\nor tap Done"), m, 1000, 5);
    EXPECT_EQ(two, (QStringList{QStringLiteral("Pick a point"), QStringLiteral("or tap Done")}));
    // Narrower than its longest word: that word keeps a line of its own and
    // is not cut; the others still go around it.
    const QStringList narrow = WrapPromptLines(QStringLiteral("a Transformation b"), m, 60, 5);
    EXPECT_EQ(narrow, (QStringList{QStringLiteral("a"), QStringLiteral("Transformation"), QStringLiteral("b")}));
    EXPECT_EQ(WrapPromptLines(QString(), m, 100, 5), QStringList{QString()});
}

} // namespace
