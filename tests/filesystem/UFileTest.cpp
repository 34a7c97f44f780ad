// UFile: names, FSSpecs and catalog information on a real volume.

#include "filesystem/UFile.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/MacNames.h"
#include "tests/platform/FilesTestSupport.h"

using filestest::PString;
using filestest::Text;

namespace {

class UFileTest : public filestest::VolumeTest {
protected:
    // Writes through a temporary stream that closes at the end of the statement, so the content is
    // on disk before chmod sets the mode; chmod is not filtered by the umask, so the file gets
    // exactly `mode`.
    void MakeFile(const std::string& relative, const std::string& content = "x", mode_t mode = 0644)
    {
        std::ofstream(*this / relative) << content;
        chmod((*this / relative).c_str(), mode);
    }
};

// 40 characters do not fit a short name but 31 do, so only the first file should get a '#' short
// form, and that form must lead back to the full name.
TEST_F(UFileTest, LongNameResolvesThroughItsUnicodeNameToTheShortForm)
{
    const std::string longName(40, 'L');
    const std::string fitting(31, 'S');
    MakeFile(longName);
    MakeFile(fitting);

    FSSpec spec{};
    ASSERT_EQ(UFile::MakeFileSpec(mVRefNum, fsRtDirID, PString(longName), &spec), noErr);
    // The short form carries a '#', the mark that sends GetFileLongName to look the full name up.
    EXPECT_NE(Text(spec.name).find('#'), std::string::npos) << Text(spec.name);
    Str255 back{};
    // Asking for the long name of the '#' form has to return all 40 characters.
    ASSERT_EQ(UFile::GetFileLongName(mVRefNum, fsRtDirID, spec.name, back), noErr);
    EXPECT_EQ(Text(back), longName);

    ASSERT_EQ(UFile::MakeFileSpec(mVRefNum, fsRtDirID, PString(fitting), &spec), noErr);
    EXPECT_EQ(Text(spec.name), fitting);
}

TEST_F(UFileTest, NameWithoutHashIsItsOwnLongName)
{
    MakeFile("Caf\xC3\xA9");
    Str255 longName{};
    // The name asked for has no '#', so it comes back as given, without a lookup in the folder.
    EXPECT_EQ(UFile::GetFileLongName(mVRefNum, fsRtDirID, PString("Caf\x8E"), longName), noErr);
    EXPECT_EQ(Text(longName), "Caf\x8E");
    // Without a folder there is nothing to read: the name stands.
    EXPECT_EQ(UFile::GetFileLongName(0, 0, PString("a#1"), longName), noErr);
    EXPECT_EQ(Text(longName), "a#1");
}

// Plain short names are known without a lookup: their bytes on disk must be those
// the others are read back as. Both names read at once are those read one by one.
TEST_F(UFileTest, DiskNameOfEveryCatalogNameIsTheItemsOwn)
{
    // The names take in a colon, punctuation, a real '#' in a disk name ("x#1"), a name one
    // character over 31, and the same accented word in two byte forms, so that every way a catalog
    // name can differ from its disk name comes up.
    const std::vector<std::string> names = {"plain", "a:b", "with space", "~!$%&'()*+,-.;<=>?@[\\]^_`{|}",
                                            "x#1", std::string(32, 'L'), "Caf\xC3\xA9", "cafe\xCC\x81",
                                            "a long name with an accent, caf\xC3\xA9.txt"};
    std::filesystem::create_directories(*this / "names");
    for (const std::string& name : names)
        MakeFile("names/" + name);
    // The folder's directory ID, so the indexed lookups below walk only these files.
    const SInt32 folder = filestest::FolderID(*this / "names");
    std::set<std::string> onDisk;
    // Catalog index runs from 1 to the file count; the order need not match `names`, so results go
    // into a set that is compared at the end.
    for (long index = 1; index <= long(names.size()); ++index) {
        CInfoPBRec pb{};
        Str255 catalogName{};
        ASSERT_EQ(UFile::GetIndexedInfo(mVRefNum, folder, index, &pb, catalogName), noErr);
        Str255 diskName{};
        // Each catalog name, short form or not, has to map back to the exact bytes on disk.
        ASSERT_EQ(UFile::GetFileDiskName(mVRefNum, folder, catalogName, diskName), noErr) << Text(catalogName);
        onDisk.insert(Text(diskName));
        Str255 longName{};
        ASSERT_EQ(UFile::GetFileLongName(mVRefNum, folder, catalogName, longName), noErr) << Text(catalogName);
        Str255 longAtOnce{};
        Str255 diskAtOnce{};
        // The combined call has to agree with the two separate calls for every entry.
        ASSERT_EQ(UFile::GetFileLongAndDiskName(mVRefNum, folder, catalogName, longAtOnce, diskAtOnce), noErr);
        EXPECT_EQ(Text(longAtOnce), Text(longName)) << Text(catalogName);
        EXPECT_EQ(Text(diskAtOnce), Text(diskName)) << Text(catalogName);
    }
    // Set equality shows that every file was reached and that no two catalog names led to the same
    // disk name, since a duplicate would leave another name missing from the set.
    EXPECT_EQ(onDisk, std::set<std::string>(names.begin(), names.end()));
}

TEST(UFileNamesTest, UnicodeFallsBackToMacJapaneseAndAcceptsItsFallbacks)
{
    struct Case {
        std::u16string unicode;
        std::string pascal;
    };
    const Case cases[] = {
        {u"Caf\u00E9", "Caf\x8E"},            // Mac Roman
        {u"\u65E5\u672C", "\x93\xFA\x96\x7B"}, // Mac Japanese
        {u"\u65E5\U0001F600", "\x93\xFA?"},  // in neither: Mac Japanese with a fallback
    };
    for (const Case& c : cases) {
        HFSUniStr255 unicode{};
        // The length counts UTF-16 units: U+1F600 is a surrogate pair, so the third case has
        // length 3 yet still yields one '?'.
        unicode.length = UInt16(c.unicode.size());
        std::copy(c.unicode.begin(), c.unicode.end(), unicode.unicode);
        Str255 out{};
        EXPECT_EQ(UFile::ConvertUnicodeToStr255(&unicode, out), noErr) << c.pascal;
        EXPECT_EQ(Text(out), c.pascal);
    }
}

TEST_F(UFileTest, MissingItemsAndEmptyNamesDoNotExist)
{
    MakeFile("present");
    EXPECT_TRUE(UFile::ExistsOnDisk(mVRefNum, fsRtDirID, PString("present")));
    EXPECT_FALSE(UFile::ExistsOnDisk(mVRefNum, fsRtDirID, PString("absent")));
    // An empty name and a null pointer both count as absent rather than naming the folder itself.
    EXPECT_FALSE(UFile::ExistsOnDisk(mVRefNum, fsRtDirID, PString("")));
    EXPECT_FALSE(UFile::ExistsOnDisk(mVRefNum, fsRtDirID, nullptr));
}

TEST_F(UFileTest, FolderContentIDOfFolderFileAndVolume)
{
    std::filesystem::create_directory(*this / "folder");
    MakeFile("file");
    long id = -1;
    Str255 name{};
    // "folder" has 6 characters, so 7 bytes copy its length byte and text into the Str255.
    std::memcpy(name, PString("folder").bytes, 7);
    EXPECT_TRUE(UFile::GetFolderContentID(mVRefNum, fsRtDirID, name, &id));
    EXPECT_EQ(id, filestest::FolderID(*this / "folder"));

    std::memcpy(name, PString("file").bytes, 5);
    // For a file the call returns false and also sets the ID to 0, overwriting the folder ID left
    // from the call above.
    EXPECT_FALSE(UFile::GetFolderContentID(mVRefNum, fsRtDirID, name, &id));
    EXPECT_EQ(id, 0);

    FSSpec volume{};
    // The volume's own spec sits under fsRtParID, and its contents are the root folder fsRtDirID.
    ASSERT_EQ(UFile::GetVolumeSpec(mVRefNum, &volume), noErr);
    EXPECT_EQ(volume.parID, fsRtParID);
    EXPECT_TRUE(UFile::GetFolderContentID(&volume, &id));
    EXPECT_EQ(id, fsRtDirID);
}

TEST_F(UFileTest, SizesCountBothForksAndRoundKilobytesUp)
{
    MakeFile("small", std::string(1025, 'a'));
    // 1025 bytes is one byte over a kilobyte, so the kilobyte count on the next line rounds up to
    // 2.
    EXPECT_EQ(UFile::GetFileSize(mVRefNum, fsRtDirID, PString("small")), 1025u);
    EXPECT_EQ(UFile::GetFileSizeKB(mVRefNum, fsRtDirID, PString("small")), 2u);
    // A missing file gives 0 rather than an error value.
    EXPECT_EQ(UFile::GetFileSize(mVRefNum, fsRtDirID, PString("missing")), 0u);

    std::filesystem::create_directories(*this / "tree/inner");
    MakeFile("tree/one", std::string(1024, 'b'));
    MakeFile("tree/inner/two", std::string(1, 'c'));
    const long tree = filestest::FolderID(*this / "tree");
    // With false the nested file counts too: 1024 bytes gives 1 KB and 1 byte rounds up to 1 KB, 2
    // in all; with true only "one" counts, giving 1.
    EXPECT_EQ(UFile::GetFolderSizeKB(mVRefNum, tree, false), 2u);
    EXPECT_EQ(UFile::GetFolderSizeKB(mVRefNum, tree, true), 1u);
    // Asked about a folder, GetFileSizeKB gives the same 2 KB as the folder count that takes in
    // its nested file.
    EXPECT_EQ(UFile::GetFileSizeKB(mVRefNum, fsRtDirID, PString("tree")), 2u);
}

TEST_F(UFileTest, MakeFileExecutableAddsOnlyMissingBits)
{
    struct Case {
        mode_t before;
        mode_t after;
    };
    // Execute bits are added for all, and read is added wherever execute is: 0600 becomes 0755,
    // and 04711 keeps its set-user-ID bit and becomes 04755; a mode that already has them is left
    // as it is.
    for (const Case& c : {Case{0600, 0755}, Case{0755, 0755}, Case{0777, 0777}, Case{04711, 04755}}) {
        MakeFile("tool", "x", c.before);
        chmod((*this / "tool").c_str(), c.before);
        struct stat before;
        stat((*this / "tool").c_str(), &before);
        EXPECT_EQ(UFile::MakeFileExecutable(mVRefNum, fsRtDirID, PString("tool")), noErr);
        struct stat after;
        stat((*this / "tool").c_str(), &after);
        EXPECT_EQ(after.st_mode & 07777, c.after) << std::oct << c.before;
        // When the mode is already right no chmod may be issued, which shows as an unchanged
        // change time.
        if (c.before == c.after) { // nothing written: the change time stays
            EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << std::oct << c.before;
        }
    }
}

TEST_F(UFileTest, RenameOntoAnotherItemsNameDeletesThatItemAndNoTwin)
{
    struct Case {
        std::string target;
        std::string twin; // differs from the target only in case or form; empty: none
    };
    // Each case puts a file at the target name and sometimes a twin whose name differs only in
    // case or byte form; the rename must replace the exact target and leave the twin alone.
    const Case cases[] = {
        {"new", ""},
        {"new", "NEW"},
        {"cafe\xCC\x81", "caf\xC3\xA9"},
        {"caf\xC3\xA9", "cafe\xCC\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Each case starts on an empty volume; lost+found is the filesystem's own folder and is
        // left in place.
        for (const auto& entry : std::filesystem::directory_iterator(Volume().MountPoint())) {
            if (entry.path().filename() != "lost+found")
                std::filesystem::remove(entry.path());
        }
        MakeFile("old", "source");
        MakeFile(c.target, "replaced");
        if (!c.twin.empty())
            MakeFile(c.twin, "twin");
        // The target is handed over as UTF-16 decoded from its disk bytes, so the rename names
        // exactly that entry's form.
        const std::u16string unicode = MacNames::UnicodeFromDisk(c.target).value();
        HFSUniStr255 newName{UInt16(unicode.size()), {}};
        std::copy(unicode.begin(), unicode.end(), newName.unicode);
        // A null first info pointer with kFSCatInfoNone asks only for the rename.
        EXPECT_EQ(UFile::SetMacOSXInfos(mVRefNum, fsRtDirID, PString("old"), nullptr, &newName, kFSCatInfoNone), noErr);
        EXPECT_FALSE(std::filesystem::exists(*this / "old"));
        // The target now holds the source's content, so the old target was replaced.
        EXPECT_EQ(testsupport::ReadFile(*this / c.target), "source");
        if (!c.twin.empty()) {
            EXPECT_EQ(testsupport::ReadFile(*this / c.twin), "twin");
        }
    }
}

TEST_F(UFileTest, RenameOntoItsOwnNameDeletesNothing)
{
    MakeFile("same", "kept");
    HFSUniStr255 sameName{};
    // Renaming a file to its own name must not count as landing on another item and delete it.
    ASSERT_EQ(UFile::ConvertStr255ToUnicode(PString("same"), &sameName), noErr);
    EXPECT_EQ(UFile::SetMacOSXInfos(mVRefNum, fsRtDirID, PString("same"), nullptr, &sameName, kFSCatInfoNone), noErr);
    EXPECT_EQ(testsupport::ReadFile(*this / "same"), "kept");
}

TEST_F(UFileTest, RenameGivesTheRenamedItemsFSSpec)
{
    // A plain name, a name too long for a short form, and the name of an existing file that the
    // rename will replace.
    const std::string names[] = {"plain", std::string(40, 'L'), "taken"};
    MakeFile("taken", "victim");
    for (const std::string& name : names) {
        // The content is the new name itself, so the logical length checked below shows which file
        // the returned spec points at.
        MakeFile("temporary", name);
        HFSUniStr255 newName{};
        ASSERT_EQ(UFile::ConvertStr255ToUnicode(PString(name), &newName), noErr);
        FSSpec spec{mVRefNum, fsRtDirID, {}};
        // "temporary" has 9 characters, so 10 bytes with the length byte.
        std::memcpy(spec.name, PString("temporary").bytes, 10);
        const FSSpec before = spec;
        // The renamed item's spec is written back into `spec`, and it must match the one built
        // straight from the new Unicode name, short form included.
        EXPECT_EQ(UFile::SetMacOSXInfos(&before, nullptr, &newName, kFSCatInfoNone, &spec), noErr) << name;
        FSSpec expected{};
        ASSERT_EQ(UFile::MakeFileSpecFromUnicode(mVRefNum, fsRtDirID, &newName, &expected), noErr) << name;
        EXPECT_EQ(spec.parID, expected.parID) << name;
        EXPECT_EQ(Text(spec.name), Text(expected.name)) << name;
        CInfoPBRec pb;
        ASSERT_EQ(UFile::GetFileInfos(spec.vRefNum, spec.parID, spec.name, &pb), noErr) << name;
        EXPECT_EQ(pb.hFileInfo.ioFlLgLen, SInt32(name.size())) << name;
        EXPECT_EQ(testsupport::ReadFile(*this / name), name);
    }
    // Nothing renamed: the FSSpec stays.
    FSSpec missing{mVRefNum, fsRtDirID, {}};
    // "missing" has 7 characters, so 8 bytes with the length byte.
    std::memcpy(missing.name, PString("missing").bytes, 8);
    FSSpec spec = missing;
    HFSUniStr255 newName{};
    ASSERT_EQ(UFile::ConvertStr255ToUnicode(PString("other"), &newName), noErr);
    // The rename fails for a missing source, and the output spec must keep the name it came in
    // with.
    EXPECT_NE(UFile::SetMacOSXInfos(&missing, nullptr, &newName, kFSCatInfoNone, &spec), noErr);
    EXPECT_EQ(Text(spec.name), "missing");
}

TEST_F(UFileTest, InvisibleAndLockedMarksRoundTrip)
{
    MakeFile("item");
    EXPECT_FALSE(UFile::IsInvisible(mVRefNum, fsRtDirID, PString("item")));
    EXPECT_EQ(UFile::SetInvisible(mVRefNum, fsRtDirID, PString("item"), true), noErr);
    EXPECT_TRUE(UFile::IsInvisible(mVRefNum, fsRtDirID, PString("item")));
    // No ".hidden" file is created, so this checks that a missing item reads as visible.
    EXPECT_TRUE(UFile::IsInvisible(mVRefNum, fsRtDirID, PString(".hidden")) == false);

    EXPECT_EQ(UFile::SetLock(mVRefNum, fsRtDirID, PString("item"), true), noErr);
    EXPECT_TRUE(UFile::IsLocked(mVRefNum, fsRtDirID, PString("item")));
    EXPECT_EQ(UFile::SetLock(mVRefNum, fsRtDirID, PString("item"), false), noErr);
    EXPECT_FALSE(UFile::IsLocked(mVRefNum, fsRtDirID, PString("item")));
}

TEST_F(UFileTest, OwnerAndAccessWordRoundTrip)
{
    MakeFile("owned", "x", 0640);
    long owner = -1, group = -1, access = -1;
    ASSERT_EQ(UFile::GetOwner(mVRefNum, fsRtDirID, PString("owned"), &owner, &group, &access), noErr);
    // Mode 0640 reads back as this access word; only its low three bytes are compared.
    EXPECT_EQ(access & 0x00FFFFFF, 0x00000206); // owner rw, group r, others none
    ASSERT_EQ(UFile::SetOwner(mVRefNum, fsRtDirID, PString("owned"), testsupport::kNobody, testsupport::kNogroup,
                              0x00020607),
              noErr);
    struct stat info;
    stat((*this / "owned").c_str(), &info);
    EXPECT_EQ(info.st_uid, testsupport::kNobody);
    EXPECT_EQ(info.st_gid, testsupport::kNogroup);
    EXPECT_EQ(info.st_mode & 0777, 0764u);

    Str255 name{};
    // User ID 0 maps to the name "root", and the next call maps it back.
    EXPECT_EQ(UFile::GetOwnerName(mVRefNum, 0, name), noErr);
    EXPECT_EQ(Text(name), "root");
    long id = -1;
    EXPECT_EQ(UFile::GetOwnerID(mVRefNum, PString("root"), &id), noErr);
    EXPECT_EQ(id, 0);
}

// A file written whole takes its old self's place as it stood: the same owner, group,
// mode and access list, whoever writes it.
TEST_F(UFileTest, FileWrittenWholeKeepsTheOwnerModeAndAccessListOfTheFileItReplaces)
{
    // user::rw-, user 4242 r--, group::r--, mask r--, other ---
    const unsigned char acl[] = {2, 0, 0, 0,                         //
                                 1, 0, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF, //
                                 2, 0, 4, 0, 0x92, 0x10, 0, 0,       //
                                 4, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF, //
                                 0x10, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF, //
                                 0x20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::string aclValue(reinterpret_cast<const char*>(acl), sizeof acl);
    // A failed getxattr, as on a file with no access list, gives an empty string, so cases without
    // a list expect "".
    const auto aclOf = [](const std::filesystem::path& path) {
        char value[256];
        const ssize_t length = getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
        return length < 0 ? std::string() : std::string(value, std::size_t(length));
    };
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool withAcl;
    };
    // Each case builds the old "list" file in `make` and gives the owner, group, mode and access
    // list the rewritten file must end up with; mode 0 means the default mode taken from "new".
    const Case cases[] = {
        {"another's",
         [&](const std::filesystem::path& file) {
             MakeFile("list", "old", 0640);
             ASSERT_EQ(chown(file.c_str(), testsupport::kNobody, testsupport::kNogroup), 0);
         },
         testsupport::kNobody, testsupport::kNogroup, 0640, false},
        {"private", [&](const std::filesystem::path&) { MakeFile("list", "old", 0600); }, 0, 0, 0600, false},
        {"with an access list",
         [&](const std::filesystem::path& file) {
             MakeFile("list", "old", 0640);
             ASSERT_EQ(setxattr(file.c_str(), "system.posix_acl_access", acl, sizeof acl, 0), 0);
         },
         0, 0, 0640, true},
        // A link has no mode a file should take: its 0777 would open the file to all.
        {"a link in its place",
         [&](const std::filesystem::path& file) {
             std::filesystem::create_symlink("elsewhere", file);
         },
         0, 0, 0, false},
    };
    // The mode a file gets where none stood (0 in the table).
    ASSERT_EQ(UFile::WriteWholeFile(mVRefNum, fsRtDirID, PString("new"), PString(".new"), 0, 0, true, "new", 3), noErr);
    struct stat fresh {};
    ASSERT_EQ(lstat((*this / "new").c_str(), &fresh), 0);
    const std::filesystem::path file = *this / "list";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the last case's file, or the link, so that `make` starts on an empty name.
        std::filesystem::remove(file);
        c.make(file);
        // ".list" is the side name the new content is written under before it takes the place of
        // "list".
        ASSERT_EQ(UFile::WriteWholeFile(mVRefNum, fsRtDirID, PString("list"), PString(".list"), 0, 0, true, "new", 3),
                  noErr);
        struct stat info {};
        // lstat, not stat, so that a link left in place would show up rather than its target.
        ASSERT_EQ(lstat(file.c_str(), &info), 0);
        // The link case must end as a regular file, not a write through the link.
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_uid, c.owner);
        EXPECT_EQ(info.st_gid, c.group);
        EXPECT_EQ(info.st_mode & 07777, c.mode ? c.mode : fresh.st_mode & 07777);
        EXPECT_EQ(aclOf(file), c.withAcl ? aclValue : std::string());
        EXPECT_EQ(testsupport::ReadFile(file), "new");
        // The side file must not be left behind after a successful write.
        EXPECT_FALSE(std::filesystem::exists(*this / ".list"));
    }
}

