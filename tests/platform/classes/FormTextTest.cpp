/*
 * Tests the text layer by itself: ParseFormText turns a description into a tree of objects,
 * properties and values, and PrintFormText turns such a tree back into text. No component classes
 * take part, so the class and property names are made up. Values are checked through the accessor
 * for their kind, round trips by printing, parsing and printing again. Bad texts sit in a table
 * with their complete messages, whose line numbers count from 1.
 */
#include "platform/classes/FormParser.h"

#include <gtest/gtest.h>

#include "platform/classes/Errors.h"
#include "platform/classes/FormPrinter.h"

namespace {

// Wraps one value in the smallest description that can hold it. Text that spills over into a
// second property trips the size check, and at() throws if there is no property.
FormValue valueOf(const std::string& text) {
  FormObject object = ParseFormText("object A: TA\n  P = " + text + "\nend\n");
  EXPECT_EQ(object.properties.size(), 1u);
  return object.properties.at(0).value;
}

TEST(FormText, ScalarValues) {
  EXPECT_EQ(valueOf("-11").AsInteger(), -11);
  EXPECT_EQ(valueOf("$FF").AsInteger(), 255);
  EXPECT_EQ(valueOf("-$10").AsInteger(), -16);
  // Sixteen hexadecimal digits fill all 64 bits and are taken as a bit pattern, so all ones give
  // -1. A decimal number above INT64_MAX is refused instead.
  EXPECT_EQ(valueOf("$FFFFFFFFFFFFFFFF").AsInteger(), -1);
  EXPECT_EQ(valueOf("9223372036854775807").AsInteger(), INT64_MAX);
  EXPECT_DOUBLE_EQ(valueOf("1.5").AsFloat(), 1.5);
  EXPECT_DOUBLE_EQ(valueOf("-2.5E-3").AsFloat(), -0.0025);
  // The exponent alone makes this a float; no decimal point is needed.
  EXPECT_DOUBLE_EQ(valueOf("1e3").AsFloat(), 1000.0);
  EXPECT_EQ(valueOf("True").AsBoolean(), true);
  EXPECT_EQ(valueOf("false").AsBoolean(), false);
  EXPECT_EQ(valueOf("Owner.DataSource1").AsIdent(), "Owner.DataSource1");
  EXPECT_EQ(valueOf("[]").AsSet().size(), 0u);
  EXPECT_EQ(valueOf("[fsBold,fsItalic]").AsSet(), (std::vector<std::string>{"fsBold", "fsItalic"}));
  // Spaces and line breaks between the digits are skipped and both cases are accepted, leaving 0A,
  // 1B and FF.
  EXPECT_EQ(valueOf("{ 0a1B\n  ff }").AsBinary(), std::string("\x0A\x1B\xFF"));
  EXPECT_EQ(valueOf("{}").AsBinary(), "");
  // Asking for the wrong kind is a conversion error, since the text itself parsed well.
  EXPECT_THROW(valueOf("'x'").AsInteger(), EConvertError);
}

TEST(FormText, Strings) {
  // Quoted pieces and # codes join directly, and + joins across a line break. A code may be
  // decimal or hexadecimal: #65 is A and #$42, or 66, is B. Codes are Unicode code points stored
  // as UTF-8, so #8364 becomes the three bytes E2 82 AC, while bytes inside quotes are kept as
  // they are.
  const std::pair<const char*, std::string> cases[] = {
      {"'plain'", "plain"},
      {"''", ""},
      {"'It''s'", "It's"},
      {"'a'#13#10'b'", "a\r\nb"},
      {"#65#$42'C'", "ABC"},
      {"'x' +\n    'y' + #9", "xy\t"},
      {"#196#8364#128512", "\xC3\x84\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"'raw \xC3\xA9 bytes'", "raw \xC3\xA9 bytes"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(valueOf(text).AsString(), expected) << text;
}

TEST(FormText, ListsCollectionsAndNesting) {
  // Mixes what the parser has to accept: a byte order mark, three kinds of line ends, an object
  // without a name, END in capitals and no line break at the end. CR LF counts as one line end, or
  // the line numbers checked below would run ahead.
  FormObject object = ParseFormText(
      "\xEF\xBB\xBFobject Form1: TForm1\r\n"
      "  SQL.Strings = (\r\n"
      "    'select *'\r\n"
      "    'from ' + 'T')\r\n"
      "  Columns = <\r\n"
      "    item\r\n"
      "      FieldName = 'A'\r\n"
      "    end\r\n"
      "    item\r\n"
      "    end>\r\n"
      "  object TLabel\r\n"
      "  end\r\n"
      "  inherited Panel1: TPanel\r"
      "    inline Frame1: TFrame1\n"
      "    END\n"
      "  end\n"
      "end");
  EXPECT_EQ(object.name, "Form1");
  ASSERT_EQ(object.properties.size(), 2u);
  const std::vector<FormValue>& lines = object.properties[0].value.AsList();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].AsString(), "from T");
  // A string made of several pieces carries the line where it starts.
  EXPECT_EQ(lines[1].Line(), 4);
  const std::vector<FormItem>& items = object.properties[1].value.AsCollection();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].properties[0].name, "FieldName");
  EXPECT_EQ(items[0].properties[0].line, 7);
  EXPECT_TRUE(items[1].properties.empty());
  ASSERT_EQ(object.children.size(), 2u);
  EXPECT_EQ(object.children[0].name, "");
  EXPECT_EQ(object.children[0].className, "TLabel");
  EXPECT_EQ(object.children[1].flavor, FormObject::Flavor::Inherited);
  EXPECT_EQ(object.children[1].line, 13);
  ASSERT_EQ(object.children[1].children.size(), 1u);
  EXPECT_EQ(object.children[1].children[0].flavor, FormObject::Flavor::Inline);
  EXPECT_EQ(object.children[1].children[0].line, 14);  // a lone CR ends a line too
}

