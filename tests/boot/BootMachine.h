#pragma once
// What the boot tests share: the small Debian they copy, made once by the project's
// script, and a machine started under QEMU from a disk image alone, watched on its
// serial console for the marker that the Debian's own unit prints once the system has
// mounted what its fstab names. QEMU runs under TCG: KVM is not usable on every machine
// that runs these tests, even where /dev/kvm exists.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace boottest {

// The Debian system's tar file, made on the first call and kept between runs; empty,
// with the script's output in `why`, when it could not be made.
std::string DebianSystem(std::string* why);

// Unpacks the Debian system onto the volume mounted at `root`, its kernel's messages
// on the serial console. Under TCG on a busy machine the kernel's timer check can fail
// and panic: the check is skipped, and a panic ends the machine at once.
::testing::AssertionResult UnpackDebian(const std::string& system, const std::filesystem::path& root);

// Starts a machine from `disk` with `firmware`'s options (none: BIOS) and waits for the
// marker; a failure ends with what the console showed last.
::testing::AssertionResult StartsToMarker(const std::filesystem::path& disk,
                                          const std::vector<std::string>& firmware = {});

} // namespace boottest
