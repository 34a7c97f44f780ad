// A clone of a small Linux system, checked by rsync, then an incremental run.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "engine/UReportFile.h"
#include "tests/engine/ActionRunTest.h"

using namespace actionruntest;

namespace {

// Fixture for clones of a small system tree: the source is filled by BuildSmallSystem, each run
// goes through the base class's Run, and rsync's Differences() is the judge of whether the two
// sides match.
class CActionThreadCloneTest : public ActionRunTest {
protected:
    // The destination volume is 64 MB, enough for the tree including the 8 MB disk image, whose
    // holes are meant to stay unallocated.
    int DestMegabytes() const override { return 64; }

    // Sets owner and group first and the mode after: on Linux a change of owner clears the set-uid
    // and set-gid bits of a file, so the reverse order would lose modes such as 04755 or 02775.
    // lchown leaves a symlink's target alone, but chmod follows links, so this helper is only
    // given files and folders.
    void Own(const std::string& relative, uid_t owner, gid_t group, mode_t mode)
    {
        ASSERT_EQ(lchown(Source(relative).c_str(), owner, group), 0) << relative;
        ASSERT_EQ(chmod(Source(relative).c_str(), mode), 0) << relative;
    }

    void BuildSmallSystem()
    {
        Write(Source("etc/hostname"), "machine\n");
        Write(Source("etc/ssh/sshd_config"), "PermitRootLogin no\n");
        Write(Source("etc/ssh/keys/host_key"), "secret key");
        // The host key gets root ownership and mode 0600, so a copy that keeps default permissions
        // would show up in rsync's comparison.
        Own("etc/ssh/keys/host_key", 0, 0, 0600);
        Write(Source("etc/locked.conf"), "never changes");
        Write(Source(".hidden"), "invisible at the root");

        std::filesystem::create_directories(Source("usr/bin"));
        std::filesystem::copy_file("/bin/true", Source("usr/bin/ping"));
        Own("usr/bin/ping", 0, 0, 0755);
        // The capability is set after Own because changing a file's owner also drops its
        // security.capability attribute; any nonzero exit of setcap stops the test here.
        ASSERT_EQ(testsupport::RunProcess({"setcap", "cap_net_raw+ep", Source("usr/bin/ping").string()}).exitStatus, 0);
        std::filesystem::copy_file("/bin/true", Source("usr/bin/su"));
        Own("usr/bin/su", 0, 0, 04755);
        Write(Source("usr/lib/libx.so.1.0"), std::string(20000, 'L'));
        // A relative target in the same folder, a target that does not exist, and a link to a
        // folder at the root: each must be copied as a link, not followed.
        std::filesystem::create_symlink("libx.so.1.0", Source("usr/lib/libx.so.1"));
        std::filesystem::create_symlink("missing.so", Source("usr/lib/dangling.so"));
        std::filesystem::create_directory_symlink("usr/lib", Source("lib"));
        Write(Source("usr/share/first"), "shared content");
        // Two names for one inode, which the clone must keep as one file rather than two copies.
        std::filesystem::create_hard_link(Source("usr/share/first"), Source("usr/share/second"));

        Write(Source("home/alice/.bashrc"), "alias ll='ls -l'\n");
        Write(Source("home/alice/.config/app/settings.conf"), "theme=dark\n");
        // A name of 200 letters plus ".txt", 204 bytes, close to ext4's 255-byte limit for a name.
        Write(Source("home/alice/" + std::string(200, 'l') + ".txt"), "a long name");
        Write(Source("home/alice/Ελληνικά.txt"), "not in Mac Roman");
        Write(Source("home/alice/notes.txt"), "with an attribute");
        // The attribute value is the 4 bytes "kept", without a terminating zero.
        ASSERT_EQ(setxattr(Source("home/alice/notes.txt").c_str(), "user.comment", "kept", 4, 0), 0);
        // Alice's files get uid and gid 1000 with mode 0640, then her folders, deepest first, get
        // 0750.
        for (const char* path : {"home/alice/.config/app/settings.conf", "home/alice/.bashrc", "home/alice/notes.txt"})
            Own(path, 1000, 1000, 0640);
        for (const char* path : {"home/alice/.config/app", "home/alice/.config", "home/alice"})
            Own(path, 1000, 1000, 0750);

        std::filesystem::create_directories(Source("var/spool"));
        // A named pipe and a character device with major 1 and minor 3; the copy must recreate
        // both as special files, never read them as data.
        ASSERT_EQ(mkfifo(Source("var/spool/queue").c_str(), 0620), 0);
        std::filesystem::create_directories(Source("srv/devices"));
        ASSERT_EQ(mknod(Source("srv/devices/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        std::filesystem::create_directories(Source("var/lib"));
        fileobjecttest::WriteText(Source("var/lib/disk.img"), "start");
        // Five bytes are written and the file is then extended to 8 MB, so everything past the
        // first block is a hole; the size of the copy is checked after the first run.
        std::filesystem::resize_file(Source("var/lib/disk.img"), 8 * 1024 * 1024);
        Write(Source("srv/shared.txt"), "with an access list");
        // kAcl is written as raw bytes under the access-ACL name, so the copy must carry the ACL
        // itself, not only the mode bits.
        ASSERT_EQ(setxattr(Source("srv/shared.txt").c_str(), "system.posix_acl_access", kAcl, sizeof kAcl, 0), 0);
        Write(Source("srv/www/index.html"), "<html></html>");
        Own("srv/www/index.html", 33, 33, 0644);
        // The folder has set-gid (02775) and /scratch is sticky (01777); both bits have to survive
        // the copy.
        Own("srv/www", 33, 33, 02775);
        std::filesystem::create_directories(Source("scratch"));
        Own("scratch", 0, 0, 01777);
        Write(Source("srv/report.csv"), "a,b\n");
        // Owner root and group 100; later in the test only the group changes, to 4.
        Own("srv/report.csv", 0, 100, 0640);

        Write(Source("root/.profile"), "umask 077\n");
        Write(Source("root/secret"), "only root");
        Own("root/secret", 0, 0, 0600);
        // /root is closed to 0700 only after its files have been written.
        Own("root", 0, 0, 0700);

        // Times that differ from the moment of the copy, in whole seconds and beyond.
        for (const char* path : {"etc/hostname", "usr/lib/libx.so.1.0", "home/alice/notes.txt"}) {
            // Access time 1500000000.25 and modification time 1500000000.75 have nonzero
            // fractions, so a copy that keeps only whole seconds shows a difference.
            const timespec times[2] = {{1500000000, 250000000}, {1500000000, 750000000}};
            ASSERT_EQ(utimensat(AT_FDCWD, Source(path).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        }
        // Locked last, after its content is written, because a locked file can no longer be
        // changed.
        fileobjecttest::Lock(Source("etc/locked.conf"));
    }

    void TearDown() override
    {
        // Locked files are unlocked before the base teardown so that it can remove them; each side
        // is touched only if its volume member is set and the file exists, which covers a test
        // that stopped early.
        if (mSource && std::filesystem::exists(Source("etc/locked.conf")))
            fileobjecttest::Lock(Source("etc/locked.conf"), false);
        if (mDest && std::filesystem::exists(Dest("etc/locked.conf")))
            fileobjecttest::Lock(Dest("etc/locked.conf"), false);
        ActionRunTest::TearDown();
    }
};

} // namespace

TEST_F(CActionThreadCloneTest, CloneMatchesItsSourceThenCopiesOnlyWhatChanged)
{
    BuildSmallSystem();
    // The first run goes into an empty destination, so nothing can be replaced or deleted, and an
    // empty log means no item raised a message.
    const RunResult first = Run(CloneSettings());
    EXPECT_EQ(first.header.errors, 0u);
    EXPECT_EQ(first.header.finished, 1);
    EXPECT_EQ(first.header.cancelled, 0);
    EXPECT_EQ(first.header.replacedFiles, 0u);
    EXPECT_EQ(first.header.deletedFiles, 0u);
    EXPECT_TRUE(first.log.empty());
    EXPECT_EQ(Differences(), std::vector<std::string>{});
    // The lock is read on the copy through the volume reference, the folder ID and the name,
    // because rsync does not compare it.
    EXPECT_TRUE(UFile::IsLocked(mDestVRefNum, filestest::FolderID(Dest("etc")), PString("locked.conf")));
    // Holes stay holes.
    struct stat sparse {};
    ASSERT_EQ(stat(Dest("var/lib/disk.img").c_str(), &sparse), 0);
    // st_blocks counts 512-byte units, so the copy of the 8 MB image must have less than 1 MB
    // allocated.
    EXPECT_LT(sparse.st_blocks * 512, 1024 * 1024);

    // The report at the destination is the run's.
    ReportHeaderStruct header;
    std::unique_ptr<CListStructs> log(UReportFile::NewLog());
    // The run writes its report into the destination under kReportName; it has to decode cleanly
    // and agree with the header the run returned.
    const std::string report = Read(Dest(kReportName));
    ASSERT_EQ(UReportFile::Decode(std::span(reinterpret_cast<const UInt8*>(report.data()), report.size()), &header,
                                  log.get()),
              UReportFile::DecodeResult::kOK);
    EXPECT_EQ(header.newFiles, first.header.newFiles);
    EXPECT_EQ(header.finished, 1);

    // Change, add and delete; give one file another group only.
    const ino_t untouched = Inode(Dest("etc/ssh/sshd_config"));
    const ino_t regrouped = Inode(Dest("srv/report.csv"));
    Write(Source("etc/hostname"), "renamed machine\n");
    // A fixed time, 17 seconds past the one the first clone copied, so the change shows in the
    // time as well as the size.
    SetModificationTime(Source("etc/hostname"), 1500000017);
    Write(Source("home/alice/new.txt"), "new");
    Write(Source("opt/app/bin/run"), "#!/bin/sh\n");
    std::filesystem::remove(Source("usr/share/second"));
    // The whole keys folder goes, with host_key inside it.
    std::filesystem::remove_all(Source("etc/ssh/keys"));
    ASSERT_EQ(lchown(Source("srv/report.csv").c_str(), 0, 4), 0);

    // rsync sees each of them before the run.
    const std::vector<std::string> pending = Differences();
    for (const char* item : {"etc/hostname", "home/alice/new.txt", "opt/app/bin/run", "usr/share/second",
                             "etc/ssh/keys/host_key", "srv/report.csv"}) {
        EXPECT_TRUE(std::any_of(pending.begin(), pending.end(),
                                [&](const std::string& line) { return line.ends_with(item); }))
            << item;
    }

    const RunResult second = Run(CloneSettings());
    EXPECT_EQ(second.header.errors, 0u);
    // Worked through: the new files are home/alice/new.txt and opt/app/bin/run (2); the replaced
    // file is etc/hostname (1); the deleted files are usr/share/second and etc/ssh/keys/host_key
    // (2).
    EXPECT_EQ(second.header.newFiles, 2u);
    EXPECT_EQ(second.header.replacedFiles, 1u);
    EXPECT_EQ(second.header.deletedFiles, 2u) << "one file, and one inside a deleted folder";
    EXPECT_EQ(second.filesHandled, 4u) << "three copies and the file inside the deleted folder";
    EXPECT_EQ(Differences(), std::vector<std::string>{});
    EXPECT_EQ(Inode(Dest("etc/ssh/sshd_config")), untouched);
    EXPECT_EQ(Inode(Dest("srv/report.csv")), regrouped) << "a group-only difference is repaired, not copied";
}

TEST_F(CActionThreadCloneTest, TreeAHundredLevelsDeepIsClonedThenUpdatedExactly)
{
    std::filesystem::path folder;
    // Each pass writes level.txt and then goes one "l" deeper, so after the loop folder is 100 "l"
    // components long, and deepest.txt and the link sit at the bottom.
    for (int level = 0; level < 100; ++level) {
        Write(Source((folder / "level.txt").string()), std::to_string(level));
        folder /= "l";
    }
    Write(Source((folder / "deepest.txt").string()), "at the bottom");
    std::filesystem::create_symlink("deepest.txt", Source((folder / "link").string()));
    // parent_path is the folder 99 levels down, the one holding level 99's level.txt.
    Own(folder.parent_path().string(), 1000, 1000, 0750);
    const RunResult first = Run(CloneSettings());
    EXPECT_EQ(first.header.errors, 0u);
    // 102 = 100 level.txt files + deepest.txt + the link.
    EXPECT_EQ(first.header.newFiles, 102u);
    EXPECT_EQ(Differences(), std::vector<std::string>{});

    Write(Source((folder / "deepest.txt").string()), "changed at the bottom");
    SetModificationTime(Source((folder / "deepest.txt").string()), 1500000017);
    Write(Source((folder / "branch/new.txt").string()), "new below the bottom");
    // Deletes level 99's level.txt, next to the deepest folder.
    std::filesystem::remove(Source((folder.parent_path() / "level.txt").string()));
    const RunResult second = Run(CloneSettings());
    EXPECT_EQ(second.header.errors, 0u);
    // The new file is branch/new.txt, the replaced one is deepest.txt, and the deleted one is
    // level 99's level.txt.
    EXPECT_EQ(second.header.newFiles, 1u);
    EXPECT_EQ(second.header.replacedFiles, 1u);
    EXPECT_EQ(second.header.deletedFiles, 1u);
    EXPECT_EQ(Differences(), std::vector<std::string>{});
}

TEST_F(CActionThreadCloneTest, AFolderAThousandLevelsDeepIsDeletedWhole)
{
    // The deletion runs on the walker's small stack: a level must not cost a stack frame.
    std::filesystem::path folder = Dest("gone");
    // Builds 1001 nested folders under gone, in the destination only, with no counterpart in the
    // source.
    std::filesystem::create_directory(folder);
    for (int level = 0; level < 1000; ++level)
        std::filesystem::create_directory(folder /= "d");
    Write(folder / "deepest.txt", "at the bottom");
    Write(Source("kept.txt"), "kept");
    const RunResult result = Run(CloneSettings());
    EXPECT_EQ(result.header.errors, 0u);
    // Only deepest.txt is counted as deleted; the 1001 folders holding it do not add to
    // deletedFiles.
    EXPECT_EQ(result.header.deletedFiles, 1u);
    EXPECT_FALSE(std::filesystem::exists(Dest("gone")));
    EXPECT_EQ(Differences(), std::vector<std::string>{});
}

TEST_F(CActionThreadCloneTest, TheFileSystemsLostAndFoundIsNeitherCopiedNorTouched)
{
    // The root's lost+found exists on both sides with different content; home/lost+found is an
    // ordinary folder that merely has the same name.
    Write(Source("lost+found/#131"), "recovered at the source");
    Write(Source("home/lost+found/kept.txt"), "a folder that merely has the name");
    Write(Source("home/file.txt"), "ordinary");
    Write(Dest("lost+found/#12"), "recovered at the destination");
    // A second run reads the report of the first, so leaving lost+found alone is checked for that
    // path as well.
    for (int run = 1; run <= 2; ++run) {
        const RunResult result = Run(CloneSettings());
        EXPECT_EQ(result.header.errors, 0u) << "run " << run;
        EXPECT_EQ(result.header.deletedFiles, 0u) << "run " << run;
        EXPECT_EQ(Read(Dest("lost+found/#12")), "recovered at the destination") << "run " << run;
        EXPECT_FALSE(std::filesystem::exists(Dest("lost+found/#131"))) << "run " << run;
        EXPECT_EQ(Differences(), std::vector<std::string>{}) << "run " << run;
    }
    // A lost+found that is not at the root is copied like any other folder.
    EXPECT_EQ(Read(Dest("home/lost+found/kept.txt")), "a folder that merely has the name");
}
