/*
 * Keeps one running copy per user and executable, using a local socket. The constructor probes the
 * socket: if a copy answers, it leaves the server idle; otherwise it clears a stale socket and
 * listens. Each connection from the same user gathers bytes until the peer disconnects, then
 * splits them at zero bytes and passes each path to the handler. HandOver is the sending side: it
 * connects, checks the peer's user, writes the zero-ended paths, waits until they are written and
 * disconnects.
 */
#include "framework/UDocumentChannel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// The probe in the constructor waits a quarter of this, 500 ms.
constexpr int kHandOverMilliseconds = 2000;

QString SocketPath(const std::string& name)
{
    // An unset or empty XDG_RUNTIME_DIR falls back to the temporary folder.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path folder =
        runtime != nullptr && *runtime != 0 ? std::filesystem::path(runtime) : std::filesystem::temp_directory_path();
    // With name "app-1f" and user ID 1000 the socket is "<folder>/app-1f-1000.socket".
    return QString::fromStdString((folder / (name + "-" + std::to_string(getuid()) + ".socket")).string());
}

// The peer runs as our real user, or with our rights (root's, in a set-uid run).
bool SameUser(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    // A failed SO_PEERCRED query counts as another user.
    return getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           (peer.uid == getuid() || peer.uid == geteuid());
}

} // namespace

UDocumentChannel::UDocumentChannel(const std::string& name, DocumentHandler handler)
    : mServer(std::make_unique<QLocalServer>()), mHandler(std::move(handler))
{
    const QString path = SocketPath(name);
    // Listening would put a new socket in place of the running copy's.
    QLocalSocket probe;
    probe.connectToServer(path);
    // An answer means another copy listens; returning here leaves IsListening false.
    if (probe.waitForConnected(kHandOverMilliseconds / 4))
        return;
    // A socket nobody answers on is what a copy that ended abruptly left behind.
    QLocalServer::removeServer(path);
    // UserAccessOption limits the socket file to this user.
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    mServer->listen(path);
    QObject::connect(mServer.get(), &QLocalServer::newConnection, [this] { AcceptConnections(); });
}

UDocumentChannel::~UDocumentChannel() = default;

Boolean UDocumentChannel::IsListening() const
{
    return mServer->isListening();
}

void UDocumentChannel::AcceptConnections()
{
    while (QLocalSocket* socket = mServer->nextPendingConnection()) {
        if (!SameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::readyRead, [socket, received] { received->append(socket->readAll()); });
        // The handler runs only once the sender disconnects, so a message is never split before it
        // is complete.
        QObject::connect(socket, &QLocalSocket::disconnected, [this, socket, received] {
            received->append(socket->readAll());
            socket->deleteLater();
            // Only whole paths: one cut short by a sender that died is dropped.
            qsizetype start = 0;
            // Each zero byte ends one path: "a\0b\0c" hands over "a" and "b", and "c" is dropped.
            // Two zero bytes in a row hand over an empty path.
            for (qsizetype end = received->indexOf('\0'); end >= 0; end = received->indexOf('\0', start)) {
                mHandler(received->mid(start, end - start).toStdString());
                start = end + 1;
            }
        });
    }
}

Boolean UDocumentChannel::HandOver(const std::string& name, const std::vector<std::string>& paths)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath(name));
    // A socket of another user's is no copy of ours.
    if (!socket.waitForConnected(kHandOverMilliseconds) || !SameUser(socket))
        return false;
    QByteArray message;
    for (const std::string& path : paths) {
        std::error_code failure;
        const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
        // A path that cannot be made absolute is sent as given.
        message.append(QByteArray::fromStdString(failure ? path : absolute.string()));
        message.append('\0');
    }
    socket.write(message);
    socket.flush();
    // Returns false if the bytes are not all written within the timeout.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kHandOverMilliseconds))
            return false;
    }
    // The disconnect is what makes the receiver split and handle the paths.
    socket.disconnectFromServer();
    return true;
}

std::string UDocumentChannel::NameOf(const std::string& program, const std::string& executable)
{
    // Room for the hex digits of a size_t and the terminating zero: 17 bytes on a 64-bit build.
    char suffix[2 * sizeof(std::size_t) + 1];
    std::snprintf(suffix, sizeof(suffix), "%zx", std::hash<std::string>{}(executable));
    return program + "-" + suffix;
}

std::string UDocumentChannel::NameOfThisProgram(const std::string& program)
{
    std::error_code failure;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    // If /proc/self/exe cannot be read, the empty string is hashed instead.
    return NameOf(program, failure ? std::string() : self.string());
}
