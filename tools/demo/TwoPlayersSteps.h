#pragma once

// One side of two people playing each other, each in a tarnwick-demo run of
// its own (its own display and data folder) against one tarnwick-server: demo
// invites Ann, Ann accepts before demo's first turn, each plays a turn and
// sees the other's replayed, they chat both ways, demo types a new password
// while the game shows, declines Ann's own invitation and deletes that game
// while it shows. Every click and key goes into SDL's queue, as a person's;
// each step is read back from the page's document (and the board's model)
// and from the server's tables, which a side also waits on for the other's
// moves. A screenshot a step.

#include "DemoScript.h"

#include <filesystem>
#include <string>

class BrowserPageHost;
class DemoPage;

enum class TwoPlayersRole { Demo, Ann };

// database: the server's SQLite file, read only.
void addTwoPlayersSteps(DemoScript& script, BrowserPageHost& page, DemoPage& login,
                        const std::filesystem::path& shots, TwoPlayersRole role,
                        const std::filesystem::path& database);
