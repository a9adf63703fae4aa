// The tray on a desktop's session bus: the application indicator with a
// tray host, its balloons through the notification daemon. Runs under Xvfb
// (the indicator's menu is the toolkit's) on a bus of the test's own.

#include "../ShellTestSupport.h"
#include "WaitingGames.h"

#include "shell/desktop/DesktopTray.h"
#include "shell/desktop/Tray.h"
#include "shell/page/PageHost.h"

#include "platform/browser/OffscreenPage.h"

#include <gio/gio.h>
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A session bus of the test's own with a tray host and a notification
// daemon that answers Notify only after its delay, with its id.
class SlowNotificationDaemon {
public:
    SlowNotificationDaemon(guint delayMs, guint32 id) : mDelayMs(delayMs), mId(id) {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        mSavedAddress = address != nullptr ? std::optional<std::string>(address) : std::nullopt;

        // A bus daemon of the test's own (its address and pid on two lines).
        FILE* started = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        char line[512] = {};
        if (started != nullptr && std::fgets(line, sizeof line, started) != nullptr)
            mAddress = std::string(line, std::strcspn(line, "\n"));
        if (started != nullptr && std::fgets(line, sizeof line, started) != nullptr)
            mDaemon = std::atoi(line);
        if (started != nullptr)
            pclose(started);
        setenv("DBUS_SESSION_BUS_ADDRESS", mAddress.c_str(), 1);
        mConnection = g_dbus_connection_new_for_address_sync(
            mAddress.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        static const char* const cInterface =
            "<node><interface name='org.freedesktop.Notifications'><method name='Notify'>"
            "<arg type='s' direction='in'/><arg type='u' direction='in'/>"
            "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='s' direction='in'/><arg type='as' direction='in'/>"
            "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
            "<arg type='u' direction='out'/></method></interface></node>";
        mInfo = g_dbus_node_info_new_for_xml(cInterface, nullptr);
        static const GDBusInterfaceVTable vtable = {notify, nullptr, nullptr, {}};
        g_dbus_connection_register_object(mConnection, "/org/freedesktop/Notifications",
                                          mInfo->interfaces[0], &vtable, this, nullptr, nullptr);
        // The tray host takes every item and says a host shows them.
        static const char* const cWatcher =
            "<node><interface name='org.kde.StatusNotifierWatcher'>"
            "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
            "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
            "<property name='ProtocolVersion' type='i' access='read'/>"
            "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
            "</interface></node>";
        mWatcherInfo = g_dbus_node_info_new_for_xml(cWatcher, nullptr);
        static const GDBusInterfaceVTable watcher = {
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
               GDBusMethodInvocation* invocation,
               gpointer) { g_dbus_method_invocation_return_value(invocation, nullptr); },
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
               GError**, gpointer) -> GVariant* {
                if (std::strcmp(property, "IsStatusNotifierHostRegistered") == 0)
                    return g_variant_new_boolean(TRUE);
                if (std::strcmp(property, "ProtocolVersion") == 0)
                    return g_variant_new_int32(0);
                return g_variant_new_strv(nullptr, 0);
            },
            nullptr,
            {}};
        g_dbus_connection_register_object(mConnection, "/StatusNotifierWatcher",
                                          mWatcherInfo->interfaces[0], &watcher, this, nullptr,
                                          nullptr);
        for (const char* name : {"org.kde.StatusNotifierWatcher", "org.freedesktop.Notifications"})
            mOwned.push_back(g_bus_own_name_on_connection(
                mConnection, name, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr,
                nullptr));
        pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    }
    ~SlowNotificationDaemon() {
        for (const guint owned : mOwned)
            g_bus_unown_name(owned);
        g_dbus_connection_close_sync(mConnection, nullptr, nullptr);
        g_object_unref(mConnection);
        g_dbus_node_info_unref(mInfo);
        g_dbus_node_info_unref(mWatcherInfo);
        if (mDaemon > 0)
            kill(mDaemon, SIGTERM);
        if (mSavedAddress)
            setenv("DBUS_SESSION_BUS_ADDRESS", mSavedAddress->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // The daemon's signal that its balloon id was clicked.
    void click(guint32 id) {
        g_dbus_connection_emit_signal(mConnection, nullptr, "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", "ActionInvoked",
                                      g_variant_new("(us)", id, "default"), nullptr);
        g_dbus_connection_flush_sync(mConnection, nullptr, nullptr);
    }
    bool answered() const { return mAnswered; }

    // Runs the main context (where the program's bus calls end) until done
    // or the bound.
    static void pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!done() && std::chrono::steady_clock::now() < end)
            if (!g_main_context_iteration(nullptr, FALSE))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

private:
    static void notify(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<SlowNotificationDaemon*>(data);
        self->mInvocation = invocation;
        g_timeout_add(self->mDelayMs, answer, self);
    }
    static gboolean answer(gpointer data) {
        auto* self = static_cast<SlowNotificationDaemon*>(data);
        g_dbus_method_invocation_return_value(self->mInvocation,
                                              g_variant_new("(u)", self->mId));
        self->mAnswered = true;
        return G_SOURCE_REMOVE;
    }

    guint mDelayMs;
    guint32 mId;
    std::optional<std::string> mSavedAddress;
    std::string mAddress;
    pid_t mDaemon = 0;
    GDBusConnection* mConnection = nullptr;
    GDBusNodeInfo* mInfo = nullptr;
    GDBusNodeInfo* mWatcherInfo = nullptr;
    GDBusMethodInvocation* mInvocation = nullptr;
    std::vector<guint> mOwned;
    bool mAnswered = false;
};

