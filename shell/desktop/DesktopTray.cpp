#include "shell/desktop/DesktopTray.h"

#include "shell/desktop/Tray.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#ifdef TARNWICK_HAS_APPINDICATOR
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#endif

namespace {

constexpr const char* cTrayHostName = "org.kde.StatusNotifierWatcher";
constexpr int cCivIconSize = 24;
constexpr int cCivIconGap = 4;

// Copies an image file, scaled to 24 x 24, into picture at x.
void drawCivIcon(TrayPicture& picture, const std::filesystem::path& file, int x) {
    GdkPixbuf* icon =
        gdk_pixbuf_new_from_file_at_scale(file.c_str(), cCivIconSize, cCivIconSize, FALSE, nullptr);
    if (icon == nullptr)
        return;
    GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(icon) ? g_object_ref(icon)
                                                      : gdk_pixbuf_add_alpha(icon, FALSE, 0, 0, 0);
    const int width = std::min(cCivIconSize, gdk_pixbuf_get_width(rgba));
    const int height = std::min(cCivIconSize, gdk_pixbuf_get_height(rgba));
    const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    for (int row = 0; row < height; ++row)
        std::memcpy(&picture.rgba[(size_t(row) * size_t(picture.width) + size_t(x)) * 4],
                    pixels + size_t(row) * size_t(stride), size_t(width) * 4);
    g_object_unref(rgba);
    g_object_unref(icon);
}

// The session bus, or null; never one started for the asking.
GDBusConnection* sessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0')
        return nullptr;
    return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
}

#ifdef TARNWICK_HAS_APPINDICATOR

// How long a balloon's caller waits for the notification daemon, and how
// long its reply (the balloon's id, which its click names) is waited for.
constexpr guint cBalloonWaitMs = 2000;
constexpr int cBalloonReplyMs = 120000;

// The icon and menu as an application indicator; balloons as desktop
// notifications whose click opens the newest waiting game.
class AppIndicatorTrayBackend : public TrayBackend {
public:
    AppIndicatorTrayBackend(GDBusConnection* bus, const std::filesystem::path& iconFolder)
        : mBus(bus), mIconFolder(iconFolder) {
        mIndicator = app_indicator_new_with_path(
            "tarnwick", "TrayIcon", APP_INDICATOR_CATEGORY_COMMUNICATIONS, iconFolder.c_str());
        app_indicator_set_status(mIndicator, APP_INDICATOR_STATUS_ACTIVE);
        mActionSubscription = g_dbus_connection_signal_subscribe(
            mBus, "org.freedesktop.Notifications", "org.freedesktop.Notifications", "ActionInvoked",
            "/org/freedesktop/Notifications", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, balloonAction,
            this, nullptr);
        // The host shows the menu by itself: it is kept current every few
        // seconds (buildTrayMenu hands it over when it changed).
        mMenuTimer = g_timeout_add_seconds(
            5,
            [](gpointer) -> gboolean {
                buildTrayMenu();
                return G_SOURCE_CONTINUE;
            },
            nullptr);
    }
    ~AppIndicatorTrayBackend() override {
        g_source_remove(mMenuTimer);
        g_dbus_connection_signal_unsubscribe(mBus, mActionSubscription);
        g_object_unref(mIndicator);
        g_object_unref(mBus);
    }

