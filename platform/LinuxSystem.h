#pragma once
// Whether a volume holds a Linux system its machine can start: an os-release file
// and a kernel at its root ("boot/vmlinuz*", or a "vmlinuz" link at the root).

#include <string>

bool HoldsLinuxSystem(const std::string& root);