class DesktopTrayTest : public ShellTest {
protected:
    void TearDown() override {
        removeDesktopTray();
        setPageHost(nullptr);
        ShellTest::TearDown();
    }
};

} // namespace

// A notification daemon slower than the tray's wait: the caller hears
// "late" at 2 s, and the balloon's id, kept when the reply comes, still
// makes its click open the newest waiting game. The menu rebuilt then
// draws no complaint from the toolkit.
TEST_F(DesktopTrayTest, ALateBalloonsClickStillOpensTheGame) {
    ASSERT_TRUE(OffscreenPage::initToolkit()) << "run under xvfb-run";
    WaitingGames games;
    RecordingPageHost page;
    setPageHost(&page);
    SlowNotificationDaemon daemon(2600, 41);
    if (!installDesktopTray(TARNWICK_SOURCE_DIR "/data/interface"))
        GTEST_SKIP() << "built without the application indicator";
    games.setWaiting(2);
    std::optional<BalloonOutcome> heard;
    showTrayBalloon(true, "Tarnwick", "turn", [&](BalloonOutcome outcome) { heard = outcome; });
    SlowNotificationDaemon::pumpUntil([&] { return daemon.answered(); }, std::chrono::seconds(20));
    ASSERT_TRUE(daemon.answered());
    EXPECT_EQ(heard, BalloonOutcome::Late);
    const size_t before = page.statements().size();
    // Another id's click (some other program's balloon) opens nothing.
    daemon.click(40);
    daemon.click(41);
    SlowNotificationDaemon::pumpUntil([&] { return page.statements().size() > before; },
                                      std::chrono::seconds(10));
    ASSERT_EQ(page.statements().size(), before + 1);
    EXPECT_NE(page.statements().back().find("selectGame('2', true)"), std::string::npos);

    // The menu rebuilt as the games change, the indicator's click target
    // moving to the new menu's item: the toolkit has nothing to say.
    int criticals = 0;
    const guint handler = g_log_set_handler(
        "Gtk", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar*, GLogLevelFlags, const gchar* message, gpointer count) {
            std::fprintf(stderr, "Gtk: %s\n", message);
            ++*static_cast<int*>(count);
        },
        &criticals);
    for (const int waiting : {3, 1, 2}) {
        games.setWaiting(waiting);
        buildTrayMenu();
        SlowNotificationDaemon::pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    g_log_remove_handler("Gtk", handler);
    EXPECT_EQ(criticals, 0);
    // The indicator goes before its bus.
    removeDesktopTray();
}

