/*
 * Checks the texts made from Unix times: age phrases, by-age dates, the local weekday, time and
 * date, and locale time formats without seconds. The fixture pins the zone and locale so the
 * expected strings hold on any machine.
 */
#include "shell/page/TimeTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The texts in a fixed zone and the C locale.
class TimeTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "Europe/Berlin", 1);
        setenv("LC_ALL", "C", 1);
        // Without tzset the library can keep the zone it read before TZ was changed.
        tzset();
    }
};

// 2026-12-10 23:30 UTC, a Thursday; 00:30 on Friday 11 December in Berlin.
constexpr int64_t cLateThursdayUtc = 1796945400;

} // namespace

TEST_F(TimeTextsTest, AgeTexts) {
    const int64_t now = cLateThursdayUtc;
    // Each bucket switches up at 1.6 of its unit: 96 s gives "2 minutes", 5760 s (96 minutes)
    // gives "2 hours", and 138240 s gives "2 days". A negative age, a future time, still reads
    // "Moments ago".
    const std::pair<double, const char*> cases[] = {
        {59, "Moments ago"},      {60, "About a minute ago"}, {95, "About a minute ago"},
        {96, "2 minutes ago"},    {3599, "60 minutes ago"},   {5759, "About an hour ago"},
        {5760, "2 hours ago"},    {138239, "A day ago"},      {138240, "2 days ago"},
        {2419199, "28 days ago"}, {-30, "Moments ago"},
    };
    for (const auto& [age, text] : cases)
        EXPECT_EQ(formatTimeAgo(now - int64_t(age), now), text) << age;
    // At exactly 28 days (2419200 s) the phrase gives way to the local date.
    EXPECT_EQ(formatTimeAgo(now - 2419200, now), formatLocalDate(now - 2419200));
}

TEST_F(TimeTextsTest, DateByAge) {
    const int64_t now = cLateThursdayUtc;
    EXPECT_EQ(formatDateByAge(now + 60, now), "12/11/26") << "a future time gives the date";
    EXPECT_EQ(formatDateByAge(now, now), "12/11/26");
    // An hour back is 23:30 on Thursday in Berlin, a different local day, yet still shown as a
    // time.
    EXPECT_EQ(formatDateByAge(now - 3600, now), "23:30");
    EXPECT_EQ(formatDateByAge(now - 2 * 86400, now), "Wednesday");
    EXPECT_EQ(formatDateByAge(now - 7 * 86400, now), "12/04/26");
}

TEST_F(TimeTextsTest, TheWeekdayIsTheLocalDays) {
    // In UTC this instant is Thursday; the zone makes it Friday.
    EXPECT_EQ(formatLocalDayName(cLateThursdayUtc), "Friday");
    EXPECT_EQ(formatLocalTime(cLateThursdayUtc), "00:30");
    EXPECT_EQ(formatLocalDate(cLateThursdayUtc), "12/11/26");
}

// The locale's time form loses its seconds, whatever the locale writes
// around them.
TEST(TimeFormatTest, TheLocalesTimeFormLosesItsSeconds) {
    const struct {
        const char* timeFormat;
        const char* amPm;
        const char* expected;
    } cases[] = {
        {"%H:%M:%S", "%I:%M:%S %p", "%H:%M"},         // C
        {"%r", "%I:%M:%S %p", "%I:%M %p"},            // en_US
        {"%T", "", "%H:%M"},                          // de_DE
        {"%H.%M.%S", "", "%H.%M"},                    // fi_FI
        {"%l:%M:%S %p %Z", "", "%l:%M %p %Z"},        // a zone after the time
        {"%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92", "", "%H\xE6\x99\x82%M\xE5\x88\x86"}, // ja_JP
        {"%p %I\xEC\x8B\x9C %M\xEB\xB6\x84 %S\xEC\xB4\x88", "", "%p %I\xEC\x8B\x9C %M\xEB\xB6\x84"}, // ko_KR
        {"%H:%M", "", "%H:%M"},                       // none to drop
        {"100%%", "", "100%%"},
    };
    // The "%%" case checks that an escaped percent is not taken for a field to drop.
    for (const auto& c : cases)
        EXPECT_EQ(timeFormatWithoutSeconds(c.timeFormat, c.amPm), c.expected) << c.timeFormat;
}
