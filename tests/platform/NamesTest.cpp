/*
 * Tests how names on disk map to Mac names and back. The mapping covers the catalog name, limited
 * to 31 bytes with a '#' short form, the long Mac Roman or Mac Japanese name, and the Unicode
 * name, and each must lead back to the exact bytes on disk. A parameterised suite runs each
 * NameCase through FSMakeFSSpec, FSpMakeFSRef, FSGetCatalogInfo, FSMakeFSRefUnicode and
 * FSCreateFileUnicode. A conversion test compares MacNames with iconv. The resolution tests cover
 * twins in different normal forms, volumes whose names fold, real names that look like another
 * item's short form, and names that cannot be represented.
 */
#include <iconv.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "platform/MacNames.h"
#include "tests/platform/FilesTestSupport.h"

using namespace filestest;

namespace {

// One on-disk name, together with the forms the platform is expected to show for it.
struct NameCase {
    const char* label;
    std::string onDisk;
    std::optional<std::string> longName; // Mac Roman or Mac Japanese; none when it has none
    bool shortForm;                      // the catalog name is a "#" form
    bool longNameReaches = true;         // false: the long name is the same text in another form
};

// 31 bytes is the longest catalog name kept whole, k32 is one byte over, and k255 is a 255-byte
// name.
const std::string k31(31, 'a');
const std::string k32(32, 'b');
const std::string k255 = std::string(250, 'c') + ".text";

// Each row gives the label, the bytes on disk, the expected long name, whether the catalog name
// takes a '#' form, and whether the long name itself reaches the item.
const NameCase kNameCases[] = {
    {"plain", "plain", "plain", false},
    {"31 bytes", k31, k31, false},
    {"32 bytes", k32, k32, true},
    {"255 bytes", k255, k255, true},
    {"colon shown as slash", "a:b", "a/b", false},
    {"composed accent", "caf\xC3\xA9", "caf\x8E", false},
    {"decomposed accent", "cafe\xCC\x81", "caf\x8E", true, false},
    {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B", false},
    {"outside both encodings", "\xF0\x9F\x98\x80smile", std::nullopt, true},
    {"not UTF-8", "bad\xFF", std::nullopt, true},
};

class NamesTest : public VolumeTest, public ::testing::WithParamInterface<NameCase> {
};

TEST_P(NamesTest, EveryFormOfTheNameLeadsBackToTheItem)
{
    const NameCase& c = GetParam();
    std::filesystem::create_directories(*this / "case");
    std::ofstream(*this / "case" / c.onDisk) << "content";
    const SInt32 folder = FolderID(*this / "case");

    CInfoPBRec pb{};
    std::string catalogName;
    // The folder holds a single file, so index 1 is that file.
    ASSERT_EQ(IndexedInfo(mVRefNum, folder, 1, &pb, &catalogName), noErr);
    EXPECT_LE(catalogName.size(), 31u);
    // Only names that cannot be shown whole get a '#' in their catalog name.
    EXPECT_EQ(catalogName.find('#') != std::string::npos, c.shortForm) << catalogName;
    if (!c.shortForm) {
        EXPECT_EQ(catalogName, c.longName.value());
    }

    std::vector<std::string> macNames = {catalogName};
    // The long name is tried only where it is this item's own. Where it is another form of the
    // same text, it must fail, as checked below.
    if (c.longName && c.longNameReaches)
        macNames.push_back(*c.longName);
    FSSpec other{};
    if (c.longName && !c.longNameReaches) {
        EXPECT_EQ(FSMakeFSSpec(mVRefNum, folder, PString(*c.longName), &other), fnfErr);
    }
    for (const std::string& macName : macNames) {
        FSSpec spec{};
        ASSERT_EQ(FSMakeFSSpec(mVRefNum, folder, PString(macName), &spec), noErr) << macName;
        // Whichever Mac name is used, the spec carries the catalog name.
        EXPECT_EQ(Text(spec.name), catalogName);
        FSRef ref{};
        ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
        // The ref carries the exact bytes on disk, not a converted form.
        EXPECT_EQ(std::string(ref.name, ref.nameLength), c.onDisk);
    }

    // The Unicode name leads back to the same bytes.
    FSRef ref = RefOf(*this / "case" / c.onDisk);
    HFSUniStr255 unicode{};
    FSRef parent{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &unicode, nullptr, &parent), noErr);
    FSRef again{};
    ASSERT_EQ(FSMakeFSRefUnicode(&parent, unicode.length, unicode.unicode, kTextEncodingUnknown, &again), noErr);
    EXPECT_EQ(std::string(again.name, again.nameLength), c.onDisk);

    // A copy made under the Unicode name has the same bytes on disk.
    FSRef copy{};
    std::filesystem::create_directories(*this / "copy");
    FSRef copyFolder = RefOf(*this / "copy");
    // Creating under the Unicode name in another folder must give the very same bytes on disk.
    ASSERT_EQ(FSCreateFileUnicode(&copyFolder, unicode.length, unicode.unicode, 0, nullptr, &copy, nullptr), noErr);
    EXPECT_TRUE(std::filesystem::exists(*this / "copy" / c.onDisk));
}

INSTANTIATE_TEST_SUITE_P(Names, NamesTest, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             // Test names must be identifiers, so every character that is not
                             // alphanumeric becomes '_': "colon shown as slash" becomes
                             // colon_shown_as_slash.
                             std::string name = info.param.label;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(UInt8(c)); }, '_');
                             return name;
                         });

