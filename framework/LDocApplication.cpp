/*
 * Launches the application: each path handed over with SetLaunchDocuments is turned into an FSSpec
 * through an FSRef and opened in order, and StartUp runs only when there are none.
 */
#include "framework/LDocApplication.h"

void LDocApplication::HandleLaunch()
{
    if (mLaunchDocuments.empty()) {
        StartUp();
        return;
    }
    for (const std::string& path : mLaunchDocuments)
        OpenDocumentPath(path);
}

void LDocApplication::OpenDocumentPath(const std::string& path)
{
    FSRef ref;
    FSSpec spec;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr &&
        FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr) == noErr)
        OpenDocument(&spec);
}
