// tarnwick-board run offscreen on the sample content: the screenshot shows
// the bound game (the board's squares, the rack, both banners and the
// settings button beside them); bad arguments end with a message and a
// non-zero exit code.

#include <gtest/gtest.h>

#include <stb_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

class BoardScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "board-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern;
    }
    void TearDown() override { fs::remove_all(mDir); }

    // The program's exit code with those arguments (output into a file of
    // the folder, read by output()); -1 when it did not exit.
    int run(const std::string& arguments) const {
        const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                    std::string(TARNWICK_BOARD_PROGRAM) + "' " + arguments +
                                    " > '" + (mDir / "output").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output() const {
        std::ifstream in(mDir / "output");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::string root() { return std::string(" --root '") + TARNWICK_SOURCE_DIR + "'"; }

    fs::path mDir;
};

// A point of the board's lattice in the window's pixels (y down), as the
// large layout lays the board out: cells of 52.222 x 50 points from (23, 89),
// each row 2.8 points shorter than the one in front, the far edge at 0.8 of
// the width (the sample settings), moved up by about the boards' grid offset;
// fractional columns and rows fall between the lines.
struct LatticePoint {
    float x, y;
};
LatticePoint latticePoint(float column, float row) {
    const float width = 9 * 52.222f, height = 5 * 50.0f, farScale = 0.8f;
    float y = 89.0f + 8.0f;
    for (int r = 0; float(r) < row; ++r)
        y += (50.0f - 2.8f * float(r)) * std::min(1.0f, row - float(r));
    const float f = 1.0f - ((y - 89.0f) / height) * (1.0f - farScale);
    const float x = 52.222f * column * f + 23.0f + (1.0f - f) * 0.5f * width;
    return {2.0f * x, 2.0f * (384.0f - y)};
}

struct Pixel {
    const char* what;
    int x, y; // from the top-left of the 1024 x 768 window
    std::array<int, 3> low, high;
};

} // namespace

TEST_F(BoardScreenshotTest, TheScreenshotShowsTheBoundGame) {
    const fs::path file = mDir / "out.png";
    ASSERT_EQ(run(root() + " --seed 1 --screenshot '" + file.string() + "' --frames 60"), 0)
        << output();
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> image(
        stbi_load(file.c_str(), &width, &height, &channels, 3), stbi_image_free);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    const Pixel pixels[] = {
        {"a rack tile", 557, 730, {0, 60, 160}, {120, 150, 255}},
        {"the local banner", 392, 72, {0, 40, 150}, {100, 130, 255}},
        {"the opponent's banner", 632, 72, {150, 0, 0}, {255, 90, 90}},
        // The settings button, in the corner the local banner leaves clear.
        {"the settings button", 100, 36, {65, 75, 95}, {115, 125, 145}},
    };
    for (const Pixel& pixel : pixels) {
        const stbi_uc* rgb = image.get() + (size_t(pixel.y) * size_t(width) + size_t(pixel.x)) * 3;
        for (size_t c = 0; c < 3; ++c)
            EXPECT_TRUE(rgb[c] >= pixel.low[c] && rgb[c] <= pixel.high[c])
                << pixel.what << ": (" << int(rgb[0]) << ", " << int(rgb[1]) << ", " << int(rgb[2])
                << ")";
    }
    // The board's art paints every square where the board's lattice falls:
    // across the middle columns (no unit stands there yet), each square is
    // lighter than the line between it and its left neighbour.
    const auto luminance = [&](int x, int y) {
        const stbi_uc* rgb = image.get() + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return (299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) / 1000;
    };
    for (int row = 0; row < 5; ++row)
        for (int column = 3; column <= 5; ++column) {
            const LatticePoint centre = latticePoint(column + 0.5f, row + 0.5f);
            const LatticePoint edge = latticePoint(float(column), row + 0.5f);
            int line = 255;
            for (int x = int(edge.x) - 12; x <= int(edge.x) + 12; ++x)
                line = std::min(line, luminance(x, int(edge.y)));
            EXPECT_GT(luminance(int(centre.x), int(centre.y)) - line, 30)
                << "the square of column " << column << ", row " << row << " at (" << centre.x
                << ", " << centre.y << ")";
        }
}

TEST_F(BoardScreenshotTest, AGameUnderWayIsShownAfterItsTurns) {
    const fs::path file = mDir / "turns.png";
    ASSERT_EQ(run(root() + " --seed 1 --turns 30 --screenshot '" + file.string() + "' --frames 30"),
              0)
        << output();
    EXPECT_TRUE(fs::exists(file));
    // Not the new game's picture.
    const fs::path start = mDir / "start.png";
    ASSERT_EQ(run(root() + " --seed 1 --screenshot '" + start.string() + "' --frames 30"), 0);
    EXPECT_NE(fs::file_size(file), fs::file_size(start));
}

TEST_F(BoardScreenshotTest, BadArgumentsEndWithAMessage) {
    struct Case {
        std::string arguments;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {root() + " --civs humans nobody --screenshot x.png", 1, "unknown civ \"nobody\""},
        {root() + " --frames many", 2, "usage: tarnwick-board"},
        {root() + " --turns many", 2, "usage: tarnwick-board"},
        {" --root '" + mDir.string() + "' --screenshot x.png", 1, "failed to init"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments), c.code) << c.arguments;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.arguments << "\n" << output();
    }
}

TEST_F(BoardScreenshotTest, HelpListsTheKeys) {
    ASSERT_EQ(run("--help"), 0) << output();
    const std::string text = output();
    for (const char* key : {"usage: tarnwick-board", "GO, N", "F1", "Esc", "--screenshot"})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
}
