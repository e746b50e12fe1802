// Test entry point: a QApplication on the offscreen platform, so widget and
// event-loop tests run without a display, and a temporary program folder.
#include <QApplication>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/mfc/ModalScript.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir programFolder;
    QTemporaryDir runtimeFolder; // private (0700), as Qt wants it
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtimeFolder.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QV_PROGRAM_FOLDER"))
        qputenv("QV_PROGRAM_FOLDER", programFolder.path().toLocal8Bit());
    // Keys that protect stored secrets stay in the test's own folder.
    if (qEnvironmentVariableIsEmpty("QV_SECRET_FOLDER"))
        qputenv("QV_SECRET_FOLDER", (programFolder.path() + "/secrets").toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    // A question that no test answered fails that test instead of blocking.
    ModalScript::SetStrict([](const QString& what) {
        ADD_FAILURE() << "unanswered modal run: " << what.toStdString();
        return 2; // cancel
    });
    return RUN_ALL_TESTS();
}
