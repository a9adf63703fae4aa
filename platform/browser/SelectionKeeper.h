#pragma once

// What the player holds on one of the desktop's selections (the clipboard,
// CLIPBOARD, or the selection, PRIMARY), put back when a frame not ours
// wrote it anyway: the engine writes a frame's copy or selected text from
// this program before the frame's refusal can stop it (the frame tells of
// it a moment before or after). The text last held, by any program, is
// kept as it comes (up to kMostKeptBytes; beyond that the selection is
// emptied instead); a write of this program's within kTellUs of a refusal
// (either first) is undone by writing the kept text back, or by letting go
// of the selection when it held none. A sticky keeper goes on putting back
// every write of this program's after a refusal, until one allowed (the
// engine writes a frame's selected text again when it takes the focus,
// with no new selection to tell of). Main thread only.

#include <cstdint>
#include <memory>
#include <string>

class SelectionKeeper {
public:
    static constexpr int64_t kTellUs = 1'000'000;
    static constexpr size_t kMostKeptBytes = 1 << 20;

    // selection: "CLIPBOARD" or "PRIMARY"; line: what a put-back logs.
    SelectionKeeper(const char* selection, const char* line, bool sticky);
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