// `text` converted by iconv from encoding `from` to `to`; none when it does not convert.
std::optional<std::string> Iconv(const char* to, const char* from, std::string text)
{
    const iconv_t handle = iconv_open(to, from);
    // Allows four output bytes per input byte plus 8. That is more than UTF-8 to Mac Roman or
    // UTF-16LE can need, since UTF-16LE needs at most two bytes per input byte.
    std::string out(text.size() * 4 + 8, '\0');
    char* in = text.data();
    std::size_t inLeft = text.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    // iconv returns (size_t)-1 on input it cannot convert or that ends midway, and this is
    // reported as none.
    const bool converted = iconv(handle, &in, &inLeft, &at, &outLeft) != std::size_t(-1);
    iconv_close(handle);
    if (!converted)
        return std::nullopt;
    // outLeft counts the unused bytes, so the result is cut down to what was written.
    out.resize(out.size() - outLeft);
    return out;
}

std::u16string Utf16(const std::string& utf16le)
{
    std::u16string text;
    // Pairs little-endian bytes into code units, so bytes 0x41 0x00 give u'A'. A trailing odd byte
    // is dropped.
    for (std::size_t i = 0; i + 1 < utf16le.size(); i += 2)
        text += char16_t(UInt8(utf16le[i]) | UInt8(utf16le[i + 1]) << 8);
    return text;
}

