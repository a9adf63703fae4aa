/*
 * Adds the login steps to a DemoScript as closures that hold the page by reference, so the page
 * must outlive the script's run. addLoginSteps shares a heap bool between its first step and its
 * third: the first records whether the settled page was already logged in, and the third then
 * skips the form.
 */
#include "LoginSteps.h"

#include "DemoPage.h"

#include <cstdio>
#include <memory>

void addLoginSteps(DemoScript& script, DemoPage& page, const std::filesystem::path& shots,
                   const std::string& user, const std::string& password) {
    using State = DemoScript::State;
    const auto byStoredKey = std::make_shared<bool>(false);
    script.add("the menu page", [&page, byStoredKey] {
        const std::optional<bool> in = page.loggedIn();
        if (!in)
            return State::Waiting;
        *byStoredKey = *in;
        if (*in)
            std::printf("logged in by the stored key\n");
        return State::Done;
    });
    script.add("login.png", screenshotStep(shots / "login.png"));
    script.add("the login form", [&page, byStoredKey, user, password] {
        // Because of short-circuit evaluation, submitLogin is never called once the stored key has
        // logged in.
        return *byStoredKey || page.submitLogin(user, password) ? State::Done : State::Waiting;
    });
    addLoggedInStep(script, page, user);
    script.add("logged-in.png", screenshotStep(shots / "logged-in.png"));
}

void addFormLoginSteps(DemoScript& script, DemoPage& page, const std::string& user,
                       const std::string& password) {
    using State = DemoScript::State;
    script.add("the login form for " + user, [&page, user, password] {
        return page.submitLogin(user, password) ? State::Done : State::Waiting;
    });
    addLoggedInStep(script, page, user);
}

void addLoggedInStep(DemoScript& script, DemoPage& page, const std::string& user) {
    using State = DemoScript::State;
    script.add("the logged-in screen", [&page, user] {
        const std::optional<bool> in = page.loggedIn();
        if (!in)
            return State::Waiting;
        // A settled page that is not logged in means the login did not take, so the step fails at
        // once instead of waiting out its time.
        if (!*in)
            return State::Failed;
        std::printf("logged in as %s\n", user.c_str());
        std::fflush(stdout);
        return State::Done;
    });
}
