#pragma once
// What `bless -mount PATH -label LABEL` does on Linux: gives the file system that holds
// PATH the label, with the labelling program of its type (e2label, fatlabel,
// exfatlabel, ntfslabel, btrfs); a type Linux cannot relabel is said so.

#include <string>

class UVolumeLabel {
public:
    // Empty on success, else the reason.
    static std::string Set(const std::string& mountPoint, const std::string& label);
};
