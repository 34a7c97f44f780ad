#pragma once
// One Qt application on the offscreen platform for the whole test program that
// includes this header.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/support/TestSupport.h"

namespace testsupport {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Headless, with a runtime folder of its own so Qt does not complain or share one.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        mRuntimeFolder = std::make_unique<TempFolder>();
        std::filesystem::permissions(mRuntimeFolder->Path(), std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", mRuntimeFolder->Path().c_str(), 1);
        mApplication = std::make_unique<QApplication>(mArgc, mArgv);
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mApplication.reset();
        mRuntimeFolder.reset();
    }

private:
    int mArgc = 1;
    char mName[16] = "framework_tests";
    char* mArgv[2] = {mName, nullptr};
    std::unique_ptr<TempFolder> mRuntimeFolder;
    std::unique_ptr<QApplication> mApplication;
};

inline ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace testsupport
