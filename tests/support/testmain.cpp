// Test entry point: a QApplication on the offscreen platform, so widget and
// event-loop tests run without a display, and a temporary program folder.
#include <QApplication>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir programFolder;
    if (qEnvironmentVariableIsEmpty("QV_PROGRAM_FOLDER"))
        qputenv("QV_PROGRAM_FOLDER", programFolder.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
