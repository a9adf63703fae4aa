/*
 * Tests the key-value store that saves credentials and preferences to a per-account file. It first
 * checks the cipher and key derivation against fixed answers, then checks the store's file life
 * cycle through the SecureStorageTest fixture (folder, file, badFile, setEncryption, openQuietly).
 * Most store tests open a store for an account, set values and save. They then read the result
 * back, either as raw bytes or through a second store. The failure tests check three things: a
 * file that cannot be read is moved aside to a ".bad" path rather than overwritten, the store then
 * starts with an empty map, and the captured stdout names the problem without printing stored
 * values.
 */
#include "SecureStorageTestSupport.h"

#include "service/LegacyCipher.h"

#include "platform/steam/SteamClient.h"

#include <chrono>
#include <cstdio>
#include <csignal>
#include <future>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Prints each byte as two lowercase hex digits, so n bytes give 2n characters; digits holds the
// two digits plus the NUL that snprintf writes.
std::string hex(const uint8_t* bytes, size_t size) {
    std::string text;
    char digits[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

// Accepts any container with data() and size(), such as a string, vector or fixed array, by
// viewing its storage as raw bytes.
template <class Bytes>
std::string hex(const Bytes& bytes) {
    return hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Copies the characters into a byte vector so string literals can serve as cipher keys and data.
std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

} // namespace

// Checks each step of the key chain on its own: the cipher on a fixed pair, the seed built from an
// account, the seed's digest and the key cut from it. It then checks a full store round trip.
TEST(SecureStorageCrypto, Rc4AndKeyDerivationMatchKnownAnswers) {
    const LegacyCipher cipher;
    ASSERT_TRUE(cipher.isValid());
    std::vector<uint8_t> data = bytesOf("Plaintext");
    ASSERT_TRUE(cipher.rc4(bytesOf("Key"), data));
    EXPECT_EQ(hex(data), "bbf316e8d940af0ad3");

    // Salt with its NUL in 16 bytes, then the account id little-endian.
    const BSecureStorage::KeySeed seed = BSecureStorage::keySeed(cAccountA);
    EXPECT_EQ(hex(seed), "71756965746c796f766572646f6e6500ba56000001001001");
    LegacyCipher::Digest digest{};
    ASSERT_TRUE(cipher.md5(seed, digest));
    EXPECT_EQ(hex(digest), "415725e19c4cf4e9c31210795ebe71b7");
    // Comparing this key with the digest above shows the pattern: the first five digest bytes are
    // kept and the other eleven of the sixteen are zero.
    EXPECT_EQ(hex(BSecureStorage::keyFromDigest(digest)), "415725e19c0000000000000000000000");

    BSecureStorage store;
    ASSERT_TRUE(store.initCrypto(cAccountA));
    std::string text = "22 serialization::archive";
    // Encryption works in place and keeps the length, so the same buffer decrypts back to the
    // exact text.
    ASSERT_TRUE(store.encrypt(reinterpret_cast<uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(hex(text), "19e63ec0857c7b74fb50768216eda73634c42d939047141d03");
    ASSERT_TRUE(store.decrypt(reinterpret_cast<uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(text, "22 serialization::archive");
}

// Encrypting with no key and decrypting zero bytes both return false and leave the buffer
// untouched; releaseCrypto drops the key, so hasKey turns false again.
TEST(SecureStorageCrypto, NoKeyOrNoBytesLeavesTheBufferAlone) {
    BSecureStorage store;
    std::string text = "plain";
    EXPECT_FALSE(store.hasKey());
    EXPECT_FALSE(store.encrypt(reinterpret_cast<uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(text, "plain");
    ASSERT_TRUE(store.initCrypto(cAccountA));
    EXPECT_FALSE(store.decrypt(reinterpret_cast<uint8_t*>(text.data()), 0));
    EXPECT_EQ(text, "plain");
    store.releaseCrypto();
    EXPECT_FALSE(store.hasKey());
    EXPECT_FALSE(store.decrypt(reinterpret_cast<uint8_t*>(text.data()), text.size()));
}

TEST_F(SecureStorageTest, SaveLeavesThePasswordInMemoryOnly) {
    BSecureStorage first;
    openQuietly(first, cAccountA);
    EXPECT_EQ(first.filePath(), file());
    first.setStoredUsername("sam");
    first.setStoredPassword("hunter2");
    first.setStoredAuthKey("auth-1234");
    ASSERT_TRUE(first.save());
    const std::string bytes = readFile(file());
    EXPECT_EQ(bytes.find("sam"), std::string::npos) << "the file is encrypted";

    BSecureStorage second;
    openQuietly(second, cAccountA);
    EXPECT_EQ(second.getStoredUsername(), "sam");
    EXPECT_EQ(second.getStoredAuthKey(), "auth-1234");
    // The output starts as "x", so the check after the failed lookup proves that a miss writes the
    // empty string rather than leaving the argument alone.
    std::string password = "x";
    EXPECT_FALSE(second.getValue("Password", password));
    EXPECT_EQ(password, "");
    // The password stays readable from the store that set it, but a second store reading the saved
    // file finds no password entry.
    EXPECT_EQ(first.getStoredPassword(), "hunter2");
}

TEST_F(SecureStorageTest, WithoutEncryptionTheFileIsArchiveText) {
    setEncryption(false);
    BSecureStorage store;
    openQuietly(store, cAccountA);
    store.setValue("Vellix_AvatarColor", "true");
    ASSERT_TRUE(store.save());
    const std::string text = readFile(file());
    EXPECT_EQ(text.rfind("22 serialization::archive", 0), 0u) << text;
    // In plain mode each key and value follows its own length, as text.
    EXPECT_NE(text.find("18 Vellix_AvatarColor 4 true"), std::string::npos) << text;
}

TEST_F(SecureStorageTest, OlderArchiveVersionsLoad) {
    setEncryption(false);
    writeFile(file(), "22 serialization::archive 10 0 0 2 0 0 0 8 Username 3 sam 13 SoundsEnabled "
                      "5 false\n");
    BSecureStorage store;
    openQuietly(store, 0);
    EXPECT_EQ(store.getStoredUsername(), "sam");
    bool sounds = true;
    EXPECT_TRUE(store.prefGetBool("SoundsEnabled", sounds));
    EXPECT_FALSE(sounds);
}

// A file read in the other mode fails, is kept as ".bad" and is never
// overwritten by the next save.
TEST_F(SecureStorageTest, FileOfTheOtherModeIsKeptAsBad) {
    // Runs the mismatch both ways. The earlier pass's files are removed each round, so one pass's
    // .bad copy cannot affect the next.
    for (const bool writeEncrypted : {true, false}) {
        SCOPED_TRACE(writeEncrypted ? "written encrypted" : "written plain");
        std::filesystem::remove_all(folder());
        setEncryption(writeEncrypted);
        BSecureStorage writer;
        openQuietly(writer, cAccountA);
        writer.setStoredAuthKey("auth-1234");
        ASSERT_TRUE(writer.save());
        const std::string original = readFile(file());

        setEncryption(!writeEncrypted);
        BSecureStorage reader;
        ASSERT_TRUE(reader.initCrypto(cAccountA));
        testing::internal::CaptureStdout();
        // Open still returns true: a file that fails to read is recovered from, not reported as an
        // error of open.
        ASSERT_TRUE(reader.open());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Secure Storage - Boost Serialization Read Exception: "),
                  std::string::npos)
            << out;
        // Stdout is captured so the test can prove that the stored auth key never appears in the
        // error message.
        EXPECT_EQ(out.find("auth-1234"), std::string::npos) << out;
        EXPECT_EQ(reader.getStoredAuthKey(), "");
        // The file is moved, not copied: nothing is left at the store's path, and the .bad copy
        // holds the original bytes.
        EXPECT_FALSE(std::filesystem::exists(file()));
        EXPECT_EQ(readFile(badFile()), original);

        reader.setStoredUsername("new");
        ASSERT_TRUE(reader.save());
        // The next save writes a fresh file at the normal path and does not touch the .bad copy.
        EXPECT_EQ(readFile(badFile()), original) << "the save leaves the copy alone";
        EXPECT_TRUE(std::filesystem::exists(file()));
    }
}

TEST_F(SecureStorageTest, DamagedFilesLoadAsAnEmptyMap) {
    setEncryption(false);
    // A valid plain archive; two of the cases cut it short, one to its first 20 bytes and one by
    // dropping its last 3 bytes.
    const std::string good =
        "22 serialization::archive 18 0 0 2 0 0 0 7 AuthKey 4 abcd 8 Username 3 sam\n";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"zero bytes", ""},
        {"truncated header", good.substr(0, 20)},
        {"truncated value", good.substr(0, good.size() - 3)},
        {"garbled", "\x7f\x01garbage that is no archive"},
        {"huge string length", "22 serialization::archive 18 0 0 1 0 0 0 99999999999999 a 1 b"},
        {"huge count", "22 serialization::archive 18 0 0 99999999999999 0 0 0 1 a 1 b"},
        {"newer archive version", "22 serialization::archive 99 0 0 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file(), c.bytes);
        // Each round removes the old copy, so the final check compares this case's bytes and not a
        // leftover.
        std::filesystem::remove(badFile());
        BSecureStorage store;
        // A value set before open must be gone afterwards: a failed read empties the map instead
        // of keeping earlier entries.
        store.setValue("Stale", "1");
        testing::internal::CaptureStdout();
        ASSERT_TRUE(store.open());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Read Exception"), std::string::npos) << out;
        std::string value;
        EXPECT_FALSE(store.getValue("Stale", value));
        EXPECT_FALSE(store.getValue("AuthKey", value));
        // Even a zero-byte file is set aside, and its copy matches the input exactly.
        EXPECT_EQ(readFile(badFile()), c.bytes);
    }
}

TEST_F(SecureStorageTest, EachAccountReadsOnlyItsOwnFile) {
    // Returns the file's bytes after a save under the given account.
    const auto writeAs = [this](uint64_t account) {
        BSecureStorage store;
        openQuietly(store, account);
        store.setStoredUsername("sam");
        EXPECT_TRUE(store.save());
        return readFile(file());
    };
    // Reports whether that account's key reads the username back from the current file.
    const auto loadsAs = [](uint64_t account) {
        BSecureStorage store;
        store.initCrypto(account);
        testing::internal::CaptureStdout();
        store.open();
        testing::internal::GetCapturedStdout();
        return store.getStoredUsername() == "sam";
    };
    const std::string fileA = writeAs(cAccountA);
    // The same content saved under two accounts gives different bytes; this second write leaves
    // account B's file in place, which account A then cannot read.
    EXPECT_NE(fileA, writeAs(cAccountB));
    EXPECT_FALSE(loadsAs(cAccountA)) << "the file is account B's";
    writeAs(cAccountB);
    EXPECT_TRUE(loadsAs(cAccountB));
    writeAs(cAccountA);
    EXPECT_TRUE(loadsAs(cAccountA));
}

TEST_F(SecureStorageTest, OpenCreatesTheMissingFolderChain) {
    // The data home points at a folder that does not exist yet.
    const std::filesystem::path home = mDataHome / "new home";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    BSecureStorage store;
    testing::internal::CaptureStdout();
    // Open creates the whole folder chain, reports only that there is no file to read, and still
    // succeeds.
    ASSERT_TRUE(store.open());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Secure Storage - Unable to open file for read: " + (home / BSecureStorage::cFolder /
                                                                   BSecureStorage::cFileName)
                                                                      .string() +
                  "\n");
    EXPECT_TRUE(std::filesystem::is_directory(home / "Brassmoor Entertainment" / "Tarnwick" / "1.0"));
    // A missing file is not moved aside, so no .bad path appears.
    EXPECT_FALSE(std::filesystem::exists(badFile())) << "a missing file is no bad file";
}

TEST_F(SecureStorageTest, FolderThatCannotBeMadeLeavesTheStoreClosed) {
    // A regular file stands where the first folder of the chain must go, so the folder cannot be
    // created.
    writeFile(mDataHome / "Brassmoor Entertainment", "a file in the way");
    BSecureStorage store;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(store.open());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BSecureStorage: Unable to create user directory " +
                  (mDataHome / "Brassmoor Entertainment").string() +
                  " failed: Error [0x11].\n");
    EXPECT_TRUE(store.filePath().empty());
    // While the store is closed, preferences still live in memory and read back, but save writes
    // nothing and returns false.
    store.prefSetBool("SoundsEnabled", true);
    EXPECT_FALSE(store.save()) << "nothing is written while closed";
    bool sounds = false;
    EXPECT_TRUE(store.prefGetBool("SoundsEnabled", sounds));
    EXPECT_TRUE(sounds);

    // Checks the fallbacks of dataHome. With neither variable set it is empty and open fails. With
    // HOME set it is HOME/.local/share. An XDG_DATA_HOME that is not absolute is ignored in favour
    // of HOME.
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    unsetenv("HOME");
    EXPECT_TRUE(BSecureStorage::dataHome().empty());
    EXPECT_FALSE(store.open());
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(BSecureStorage::dataHome(), std::filesystem::path("/home/someone/.local/share"));
    setenv("XDG_DATA_HOME", "relative/path", 1);
    EXPECT_EQ(BSecureStorage::dataHome(), std::filesystem::path("/home/someone/.local/share"))
        << "a relative XDG_DATA_HOME is ignored";
    // A HOME that was unset at the start comes back as an empty string, not as unset.
    setenv("HOME", savedHome.c_str(), 1);
}

// Tests run as root, which writes into read-only folders: the file size limit
// makes the write fail instead.
TEST_F(SecureStorageTest, FailedWriteKeepsTheOldFile) {
    BSecureStorage store;
    openQuietly(store, cAccountA);
    store.setStoredUsername("sam");
    ASSERT_TRUE(store.save());
    const std::string before = readFile(file());
    store.setStoredUsername("a much longer name that makes a longer file");

    // The previous limit is kept so it can be restored right after the save.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the size limit raises SIGXFSZ, which would end the process; ignoring it makes
    // the write return an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    testing::internal::CaptureStdout();
    const bool saved16 = store.save();
    // The limit and the handler are restored before any check, so a failing check cannot leave the
    // process limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_FALSE(saved16);
    EXPECT_NE(out.find("Secure Storage - Unable to write file: " + file().string()),
              std::string::npos)
        << out;
    // After the failed save the old bytes are still in place, and the folder holds no other file.
    EXPECT_EQ(readFile(file()), before);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

// A folder where the store's file belongs is set aside like an unreadable
// file, and the store starts empty and can save again.
TEST_F(SecureStorageTest, AFolderInPlaceOfTheFileIsSetAside) {
    // create_directories on the file's own path puts a folder where the file belongs.
    std::filesystem::create_directories(file());
    BSecureStorage store;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(store.open());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Unable to open file for read"), std::string::npos) << out;
    // The folder is renamed to the .bad path, which frees the path so the next save can write a
    // regular file.
    EXPECT_TRUE(std::filesystem::is_directory(badFile()));
    store.setValue("AuthKey", "abcd");
    EXPECT_TRUE(store.save());
    EXPECT_TRUE(std::filesystem::is_regular_file(file()));
}

// A named pipe at the store's path does not hold the start-up: only a
// regular file is read, opened without blocking; the store starts empty and
// saves a file of its own.
TEST_F(SecureStorageTest, ANamedPipeAtThePathDoesNotHoldTheStartUp) {
    std::filesystem::create_directories(folder());
    // Opening a named pipe for reading normally blocks until a writer appears, so the open runs on
    // another thread with a five-second wait.
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    BSecureStorage store;
    store.setValue("Stale", "1");
    auto opened = std::async(std::launch::async, [&] {
        testing::internal::CaptureStdout();
        const bool result = store.open();
        testing::internal::GetCapturedStdout();
        return result;
    });
    if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Lets the blocked open go before the test fails.
        const int writer = ::open(file().c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        FAIL() << "the open waits on the pipe";
    }
    EXPECT_TRUE(opened.get());
    std::string value;
    EXPECT_FALSE(store.getValue("Stale", value));
    store.setStoredUsername("sam");
    ASSERT_TRUE(store.save());
    EXPECT_TRUE(std::filesystem::is_regular_file(file()));
}

// Runs that cannot read the store one after another, through the start-up's
// road (the platform stand-in, the key, the open, the save at quitting):
// every unreadable file is kept beside the store under a number of its own,
// and the first copy, the encrypted file that holds everything, is never
// overwritten, however many runs follow.
TEST_F(SecureStorageTest, UnreadableFilesAreKeptAndNeverOverwritten) {
    SteamClient::setUserDataFolder(mDataHome / "steam");
    // Acts out one start-up: it sets the sign-in state, derives the key with no explicit account,
    // opens, notes the stored username, optionally sets a new one, and saves as the app does at
    // quitting.
    const auto run = [&](bool signedIn, const char* username) {
        SteamClient::setNotSignedIn(!signedIn);
        SteamClient::init();
        BSecureStorage store;
        store.initCrypto();
        testing::internal::CaptureStdout();
        EXPECT_TRUE(store.open());
        testing::internal::GetCapturedStdout();
        const std::string found = store.getStoredUsername();
        if (username != nullptr)
            store.setStoredUsername(username);
        store.save(); // at quitting
        SteamClient::shutdown();
        return found;
    };
    // Names the nth kept copy: copy 1 is the plain .bad path and later ones add ".n", so copy(3)
    // is the .bad path plus ".3".
    const auto copy = [&](int n) {
        std::string name = badFile().string();
        if (n > 1)
            name += "." + std::to_string(n);
        return std::filesystem::path(name);
    };

    run(true, "sam");
    const std::string original = readFile(file());
    ASSERT_FALSE(original.empty());
    // Nobody signed in: the encrypted file does not read and a plain one is
    // saved; the next normal start cannot read that one.
    EXPECT_EQ(run(false, "nobody"), "");
    EXPECT_EQ(readFile(copy(1)), original);
    const std::string plain = readFile(file());
    // Signed in again, the plain file does not read with the key, so it becomes copy 2.
    EXPECT_EQ(run(true, nullptr), "");
    EXPECT_EQ(readFile(copy(1)), original);
    EXPECT_EQ(readFile(copy(2)), plain);
    // Runs alternate between signed out and signed in, so each run fails to read the file left by
    // the one before and keeps another copy.
    for (int more = 0; more < 6; ++more)
        run(more % 2 != 0, nullptr);
    EXPECT_EQ(readFile(copy(1)), original);
    EXPECT_EQ(readFile(copy(2)), plain);
    // The numbered copies fill up to cKeptBadCopies, none is made past it, and copies 1 and 2 keep
    // their first contents.
    for (int n = 3; n <= BSecureStorage::cKeptBadCopies; ++n)
        EXPECT_TRUE(std::filesystem::exists(copy(n))) << n;
    EXPECT_FALSE(std::filesystem::exists(copy(BSecureStorage::cKeptBadCopies + 1)));

    // The first copy put back reads whole under its account.
    std::filesystem::copy_file(copy(1), file(), std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(run(true, nullptr), "sam");
    // Resets the client's sign-in state and data folder for the tests that follow.
    SteamClient::setNotSignedIn(false);
    SteamClient::setUserDataFolder({});
}