// ASCII names take a shorter way than the converters: the same results as converting
// every name, which the names beside them (accents, Japanese, not UTF-8) still are.
TEST(NameConversionTest, AsciiNamesConvertAsTheEncodingsDo)
{
    std::vector<std::string> names = {"plain", "a:b", "a/b", "#1F", "x#2A.txt", k31, k255, std::string(256, 'd'),
                                      "caf\xC3\xA9", "cafe\xCC\x81", "\xE6\x97\xA5\xE6\x9C\xAC", "bad\xFF"};
    // Puts every ASCII character from 1 to 127 between two letters, so each one goes through the
    // shorter ASCII path.
    for (int c = 1; c < 0x80; ++c)
        names.push_back("n" + std::string(1, char(c)) + "e");
    // Where iconv alone does not give the long name: another normal form, Mac Japanese.
    const std::map<std::string, std::string> composed = {{"cafe\xCC\x81", "caf\x8E"},
                                                         {"\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"}};
    for (const std::string& name : names) {
        std::optional<std::string> longName;
        if (const auto found = composed.find(name); found != composed.end()) {
            longName = found->second;
        } else if (name.size() <= 255) {
            std::string shown = name;
            // A colon on disk shows as a slash in the Mac name, as the colon case in the table
            // also expects.
            std::replace(shown.begin(), shown.end(), ':', '/');
            // MACINTOSH is iconv's name for Mac Roman.
            longName = Iconv("MACINTOSH", "UTF-8", shown);
        }
        EXPECT_EQ(MacNames::LongNameFromDisk(name), longName) << name;
        // Where the disk name has a Unicode form, going through that form must give the same long
        // name.
        if (const auto unicode = MacNames::UnicodeFromDisk(name)) {
            EXPECT_EQ(MacNames::LongNameFromUnicode(*unicode), longName) << name;
        }
        // A name that converts to Mac Roman must come back as the same UTF-16 that iconv makes
        // from its UTF-8.
        if (const auto macRoman = Iconv("MACINTOSH", "UTF-8", name)) {
            EXPECT_EQ(MacNames::UnicodeFromMacRoman(*macRoman), Utf16(Iconv("UTF-16LE", "UTF-8", name).value())) << name;
        }
    }
}

class NameResolutionTest : public VolumeTest {
protected:
    // The contents of the items that entries 1..count of `folder` lead to by their catalog names.
    std::set<std::string> ReachedContents(const std::filesystem::path& path, SInt16 count)
    {
        const SInt32 folder = FolderID(path);
        std::set<std::string> reached;
        for (SInt16 index = 1; index <= count; ++index) {
            CInfoPBRec pb{};
            std::string catalogName;
            EXPECT_EQ(IndexedInfo(mVRefNum, folder, index, &pb, &catalogName), noErr);
            FSSpec spec{};
            FSRef ref{};
            EXPECT_EQ(FSMakeFSSpec(mVRefNum, folder, PString(catalogName), &spec), noErr) << catalogName;
            EXPECT_EQ(FSpMakeFSRef(&spec, &ref), noErr) << catalogName;
            // Reads whatever item the catalog name resolved to. If two entries reach the same
            // file, the set ends up with fewer contents than expected.
            reached.insert(testsupport::ReadFile(path / std::string(ref.name, ref.nameLength)));
        }
        return reached;
    }
};

TEST_F(NameResolutionTest, ComposedAndDecomposedTwinsEachKeepTheirOwnItem)
{
    std::filesystem::create_directories(*this / "twins");
    std::ofstream(*this / "twins" / "caf\xC3\xA9") << "composed";
    std::ofstream(*this / "twins" / "cafe\xCC\x81") << "decomposed";
    // Both normal forms sit side by side on disk, and each needs a catalog name of its own to
    // reach its own content.
    EXPECT_EQ(ReachedContents(*this / "twins", 2), (std::set<std::string>{"composed", "decomposed"}));
}

TEST_F(NameResolutionTest, UnicodeNamesReachOnlyTheItemOfExactlyThatName)
{
    std::filesystem::create_directories(*this / "twins");
    const std::vector<std::string> names = {"A.h", "a.h", "caf\xC3\xA9", "cafe\xCC\x81"};
    for (const std::string& name : names)
        std::ofstream(*this / "twins" / name) << name;
    std::filesystem::create_directories(*this / "alone");
    std::ofstream(*this / "alone" / "cafe\xCC\x81") << "decomposed";

    FSRef twins = RefOf(*this / "twins");
    for (const std::string& name : names) {
        // The Unicode form is taken from each exact name on disk.
        const auto unicode = MacNames::UnicodeFromDisk(name).value();
        FSRef found{};
        ASSERT_EQ(FSMakeFSRefUnicode(&twins, unicode.size(), reinterpret_cast<const UniChar*>(unicode.data()),
                                     kTextEncodingUnknown, &found),
                  noErr)
            << name;
        // Names that differ only in case or normal form each reach their own file.
        EXPECT_EQ(std::string(found.name, found.nameLength), name);
    }
    // The composed text does not reach the decomposed name.
    FSRef alone = RefOf(*this / "alone");
    const std::u16string composed = u"caf\u00E9";
    FSRef found{};
    // With only the decomposed file present, the composed text still gives fnfErr: the lookup does
    // not match across normal forms.
    EXPECT_EQ(FSMakeFSRefUnicode(&alone, composed.size(), reinterpret_cast<const UniChar*>(composed.data()),
                                 kTextEncodingUnknown, &found),
              fnfErr);
}

