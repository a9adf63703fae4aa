#include "platform/browser/SelectionKeeper.h"

#include "platform/browser/RefusalLog.h"

#include <gtk/gtk.h>

#include <cstring>
#include <optional>
#include <utility>

struct SelectionKeeper::State : std::enable_shared_from_this<SelectionKeeper::State> {
    GtkClipboard* clipboard = nullptr;
    const char* line = nullptr;
    gulong handler = 0;
    bool alive = true;
    // The text held now, as last read (none: the selection was empty or
    // too long), and what it held before this program last took it.
    std::optional<std::string> kept;
    std::optional<std::string> before;
    int64_t takenUs = 0;   // this program took it then (0: not since)
    int64_t refusedUs = 0; // a frame not ours wrote or tried then (0: not since)
    bool selection = false; // PRIMARY: see the header
    bool refusing = false; // so it does now
    uint64_t reads = 0;    // a read answered after a later change counts for nothing

    // Reads what the selection holds after its owner changed (to this
    // program or not).
    void read(bool ours);
    void readAfterChange(std::optional<std::string> text, bool ours, int64_t changedUs);
    void putBack(const std::optional<std::string>& text);
    // Reads it again after a refusal: this program holding another text
    // than the kept one is the engine's write of the refused frame, which
    // changed no owner when this program held the selection already.
    void check();
};

void SelectionKeeper::State::read(bool ours) {
    struct Reading {
        std::shared_ptr<State> state;
        uint64_t number;
        bool ours;
        int64_t changedUs;
    };
    gtk_clipboard_request_text(
        clipboard,
        [](GtkClipboard*, const gchar* text, gpointer data) {
            const std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
            State& state = *reading->state;
            if (!state.alive || reading->number != state.reads)
                return;
            state.readAfterChange(text != nullptr && std::strlen(text) <= kMostKeptBytes
                                      ? std::optional<std::string>(text)
                                      : std::nullopt,
                                  reading->ours, reading->changedUs);
        },
        new Reading{shared_from_this(), ++reads, ours, g_get_monotonic_time()});
}

void SelectionKeeper::State::readAfterChange(std::optional<std::string> text, bool ours,
                                             int64_t changedUs) {
    if (text == kept)
        return; // as it was (a put-back's own change among them)
    if (ours && (refusing || (refusedUs != 0 && changedUs - refusedUs <= kTellUs))) {
        putBack(kept); // the refused frame's text, told first
        return;
    }
    // Of writes of one script's turn (a few milliseconds apart) before any
    // refusal was told, the text before the first is the player's.
    constexpr int64_t kOneTurnUs = 50'000;
    const bool untoldBefore = takenUs != 0 && changedUs - takenUs <= kOneTurnUs;
    if (untoldBefore)
        kept = std::move(text);
    else
        before = std::exchange(kept, std::move(text));
    takenUs = ours ? changedUs : 0;
}

void SelectionKeeper::State::putBack(const std::optional<std::string>& text) {
    ++reads; // a read under way would take the frame's text
    takenUs = 0;
    refusedUs = 0;
    kept = text;
    if (text)
        gtk_clipboard_set_text(clipboard, text->c_str(), gint(text->size()));
    else
        gtk_clipboard_clear(clipboard);
    logRefusal(line);
}

void SelectionKeeper::State::check() {
    struct Checking {
        std::shared_ptr<State> state;
        uint64_t number;
    };
    gtk_clipboard_request_text(
        clipboard,
        [](GtkClipboard* board, const gchar* text, gpointer data) {
            const std::unique_ptr<Checking> checking(static_cast<Checking*>(data));
            State& state = *checking->state;
            if (!state.alive || checking->number != state.reads || state.refusedUs == 0)
                return;
            const std::optional<std::string> now =
                text != nullptr && std::strlen(text) <= kMostKeptBytes
                    ? std::optional<std::string>(text)
                    : std::nullopt;
            if (now != state.kept &&
                gdk_selection_owner_get_for_display(gtk_clipboard_get_display(board),
                                                    gtk_clipboard_get_selection(board)) != nullptr)
                state.putBack(state.kept);
        },
        new Checking{shared_from_this(), reads});
}

SelectionKeeper::SelectionKeeper(const char* name, const char* line, bool selection)
    : mState(std::make_shared<State>()) {
    mState->selection = selection;
    mState->clipboard = gtk_clipboard_get(gdk_atom_intern(name, FALSE));
    mState->line = line;
    mState->handler = g_signal_connect(
        mState->clipboard, "owner-change",
        G_CALLBACK(+[](GtkClipboard*, GdkEventOwnerChange* event, gpointer state) {
            // Only a window of this program is known to the toolkit.
            const bool ours = event->owner != nullptr &&
                              gdk_window_get_window_type(event->owner) != GDK_WINDOW_FOREIGN;
            static_cast<State*>(state)->read(ours);
        }),
        mState.get());
    mState->read(false); // what the player holds already
}

SelectionKeeper::~SelectionKeeper() {
    mState->alive = false;
    g_signal_handler_disconnect(mState->clipboard, mState->handler);
}

void SelectionKeeper::noteRefused() {
    State& state = *mState;
    state.refusing = state.selection;
    const int64_t now = g_get_monotonic_time();
    if (state.selection && state.takenUs != 0 && now - state.takenUs <= kTellUs) {
        state.putBack(state.before); // written before the frame told
        return;
    }
    state.refusedUs = now;
    // Read again now and twice more within the time a write takes to come.
    state.check();
    for (const guint after : {150u, 500u}) {
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, after,
            [](gpointer data) {
                auto& kept = *static_cast<std::weak_ptr<State>*>(data);
                if (const std::shared_ptr<State> state = kept.lock(); state && state->alive)
                    state->check();
                return G_SOURCE_REMOVE;
            },
            new std::weak_ptr<State>(mState),
            [](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });
    }
}

void SelectionKeeper::noteAllowed() {
    mState->refusedUs = 0;
    mState->takenUs = 0;
    mState->refusing = false;
}
