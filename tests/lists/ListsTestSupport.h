#pragma once
// What the list window tests share: the package's descriptions, strings and colour
// icons, and the list windows' classes registered.

#include "framework/URegistrar.h"
#include "lists/CCompareWindow.h"
#include "lists/CListCompare.h"
#include "platform/Resources.h"
#include "tests/support/WindowTestSupport.h"

namespace liststest {

using namespace windowtest;

class ListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetResourceFolderForTesting(PackageResources().string());
        URegistrar::RegisterClass<CCompareWindow>(MakeOSType("WCmp"));
        URegistrar::RegisterClass<CListCompare>(MakeOSType("LCmp"));
    }

    void TearDown() override { SetResourceFolderForTesting(""); }

    StResourceFolder mDescriptions{PackageResources()};
};

} // namespace liststest
