#pragma once

// tarnwick-demo --measure SECONDS: how much the client costs while it runs
// as it is (the menu idle, the board playing): the processor time of the
// program and of every process it started (the page's web processes), as a
// share of one core over the measured wall-clock time, the gaps between the
// due frames (drawn or, with nothing new to show, not) as percentiles, and
// how many of them were drawn. Read from /proc; Linux only.

#include <cstdint>
#include <string>
#include <vector>

class RestMeasure {
public:
    // Starts the measure now.
    void start();
    // A frame is due now; drawn says whether it was drawn.
    void frame(bool drawn);
    // Seconds since start.
    double elapsed() const;
    // The figures, one line each.
    std::string report() const;

    // Processor seconds (user and system) of this process and all of its
    // descendants still running.
    static double processTreeCpuSeconds();

private:
    double mStartWall = 0.0;
    double mStartCpu = 0.0;
    std::vector<double> mFrames; // wall-clock seconds
    size_t mDrawn = 0;
};
