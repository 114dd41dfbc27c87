// Test main for the Qt-free layers.
#include <gtest/gtest.h>

#include "platform/testing/RecordingDevice.h"
#include "platform/testing/TestSupport.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    wptest::prepareEnvironment();
    InstallRecordingBitmapDevices();
    return RUN_ALL_TESTS();
}
