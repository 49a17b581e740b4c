#include <QCoreApplication>
#include <gtest/gtest.h>

// The synchronisation road runs without windows: a core application is all the threads need.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