TEST(FormText, PrintingAndParsingAgainGivesTheSameTree) {
  FormObject object;
  object.name = "Form1";
  object.className = "TForm1";
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // Holds what is hard to print: quotes, control characters, all 256 byte values, valid UTF-8 of
  // two to four bytes, a lead byte without its continuation (C3 28) and an encoded surrogate (ED
  // A0 80). All of it must come back byte for byte.
  std::string text = "quote ' tab \t line\r\n\x7F " + bytes + " \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 \xC3\x28 \xED\xA0\x80";
  // Whole must be printed so that 3 is read back as a float and not as an integer. INT64_MIN is
  // the other trap: its digits without the sign exceed INT64_MAX, so the parser has to take the
  // sign into account when it checks the range.
  object.properties = {
      {"S", FormValue::String(text)},
      {"Empty", FormValue::String("")},
      {"F", FormValue::Float(0.1)},
      {"Whole", FormValue::Float(3)},
      {"Big", FormValue::Float(1e300)},
      {"I", FormValue::Integer(INT64_MIN)},
      {"B", FormValue::Binary(bytes)},
      {"L", FormValue::List({FormValue::String("a"), FormValue::Integer(2), FormValue::Ident("x")})},
      {"C", FormValue::Collection({FormItem{{{"X", FormValue::Set({"a", "b"})}}}, FormItem{}})},
  };
  object.children.push_back(FormObject{FormObject::Flavor::Inline, "", "TChild", {}, {}, 0});

  std::string printed = PrintFormText(object);
  FormObject parsed = ParseFormText(printed);
  // Compares the printed texts and not the trees, since parsed objects carry line numbers and the
  // tree built here does not.
  EXPECT_EQ(PrintFormText(parsed), printed);
  EXPECT_EQ(parsed.properties[0].value.AsString(), text);
  EXPECT_EQ(parsed.properties[1].value.AsString(), "");
  EXPECT_DOUBLE_EQ(parsed.properties[2].value.AsFloat(), 0.1);
  EXPECT_EQ(parsed.properties[3].value.GetKind(), FormValue::Kind::Float);
  EXPECT_EQ(parsed.properties[5].value.AsInteger(), INT64_MIN);
  EXPECT_EQ(parsed.properties[6].value.AsBinary(), bytes);
  EXPECT_EQ(parsed.children[0].flavor, FormObject::Flavor::Inline);
  // Long strings and binary data are spread over lines of a readable length.
  size_t longest = 0;
  // Measures each line without its line break. The loop counts on the printed text ending with
  // one: each find then succeeds and start finally reaches size().
  for (size_t start = 0, end; start < printed.size(); start = end + 1) {
    end = printed.find('\n', start);
    longest = std::max(longest, end - start);
  }
  EXPECT_LT(longest, 90u);

  FormObject bad;
  bad.className = "T";
  // Infinity has no notation in the text format, so printing raises an error.
  bad.properties = {{"F", FormValue::Float(std::numeric_limits<double>::infinity())}};
  EXPECT_THROW(PrintFormText(bad), EWriteError);
}

struct SyntaxCase {
  const char* name;
  const char* text;
  // Compared in full, including the line and the path to the place, such as A.X[0] for the first
  // item of collection X in object A.
  const char* message;
};

