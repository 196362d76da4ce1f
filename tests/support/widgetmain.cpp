// Widget tests run on the offscreen platform inside a QApplication.
#include "Jilu/historychart.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // CTest's test discovery and a test started by hand do not get the test environment.
#ifdef MAROVIA_TEST_PLATFORM
    qputenv("QT_QPA_PLATFORM", MAROVIA_TEST_PLATFORM);
#else
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
