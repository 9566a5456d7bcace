// The SQL written for a nested expression grows in step with the Jet text, for every function and
// operator the translator knows. A rule that writes an operand's translation twice doubles the
// statement with each level of nesting (a few hundred bytes of Jet become gigabytes), and one that
// translates an operand twice doubles the time: both show within a few levels here, so each case
// climbs level by level and stops at its first fault, long before the memory or the time run out.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <set>
#include <stdexcept>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/FunctionTable.h"
#include "dao/sql/Parser.h"
#include "tests/dao/sql/JetDatabase.h"

namespace jetsql::testing {
namespace {

constexpr int kDepth = 40;
// The SQL may be this many times the Jet text, plus a constant; a statement that doubles with
// each level passes it within ten levels.
constexpr size_t kGrowth = 12;
constexpr size_t kSlack = 200;
// Far above what one translation of a few kilobytes takes, far below a doubling's 2^40 steps.
constexpr auto kSlow = std::chrono::milliseconds(500);
// A fault usually shows in many cases at once; a few name it.
constexpr int kFailuresShown = 8;

// A place in an expression: the Jet text with % where the nested expression goes.
struct Form {
  std::string text;
  bool runs = true;  // false: SQLite refuses it nested (an aggregate of an aggregate)
};

std::string Call(std::string_view name, int count, int nestedAt) {
  std::string text = std::string(name) + "(";
  for (int i = 0; i < count; ++i) text += std::string(i > 0 ? ", " : "") + (i == nestedAt ? "%" : "1");
  return text + ")";
}

// Each argument of each function, with the fewest arguments it takes and with its optional ones.
void AddCalls(std::vector<Form>& forms, std::string_view name, int minArgs, int maxArgs, bool runs) {
  std::set<int> counts{std::max(minArgs, 1), std::min(maxArgs, std::max(minArgs, 1) + 2)};
  for (int count : counts) {
    if (count > maxArgs) continue;
    for (int at = 0; at < count; ++at) forms.push_back({Call(name, count, at), runs});
  }
}

std::vector<Form> AllForms() {
  std::vector<Form> forms;
  for (const auto& spec : Functions()) AddCalls(forms, spec.jetName, spec.minArgs, spec.maxArgs, !spec.aggregate);
  for (const auto& written : WrittenFunctions()) AddCalls(forms, written.jetName, written.minArgs, written.maxArgs, true);
  for (auto base : TextForms()) {
    const FunctionSpec* spec = FindFunction(base);
    AddCalls(forms, std::string(base) + "$", spec->minArgs, spec->maxArgs, true);
  }
  for (const char* op : {"+", "-", "*", "/", "\\", "Mod", "^", "&", "=", "<>", "<", ">", "<=", ">=", "And", "Or",
                         "Xor", "Eqv", "Imp", "Like", "Not Like"}) {
    forms.push_back({std::string("(% ") + op + " 1)"});
    forms.push_back({std::string("(1 ") + op + " %)"});
  }
  for (const char* form : {"(-%)", "(Not %)", "(% Is Null)", "(% Is Not Null)", "(% Between 1 And 2)",
                           "(1 Between % And 2)", "(1 Between 0 And %)", "(% Not Between 1 And 2)", "(% In (1, 2))",
                           "(1 In (%, 2))", "(1 In (2, %))", "(% Not In (1, 2))", "(SELECT % AS v)",
                           "(% In (SELECT 1 AS v))", "(1 In (SELECT % AS v))", "(Exists (SELECT % AS v))",
                           "(% > Any (SELECT 1 AS v))", "(1 = All (SELECT % AS v))",
                           "(SELECT TOP 50 PERCENT % AS v)", "(SELECT DISTINCT TOP 50 PERCENT % AS v)",
                           "(SELECT TOP 1 1 AS v ORDER BY %)", "(SELECT TOP 50 PERCENT 1 AS v ORDER BY %)",
                           "(SELECT Count(*) AS v HAVING %)"}) {
    forms.push_back({form});
  }
  return forms;
}

// Between two levels, the inner value turned into each kind the rules tell apart, so that the
// rules for a Boolean, currency, date, text or Jet-truth operand are nested as well.
constexpr const char* kBetweenLevels[] = {"%",       "CBool(%)", "CCur(%)",  "CDate(%)",
                                          "CStr(%)", "(% = 1)",  "CVar(%)", "IIf(1, %, 'a')"};

std::string Substitute(const std::string& form, const std::string& inner) {
  std::string text = form;
  text.replace(text.find('%'), 1, inner);
  return text;
}

size_t WrittenSize(const Translation& t) {
  size_t size = t.pivotQuery.size();
  for (const auto& statement : t.statements) size += statement.size();
  return size;
}

bool TooDeepToParse(const std::string& jet) {
  try {
    ParseStatement(jet);
    return false;
  } catch (const EOleException& e) {
    if (e.Number() != kTooComplex) throw;
    return true;
  }
}

struct Climbed {
  int depth = 0;  // 0: a fault, reported
  std::string jet;
};

// Nests `form` (with `between` around each inner level) up to kDepth levels, or as deep as the
// parser takes it.
Climbed Climb(const Form& form, const char* between, const Catalog& catalog) {
  std::string expression = "1";
  Climbed deepest;
  // Every level up to ten, where a doubling shows; beyond, every third and the last.
  for (int depth = 1; depth <= kDepth; ++depth) {
    expression = Substitute(form.text, depth > 1 ? Substitute(between, expression) : expression);
    if (depth > 10 && depth % 3 != 1 && depth != kDepth) continue;
    const std::string jet = "SELECT " + expression + " AS X";
    if (TooDeepToParse(jet)) break;
    const auto start = std::chrono::steady_clock::now();
    size_t written = 0;
    try {
      written = WrittenSize(TranslateStatement(jet, catalog));
    } catch (const EOleException& e) {
      ADD_FAILURE() << "depth " << depth << ": " << e.Number() << " " << e.Description();
      return {};
    }
    const auto spent = std::chrono::steady_clock::now() - start;
    if (written > kGrowth * jet.size() + kSlack) {
      ADD_FAILURE() << "depth " << depth << ": " << written << " bytes of SQL for " << jet.size() << " of Jet";
      return {};
    }
    if (spent > kSlow) {
      ADD_FAILURE() << "depth " << depth << ": translation took "
                    << std::chrono::duration_cast<std::chrono::milliseconds>(spent).count() << " ms";
      return {};
    }
    deepest = {depth, jet};
  }
  return deepest;
}

TEST(JetTranslationGrowth, EveryFunctionAndOperatorNestedFortyDeep) {
  JetDatabase db;
  int failures = 0;
  for (const auto& form : AllForms()) {
    for (const char* between : kBetweenLevels) {
      SCOPED_TRACE(Substitute(form.text, Substitute(between, "%")));
      const Climbed deepest = Climb(form, between, db.Catalog());
      if (deepest.depth == 0) {
        if (++failures >= kFailuresShown) {
          FAIL() << "stopped after " << failures << " faulty cases";
        }
        continue;
      }
      // The parser refuses deeper nesting (3360) before forty levels of calls, prefix operators and
      // subqueries; eight levels are enough for a doubling to pass kGrowth many times over.
      EXPECT_GE(deepest.depth, 8);
      if (!form.runs) continue;
      try {
        db.Run(deepest.jet);
      } catch (const EOleException&) {
        // Jet's own error for the values (a type mismatch, an invalid argument): the statement ran.
      } catch (const std::exception& e) {
        ADD_FAILURE() << "SQLite cannot run the translation: " << e.what();
      }
    }
  }
}

// "SELECT 1 AS a0, a0 + a0 AS a1, a1 + a1 AS a2, ...": each item writes the one before twice.
std::string ItemsBuiltOnEachOther(int count) {
  std::string jet = "SELECT 1 AS a0";
  for (int i = 1; i <= count; ++i) {
    const std::string before = std::string("a").append(std::to_string(i - 1));
    jet += ", " + before + " + " + before + " AS a" + std::to_string(i);
  }
  return jet;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// Translates `jet` with the memory capped (the sanitizer reserves more address space than any cap
// allows): 0 for "too complex", 1 for another error, 2 for running out of memory.
int TranslateWithCappedMemory(JetDatabase& db, const std::string& jet) {
  if (!kSanitized) {
    const rlimit cap{size_t{1} << 30, size_t{1} << 30};
    setrlimit(RLIMIT_AS, &cap);
  }
  try {
    db.Translate(jet);
    return 3;
  } catch (const EOleException& e) {
    return e.Number() == kTooComplex ? 0 : 1;
  } catch (const std::bad_alloc&) {
    return 2;
  }
}

TEST(JetTranslationGrowth, SelectItemsBuiltOnEachOtherEndAsTooComplex) {
  JetDatabase db;
  EXPECT_EQ(db.Run(ItemsBuiltOnEachOther(10)).front().back(), "1024");
  // Forty items would write 2^40 copies of the first: in a child, so that a translation running
  // away ends there.
  EXPECT_EXIT(std::_Exit(TranslateWithCappedMemory(db, ItemsBuiltOnEachOther(40))), ::testing::ExitedWithCode(0), "");
}

TEST(JetTranslationGrowth, CrosstabColumnsOfALongPivotEndAsTooComplex) {
  JetDatabase db;
  db.Run("CREATE TABLE T (A TEXT(10), B LONG)");
  db.Run("INSERT INTO T VALUES ('x', 1)");
  EXPECT_EQ(db.Run("TRANSFORM Count(B) SELECT A FROM T GROUP BY A PIVOT B & '' IN (1, 2)"), (Rows{{"x", "1", "0"}}));
  // Each of the 5,000 columns holds the 60 KB pivot: 300 MB of SQL from 90 KB of Jet.
  std::string jet = "TRANSFORM Count(B) SELECT A FROM T GROUP BY A PIVOT B";
  for (int i = 0; i < 10000; ++i) jet += " & 'y'";
  jet += " IN (0";
  for (int i = 1; i < 5000; ++i) jet += ", " + std::to_string(i);
  jet += ")";
  EXPECT_EXIT(std::_Exit(TranslateWithCappedMemory(db, jet)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace jetsql::testing
