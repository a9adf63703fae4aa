#pragma once

// A tutorial or challenge of a tarnwick-demo run ("TutorialBasics",
// "TutorialTurns", "MeetTheCouncil" or "ChallengeHoldTheLine"), on the real
// menu page, played with a person's mouse through the shell's event queue:
// its menu opened at its category (the page's own functions), its entry
// clicked, then the line its bubbles teach, with the wrong turns a beginner
// takes on the way (a refused drop, GO pressed early, the turn taken back),
// until the completion layer shows. A screenshot of the menu and of each
// dialog step: NAME-0-menu.png, NAME-1-start.png, then NAME-<n>-<step>.png.
// A name the demo has no moves for fails the run.

#include "DemoScript.h"

#include <filesystem>
#include <string>

class BrowserPageHost;

void addTutorialSteps(DemoScript& script, BrowserPageHost& page, const std::filesystem::path& shots,
                      const std::string& name);
