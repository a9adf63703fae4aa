#pragma once

// The first tutorial ("First Blood") of a tarnwick-demo run, on the real
// menu page, played as its bubbles teach with a person's mouse through the
// shell's event queue: the Tutorials menu opened (its nav button's own
// function), the tutorial's entry clicked, the welcome bubble tapped, two
// knights dragged from the rack onto the deploy zone, the wounded warrior
// attacked, the cleric deployed and dragged onto the wounded knight, the
// Submit bubble tapped and Submit pressed, until the completion layer
// shows. A screenshot of each dialog step: tutorial-1-welcome.png,
// tutorial-2-deploy.png, tutorial-3-attack.png, tutorial-4-heal.png,
// tutorial-5-cleric.png, tutorial-6-submit.png, tutorial-7-won.png.

#include "DemoScript.h"

#include <filesystem>

class BrowserPageHost;

void addTutorialSteps(DemoScript& script, BrowserPageHost& page, const std::filesystem::path& shots);
