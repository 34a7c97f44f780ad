// How long the comparison window leaves the event loop without a pass while its walk
// of two volumes of 100,000 items runs: the longest pass of the loop (a stall the user
// sees as a frozen window), the time from the first pass to the walk's end, and the
// passes' spread. The volumes are two loop-mounted ext4 images, made afresh: the
// second a copy of the first with one file in 50 grown, one in 97 older, one in 500
// missing, and a folder of its own. Needs root; runs on Qt's offscreen platform.
//
// Usage: compare_window_bench [work folder]   (default /var/tmp/varno-compare-bench)

#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/LWindow.h"
#include "framework/LYieldAttachment.h"
#include "framework/UEventLoop.h"
#include "framework/UReanimator.h"
#include "framework/URegistrar.h"
#include "lists/CCompareWindow.h"
#include "lists/CListCompare.h"
#include "platform/Files.h"
#include "platform/LThread.h"
#include "platform/Resources.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 499; // with its folder, 500 items

double Milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// A fresh ext4 volume mounted at `point`, with inodes for the tree.
bool NewVolume(const fs::path& point, const std::string& label)
{
    umount2(point.c_str(), MNT_DETACH);
    fs::remove(point.string() + ".img");
    fs::create_directories(point);
    return Run("truncate -s 600M '" + point.string() + ".img' && mkfs.ext4 -q -F -N 150000 -L " + label + " '" +
               point.string() + ".img' && mount -o loop '" + point.string() + ".img' '" + point.string() + "'");
}

void Fill(const fs::path& first, const fs::path& second)
{
    long item = 0;
    for (int folder = 0; folder < kFolders; ++folder) {
        const std::string name = "folder " + std::to_string(folder);
        fs::create_directories(first / name);
        fs::create_directories(second / name);
        for (int file = 0; file < kFilesPerFolder; ++file, ++item) {
            const fs::path relative = fs::path(name) / ("file " + std::to_string(file));
            std::ofstream(first / relative) << "content";
            if (item % 500 == 0)
                continue;
            std::ofstream(second / relative) << (item % 50 == 0 ? "content, grown" : "content");
            const auto when = fs::last_write_time(first / relative);
            fs::last_write_time(second / relative, item % 97 == 0 ? when - std::chrono::hours(24) : when);
        }
    }
    fs::create_directories(second / "only here");
    for (int file = 0; file < 100; ++file)
        std::ofstream(second / "only here" / std::to_string(file)) << "new";
}

SInt16 VolumeOf(const fs::path& point)
{
    FSRef ref{};
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(point.c_str()), &ref, nullptr) == noErr ? ref.vRefNum : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (geteuid() != 0) {
        std::fprintf(stderr, "compare_window_bench: needs root (loop mounts)\n");
        return 1;
    }
    const fs::path work = argc > 1 ? argv[1] : "/var/tmp/varno-compare-bench";
    const fs::path first = work / "first";
    const fs::path second = work / "second";
    if (!NewVolume(first, "CmpBenchA") || !NewVolume(second, "CmpBenchB")) {
        std::fprintf(stderr, "compare_window_bench: cannot make the volumes\n");
        return 1;
    }
    std::fprintf(stderr, "compare_window_bench: filling the volumes\n");
    Fill(first, second);
    Run("sync");

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    SetResourceFolderForTesting(VARNO_RESOURCES);
    UReanimator::SetResourceFolder(VARNO_RESOURCES);
    URegistrar::RegisterClass<CCompareWindow>(MakeOSType("WCmp"));
    URegistrar::RegisterClass<CListCompare>(MakeOSType("LCmp"));
    LYieldAttachment yield;
    UEventLoop::AddAttachment(&yield);

    auto* window = dynamic_cast<CCompareWindow*>(LWindow::CreateWindow(CCompareWindow::kResID, nullptr));
    if (window == nullptr)
        return 1;
    const Clock::time_point start = Clock::now();
    window->StartComparison(VolumeOf(first), VolumeOf(second));
    std::vector<double> passes;
    // The pass that sees the end rebuilds the outline: it counts.
    while (window->IsComparing()) {
        const Clock::time_point before = Clock::now();
        UEventLoop::ProcessNextEvent();
        passes.push_back(Milliseconds(Clock::now() - before));
    }
    const double total = Milliseconds(Clock::now() - start);
    const double firstPass = passes.front();
    std::sort(passes.begin(), passes.end());
    const auto at = [&passes](double fraction) { return passes[std::size_t(fraction * double(passes.size() - 1))]; };
    std::printf("| items per volume | records | passes | walk ms | longest pass ms | first pass ms | 99%% ms | median ms |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    std::printf("| %ld | %ld | %zu | %.0f | %.1f | %.1f | %.1f | %.1f |\n", long(kFolders) * (kFilesPerFolder + 1),
                window->GetList()->GetList().GetCount(), passes.size(), total, passes.back(), firstPass, at(0.99),
                at(0.5));
    delete window;
    LThread::Yield();
    for (const fs::path& point : {first, second}) {
        umount2(point.c_str(), 0);
        fs::remove(point.string() + ".img");
    }
    fs::remove_all(work);
    return 0;
}
