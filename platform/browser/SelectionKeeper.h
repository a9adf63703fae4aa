#pragma once

// What the player holds on one of the desktop's selections (the clipboard,
// CLIPBOARD, or the selection, PRIMARY), put back when a frame not ours
// wrote it anyway: the engine writes a frame's copy or selected text from
// this program, which the frame's refusal cannot stop. The text held, by
// any program, is read whenever its owner changes and kept (up to
// kMostKeptBytes; a longer one counts as none, and none is put back by
// letting go of the selection). A write of this program's within kTellUs
// after a refusal is undone by writing the kept text back; so is, on the
// selection, one just before it (the engine writes a frame's selected text
// before the frame can tell of it), back to the text before the writes of
// that turn. After a refusal the text is read again a few times, for the
// engine's writes that change no owner (when this program held the
// selection already). The selection's keeper goes on putting back this
// program's writes after a refusal until one allowed (the engine writes a
// frame's selected text again when it takes the focus, with nothing new to
// tell of). Main thread only.

#include <cstdint>
#include <memory>
#include <string>

class SelectionKeeper {
public:
    static constexpr int64_t kTellUs = 1'000'000;
    static constexpr size_t kMostKeptBytes = 1 << 20;

    // name: "CLIPBOARD" or "PRIMARY"; line: what a put-back logs;
    // selection: the keeper of the selection (PRIMARY).
    SelectionKeeper(const char* name, const char* line, bool selection);
    ~SelectionKeeper();
    SelectionKeeper(const SelectionKeeper&) = delete;
    SelectionKeeper& operator=(const SelectionKeeper&) = delete;

    // A frame not ours wrote, or tried to: this program's write about now
    // is put back.
    void noteRefused();
    // Our page wrote it, or the player pressed in it: what comes now is the
    // player's.
    void noteAllowed();

    struct State;

private:
    std::shared_ptr<State> mState;
};
