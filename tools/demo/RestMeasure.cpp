/*
 * Measures the client's running cost. start() notes wall time and processor seconds, frame()
 * timestamps each due frame, and report() turns the differences into a share of one core, a frame
 * rate and gap percentiles. Processor seconds are summed from /proc over this process and every
 * process whose parent chain reaches it.
 */
#include "demo/RestMeasure.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A process's parent and its processor ticks, from /proc/PID/stat; false
// when it is gone.
bool readStat(const std::filesystem::path& stat, long& parent, double& ticks) {
    std::ifstream in(stat);
    std::string line;
    if (!std::getline(in, line))
        return false;
    // The command name may hold spaces: the fields follow its last ')'.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    // The +2 skips the ')' and the space after it, so the first field read is the state.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt
    // cmajflt utime stime
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        // Field 2 after the name is the parent pid, and fields 12 and 13 are the user and system
        // ticks; a shorter line leaves those ticks at 0.
        if (i == 2)
            parent = std::stol(field);
        else if (i == 12)
            utime = std::stoull(field);
        else if (i == 13)
            stime = std::stoull(field);
    }
    ticks = double(utime + stime);
    return true;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Nearest rank, rounded: for 5 values the median index is 0.5*4+0.5=2.5, truncated to 2, and
    // p99 is 0.99*4+0.5=4.46, index 4.
    const size_t index =
        std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

double RestMeasure::processTreeCpuSeconds() {
    std::map<long, long> parents;
    std::map<long, double> ticks;
    std::error_code error;
    // With the error code, an unreadable /proc throws nothing; the loop sees no entries and the
    // total is 0.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        long parent = 0;
        double used = 0.0;
        if (readStat(entry.path() / "stat", parent, used)) {
            parents[std::stol(name)] = parent;
            ticks[std::stol(name)] = used;
        }
    }
    const long self = long(getpid());
    double total = 0.0;
    for (const auto& [pid, used] : ticks) {
        // Whether self is pid or one of its ancestors.
        long at = pid;
        // Climbs at most 64 parents, stopping at pid 1, at an unknown parent (0) or at self. Only
        // processes whose chain reaches self, self included, are counted.
        for (int depth = 0; depth < 64 && at > 1 && at != self; ++depth) {
            const auto parent = parents.find(at);
            at = parent != parents.end() ? parent->second : 0;
        }
        if (at == self)
            total += used;
    }
    return total / double(sysconf(_SC_CLK_TCK));
}

void RestMeasure::start() {
    mStartWall = wallSeconds();
    mStartCpu = processTreeCpuSeconds();
    mFrames.clear();
    mDrawn = 0;
}

void RestMeasure::frame(bool drawn) {
    mFrames.push_back(wallSeconds());
    if (drawn)
        ++mDrawn;
}

double RestMeasure::elapsed() const {
    return wallSeconds() - mStartWall;
}

std::string RestMeasure::report() const {
    const double wall = elapsed();
    const double cpu = processTreeCpuSeconds() - mStartCpu;
    std::vector<double> gaps;
    // Gaps are in milliseconds between consecutive frames; fewer than two frames give no gaps, and
    // every gap figure then reports 0.
    for (size_t i = 1; i < mFrames.size(); ++i)
        gaps.push_back((mFrames[i] - mFrames[i - 1]) * 1000.0);
    char text[512];
    std::snprintf(text, sizeof text,
                  "measured %.1f s: processor %.1f%% of one core (the program and its "
                  "processes)\nframes %zu (%.1f a second, %zu drawn); gaps p50 %.1f ms, p99 %.1f ms, "
                  "max %.1f ms\n",
                  wall, wall > 0.0 ? 100.0 * cpu / wall : 0.0, mFrames.size(),
                  wall > 0.0 ? double(mFrames.size()) / wall : 0.0, mDrawn, percentile(gaps, 0.5),
                  percentile(gaps, 0.99), gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end()));
    return text;
}
