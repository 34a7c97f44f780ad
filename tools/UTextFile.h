#pragma once
// The text files bless reads and changes in a copied system. A file it changes keeps
// its first content beside it as NAME.varno-orig, and is replaced whole (written
// beside, renamed over), so a copy never holds half a file.

#include <filesystem>
#include <string>

class UTextFile {
public:
    static constexpr const char* kBackupSuffix = ".varno-orig";

    // The file's text; empty when it is missing.
    static std::string Read(const std::filesystem::path& file);
    // Empty on success, else the reason.
    static std::string Replace(const std::filesystem::path& file, const std::string& text);
};
