// The rewrite of a copied system's names for its root, from the source's to the copy's.

#include <gtest/gtest.h>

#include "tools/UBootNames.h"

namespace {

// The source's identity; as the cases below use it, its fields are, in order, the uuid, the label,
// the partuuid and the device name.
const VolumeIdentityStruct kSource = {"0a1b2c3d-0000-4000-8000-00000000000a", "debian", "11111111-01", "/dev/sda1"};
const VolumeIdentityStruct kCopy = {"9f8e7d6c-0000-4000-8000-00000000000b", "spare", "22222222-01", "/dev/sdb1"};

struct FstabCase {
    const char* name;
    std::string fstab;
    std::string expected;
    // Most cases use kCopy; the ones that replace it show that a name the copy cannot take over on
    // its own turns into UUID= of the copy.
    VolumeIdentityStruct copy = kCopy;
};

// A UUID stays a UUID, written in lower case and unquoted. A label or partuuid keeps its kind
// unless the copy's label equals the source's, or the copy has no partuuid. A device name becomes
// UUID=, and a by-uuid link stays a link.
TEST(UBootNamesTest, RewritesTheEntriesThatMountTheSource)
{
    // These lines name other volumes, so every case that contains them expects them back byte for
    // byte.
    const std::string swap = "UUID=5555-swap none swap sw 0 0\n";
    const std::string home = "UUID=77777777-home /home ext4 defaults 0 2\n";
    // Comments, blank lines and swap entries are never rewritten, even when they mention the
    // source's device. A missing final newline is not added, and /dev/sda10 is not taken for
    // /dev/sda1.
    const std::vector<FstabCase> cases = {
        {"uuid", "UUID=0a1b2c3d-0000-4000-8000-00000000000a / ext4 errors=remount-ro 0 1\n",
         "UUID=9f8e7d6c-0000-4000-8000-00000000000b / ext4 errors=remount-ro 0 1\n"},
        {"uuid in capitals, quoted",
         "UUID=\"0A1B2C3D-0000-4000-8000-00000000000A\"\t/\text4\tdefaults\t0\t1\n",
         "UUID=9f8e7d6c-0000-4000-8000-00000000000b\t/\text4\tdefaults\t0\t1\n"},
        {"label", "LABEL=debian / ext4 defaults 0 1\n", "LABEL=spare / ext4 defaults 0 1\n"},
        {"label the copy shares", "LABEL=debian / ext4 defaults 0 1\n",
         "UUID=9f8e7d6c-0000-4000-8000-00000000000b / ext4 defaults 0 1\n",
         {kCopy.uuid, "debian", kCopy.partUuid, kCopy.device}},
        {"partuuid", "PARTUUID=11111111-01 / ext4 defaults 0 1\n", "PARTUUID=22222222-01 / ext4 defaults 0 1\n"},
        {"partuuid onto a disk without partitions", "PARTUUID=11111111-01 / ext4 defaults 0 1\n",
         "UUID=9f8e7d6c-0000-4000-8000-00000000000b / ext4 defaults 0 1\n", {kCopy.uuid, kCopy.label, "", "/dev/sdb"}},
        {"device name", "/dev/sda1 / ext4 defaults 0 1\n",
         "UUID=9f8e7d6c-0000-4000-8000-00000000000b / ext4 defaults 0 1\n"},
        {"by-uuid link", "/dev/disk/by-uuid/0a1b2c3d-0000-4000-8000-00000000000a / ext4 defaults 0 1\n",
         "/dev/disk/by-uuid/9f8e7d6c-0000-4000-8000-00000000000b / ext4 defaults 0 1\n"},
        {"a second mount of the source, comments and other disks kept",
         "# / was on /dev/sda1 during installation\n" + home + "UUID=0a1b2c3d-0000-4000-8000-00000000000a / ext4 defaults 0 1\n" +
             "LABEL=debian /srv/again ext4 bind 0 0\n\n",
         "# / was on /dev/sda1 during installation\n" + home + "UUID=9f8e7d6c-0000-4000-8000-00000000000b / ext4 defaults 0 1\n" +
             "LABEL=spare /srv/again ext4 bind 0 0\n\n"},
        {"swap left alone, even on the source's device", "/dev/sda1 none swap sw 0 0\n" + swap,
         "/dev/sda1 none swap sw 0 0\n" + swap},
        {"nothing names the source", home + swap + "# UUID=0a1b2c3d-0000-4000-8000-00000000000a / ext4\n",
         home + swap + "# UUID=0a1b2c3d-0000-4000-8000-00000000000a / ext4\n"},
        {"last line without its end", "/dev/sda1 / ext4 defaults 0 1",
         "UUID=9f8e7d6c-0000-4000-8000-00000000000b / ext4 defaults 0 1"},
        {"a longer device name is another device", "/dev/sda10 /data ext4 defaults 0 2\n",
         "/dev/sda10 /data ext4 defaults 0 2\n"},
    };
    // The case's name goes into the failure message so a failing entry can be told apart.
    for (const FstabCase& c : cases)
        EXPECT_EQ(UBootNames::RewriteFstab(c.fstab, kSource, c.copy), c.expected) << c.name;
}

TEST(UBootNamesTest, FindsTheNameOfWhatIsMountedAtAPlace)
{
    // The comment line names / but is skipped, and two entries mount /: the first one, LABEL=r, is
    // the one expected.
    const std::string fstab = "# / on sda\nUUID=1 /home ext4 d 0 2\nLABEL=r / ext4 d 0 1\nUUID=2 / ext4 d 0 1\n"
                              "UUID=AB-CD /boot/efi vfat umask=0077 0 1\n";
    // The spec comes back exactly as written in the file, not resolved or rewritten.
    EXPECT_EQ(UBootNames::SpecMountedAt(fstab, "/"), "LABEL=r");
    EXPECT_EQ(UBootNames::SpecMountedAt(fstab, "/boot/efi"), "UUID=AB-CD");
    // A commented-out entry does not count, and proc is mounted at /proc, so nothing mounts / and
    // the result is empty.
    EXPECT_EQ(UBootNames::SpecMountedAt("#UUID=1 / ext4 d 0 1\nproc /proc proc defaults 0 0\n", "/"), "");
}

TEST(UBootNamesTest, RewritesTheRootOfCommandLines)
{
    // Only the root= argument is rewritten. resume= and noroot= that name the same device stay as
    // they are. A device name becomes UUID= while a PARTUUID stays a PARTUUID, and a root that is
    // not the source is left alone.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"root=UUID=0a1b2c3d-0000-4000-8000-00000000000a ro quiet\n",
         "root=UUID=9f8e7d6c-0000-4000-8000-00000000000b ro quiet\n"},
        {"GRUB_CMDLINE_LINUX=\"root=/dev/sda1 resume=/dev/sda1\"\n",
         "GRUB_CMDLINE_LINUX=\"root=UUID=9f8e7d6c-0000-4000-8000-00000000000b resume=/dev/sda1\"\n"},
        {"ro noroot=/dev/sda1 root=PARTUUID=11111111-01", "ro noroot=/dev/sda1 root=PARTUUID=22222222-01"},
        {"root=UUID=77777777-other ro\n", "root=UUID=77777777-other ro\n"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(UBootNames::RewriteCommandLines(line, kSource, kCopy), expected) << line;
}

} // namespace
