// The results window: the tail of a text file decoded as a whole, the
// marker of text left out, files that are missing or cannot be read, and the
// window on the COGO history.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "cogo/CogoFixture.h"
#include "cogo/DlgResults.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/TextDlg.h"

namespace {

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

class ResultsText : public CogoApp
{
protected:
    QTemporaryDir dir;
};

} // namespace

TEST_F(ResultsText, ShowsTheLastCharactersAfterTheMarker)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString shown;
    };
    const QByteArray exact(CResultsText::MaxShown, 'a');
    const QByteArray over = QByteArray("b") + exact;
    // A degree sign whose two bytes sit either side of byte 1024.
    const QByteArray split = QByteArray(1023, 'x') + "\xC2\xB0" + QByteArray(10, 'y');
    // Windows-1252: the degree sign and the euro as single bytes.
    const QByteArray cp1252 = "N 45\xB0 E \x80";
    // Longer than the tail that is read: the tail starts inside a character.
    const QByteArray big = QByteArray(300000, 'z') + QByteArray("\xC3\xA9").repeated(70000);
    const Case cases[] = {
        {"exactly the most shown", exact, QString(exact)},
        {"one more", over, CLoadStr(21656) + QString(exact)},
        {"a character across a chunk boundary", split,
         QString(1023, 'x') + QString::fromUtf8("\u00B0") + QString(10, 'y')},
        {"not UTF-8", cp1252, QString::fromUtf8("N 45\u00B0 E \u20AC")},
        {"a tail of a large file", big, CLoadStr(21656) + QString::fromUtf8("\u00E9").repeated(CResultsText::MaxShown)},
        {"empty", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        QString shown;
        QString error;
        ASSERT_TRUE(CResultsText::Read(Write(dir, c.name, c.bytes), &shown, &error)) << c.name << error.toStdString();
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

TEST_F(ResultsText, AMissingFileIsShownEmptyAndNotMade)
{
    const QString path = dir.filePath("CogoCalcs.txt");
    QString shown = "old";
    EXPECT_TRUE(CResultsText::Read(path, &shown));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ResultsText, AnUnreadableFileOpensTheWindowEmptyWithAMessage)
{
    // A folder in the file's place cannot be read as a file.
    const QString path = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(path));
    QString error;
    EXPECT_FALSE(CResultsText::Read(path, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());

    QStringList told;
    QueueTold(told, 1);
    CDlgResults results(app->GetMainFrame());
    results.SetFileName(path);
    results.CreateModeless(app->GetMainFrame());
    EXPECT_TRUE(results.TextField().GetWindowText().isEmpty());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(path)) << told[0].toStdString();
    ModalScript::Clear();
}

TEST_F(ResultsText, TheHistoryWindowEndsAtTheLastReport)
{
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), app->GetMainFrame(), 640, 480));
    QString history;
    for (int i = 1; i <= 40; ++i)
        history += QString("Inverse %1 to %2\r\nDirection: 36\u00B052'12\"\r\nHoriz Dist: %3.000\r\n").arg(i).arg(i + 1).arg(i);
    app->AppendCogoHistory(history);
    CDlgResults results(app->GetMainFrame());
    results.SetFileName(app->CogoHistoryPath());
    results.SetTitle(CLoadStr(22024));
    ASSERT_TRUE(results.CreateModeless(app->GetMainFrame()));
    results.ShowWindow(SW_SHOW);
    qvtest::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(results.TextField().GetWindowText(), history);
    int start = -1, end = -1;
    results.TextField().GetSel(&start, &end);
    // The field keeps its lines with bare line feeds.
    EXPECT_EQ(start, int(QString(history).remove('\r').size())) << "the caret at the end";
    EXPECT_EQ(end, start) << "nothing selected";
    QWidget* field = results.TextField().GetWidget();
    ASSERT_NE(field, nullptr);
    const QRect client(QPoint(0, 0), results.GetWidget()->size());
    EXPECT_TRUE(client.contains(field->geometry()));
    EXPECT_GT(field->height(), client.height() / 2);
    results.GetWidget()->grab().save(ScreenshotPath("cogo-history-640x480"));
    results.DestroyWindow();
}

TEST_F(ResultsText, TextFilesOfTheProgramOpenInTheResultsWindow)
{
    // The file chooser's view button and the COGO history both come here.
    const QString path = Write(dir, "notes.txt", "first\r\nsecond \xC2\xB0\r\n");
    struct Shown
    {
        QString title, text;
    };
    std::vector<Shown> shown;
    for (int i = 0; i < 2; ++i)
        ModalScript::QueueAnswer([&shown](CDialog* dlg, const QString&) {
            if (auto* results = dynamic_cast<CDlgResults*>(dlg))
                shown.push_back({results->GetTitle(), results->GetText()});
            return IDOK;
        });
    ShowTextFile(path, CLoadStr(28543));
    app->AppendCogoHistory("Inverse 1 to 2\r\n");
    app->ShowCogoHistory(QString());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, CLoadStr(28543));
    EXPECT_EQ(shown[0].text, QString::fromUtf8("first\r\nsecond \u00B0\r\n"));
    EXPECT_EQ(shown[1].title, CLoadStr(22024));
    EXPECT_EQ(shown[1].text, "Inverse 1 to 2\r\n");
}
