/*
 * Wraps SQLite for the server. SqlStatement prepares, binds and steps one statement and turns
 * every failure into a ServerDatabaseError carrying SQLite's message. ServerDatabase opens the
 * file in WAL mode and migrates its schema in one transaction; write transactions are serialized
 * by mMutex on the one connection, while readSnapshot reads a file database through a separate
 * read-only connection.
 */
#include "tools/server/ServerDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>

namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw ServerDatabaseError(std::string(what) + ": " + sqlite3_errmsg(db));
}

// SQLite binds NULL for a null pointer; an empty view is an empty value.
const char* nonNull(std::string_view value) {
    return value.data() != nullptr ? value.data() : "";
}

} // namespace

SqlStatement::SqlStatement(sqlite3* db, std::string_view sql) : mDb(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &mStatement, nullptr) !=
        SQLITE_OK)
        fail(db, "prepare");
}

SqlStatement::~SqlStatement() {
    sqlite3_finalize(mStatement);
}

SqlStatement& SqlStatement::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(mStatement, index, value) != SQLITE_OK)
        fail(mDb, "bind");
    return *this;
}

SqlStatement& SqlStatement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the bind; indices
    // start at 1.
    if (sqlite3_bind_text64(mStatement, index, nonNull(value), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK)
        fail(mDb, "bind");
    return *this;
}

// True for each row, false once done; any other result throws.
bool SqlStatement::step() {
    const int result = sqlite3_step(mStatement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        fail(mDb, "step");
    return false;
}

SqlStatement& SqlStatement::bindBlob(int index, std::string_view bytes) {
    if (sqlite3_bind_blob64(mStatement, index, nonNull(bytes), bytes.size(), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(mDb, "bind");
    return *this;
}

int64_t SqlStatement::columnInt64(int column) const {
    return sqlite3_column_int64(mStatement, column);
}

std::string SqlStatement::columnText(int column) const {
    // The length comes from sqlite3_column_bytes rather than a terminator, so embedded zero bytes
    // survive; a NULL column gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStatement, column));
    return text != nullptr
               ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(mStatement, column)))
               : std::string();
}

ServerDatabase::~ServerDatabase() {
    close();
}

bool ServerDatabase::open(const std::filesystem::path& path, std::string& error,
                          const CreateHook& onCreate) {
    close();
    // Reading connections open the same file whatever the folder is then.
    std::error_code absoluteError;
    // An in-memory or unnamed database leaves mPath empty, which makes readSnapshot fall back to a
    // transaction on this connection.
    mPath = path.string() == ":memory:" || path.empty()
                ? std::filesystem::path()
                : std::filesystem::absolute(path, absoluteError);
    // The file and its companions are created for the owner only.
    const mode_t previousMask = umask(077);
    const int result =
        sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    try {
        if (result != SQLITE_OK)
            fail(mDb, "cannot open " + path.string());
        // WAL lets readSnapshot's separate connection read while a write transaction is open.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA foreign_keys=ON");
        const int version = userVersion();
        const std::vector<ServerMigration>& migrations = serverMigrations();
        // The migrations must be in ascending order, since the latest version is taken from the
        // last one.
        const int latest = migrations.empty() ? 0 : migrations.back().version;
        if (version > latest)
            throw ServerDatabaseError(path.string() + " has schema version " +
                                      std::to_string(version) + ", newer than this server's " +
                                      std::to_string(latest));
        if (version < latest) {
            // All pending steps run in one transaction: with version 2 stored and latest 4, steps
            // 3 and 4 run and user_version becomes 4, or a failure leaves it at 2. onCreate runs
            // only for a fresh file.
            transaction([&] {
                for (const ServerMigration& migration : migrations) {
                    if (migration.version <= version)
                        continue;
                    exec(migration.sql);
                    if (migration.fill != nullptr)
                        migration.fill(*this);
                }
                exec("PRAGMA user_version=" + std::to_string(latest));
                if (version == 0 && onCreate)
                    onCreate(*this);
            });
        }
    } catch (const std::exception& e) {
        umask(previousMask);
        error = e.what();
        close();
        return false;
    }
    umask(previousMask);
    return true;
}

// Safe to call again: the handle is cleared after closing.
void ServerDatabase::close() {
    if (mDb != nullptr)
        sqlite3_close_v2(mDb);
    mDb = nullptr;
}

void ServerDatabase::transaction(const std::function<void()>& work) {
    // A std::mutex, so work must not call transaction on the same object again. BEGIN IMMEDIATE
    // takes the write lock at the start; any exception rolls back and is rethrown.
    const std::lock_guard lock(mMutex);
    exec("BEGIN IMMEDIATE");
    try {
        work();
    } catch (...) {
        sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    exec("COMMIT");
}

void ServerDatabase::readSnapshot(const std::function<void(ServerDatabase&)>& work) {
    if (mPath.empty()) {
        transaction([&] { work(*this); });
        return;
    }
    // The reader has its own connection and an empty mPath; its destructor closes it even when
    // work throws.
    ServerDatabase reader;
    if (sqlite3_open_v2(mPath.c_str(), &reader.mDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail(reader.mDb, "cannot read " + mPath.string());
    // Waits up to 5000 ms on a locked file rather than failing at once.
    sqlite3_busy_timeout(reader.mDb, 5000);
    reader.exec("BEGIN");
    work(reader);
    reader.exec("COMMIT");
}

std::string ServerDatabase::readBlob(const char* table, const char* column, int64_t row) {
    sqlite3_blob* blob = nullptr;
    // A missing row or column gives an empty string rather than throwing; only a failed read
    // throws.
    if (sqlite3_blob_open(mDb, "main", table, column, row, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return {};
    }
    std::string bytes(static_cast<size_t>(std::max(sqlite3_blob_bytes(blob), 0)), '\0');
    const int result = sqlite3_blob_read(blob, bytes.data(), static_cast<int>(bytes.size()), 0);
    sqlite3_blob_close(blob);
    if (result != SQLITE_OK)
        fail(mDb, "read");
    return bytes;
}

void ServerDatabase::exec(std::string_view sql) {
    const std::string text(sql);
    if (sqlite3_exec(mDb, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(mDb, "exec");
}

SqlStatement ServerDatabase::prepare(std::string_view sql) {
    return SqlStatement(mDb, sql);
}

int ServerDatabase::userVersion() {
    SqlStatement statement(mDb, "PRAGMA user_version");
    return statement.step() ? static_cast<int>(statement.columnInt64(0)) : 0;
}

std::string ServerDatabase::setting(std::string_view name, std::string_view fallback) {
    SqlStatement statement(mDb, "SELECT value FROM server_settings WHERE name = ?");
    statement.bind(1, name);
    // The fallback is returned when no row has that name.
    return statement.step() ? statement.columnText(0) : std::string(fallback);
}

void ServerDatabase::setSetting(std::string_view name, std::string_view value) {
    // Upserts, so setting a name twice keeps only the later value.
    SqlStatement statement(mDb, "INSERT INTO server_settings (name, value) VALUES (?, ?) "
                                "ON CONFLICT (name) DO UPDATE SET value = excluded.value");
    statement.bind(1, name).bind(2, value);
    statement.step();
}
