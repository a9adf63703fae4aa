/*
 * Checks a generator that must match std::mt19937 draw for draw: seeding by one word or by a key
 * array, bounded draws, and a boost binary archive whose tail is the 624 state words followed by
 * the left count. saveRng and loadRng run one archive each way, and patchWord edits that tail in
 * place, so a test can hand-craft the count or a state word and load the result. EntropyOverride
 * swaps the process-wide entropy source for one test's scope and puts the previous one back when
 * the test ends.
 */
#include "rules/core/RNG.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>

namespace {

// The archive lives in its own scope, so it is finished before the string is taken and its bytes
// are all there.
std::string saveRng(const RNG& rng) {
    std::ostringstream out;
    {
        boost::archive::binary_oarchive archive(out);
        archive << rng;
    }
    return out.str();
}

void loadRng(RNG& rng, const std::string& bytes) {
    std::istringstream in(bytes);
    boost::archive::binary_iarchive archive(in);
    archive >> rng;
}

// The binary archive ends with the 625 saved words in native order.
constexpr size_t cSavedWordsSize = (RNG::cStateWords + 1) * sizeof(uint32_t);

// Index 0 is the first saved state word and index cStateWords is the left count. Index 620 lands
// 20 bytes before the end: size - 2500 + 620 * 4.
void patchWord(std::string& bytes, int32_t index, uint32_t value) {
    std::memcpy(bytes.data() + bytes.size() - cSavedWordsSize + index * sizeof(uint32_t), &value,
                sizeof value);
}

// The state word whose tempered output is y.
uint32_t untemper(uint32_t y) {
    // Undoes the tempering in reverse order. The 18 and 15 shifts need one pass each because they
    // are at least half a word. The left shift by 7 needs five passes to fix all 32 bits. The
    // right shift by 11 needs three.
    y ^= y >> 18;
    y ^= (y << 15) & 0xEFC60000u;
    uint32_t x = y;
    for (int i = 0; i < 5; ++i)
        x = y ^ ((x << 7) & 0x9D2C5680u);
    uint32_t z = x;
    for (int i = 0; i < 3; ++i)
        z = x ^ (z >> 11);
    return z;
}

// Reports failure, so the generator has to seed itself some other way.
bool failingEntropy(uint32_t*, size_t) {
    return false;
}

// Fills the words 1, 8, 15, ... so a test can rebuild the same key by hand.
bool countingEntropy(uint32_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i)
        words[i] = static_cast<uint32_t>(i * 7 + 1);
    return true;
}

// Restores the previous source in the destructor, so a failing assertion cannot leave a fake
// source behind for later tests.
struct EntropyOverride {
    explicit EntropyOverride(RNG::EntropySource source) : previous(RNG::setEntropySource(source)) {}
    ~EntropyOverride() { RNG::setEntropySource(previous); }
    RNG::EntropySource previous;
};

} // namespace

TEST(RNGTest, SeedMatchesReferenceGenerator) {
    RNG rng;
    rng.seed(5489);
    EXPECT_EQ(rng.randInt(), 3499211612u);
    EXPECT_EQ(rng.randInt(), 581869302u);
    EXPECT_EQ(rng.randInt(), 3890346734u);
    std::mt19937 reference(5489);
    reference.discard(3);
    // The first 5003 words cross several 624-word reloads, so the reload must match the reference
    // as well as the seeding.
    for (int i = 0; i < 5000; ++i) // crosses several reloads
        ASSERT_EQ(rng.randInt(), reference()) << i;
}

TEST(RNGTest, SeedArrayMatchesReferenceInitByArray) {
    RNG rng;
    const uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
    rng.seedArray(key);
    const uint32_t expected[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
    for (uint32_t word : expected)
        EXPECT_EQ(rng.randInt(), word);
}

// An empty key gives the same stream as the key {0}.
TEST(RNGTest, SeedArrayAcceptsEmptyKey) {
    RNG a, b;
    a.seedArray({});
    const uint32_t zero[] = {0};
    b.seedArray(zero);
    EXPECT_EQ(a.randInt(), b.randInt());
}

TEST(RNGTest, RandIntStaysInsideInclusiveRange) {
    RNG rng;
    rng.seed(1);
    RNG reference;
    reference.seed(1);
    // A bound of 0 must still use up exactly one word, so a later draw lines up with the
    // reference.
    EXPECT_EQ(rng.randInt(0), 0u);
    reference.randInt();
    EXPECT_EQ(rng.randInt(), reference.randInt()) << "randInt(0) consumes exactly one word";

    rng.seed(2);
    reference.seed(2);
    EXPECT_EQ(rng.randInt(0xFFFFFFFFu), reference.randInt());

    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const uint32_t v = rng.randInt(5);
        ASSERT_LE(v, 5u);
        sawLow |= v == 0;
        sawHigh |= v == 5;
    }
    EXPECT_TRUE(sawLow && sawHigh);
}

