#pragma once
// The system programs our tools run to do their work (depmod, grub-mkimage, extlinux,
// e2label, efibootmgr…), found on the PATH with the system's sbin folders added, which
// a user's PATH may lack.

#include <string>
#include <vector>

class UToolProcess {
public:
    static constexpr int kNotFound = 127;

    // Runs `arguments` and waits: the program's exit status, kNotFound when there is
    // no such program, -1 when it could not be started or did not end normally.
    // Its standard output and standard error go to `output` when one is given, else
    // to ours; `output` ends without a line end.
    static int Run(const std::vector<std::string>& arguments, std::string* output = nullptr);
};
