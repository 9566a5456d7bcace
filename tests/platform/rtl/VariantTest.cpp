/*
 * Tests a value type that holds one of several kinds of data and converts between them on request.
 * Conversions to and from text follow the global format settings, so the fixture restores these
 * around each test. Empty and Null are different states: Empty converts to a blank text, zero or
 * false, while Null refuses those conversions. Arrays are checked for bounds, element types and
 * independent copies.
 */
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace {

class VariantTest : public ::testing::Test {
protected:
  // Tests change separators in settings shared by the process, so a reset before and after keeps
  // results independent of test order.
  void SetUp() override { ResetFormatSettings(); }
  void TearDown() override { ResetFormatSettings(); }
};

TEST_F(VariantTest, ConversionsToText) {
  EXPECT_EQ(Variant().AsString(), "");
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_EQ(Variant(false).AsString(), "False");
  EXPECT_EQ(Variant(int16_t{-7}).AsString(), "-7");
  EXPECT_EQ(Variant(2.5).AsString(), "2.5");
  EXPECT_EQ(Variant(Currency{25000}).AsString(), "2.5");
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(Variant(2.5).AsString(), "2,5");
  FormatSettings().ShortDateFormat = "dd.mm.yyyy";
  FormatSettings().DateSeparator = '.';
  EXPECT_EQ(Variant::FromDate(EncodeDate(2000, 1, 2)).AsString(), "02.01.2000");
}

TEST_F(VariantTest, ConversionsToNumbersBooleansAndDates) {
  EXPECT_EQ(Variant("42").AsInteger(), 42);
  // Text is trimmed and read as a number before rounding; 2.5 is a tie and goes to the even 2, as
  // 3.5 goes to 4.
  EXPECT_EQ(Variant(" 2.5 ").AsInteger(), 2);  // banker's rounding
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  // True converts to -1, not 1, and the text True follows the same rule.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant("True").AsInteger(), -1);
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_DOUBLE_EQ(Variant("1.25").AsDouble(), 1.25);
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_FALSE(Variant("False").AsBoolean());
  EXPECT_TRUE(Variant(-1).AsBoolean());
  EXPECT_TRUE(Variant("2").AsBoolean());
  EXPECT_FALSE(Variant().AsBoolean());
  EXPECT_DOUBLE_EQ(Variant("12/31/1999").AsDate(), EncodeDate(1999, 12, 31));
  // A number is taken as a day count from the epoch; 36526 is 1 January 2000.
  EXPECT_DOUBLE_EQ(Variant(36526).AsDate(), 36526);
  // The scaled value is in ten-thousandths: 1.23456 becomes 12345.6 and rounds to 12346.
  EXPECT_EQ(Variant("1.23456").AsCurrency().scaled, 12346);
  EXPECT_EQ(Variant(int64_t{5}).AsCurrency().scaled, 50000);
}

TEST_F(VariantTest, ImpossibleConversionsRaise) {
  EXPECT_THROW(Variant::Null().AsString(), EVariantError);
  EXPECT_THROW(Variant::Null().AsInteger(), EVariantError);
  EXPECT_THROW(Variant::Null().AsBoolean(), EVariantError);
  EXPECT_THROW(Variant::FromBytes("ab").AsString(), EVariantError);
  // Text that cannot be read raises EConvertError. A kind with no such conversion, or a number out
  // of range such as 3e9 for a 32-bit integer, raises EVariantError.
  EXPECT_THROW(Variant("abc").AsInteger(), EConvertError);
  EXPECT_THROW(Variant("maybe").AsBoolean(), EConvertError);
  EXPECT_THROW(Variant("31/31/2000").AsDate(), EConvertError);
  EXPECT_THROW(Variant(3e9).AsInteger(), EVariantError);
  EXPECT_THROW(Variant(1e300).AsInt64(), EVariantError);
  EXPECT_THROW(Variant(1e12).AsDate(), EVariantError);
  EXPECT_THROW(Variant(7).AsDispatch(), EVariantError);
  try {
    Variant::Null().AsString();
  } catch (const EVariantError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (String)");
  }
}

TEST_F(VariantTest, ArraysHaveBoundsAndValueSemantics) {
  Variant bytes = Variant::FromBytes(std::string("\x01\x02\xff", 3));
  EXPECT_EQ(bytes.ArrayLowBound(), 0);
  EXPECT_EQ(bytes.ArrayHighBound(), 2);
  // Elements are unsigned bytes, so \xff reads as 255 and not -1.
  EXPECT_EQ(bytes.ArrayItem(2).AsInteger(), 255);
  EXPECT_EQ(bytes.ArrayItem(2).Type(), VarType::Byte);

  Variant copy = bytes;
  copy.SetArrayItem(0, Variant(9));
  EXPECT_EQ(bytes.ArrayItem(0).AsInteger(), 1);  // the copy changed alone
  EXPECT_EQ(copy.AsBytes(), std::string("\x09\x02\xff", 3));
  // 256 does not fit a Byte element and is refused instead of being cut to 0.
  EXPECT_THROW(copy.SetArrayItem(0, Variant(256)), EVariantError);
  EXPECT_THROW(bytes.ArrayItem(3), EVariantError);
  EXPECT_THROW(bytes.ArrayItem(-1), EVariantError);

  // Both bounds are inclusive, so this has elements 1, 2 and 3. They start out Empty, and index 2
  // stays so because it is not assigned.
  Variant keys = Variant::CreateArray(1, 3, VarType::Empty);
  keys.SetArrayItem(1, Variant("a"));
  keys.SetArrayItem(3, Variant::Null());
  EXPECT_EQ(keys.ArrayLowBound(), 1);
  EXPECT_EQ(keys.ArrayHighBound(), 3);
  EXPECT_TRUE(keys.ArrayItem(2).IsEmpty());
  EXPECT_TRUE(keys.ArrayItem(3).IsNull());
  // Only a byte array can be read as bytes.
  EXPECT_THROW(keys.AsBytes(), EVariantError);
  EXPECT_THROW(Variant(1).ArrayItem(0), EVariantError);
}

TEST_F(VariantTest, EqualityComparesTypeAndValue) {
  EXPECT_EQ(Variant(1), Variant(1));
  // Equality does not convert: the same number in a 32-bit and a 16-bit variant differs, as do a
  // double and a date with equal values.
  EXPECT_FALSE(Variant(1) == Variant(int16_t{1}));
  EXPECT_FALSE(Variant(1.0) == Variant::FromDate(1.0));
  EXPECT_EQ(Variant::FromBytes("xy"), Variant::FromBytes("xy"));
  EXPECT_EQ(Variant::Null(), Variant::Null());
  EXPECT_FALSE(Variant() == Variant::Null());
}

}  // namespace
