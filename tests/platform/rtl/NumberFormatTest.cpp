#include "platform/rtl/NumberFormat.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(CurrToStr({123450}), "12.345");
  EXPECT_EQ(CurrToStr({-10000}), "-1");
  EXPECT_DOUBLE_EQ(*TryStrToFloat(" 2,5 ", comma), 2.5);
  EXPECT_DOUBLE_EQ(*TryStrToFloat("-1.5e3"), -1500);
}

TEST(NumberFormat, MalformedNumbersAreRefused) {
  for (const char* bad : {"", "-", "1.2.3", "0x10", "inf", "nan", "1e", "1e+", "1 2", "1,5", "1e999"})
    EXPECT_FALSE(TryStrToFloat(bad)) << bad;
  for (const char* bad : {"", "+", "12a", "1.0", "9223372036854775808", "$"}) EXPECT_FALSE(TryStrToInt(bad)) << bad;
  EXPECT_EQ(*TryStrToInt("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(*TryStrToInt("$FF"), 255);
  EXPECT_THROW(StrToInt("x"), EConvertError);
  EXPECT_THROW(Currency::FromDouble(1e300), EVariantError);
}

TEST(NumberFormat, BankersRounding) {
  EXPECT_EQ(BankersRound(2.5), 2);
  EXPECT_EQ(BankersRound(3.5), 4);
  EXPECT_EQ(BankersRound(-2.5), -2);
}

}  // namespace
