// Documents handed from a later launch to the running copy, over the socket of the
// Qt environment's own runtime folder.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/UDocumentChannel.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Adding the process ID keeps sockets from separate test runs apart, and the tag keeps the tests
// of one run apart.
std::string ChannelName(const std::string& what)
{
    return "VarnoChannel" + what + std::to_string(getpid());
}

class UDocumentChannelTest : public ::testing::Test {
protected:
    UDocumentChannel::DocumentHandler Recorder()
    {
        // Records each received path in arrival order.
        return [this](const std::string& path) { mReceived.push_back(path); };
    }

    bool Receive(std::size_t count)
    {
        // Documents arrive through Qt's event loop, so each poll processes pending events before
        // counting what has arrived.
        return testsupport::WaitUntil([&] {
            QCoreApplication::processEvents();
            return mReceived.size() >= count;
        });
    }

    std::vector<std::string> mReceived;
};

TEST_F(UDocumentChannelTest, ALaterLaunchHandsItsDocumentsToTheRunningCopy)
{
    const UDocumentChannel running(ChannelName("Open"), Recorder());
    ASSERT_TRUE(running.IsListening());
    const std::string odd = "/reports/Varno Report\nof a name with a line break";
    // The relative path must arrive made absolute against the current directory, and the path with
    // a line break must arrive whole as a single document.
    ASSERT_TRUE(UDocumentChannel::HandOver(ChannelName("Open"), {"relative/Varno Report", odd}));
    ASSERT_TRUE(Receive(2));
    EXPECT_EQ(mReceived[0], (fs::current_path() / "relative/Varno Report").string()) << "paths travel absolute";
    EXPECT_EQ(mReceived[1], odd);
    EXPECT_EQ(mReceived.size(), 2u);
}

TEST_F(UDocumentChannelTest, WithoutARunningCopyTheLaunchKeepsItsDocuments)
{
    EXPECT_FALSE(UDocumentChannel::HandOver(ChannelName("None"), {"/reports/Varno Report"}));
}

TEST_F(UDocumentChannelTest, TheFirstCopyKeepsTheChannelAndOneThatDiedLeavesIt)
{
    const std::string name = ChannelName("Once");
    {
        const UDocumentChannel first(name, Recorder());
        // The second channel with the same name must not listen, and its handler fails the test if
        // it is ever called.
        const UDocumentChannel second(name, [](const std::string&) { FAIL() << "the second copy got a document"; });
        EXPECT_TRUE(first.IsListening());
        EXPECT_FALSE(second.IsListening());
        ASSERT_TRUE(UDocumentChannel::HandOver(name, {"/one"}));
        ASSERT_TRUE(Receive(1));
    }

    // A socket bound by a copy that ended without removing it.
    const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + name + "-" + std::to_string(getuid()) + ".socket";
    const int left = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(left, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << path;
    // Closing without unlinking leaves the socket file in place with nobody listening, so a
    // handover to it must fail.
    close(left);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(UDocumentChannel::HandOver(name, {"/nobody"}));

    // A new channel must take over the stale path and listen again. mReceived still holds "/one"
    // from the block above, so "/two" arrives second.
    const UDocumentChannel next(name, Recorder());
    EXPECT_TRUE(next.IsListening());
    ASSERT_TRUE(UDocumentChannel::HandOver(name, {"/two"}));
    ASSERT_TRUE(Receive(2));
    EXPECT_EQ(mReceived, (std::vector<std::string>{"/one", "/two"}));
}

TEST(UDocumentChannelNameTest, TheNameIsThePrograms)
{
    const std::string name = UDocumentChannel::NameOfThisProgram("Varno");
    EXPECT_EQ(name.rfind("Varno-", 0), 0u) << name;
    EXPECT_EQ(name, UDocumentChannel::NameOfThisProgram("Varno"));
    // With no slash, the name can be used as a file name in the runtime folder.
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
}

} // namespace