TEST(RNGTest, SaveAfterDrawsContinuesSameSequence) {
    // 623 and 624 sit on either side of the reload point. The 1300 draws after loading cross two
    // more reloads.
    for (int draws : {0, 1, 623, 624, 1000}) {
        RNG saved;
        saved.seed(42);
        for (int i = 0; i < draws; ++i)
            saved.randInt();
        const std::string bytes = saveRng(saved);
        RNG restored;
        loadRng(restored, bytes);
        for (int i = 0; i < 1300; ++i)
            ASSERT_EQ(restored.randInt(), saved.randInt()) << draws << " draws, then " << i;
    }
}

// A generator drawn from up to 624 times since its seeding, saved and
// loaded, rewinds to the words it drew since the seeding; beyond 624 the
// words are a reload's and the seeding's are gone.
TEST(RNGTest, RewindDrawsAgainWhatWasDrawnSinceTheSeeding) {
    for (int draws : {0, 1, 40, 623, 624, 700}) {
        RNG seeded;
        seeded.seed(4242);
        // This is a copy taken at the seeding, so it replays the stream from the start for
        // comparison.
        RNG drawn = seeded;
        for (int i = 0; i < draws; ++i)
            drawn.randInt();
        RNG restored;
        loadRng(restored, saveRng(drawn));
        restored.rewind();
        bool same = true;
        for (int i = 0; i < 700; ++i)
            same = same && restored.randInt() == seeded.randInt();
        // The rewind is exact up to 624 draws. At 700 the seeding's words have been overwritten by
        // a reload.
        EXPECT_EQ(same, draws <= RNG::cStateWords) << draws << " draws";
    }
}

TEST(RNGTest, LoadedLeftCountDecidesNextWord) {
    RNG rng;
    rng.seed(7);
    std::string bytes = saveRng(rng);

    // A left count of 0 reloads before the next draw.
    patchWord(bytes, RNG::cStateWords, 0);
    RNG reloaded;
    loadRng(reloaded, bytes);
    RNG expected = rng;
    // A left count of 0 must reload before the next draw, so the copy is reloaded by hand to
    // match.
    expected.reload();
    EXPECT_EQ(reloaded.randInt(), expected.randInt());

    // Left 4 reads state word 620; its tempered value 0xFFFFFFFF is exactly 1.0.
    patchWord(bytes, 620, untemper(0xFFFFFFFFu));
    patchWord(bytes, RNG::cStateWords, 4);
    RNG top;
    loadRng(top, bytes);
    EXPECT_EQ(top.rand(), 1.0);

    patchWord(bytes, 620, untemper(0));
    RNG bottom;
    loadRng(bottom, bytes);
    EXPECT_EQ(bottom.rand(), 0.0);
}

TEST(RNGTest, LoadRefusesLeftCountBeyondState) {
    RNG rng;
    rng.seed(7);
    std::string bytes = saveRng(rng);
    // A left count of 625 would point before the state, so loading must throw instead.
    patchWord(bytes, RNG::cStateWords, RNG::cStateWords + 1);
    RNG target;
    EXPECT_THROW(loadRng(target, bytes), boost::archive::archive_exception);
}

TEST(RNGTest, AutoSeedUsesEntropySource) {
    EntropyOverride entropy(&countingEntropy);
    RNG automatic;
    std::vector<uint32_t> words(RNG::cStateWords);
    countingEntropy(words.data(), words.size());
    RNG manual;
    manual.seedArray(words);
    // Seeding with no arguments takes cStateWords words from the entropy source and seeds through
    // the same path as seedArray.
    EXPECT_EQ(automatic.randInt(), manual.randInt());
}

TEST(RNGTest, ClockSeedsInSameTickDiffer) {
    EntropyOverride entropy(&failingEntropy);
    RNG a, b;
    // With no entropy, two generators made back to back must still start apart.
    EXPECT_NE(a.randInt(), b.randInt());
}
