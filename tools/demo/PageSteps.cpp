/*
 * Builds the demo's polled page steps. Each returned closure answers Waiting until it finishes,
 * and keeps its progress in a shared struct that the page's asynchronous evaluate callbacks update
 * after the call has returned. A step never has more than one question to the page outstanding.
 */
#include "PageSteps.h"

#include "shell/app/ShellState.h"
#include "shell/page/BrowserPageHost.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace {

using State = DemoScript::State;

} // namespace

// Wraps the fixed strings as functions that return them, so both overloads share one
// implementation.
DemoScript::Step pageStep(BrowserPageHost& page, std::string statement, std::string check,
                          uint32_t retryMs) {
    return pageStep(
        page, [statement] { return statement; }, [check] { return check; }, retryMs);
}

DemoScript::Step pageStep(BrowserPageHost& page, std::function<std::string()> statement,
                          std::function<std::string()> check, uint32_t retryMs) {
    struct Progress {
        bool ran = false;
        bool asking = false;
        bool held = false;
        int paints = 0;
        uint32_t ranAt = 0;
        std::string statement;
        std::string check;
    };
    // Shared so that the step and the evaluate callback, which may run after this call returns,
    // see the same progress.
    const auto progress = std::make_shared<Progress>();
    return [&page, statement, check, retryMs, progress] {
        const uint32_t now = shellMilliseconds();
        // The statement and the check are built once, on the first call, so they can use what
        // earlier steps found.
        if (!progress->ran) {
            progress->ran = true;
            progress->statement = statement();
            progress->check = check();
            progress->ranAt = now;
            if (!progress->statement.empty())
                page.runStatement(progress->statement);
        } else if (retryMs != 0 && !progress->held && !progress->statement.empty() &&
                   uint32_t(now - progress->ranAt) > retryMs) {
            // Unsigned subtraction keeps the interval right across clock wraparound: ranAt
            // 4294967000 and now 200 give 496 ms. Once the check has held, the statement is not
            // run again.
            progress->ranAt = now;
            page.runStatement(progress->statement);
        }
        // After a true answer the step ends only when the page reports a settled paint beyond the
        // count noted at that moment.
        if (progress->held)
            return page.settledPaintCount() > progress->paints ? State::Done : State::Waiting;
        if (!progress->asking) {
            progress->asking = true;
            // String() turns any result into text, so only a check that yields exactly true ends
            // the polling. Any other answer clears asking, and the next call asks again.
            page.evaluate("String(" + progress->check + ")",
                          [&page, progress](const std::string& answer) {
                              progress->asking = false;
                              noteSeen("the page answered '" + answer + "' to " + progress->check);
                              if (answer == "true") {
                                  // A paint that holds what was checked.
                                  progress->held = true;
                                  progress->paints = page.settledPaintCount();
                                  page.repaint();
                              }
                          });
        }
        return State::Waiting;
    };
}

DemoScript::Step elementCentreStep(BrowserPageHost& page, std::string selector,
                                   std::function<void(int x, int y)> done) {
    struct Progress {
        bool asking = false;
        bool found = false;
    };
    const auto progress = std::make_shared<Progress>();
    // The selector is JSON-encoded into a quoted string literal for $(). A missing element answers
    // an empty string, which does not parse as an array, so the step keeps asking.
    const std::string question = "(function () { var e = $(" + nlohmann::json(selector).dump() +
                                 ")[0]; if (!e) return ''; var r = e.getBoundingClientRect();"
                                 " return JSON.stringify([Math.round(r.left + r.width / 2),"
                                 " Math.round(r.top + r.height / 2)]); })()";
    return [&page, question, done, progress] {
        if (progress->found)
            return State::Done;
        if (!progress->asking) {
            progress->asking = true;
            page.evaluate(question, [progress, done](const std::string& answer) {
                progress->asking = false;
                noteSeen("the element's centre: '" + answer + "'");
                const nlohmann::json place = nlohmann::json::parse(answer, nullptr, false);
                if (place.is_array() && place.size() == 2 && place[0].is_number() &&
                    place[1].is_number()) {
                    progress->found = true;
                    done(place[0].get<int>(), place[1].get<int>());
                }
            });
        }
        return State::Waiting;
    };
}

DemoScript::Step answerStep(BrowserPageHost& page, std::function<std::string()> expression,
                            std::function<bool(const std::string&)> accept) {
    struct Progress {
        bool asking = false;
        bool accepted = false;
    };
    const auto progress = std::make_shared<Progress>();
    return [&page, expression, accept, progress] {
        if (progress->accepted)
            return State::Done;
        if (!progress->asking) {
            progress->asking = true;
            // expression() is rebuilt for every question, so each poll may ask something
            // different.
            page.evaluate(expression(), [progress, accept](const std::string& answer) {
                progress->asking = false;
                noteSeen("the page answered '" + answer + "'");
                if (accept(answer))
                    progress->accepted = true;
            });
        }
        return State::Waiting;
    };
}
