/*
 * Turns second counts into the games list's time texts. formatTimeAgo and formatDateByAge choose a
 * wording from the seconds between the time and now, falling back to the local formatters. These
 * convert to local time and print through std::put_time in the user's locale. The time of day uses
 * the locale's own time form, with its seconds removed by timeFormatWithoutSeconds.
 */
#include "shell/page/TimeTexts.h"

#include "content/LocalizedStrings.h"

#include <langinfo.h>
#include <locale.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

// The user's locale; the classic one when the environment names none that
// exists.
std::locale userLocale() {
    try {
        return std::locale("");
    } catch (const std::exception&) {
        return std::locale::classic();
    }
}

std::string formatLocal(int64_t time, const char* format) {
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm local{};
    // A time that localtime_r cannot convert gives an empty text.
    if (localtime_r(&seconds, &local) == nullptr)
        return {};
    std::ostringstream out;
    out.imbue(userLocale());
    out << std::put_time(&local, format);
    return out.str();
}

// The user's locale's time form without seconds (the C locale's when the
// environment names none that exists).
std::string userTimeFormat() {
    // This falls back to the C locale, and then to "%H:%M" when neither locale can be created. The
    // locale that was created is freed after its forms are copied.
    locale_t user = newlocale(LC_TIME_MASK, "", locale_t(0));
    locale_t used = user != locale_t(0) ? user : newlocale(LC_TIME_MASK, "C", locale_t(0));
    if (used == locale_t(0))
        return "%H:%M";
    const std::string form =
        timeFormatWithoutSeconds(nl_langinfo_l(T_FMT, used), nl_langinfo_l(T_FMT_AMPM, used));
    freelocale(used);
    return form;
}

std::string countText(const char* key, double quotient) {
    std::string out;
    // The quotient is rounded to the nearest whole number, with halves going away from zero: 150 s
    // gives 2.5, so "3 minutes ago".
    formatLocalized(out, key, static_cast<int>(std::lround(quotient)));
    return out;
}

} // namespace

int64_t unixTimeNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string formatTimeAgo(int64_t time, int64_t now) {
    // A negative difference, meaning a time in the future, falls under the first case.
    const double e = double(now) - double(time);
    if (e < 60)
        return localizedString("Moments ago");
    // 96 s is 1.6 minutes, so 100 s already reads "2 minutes ago".
    if (e < 96)
        return localizedString("About a minute ago");
    if (e < 3600)
        return countText("%d minutes ago", e / 60);
    if (e < 5760)
        return localizedString("About an hour ago");
    if (e < 86400)
        return countText("%d hours ago", e / 3600);
    if (e < 138240)
        return localizedString("A day ago");
    if (e < 2419200)
        return countText("%d days ago", e / 86400);
    return formatLocalDate(time);
}

std::string formatDateByAge(int64_t time, int64_t now) {
    const double e = double(now) - double(time);
    // A difference of zero or less shows the full date rather than a time of day.
    if (e <= 0)
        return formatLocalDate(time);
    if (e < 86400)
        return formatLocalTime(time);
    if (e < 518400)
        return formatLocalDayName(time);
    return formatLocalDate(time);
}

std::string formatLocalDate(int64_t time) {
    return formatLocal(time, "%x");
}

std::string formatLocalTime(int64_t time) {
    return formatLocal(time, userTimeFormat().c_str());
}

std::string timeFormatWithoutSeconds(std::string_view timeFormat, std::string_view amPmFormat) {
    // The forms that stand for others, spelled out first.
    std::string form;
    // First pass: %T and %X become %H:%M:%S, and %r becomes the am/pm form, so the second pass
    // sees the seconds spelled out; a lone trailing % is copied as is.
    for (size_t i = 0; i < timeFormat.size(); ++i) {
        if (timeFormat[i] != '%' || i + 1 == timeFormat.size()) {
            form += timeFormat[i];
            continue;
        }
        const char directive = timeFormat[++i];
        if (directive == 'T' || directive == 'X')
            form += "%H:%M:%S";
        else if (directive == 'r')
            form += amPmFormat.empty() ? "%I:%M:%S %p" : std::string(amPmFormat);
        else
            form += std::string("%") + directive;
    }
    std::string out;
    for (size_t i = 0; i < form.size(); ++i) {
        // The second pass copies every directive except %S together with its letter. Example:
        // "%H:%M:%S" loses ":%S" and becomes "%H:%M"; "%I:%M:%S %p" gives "%I:%M %p"; "%H時%M分%S秒"
        // has no separator before %S, so the characters up to the next % or space go with it,
        // giving "%H時%M分".
        if (form[i] == '%' && i + 1 < form.size() && form[i + 1] != 'S') {
            out += form.substr(i, 2);
            ++i;
            continue;
        }
        if (form[i] != '%' || i + 1 == form.size()) {
            out += form[i];
            continue;
        }
        // The seconds go with the separator before them (":" or "."), or,
        // with none, with the unit written after them (as "秒").
        ++i;
        // A ',' before the seconds is dropped the same way as ':' or '.'.
        if (!out.empty() && (out.back() == ':' || out.back() == '.' || out.back() == ','))
            out.pop_back();
        else
            while (i + 1 < form.size() && form[i + 1] != '%' && form[i + 1] != ' ')
                ++i;
    }
    // Trailing spaces left by a directive removed at the end are trimmed.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string formatLocalDayName(int64_t time) {
    return formatLocal(time, "%A");
}
