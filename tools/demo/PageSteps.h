#pragma once

// Steps of a tarnwick-demo run on the real menu page: a statement run in
// the page, then a question to its document asked until it answers "true".

#include "DemoScript.h"

#include <cstdint>
#include <functional>
#include <string>

class BrowserPageHost;

// Runs the statement once (none when empty), then asks the check until it
// answers "true"; done once the page painted twice more, so that a
// screenshot holds what the statement did. retryMs, when not 0: the
// statement runs again each time that long passed without the answer (a
// click the program let go, as a person clicks again).
DemoScript::Step pageStep(BrowserPageHost& page, std::string statement, std::string check,
                          uint32_t retryMs = 0);
// The same with the statement and the check made when the step first runs
// (from what earlier steps found).
DemoScript::Step pageStep(BrowserPageHost& page, std::function<std::string()> statement,
                          std::function<std::string()> check, uint32_t retryMs = 0);

// The centre of the page element of the selector, in page pixels, asked of
// the page until it answers; then done() gets it.
DemoScript::Step elementCentreStep(BrowserPageHost& page, std::string selector,
                                   std::function<void(int x, int y)> done);

// Asks the page the expression (made anew for each question) until
// accept(answer) says true.
DemoScript::Step answerStep(BrowserPageHost& page, std::function<std::string()> expression,
                            std::function<bool(const std::string&)> accept);
