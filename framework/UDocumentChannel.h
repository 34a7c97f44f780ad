#pragma once
// One running copy of an application per user: a later launch with documents hands
// their paths to the running copy over a local socket and ends, as a second "open" of
// a document reaches the running application on the Mac.
//
// The socket lies in the user's runtime folder (XDG_RUNTIME_DIR, else the temporary
// folder) under the channel's name and the real user's ID; a peer of another real
// user is refused. Paths travel absolute, each ended by a zero byte.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MacTypes.h"

class QLocalServer;

class UDocumentChannel {
public:
    using DocumentHandler = std::function<void(const std::string& path)>;

    // Listens on `name` for as long as it lives; each path handed over goes to
    // `handler` from the event loop. Without a socket (another copy listens, or the
    // folder refuses it) it listens to nothing.
    UDocumentChannel(const std::string& name, DocumentHandler handler);
    ~UDocumentChannel();
    UDocumentChannel(const UDocumentChannel&) = delete;
    UDocumentChannel& operator=(const UDocumentChannel&) = delete;

    Boolean IsListening() const;

    // Whether a running copy listening on `name` took the paths.
    static Boolean HandOver(const std::string& name, const std::vector<std::string>& paths);
    // The name of the channel of `program` run from `executable`: another installed
    // copy of it is another application.
    static std::string NameOf(const std::string& program, const std::string& executable);
    static std::string NameOfThisProgram(const std::string& program);

private:
    void AcceptConnections();

    std::unique_ptr<QLocalServer> mServer;
    DocumentHandler mHandler;
};
