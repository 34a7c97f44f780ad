// Build step: a stored bootable list from text lists of paths, and, when asked, the
// template folder that mirrors it.
//
//   MakeBootableLists OUTPUT.data [--template FOLDER] LIST.txt...
//
// A text list holds one path a line, relative to a system's root ("etc/fstab"); a path
// ending in "/" is a folder taken empty; blank lines and lines starting with "#" are
// skipped. Siblings are written in byte order, the catalog's order, so that scanning
// the template gives the same list. Leaves of the template are empty files.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/MacRoman.h"
#include "toolkit/CListStructs.h"
#include "toolkit/UBootableList.h"

namespace {

namespace fs = std::filesystem;

struct Node {
    // Listed whole by some line: what other lines list below it does not narrow it.
    bool whole = false;
    std::map<std::string, Node> children;
};

bool AddPath(Node& root, const std::string& line)
{
    Node* node = &root;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t slash = line.find('/', start);
        const std::string name = line.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (name.empty() || name == "." || name == "..")
            return false;
        node = &node->children[name];
        if (slash == std::string::npos) {
            node->whole = true;
            return true;
        }
        start = slash + 1;
    }
    // A trailing "/": the folder is taken empty.
    node->children[UBootableList::kEmptyFolderMarker];
    return true;
}

bool Append(CListStructs& list, const Node& node, int depth, const fs::path& folder)
{
    if (node.whole)
        return true;
    for (const auto& [name, child] : node.children) {
        Str255 pascal;
        TextToStr255(name, pascal);
        if (name.size() > UBootableList::kMaxNameLength || depth > 255 ||
            !UBootableList::Append(list, UInt8(depth), pascal)) {
            std::fprintf(stderr, "MakeBootableLists: name too long or too deep: %s\n", name.c_str());
            return false;
        }
        const fs::path path = folder.empty() ? fs::path() : folder / name;
        if (!path.empty() && (child.whole || child.children.empty()))
            std::ofstream(path, std::ios::binary | std::ios::trunc);
        else if (!path.empty())
            fs::create_directories(path);
        if (!Append(list, child, depth + 1, path))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: MakeBootableLists OUTPUT.data [--template FOLDER] LIST.txt...\n");
        return 2;
    }
    const fs::path output = argv[1];
    fs::path templateFolder;
    int first = 2;
    if (std::string(argv[first]) == "--template" && argc > first + 2) {
        templateFolder = argv[first + 1];
        first += 2;
    }
    Node root;
    for (int i = first; i < argc; ++i) {
        std::ifstream in(argv[i]);
        if (!in) {
            std::fprintf(stderr, "MakeBootableLists: cannot read %s\n", argv[i]);
            return 1;
        }
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.empty() || line[0] == '#')
                continue;
            if (!AddPath(root, line)) {
                std::fprintf(stderr, "%s:%d: not a relative path: %s\n", argv[i], number, line.c_str());
                return 1;
            }
        }
    }
    if (!templateFolder.empty()) {
        fs::remove_all(templateFolder);
        fs::create_directories(templateFolder);
    }
    CListStructs list(nullptr, CListStructs::kOwnLength8, UBootableList::kMaxRecordSize);
    if (!Append(list, root, 0, templateFolder))
        return 1;
    UBootableList::LinkSiblings(list);
    std::vector<UInt8> bytes;
    list.WriteToBytes(bytes, true);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "MakeBootableLists: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
