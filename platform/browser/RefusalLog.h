#pragma once

// The log lines of refused page requests (bridge calls, scheme requests), so
// that a page looping on refused calls cannot fill the log: of every window
// of kRefusalWindowMs the first kRefusalBurst lines are written to stderr as
// they come; the rest are counted, and the count is written as one line once
// the window has passed (at the next refusal, or at flushRefusalLog, which
// the page's pump calls). Main thread only.

#include <cstdint>
#include <functional>
#include <string_view>

inline constexpr int kRefusalBurst = 10;
inline constexpr uint64_t kRefusalWindowMs = 5000;

// Writes the line (without its line end) or counts it.
void logRefusal(std::string_view line);
// Writes the count of a window that has passed.
void flushRefusalLog();
// The clock in milliseconds (empty: the steady clock), and a fresh window
// with nothing counted; for tests.
void setRefusalLogClock(std::function<uint64_t()> nowMs);
void resetRefusalLog();