TEST_F(UFileTest, CompletePathListsLongNamesUpToTheVolume)
{
    // 35 characters is over the short-name limit, so the list must carry the full folder name, not
    // its '#' form.
    const std::string longFolder(35, 'F');
    std::filesystem::create_directories(*this / longFolder / "inner");
    MakeFile(longFolder + "/inner/leaf");
    const long inner = filestest::FolderID(*this / longFolder / "inner");
    // The list runs from the item upward: leaf, its folders, then the volume name, indexed from 1.
    auto list = UFile::GetCompletePathNameAsList(mVRefNum, inner, PString("leaf"));
    ASSERT_EQ(list->GetCount(), 4);
    Str255 entry{};
    const std::vector<std::string> expected = {"leaf", "inner", longFolder, Label()};
    for (long i = 1; i <= 4; ++i) {
        list->GetNthStr255(i, entry);
        EXPECT_EQ(Text(entry), expected[std::size_t(i - 1)]) << i;
    }
    // A folder ID that does not exist gives an empty list.
    EXPECT_EQ(UFile::GetCompletePathNameAsList(mVRefNum, 999999, PString("nothing"))->GetCount(), 0);
    // A missing item in a folder that exists still has its path.
    EXPECT_EQ(UFile::GetCompletePathNameAsList(mVRefNum, inner, PString("nothing"))->GetCount(), 4);
}

} // namespace