    void setIcon(bool waiting) override {
        app_indicator_set_icon_full(mIndicator, waiting ? "TrayIcon_Waiting" : "TrayIcon",
                                    "Tarnwick");
    }
    void setTip(const std::string& tip) override {
        app_indicator_set_title(mIndicator, tip.c_str());
    }
    void showBalloon(const std::string& title, const std::string& text,
                     BalloonAnswer answer) override {
        const char* actions[] = {"default", "Open", nullptr};
        // The desktop's answer comes through the main context later; the
        // frame goes on meanwhile.
        // The caller hears within the wait; the balloon's id is kept whenever
        // the daemon's reply comes, so that a click on a late balloon still
        // opens the game.
        auto* pending = new Pending{mLastBalloon, std::move(answer)};
        pending->timer = g_timeout_add(cBalloonWaitMs, balloonLate, pending);
        g_dbus_connection_call(
            mBus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
            "org.freedesktop.Notifications", "Notify",
            g_variant_new("(susss^asa{sv}i)", "Tarnwick", 0u, "", title.c_str(), text.c_str(),
                          actions, nullptr, -1),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, cBalloonReplyMs, nullptr, balloonAnswered,
            pending);
    }
    void showMenu(const std::vector<TrayMenuItem>& items) override {
        if (items == mItems)
            return;
        mItems = items;
        GtkWidget* menu = gtk_menu_new();
        GtkWidget* openEntry = nullptr;
        for (const TrayMenuItem& item : items) {
            GtkWidget* entry = item.id == cTrayDivider
                                   ? gtk_separator_menu_item_new()
                                   : menuEntry(item);
            if (item.id != cTrayDivider)
                g_signal_connect(entry, "activate", G_CALLBACK(menuActivated),
                                 GINT_TO_POINTER(item.id));
            if (item.id == cTrayOpen)
                openEntry = entry;
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
        }
        gtk_widget_show_all(menu);
        // The click target is an item of the menu shown: let go of the old
        // one before its menu goes, take the new one once its menu is set.
        app_indicator_set_secondary_activate_target(mIndicator, nullptr);
        app_indicator_set_menu(mIndicator, GTK_MENU(menu));
        app_indicator_set_secondary_activate_target(mIndicator, openEntry);
    }
    void remove() override {
        app_indicator_set_status(mIndicator, APP_INDICATOR_STATUS_PASSIVE);
        mShown = false;
    }
    bool showsIcon() const override { return mShown; }

private:
    // An item with its text and, for a game, both civ icons as one picture
    // (the menu's protocol carries one icon an item).
    GtkWidget* menuEntry(const TrayMenuItem& item) {
        TrayPicture picture = trayGameItemPicture(mIconFolder.parent_path(), item);
        if (picture.rgba.empty())
            return gtk_menu_item_new_with_label(item.text.c_str());
        auto* pixels = new std::vector<uint8_t>(std::move(picture.rgba));
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
            pixels->data(), GDK_COLORSPACE_RGB, TRUE, 8, picture.width, picture.height,
            picture.width * 4,
            [](guchar*, gpointer data) { delete static_cast<std::vector<uint8_t>*>(data); },
            pixels);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GtkWidget* entry = gtk_image_menu_item_new_with_label(item.text.c_str());
        gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(entry),
                                      gtk_image_new_from_pixbuf(pixbuf));
        gtk_image_menu_item_set_always_show_image(GTK_IMAGE_MENU_ITEM(entry), TRUE);
        G_GNUC_END_IGNORE_DEPRECATIONS
        g_object_unref(pixbuf);
        return entry;
    }
    struct Pending {
        std::shared_ptr<guint32> lastBalloon; // shared: the reply may outlive the back end
        BalloonAnswer answer;                 // emptied once the caller heard
        guint timer = 0;
    };
    // The daemon has not answered within the wait: it may still show the
    // balloon.
    static gboolean balloonLate(gpointer data) {
        auto* pending = static_cast<Pending*>(data);
        pending->timer = 0;
        if (BalloonAnswer answer = std::exchange(pending->answer, {}))
            answer(BalloonOutcome::Late);
        return G_SOURCE_REMOVE;
    }
    static void balloonAnswered(GObject* bus, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        if (pending->timer != 0)
            g_source_remove(pending->timer);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
        BalloonOutcome outcome = BalloonOutcome::Shown;
        if (reply != nullptr) {
            g_variant_get(reply, "(u)", pending->lastBalloon.get());
            g_variant_unref(reply);
        } else {
            // A refusal (no daemon, an error reply) shows nothing.
            outcome = BalloonOutcome::Refused;
            g_error_free(error);
        }
        if (BalloonAnswer answer = std::exchange(pending->answer, {}))
            answer(outcome);
    }
    static void menuActivated(GtkMenuItem*, gpointer id) { trayMenuCommand(GPOINTER_TO_INT(id)); }
    static void balloonAction(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar*, GVariant* parameters, gpointer self) {
        guint32 id = 0;
        const gchar* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        if (id == *static_cast<AppIndicatorTrayBackend*>(self)->mLastBalloon)
            handleTrayEvent(TrayEvent::BalloonClicked);
    }

    GDBusConnection* mBus;
    std::filesystem::path mIconFolder;
    AppIndicator* mIndicator = nullptr;
    guint mActionSubscription = 0;
    guint mMenuTimer = 0;
    std::shared_ptr<guint32> mLastBalloon = std::make_shared<guint32>(0);
    std::vector<TrayMenuItem> mItems;
    bool mShown = true;
};

std::unique_ptr<AppIndicatorTrayBackend> gDesktopTray;

#endif

} // namespace

TrayPicture trayGameItemPicture(const std::filesystem::path& dataFolder, const TrayMenuItem& item) {
    TrayPicture picture;
    if (item.localCivIcon.empty() || item.opponentCivIcon.empty())
        return picture;
    picture.width = 2 * cCivIconSize + cCivIconGap;
    picture.height = cCivIconSize;
    picture.rgba.assign(size_t(picture.width) * size_t(picture.height) * 4, 0);
    drawCivIcon(picture, dataFolder / item.localCivIcon, 0);
    drawCivIcon(picture, dataFolder / item.opponentCivIcon, cCivIconSize + cCivIconGap);
    return picture;
}

bool trayHostPresent() {
    GDBusConnection* bus = sessionBus();
    if (bus == nullptr)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", cTrayHostName), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return owned != FALSE;
}

bool installDesktopTray([[maybe_unused]] const std::filesystem::path& iconFolder) {
#ifdef TARNWICK_HAS_APPINDICATOR
    if (!trayHostPresent())
        return false;
    GDBusConnection* bus = sessionBus();
    if (bus == nullptr)
        return false;
    removeDesktopTray();
    gDesktopTray = std::make_unique<AppIndicatorTrayBackend>(bus, iconFolder);
    setTrayBackend(gDesktopTray.get());
    buildTrayMenu();
    return true;
#else
    return false;
#endif
}

void removeDesktopTray() {
#ifdef TARNWICK_HAS_APPINDICATOR
    if (gDesktopTray == nullptr)
        return;
    if (&trayBackend() == gDesktopTray.get())
        setTrayBackend(nullptr);
    gDesktopTray.reset();
#endif
}
