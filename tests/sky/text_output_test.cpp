// The text every output shares (times of day, CSV fields, printf into a
// string), the two medians, and the rule of every delimited table read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sky/core/statistics.hpp"
#include "sky/text/format.hpp"
#include "sky/text/table.hpp"
#include "sky/text/time_text.hpp"

namespace sky = quorvel::sky;

namespace {

// Pins exact results of small helpers that write and read text, and of the two medians. Seconds
// become clock times and ISO dates, and CsvField quotes what SplitFields later unquotes. For
// reading, SeparatorOf takes the separator from the header, and SplitFields and NumberText are
// both given a separator, since it decides what a comma means.
TEST(TimeText, ClocksRoundToTheirLastDigit) {
  struct Case {
    double seconds;
    const char* minutes;     // ClockMinutesText: the time of day
    const char* whole;       // ClockText
    const char* hundredths;  // ClockHundredthsText
  };
  // Rounding comes before the split into hours, minutes and seconds, so 3599.996 carries to
  // 01:00:00.00 and never shows 60 seconds. Half a minute rounds up: 5430 s is 01:31. The time of
  // day wraps at 24 h, while the other two count on, so 88200 s is 00:30 but 24:30:00.
  const Case cases[] = {
      {0, "00:00", "00:00:00", "00:00:00.00"},
      {5429, "01:30", "01:30:29", "01:30:29.00"},
      {5430, "01:31", "01:30:30", "01:30:30.00"},
      {3599.996, "01:00", "01:00:00", "01:00:00.00"},
      {3599.994, "01:00", "01:00:00", "00:59:59.99"},
      {84300, "23:25", "23:25:00", "23:25:00.00"},
      {86370, "00:00", "23:59:30", "23:59:30.00"},
      {88200, "00:30", "24:30:00", "24:30:00.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sky::ClockMinutesText(c.seconds), c.minutes) << c.seconds;
    EXPECT_EQ(sky::ClockText(c.seconds), c.whole) << c.seconds;
    EXPECT_EQ(sky::ClockHundredthsText(c.seconds), c.hundredths) << c.seconds;
  }
  // Negative seconds wrap to the day before: 86400 - 120 = 86280 s, which is 23:58.
  EXPECT_EQ(sky::ClockMinutesText(-120), "23:58");
}

TEST(TimeText, IsoTenthsMarksUtcAlone) {
  EXPECT_EQ(sky::IsoTenths({2004, 6, 8}, 5 * 3600 + 20 * 60 + 43.24), "2004-06-08T05:20:43.2Z");
  // Rounding to tenths gives 86400.0 s, so the carry must reach the date as well.
  EXPECT_EQ(sky::IsoTenths({2004, 6, 8}, 86399.96), "2004-06-09T00:00:00.0Z");
  EXPECT_EQ(sky::IsoTenths({1769, 6, 3}, 3600, 60).back(), '0');  // UT1: no Z
  EXPECT_EQ(sky::IsoTenths({1500, 1, 1}, 0), "");                 // outside the years
}

TEST(CsvField, QuotesWhatWouldBreakTheRow) {
  // Inner quotes are doubled and the whole field wrapped; a leading # is also enough to need
  // quotes, while an empty field stays bare.
  const std::pair<const char*, const char*> cases[] = {
      {"Sydney", "Sydney"},
      {"", ""},
      {"Halley, Edmond", "\"Halley, Edmond\""},
      {"the \"Endeavour\"", "\"the \"\"Endeavour\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"#3", "\"#3\""},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(sky::CsvField(text), field) << text;
}

TEST(Format, StopsAtItsBuffer) {
  EXPECT_EQ(sky::Format("%.3f|%s", 1.5, "x"), "1.500|x");
  // Longer text is cut without an error: 255 characters and the closing null fill 256 bytes.
  EXPECT_EQ(sky::Format("%s", std::string(400, 'a').c_str()).size(), 255u);
}

TEST(Medians, MedianAveragesTheMiddlePairAndHighMedianTakesTheUpper) {
  struct Case {
    std::vector<double> values;
    double median;
    double high;
  };
  // Input need not be sorted, and an empty list gives 0. In order the last row is 1, 3, 7, 100:
  // the median is (3 + 7) / 2 = 5, the high median 7.
  const Case cases[] = {
      {{}, 0, 0}, {{3}, 3, 3}, {{4, 1}, 2.5, 4}, {{5, 1, 3}, 3, 3}, {{7, 1, 3, 100}, 5, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sky::Median(c.values), c.median) << c.values.size();
    EXPECT_EQ(sky::HighMedian(c.values), c.high) << c.values.size();
  }
}

TEST(DelimitedTable, TheHeaderSaysTheSeparator) {
  // A header with no separator at all falls back to the comma.
  const std::pair<const char*, char> cases[] = {
      {"date\ttime,x", '\t'},
      {"date,time;x", ','},
      {"date;time;x", ';'},
      {"date", ','},
  };
  for (const auto& [header, separator] : cases) {
    EXPECT_EQ(sky::SeparatorOf(header), separator) << header;
  }
}

TEST(DelimitedTable, FieldsAreTrimmedAndUnquoted) {
  struct Case {
    const char* line;
    char separator;
    std::vector<std::string> fields;  // none: refused
    const char* problem;
  };
  // A separator inside quotes is data, a doubled quote stands for one, and a trailing carriage
  // return is dropped. Empty fields are kept, so a lone comma gives two of them.
  const Case cases[] = {
      {" a , b ,c", ',', {"a", "b", "c"}, ""},
      {"\"0,5\",x", ',', {"0,5", "x"}, ""},
      {"\"say \"\"hi\"\"\" ;2", ';', {"say \"hi\"", "2"}, ""},
      {"a\t\tb\r", '\t', {"a", "", "b"}, ""},
      {",", ',', {"", ""}, ""},
      {"\"open,x", ',', {}, "a quoted field is not closed on its line"},
      {"\"a\"b,x", ',', {}, "text after a closing quote"},
  };
  for (const Case& c : cases) {
    std::string problem;
    const std::optional<std::vector<std::string>> fields =
        sky::SplitFields(c.line, c.separator, problem);
    if (c.fields.empty()) {
      EXPECT_FALSE(fields) << c.line;
      EXPECT_EQ(problem, c.problem) << c.line;
    } else {
      ASSERT_TRUE(fields) << c.line << ": " << problem;
      EXPECT_EQ(*fields, c.fields) << c.line;
    }
  }
}

TEST(DelimitedTable, CommasAreDecimalSignsBetweenSemicolonsAlone) {
  EXPECT_EQ(sky::NumberText("0,5", ';'), "0.5");
  EXPECT_EQ(sky::NumberText("0,5", ','), "0,5");
  EXPECT_EQ(sky::NumberText("0,5", '\t'), "0,5");
  // Case is ignored, but the whole name must match.
  EXPECT_TRUE(sky::SameName("Sigma", "sigma"));
  EXPECT_FALSE(sky::SameName("sigmas", "sigma"));
}

}  // namespace