TEST_F(NameResolutionTest, CatalogNameStaysItsItemsWhenATwinArrives)
{
    std::filesystem::create_directories(*this / "folder");
    std::ofstream(*this / "folder" / "cafe\xCC\x81") << "decomposed";
    const SInt32 folder = FolderID(*this / "folder");
    CInfoPBRec pb{};
    std::string before;
    ASSERT_EQ(IndexedInfo(mVRefNum, folder, 1, &pb, &before), noErr);
    // The twin made through the platform, then behind its back.
    FSRef parent = RefOf(*this / "folder");
    const std::u16string composed = u"caf\u00E9";
    FSRef created{};
    // The composed twin is created through the platform, and "other" is then added straight on
    // disk.
    ASSERT_EQ(FSCreateFileUnicode(&parent, composed.size(), reinterpret_cast<const UniChar*>(composed.data()), 0,
                                  nullptr, &created, nullptr),
              noErr);
    std::ofstream(*this / "folder" / "other") << "x";
    // Three entries now exist, and the loop looks for the one that still carries the earlier
    // catalog name.
    for (SInt16 index = 1; index <= 3; ++index) {
        std::string name;
        ASSERT_EQ(IndexedInfo(mVRefNum, folder, index, &pb, &name), noErr);
        if (name != before)
            continue;
        FSSpec spec{};
        FSRef ref{};
        ASSERT_EQ(FSMakeFSSpec(mVRefNum, folder, PString(before), &spec), noErr);
        ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
        // That catalog name must still resolve to the decomposed file, not to the twin that
        // arrived later.
        EXPECT_EQ(std::string(ref.name, ref.nameLength), "cafe\xCC\x81");
        return;
    }
    ADD_FAILURE() << "the decomposed name lost its catalog name " << before;
}

TEST_F(NameResolutionTest, WhereNamesFoldOnlyTheExactNameIsFound)
{
    std::string why;
    // FoldingNames gives a volume whose names fold, or fills why with the reason it cannot, in
    // which case the test is skipped.
    const auto volume = testsupport::LoopVolume::FoldingNames(Label("C"), "inc", &why);
    if (!volume)
        GTEST_SKIP() << why;
    std::ofstream(*volume / "inc/A.h") << "upper";
    FSRef parent = RefOf(*volume / "inc");
    const std::u16string other = u"a.h";
    const auto* name = reinterpret_cast<const UniChar*>(other.data());
    FSRef found{};
    // Neither the Unicode name nor the Mac name a.h reaches A.h.
    EXPECT_EQ(FSMakeFSRefUnicode(&parent, other.size(), name, kTextEncodingUnknown, &found), fnfErr);
    FSSpec spec{};
    EXPECT_EQ(FSMakeFSSpec(VolumeOf(*volume), FolderID(*volume / "inc"), PString("a.h"), &spec), fnfErr);
    // Creating a.h is refused as a duplicate. A.h keeps its content, and the folder still holds a
    // single entry.
    EXPECT_EQ(FSCreateFileUnicode(&parent, other.size(), name, 0, nullptr, &found, nullptr), dupFNErr);
    EXPECT_EQ(testsupport::ReadFile(*volume / "inc/A.h"), "upper");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(*volume / "inc"), {}), 1);
}

