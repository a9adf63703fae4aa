#pragma once

// The online road of a tarnwick-demo run on the real menu page, each step
// read back from the page's document (and, where the board is meant, from
// the program's current game): the games list shown soon after the login;
// an invitation from a second account accepted through its entry and the
// team choice, until its game is on the board; three chat lines typed into
// the chat panel, shown oldest first before and after the game is opened
// again; the whole list, every game in its section, after matchmaking; and
// a logout, after which the second account logs in and sees nothing of the
// first one's, changes its avatar's colour and its password, before the
// first logs in again. Screenshots on the way.

#include "DemoScript.h"

#include <cstdint>
#include <filesystem>
#include <string>

class BrowserPageHost;
class DemoPage;

struct DemoAccount {
    std::string user;
    std::string password;
    std::string nickname;
};

// Done once the games list shows at least one game (within waitMs).
void addListShownStep(DemoScript& script, BrowserPageHost& page, uint32_t waitMs);
// Accepts the invitation whose entry names the inviter.
void addInvitationSteps(DemoScript& script, BrowserPageHost& page,
                        const std::filesystem::path& shots, const std::string& inviter);
// Chat on the game on the board (the accepted invitation).
void addChatSteps(DemoScript& script, BrowserPageHost& page, const std::filesystem::path& shots);
// Every listed game has its entry, in the section of its state.
void addWholeListStep(DemoScript& script, BrowserPageHost& page,
                      const std::filesystem::path& shots);
// The appearance screen's colour layer in a home colour picked, and the
// settings screen's password change (to the account's own password).
void addAccountScreenSteps(DemoScript& script, BrowserPageHost& page,
                           const std::filesystem::path& shots, const DemoAccount& account);
// Logs out, logs in as second and back in as first (so that the stored key
// is the first account's again).
void addSecondAccountSteps(DemoScript& script, BrowserPageHost& page, DemoPage& login,
                           const std::filesystem::path& shots, const DemoAccount& first,
                           const DemoAccount& second);
