// A startable disc that starts the machine: the builder, driven through the main
// window as a person would, copies the small Debian of the boot tests through the
// stored list onto a disk image, adds the extra folders and makes it startable; QEMU
// then starts that image alone up to the Debian's marker unit, which the list carries
// with the rest of etc/systemd, and the disc is not written on the way, as a disc
// cannot be.

#include "tests/app/BuilderTestSupport.h"
#include "tests/boot/BootMachine.h"

namespace {

using namespace buildertest;

constexpr int kSourceMegabytes = 900;
// Each idle call gives the copy one turn, a few for each of the system's ~7,000 items.
constexpr int kCopyPasses = 200000;

std::string Checksum(const fs::path& file)
{
    const testsupport::ProcessResult summed = testsupport::RunProcess({"sha256sum", file.string()});
    return summed.exitStatus == 0 ? summed.output.substr(0, summed.output.find(' ')) : "unreadable: " + summed.output;
}

class DiscBootTest : public BuilderFixture {
protected:
    static void SetUpTestSuite()
    {
        if (testsupport::RunningAsRoot())
            sSystem = boottest::DebianSystem(&sWhy);
    }

    void SetUp() override
    {
        BuilderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_FALSE(sSystem.empty()) << "the Debian system could not be made:\n" << sWhy;
        mSource = std::make_unique<testsupport::LoopVolume>("DiscSys" + std::to_string(getpid()),
                                                            testsupport::LoopVolume::Kind::Ext4, kSourceMegabytes);
        ASSERT_TRUE(boottest::UnpackDebian(sSystem, mSource->MountPoint()));
    }

    static inline std::string sSystem;
    static inline std::string sWhy;
};

TEST_F(DiscBootTest, DiscMadeFromADebianSystemStartsTheMachine)
{
    StartBuilder("0");
    ASSERT_TRUE(IdleUntilState(2)) << "state " << mWindow->GetBuilderState();
    RememberImage();
    const fs::path disc = DiscRoot();
    ASSERT_TRUE(IdleUntilState(4, kCopyPasses)) << "state " << mWindow->GetBuilderState();
    Idle(); // the step's marks and the room left show from the step's first idle call
    Grab("disc-boot-applications");

    // What a disc that cannot be written needs to start, as the builder left it.
    EXPECT_TRUE(fs::is_regular_file(disc / "etc/systemd/system/varno-marker.service"));
    EXPECT_TRUE(fs::is_symlink(disc / "etc/systemd/system/multi-user.target.wants/varno-marker.service"));
    EXPECT_EQ(fs::file_size(disc / "etc/machine-id"), 0u);
    EXPECT_NE(testsupport::ReadFile(disc / "etc/fstab").find(" /         auto   ro,noatime"), std::string::npos);
    EXPECT_TRUE(fs::exists(disc / "boot/extlinux/extlinux.conf"));

    // "Cont" unmounts the disc; the burn is declined and the image kept.
    AnswerDialog(260, msg_Cancel);
    AnswerDialog(254, msg_OK);
    mWindow->ListenToMessage(MakeOSType("Cont"), nullptr);
    ASSERT_TRUE(IdleUntilState(0));
    ASSERT_EQ(testsupport::RunProcess({"losetup", "-j", mImage.string()}).output, "");
    mSource.reset();

    const std::string before = Checksum(mImage);
    EXPECT_TRUE(boottest::StartsToMarker(mImage));
    EXPECT_EQ(Checksum(mImage), before) << "the running system wrote to its disc";
}

} // namespace