TEST_F(NameResolutionTest, RealNameThatLooksLikeAnotherItemsShortFormKeepsEachItemApart)
{
    std::filesystem::create_directories(*this / "look");
    std::ofstream(*this / "look" / std::string(40, 'x')) << "long";
    CInfoPBRec pb{};
    std::string shortForm;
    ASSERT_EQ(IndexedInfo(mVRefNum, FolderID(*this / "look"), 1, &pb, &shortForm), noErr);
    ASSERT_NE(shortForm.find('#'), std::string::npos);
    // Names a real file with the exact text of the long file's short form.
    std::ofstream(*this / "look" / shortForm) << "impostor";
    // Each of the two catalog names must still reach its own file.
    EXPECT_EQ(ReachedContents(*this / "look", 2), (std::set<std::string>{"long", "impostor"}));
}

TEST_F(NameResolutionTest, CopyGivenItsSourcesCatalogNameGetsTheSourcesOwnName)
{
    // The copy engine reads a source's catalog name and gives it to the copy in another folder.
    for (const std::string& name : {std::string("\xE6\x97\xA5\xE6\x9C\xAC"), std::string("\xF0\x9F\x98\x80smile"),
                                    std::string("bad\xFF"), std::string(40, 'n')}) {
        std::filesystem::remove_all(*this / "source");
        std::filesystem::remove_all(*this / "copy");
        std::filesystem::create_directories(*this / "source");
        std::filesystem::create_directories(*this / "copy");
        std::ofstream(*this / "source" / name) << "x";
        CInfoPBRec pb{};
        std::string catalogName;
        ASSERT_EQ(IndexedInfo(mVRefNum, FolderID(*this / "source"), 1, &pb, &catalogName), noErr);
        // The copy first exists under a temporary name and then takes the source's catalog name.
        std::ofstream(*this / "copy/temporary");
        FSSpec spec{};
        const SInt32 copy = FolderID(*this / "copy");
        ASSERT_EQ(FSMakeFSSpec(mVRefNum, copy, PString("temporary"), &spec), noErr);
        // Renaming by the catalog name, even a '#' short form, must give the copy the source's
        // exact bytes on disk.
        ASSERT_EQ(FSpRename(&spec, PString(catalogName)), noErr) << catalogName;
        EXPECT_TRUE(std::filesystem::exists(*this / "copy" / name)) << catalogName;
        // Found again by that name, to be replaced by the next copy.
        FSSpec again{};
        // The copy must also be found again by that catalog name.
        EXPECT_EQ(FSMakeFSSpec(mVRefNum, copy, PString(catalogName), &again), noErr) << catalogName;
    }
}

TEST_F(NameResolutionTest, NamesThatCannotBeRepresentedAreRefused)
{
    FSRef root = RefOf(Volume().MountPoint());
    const std::u16string colon = u"a:b";
    FSRef created{};
    // A colon in a Unicode name is refused with bdNamErr.
    EXPECT_EQ(FSCreateFileUnicode(&root, colon.size(), reinterpret_cast<const UniChar*>(colon.data()), 0, nullptr,
                                  &created, nullptr),
              bdNamErr);
    const std::u16string tooLong(200, u'\u65E5'); // 600 bytes in UTF-8
    EXPECT_EQ(FSCreateFileUnicode(&root, tooLong.size(), reinterpret_cast<const UniChar*>(tooLong.data()), 0, nullptr,
                                  &created, nullptr),
              bdNamErr);
    FSSpec spec{};
    // The Mac name a:b is refused as well.
    EXPECT_EQ(FSMakeFSSpec(mVRefNum, fsRtDirID, PString("a:b"), &spec), bdNamErr);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Volume().MountPoint()), {}), 1); // lost+found
}

} // namespace