const SyntaxCase kSyntaxCases[] = {
    {"Empty", "", "Line 1: a description starts with 'object', 'inherited' or 'inline'"},
    {"NoClass", "object A:\nend", "Line 2: A: expected a class name, found 'end'"},
    {"MissingEquals", "object A: TA\n  Caption 'x'\nend", "Line 2: A.Caption: expected '=', found a string"},
    {"MissingValue", "object A: TA\n  Caption =\nend", "Line 3: A.Caption: expected a value, found 'end'"},
    {"MissingEnd", "object A: TA\n  object B: TB\n  end\n", "Line 4: A: the text ends inside A (missing 'end')"},
    {"TextAfterEnd", "object A: TA\nend\nobject B: TB\nend", "Line 3: text after the end of A"},
    {"BadCharacter", "object A: TA\n  X = @\nend", "Line 2: A.X: unexpected '@'"},
    {"ControlCharacter", "object A: TA\n  X = 1\x01\nend", "Line 2: A.X: unexpected character #1"},
    {"NewLineInString", "object A: TA\n  X = 'ab\ncd'\nend", "Line 2: A.X: unterminated string"},
    {"ControlInString", "object A: TA\n  X = 'a\x02'\nend", "Line 2: A.X: unexpected character #2 in a string"},
    {"BadCharCode", "object A: TA\n  X = #55296\nend", "Line 2: A.X: invalid character code #55296"},
    {"HugeCharCode", "object A: TA\n  X = #99999999999\nend", "Line 2: A.X: invalid character code #99999999999"},
    {"PlusWithoutString", "object A: TA\n  X = 'a' +\nend", "Line 3: A.X: expected a string after '+', found 'end'"},
    {"IntegerOverflow", "object A: TA\n  X = 9223372036854775808\nend",
     "Line 2: A.X: the integer 9223372036854775808 is out of range"},
    {"LongHex", "object A: TA\n  X = $10000000000000000\nend", "Line 2: A.X: a hexadecimal number needs 1 to 16 digits"},
    {"FloatOverflow", "object A: TA\n  X = 1e999\nend", "Line 2: A.X: the number is out of range"},
    {"MalformedNumber", "object A: TA\n  X = 12abc\nend", "Line 2: A.X: malformed number"},
    {"UnclosedSet", "object A: TA\n  X = [a, b\nend", "Line 3: A.X: expected ']', found 'end'"},
    {"UnclosedList", "object A: TA\n  X = (\n 'a'\n", "Line 4: A.X: the text ends inside a list (missing ')')"},
    {"UnclosedBinary", "object A: TA\n  X = {00 11\n", "Line 3: A.X: binary data without its closing '}'"},
    {"BadHex", "object A: TA\n  X = {0G}\nend", "Line 2: A.X: unexpected 'G' in binary data"},
    {"ItemWithoutEnd", "object A: TA\n  X = <\n item\n  Y = 1\n >\nend",
     "Line 5: A.X[0]: expected a property name, found '>'"},
    {"NotAnItem", "object A: TA\n  X = < thing\n  end>\nend", "Line 2: A.X[0]: expected 'item' or '>', found 'thing'"},
    {"TrailingDot", "object A: TA\n  Font. = 1\nend", "Line 2: A: a qualified name needs a name after '.'"},
    {"DottedObjectName", "object A.B: TA\nend", "Line 1: expected a component name or class name, found 'A.B'"},
};

class FormSyntaxTest : public testing::TestWithParam<SyntaxCase> {};

TEST_P(FormSyntaxTest, NamesTheLineAndWhatIsWrong) {
  try {
    ParseFormText(GetParam().text);
    FAIL() << "no error";
  } catch (const EParserError& e) {
    EXPECT_EQ(e.Message(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FormSyntaxTest, testing::ValuesIn(kSyntaxCases),
                         [](const testing::TestParamInfo<SyntaxCase>& info) { return info.param.name; });

TEST(FormText, NestingIsLimited) {
  // objects(2) gives two opening lines followed by two "end" lines, so the depth equals the
  // argument.
  auto objects = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "object A: TA\n";
    for (int i = 0; i < depth; ++i) text += "end\n";
    return text;
  };
  auto collections = [](int depth) {
    std::string text = "object A: TA\n";
    for (int i = 0; i < depth; ++i) text += "X = < item\n";
    for (int i = 0; i < depth; ++i) text += "end >\n";
    return text + "end\n";
  };
  EXPECT_NO_THROW(ParseFormText(objects(kMaxFormDepth)));
  EXPECT_THROW(ParseFormText(objects(kMaxFormDepth + 1)), EParserError);
  // The object around the collections takes one level itself, so one collection fewer fits than
  // with nested objects.
  EXPECT_NO_THROW(ParseFormText(collections(kMaxFormDepth - 1)));
  EXPECT_THROW(ParseFormText(collections(kMaxFormDepth)), EParserError);
  // Far deeper than any stack would allow: refused by the limit, not by a crash.
  EXPECT_THROW(ParseFormText(objects(100000)), EParserError);

  auto siblings = [](int count) {
    std::string text = "object A: TA\n";
    // Starts at 1 because the root counts as well: siblings(3) is the root with two children, and
    // at the limit there are kMaxFormObjects - 1 of them.
    for (int i = 1; i < count; ++i) text += " object B: TB end\n";
    return text + "end\n";
  };
  EXPECT_EQ(ParseFormText(siblings(kMaxFormObjects)).children.size(), size_t(kMaxFormObjects - 1));
  EXPECT_THROW(ParseFormText(siblings(kMaxFormObjects + 1)), EParserError);
}

}  // namespace
