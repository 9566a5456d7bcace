/*
 * Checks conversion between numbers and text, plus rounding. Output is compared with fixed
 * examples and, for doubles, with printf over many generated values. Input parsing is strict:
 * apart from surrounding blanks, one unexpected character or a value out of range refuses the
 * whole text.
 */
#include "platform/rtl/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/rtl/Exceptions.h"

namespace {

TEST(NumberFormat, FloatTextsUseTheDecimalSeparator) {
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  EXPECT_EQ(FloatToStr(2.5, comma), "2,5");
  EXPECT_EQ(FloatToStr(1e20), "1E20");
  EXPECT_EQ(FloatToStr(-2.5e-5), "-2.5E-5");
  EXPECT_EQ(FloatToStr(3), "3");
  // Currency counts ten-thousandths, so 123450 is 12.3450, written without the trailing zero.
  EXPECT_EQ(CurrToStr({123450}), "12.345");
  EXPECT_EQ(CurrToStr({-10000}), "-1");
  EXPECT_DOUBLE_EQ(*TryStrToFloat(" 2,5 ", comma), 2.5);
  EXPECT_DOUBLE_EQ(*TryStrToFloat("-1.5e3"), -1500);
}

// The text of a double is printf's %.15G with the exponent written without its sign and zeros:
// checked against printf itself over values of every magnitude, subnormals and round numbers.
TEST(NumberFormat, FloatTextsAreFifteenSignificantDigits) {
  // The fixed seed makes a failing value come up again on the next run.
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 200000; ++i) {
    double value;
    if (i % 4 == 0) {
      // Every fourth value is an integer shifted to a varying size and divided by 1000, giving
      // ordinary decimals; the rest are raw bit patterns, which reach extreme exponents.
      value = static_cast<double>(static_cast<int64_t>(random() >> (i % 60))) / 1000.0;
    } else {
      uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value)) continue;
    }
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.15G", value);
    std::string expected(printed);
    // Rebuilding the exponent through atoi turns 1E+20 into 1E20 and 2.5E-05 into 2.5E-5.
    if (size_t e = expected.find('E'); e != std::string::npos)
      expected = expected.substr(0, e) + "E" + std::to_string(std::atoi(printed + e + 1));
    ASSERT_EQ(FloatToStr(value), expected) << printed;
  }
}

TEST(NumberFormat, MalformedNumbersAreRefused) {
  for (const char* bad : {"", "-", "1.2.3", "0x10", "inf", "nan", "1e", "1e+", "1 2", "1,5", "1e999"})
    EXPECT_FALSE(TryStrToFloat(bad)) << bad;
  // 9223372036854775808 is one above the largest int64_t, and $ is the hexadecimal prefix without
  // digits.
  for (const char* bad : {"", "+", "12a", "1.0", "9223372036854775808", "$"}) EXPECT_FALSE(TryStrToInt(bad)) << bad;
  EXPECT_EQ(*TryStrToInt("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(*TryStrToInt("$FF"), 255);
  EXPECT_THROW(StrToInt("x"), EConvertError);
  EXPECT_THROW(Currency::FromDouble(1e300), EVariantError);
}

TEST(NumberFormat, BankersRounding) {
  // Ties go to the even neighbour: 2.5 to 2, 3.5 to 4.
  EXPECT_EQ(BankersRound(2.5), 2);
  EXPECT_EQ(BankersRound(3.5), 4);
  EXPECT_EQ(BankersRound(-2.5), -2);
}

}  // namespace
