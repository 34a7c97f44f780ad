/*
 * Starts the application once root's rights are given up and passes launch documents to a copy
 * that is already running. Failing that, it runs CApp itself with those documents and a channel
 * that opens paths sent by later launches. Exceptions from the run or from opening a path go first
 * to CatchException; only those it does not handle are printed.
 */
#include "app/VarnoMain.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/CApp.h"
#include "app/SetuidRun.h"
#include "framework/UDocumentChannel.h"

int VarnoMain(int argc, char** argv)
{
    if (!SetuidRun::Prepare()) {
        std::fprintf(stderr, "Varno: could not give up root's rights; not starting.\n");
        return 1;
    }
    // Qt sees only the program name, so the launch arguments stay document paths and are not
    // parsed as toolkit options.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QApplication toolkit(toolkitArgc, toolkitArgv);

    // A report opened while Varno runs goes to the running copy.
    const std::string channelName = UDocumentChannel::NameOfThisProgram("Varno");
    std::vector<std::string> documents(argv + 1, argv + argc);
    // If a running copy accepts the documents, this launch ends with status 0 without making a
    // CApp.
    if (!documents.empty() && UDocumentChannel::HandOver(channelName, documents))
        return 0;

    CApp application;
    CApp::sApplication = &application;
    application.SetLaunchDocuments(std::move(documents));
    // The channel lives until the function returns, so paths can arrive throughout Run; each is
    // opened on the running application.
    const UDocumentChannel channel(channelName, [&application](const std::string& path) {
        try {
            application.OpenDocumentPath(path);
        } catch (const std::exception& exception) {
            if (!application.CatchException(exception))
                std::fprintf(stderr, "Varno: %s could not be opened (%s).\n", path.c_str(), exception.what());
        }
    });
    int status = 0;
    try {
        application.Run();
    } catch (const std::exception& exception) {
        // An error CatchException handles keeps status 0.
        if (!application.CatchException(exception)) {
            std::fprintf(stderr, "Varno: stopped by an unexpected error (%s).\n", exception.what());
            status = 1;
        }
    }
    // Cleared before application is destroyed at the end of scope.
    CApp::sApplication = nullptr;
    return status;
}
