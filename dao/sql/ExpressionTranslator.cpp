// Expressions with Jet's meaning in SQLite: True is -1, & treats Null as "", + propagates it,
// / always divides as reals, dividing by zero is an error, text compares without case, dates are
// storage texts and currency amounts ten-thousandths (Storage.h). Each translated expression
// carries its kind, so that comparisons convert the side that needs it and currency stays exact
// where it can.

#include <algorithm>

#include "dao/sql/BoundLiterals.h"
#include "dao/sql/DaoErrors.h"
#include "dao/sql/DateText.h"
#include "dao/sql/FunctionTable.h"
#include "dao/sql/SqlText.h"
#include "dao/sql/Storage.h"
#include "dao/sql/TextCollation.h"
#include "dao/sql/Translator.h"

namespace jetsql {
namespace {

// Ranks kinds for a mixed comparison: the highest-ranked kind present is the one the other
// operands are converted to. Text ranks below numbers, so '10' against 9 compares as numbers.
// Null, Unknown and Binary rank 0 and impose nothing.
int Priority(Kind k) {
  switch (k) {
    case Kind::Currency: return 4;
    case Kind::Date: return 3;
    case Kind::Integer:
    case Kind::Real:
    case Kind::Boolean: return 2;
    case Kind::Text: return 1;
    default: return 0;
  }
}

// Boolean counts as a number because it is stored as -1 or 0. Currency is left out because its
// stored number is scaled, so callers that also accept it test for it separately.
bool IsNumeric(Kind k) { return k == Kind::Integer || k == Kind::Real || k == Kind::Boolean; }

Typed Make(std::string sql, Kind kind, int daoType, bool condition = false) {
  Typed t;
  t.sql = std::move(sql);
  t.kind = kind;
  t.daoType = daoType;
  t.condition = condition;
  return t;
}

// Marks SQL that yields SQLite's own 1 or 0. The condition flag must stay with it until AsValue
// turns the 1 into Jet's -1; without the flag a true test would be used as the number 1.
Typed Truthy(std::string sql) { return Make(std::move(sql), Kind::Boolean, kBoolean, true); }

Typed RowConstant(Typed t) {
  t.rowConstant = true;
  return t;
}

// The divisor is a real so that SQLite does not cut the fraction off: 12500 becomes 1.25, not 1.
std::string Unscaled(const Typed& t) { return "(" + t.sql + " / 10000.0)"; }

// The value as a plain number: currency unscaled, dates as date-time numbers.
std::string NumberSql(const Typed& t) {
  // Text and Unknown values pass through unchanged, so a caller that needs a real conversion from
  // text has to add it, as ConvertTo does with jet_num.
  if (t.kind == Kind::Currency) return Unscaled(t);
  if (t.kind == Kind::Date) return "jet_datenum(" + t.sql + ")";
  return t.sql;
}

// The value as Jet shows it in text: dates in the general date format, currency unscaled.
std::string TextSql(const Typed& t) {
  if (t.kind == Kind::Date) return "jet_datetext(" + t.sql + ")";
  return NumberSql(t);
}

// A negative amount in parentheses: after a minus, "--" would begin an SQL comment.
std::string ScaledLiteral(const std::string& literal) {
  if (auto scaled = ParseCurrency(literal)) return *scaled < 0 ? "(" + std::to_string(*scaled) + ")" : std::to_string(*scaled);
  return "jet_ccur(" + literal + ")";
}

// `item` converted so that it compares with a value of kind `target` held in its storage form.
std::string ConvertTo(const Typed& item, Kind target) {
  if (item.kind == target || item.kind == Kind::Null) return item.sql;
  switch (target) {
    case Kind::Currency:
      // The literal test comes first so that 0.1 is scaled from its digits. Other integers and
      // Booleans are multiplied exactly, 3 giving 30000, and what remains goes through jet_ccur as
      // a plain number.
      if (!item.numericLiteral.empty()) return ScaledLiteral(item.numericLiteral);
      if (item.kind == Kind::Integer || item.kind == Kind::Boolean) return "(" + item.sql + " * 10000)";
      return "jet_ccur(" + NumberSql(item) + ")";
    case Kind::Date:
      if (IsNumeric(item.kind) || item.kind == Kind::Currency) return "jet_datefromnum(" + NumberSql(item) + ")";
      return "jet_cdate(" + item.sql + ")";
    case Kind::Integer:
    case Kind::Real:
    case Kind::Boolean:
      // SQLite sorts every number before every text when nothing converts them, so a text left as
      // it is would compare by storage class and not by value.
      if (item.kind == Kind::Text || item.kind == Kind::Unknown) return "jet_num(" + item.sql + ")";
      return NumberSql(item);
    case Kind::Text: return TextSql(item);
    default: return item.sql;
  }
}

Kind Strongest(std::initializer_list<const Typed*> items) {
  Kind best = Kind::Unknown;
  for (const Typed* t : items) {
    // Only a strictly higher rank replaces the best so far. If all items rank 0 the result stays
    // Unknown, and ConvertTo then leaves each item's SQL alone.
    if (Priority(t->kind) > Priority(best)) best = t->kind;
  }
  return best;
}

std::string Collation(Kind target) { return target == Kind::Text ? kCollateText : ""; }

// Joins the items in a balanced tree, so SQLite's expression depth grows with the logarithm.
std::string Balanced(const std::vector<std::string>& items, size_t from, size_t to, const std::string& op) {
  // The range must hold at least one item, because an empty one would not reach this end of the
  // recursion. Five items a to e become ((a op b) op (c op (d op e))). The regrouping keeps the
  // meaning only for associative operators, which is why just AND, OR, & and | are passed.
  if (to - from == 1) return items[from];
  const size_t middle = from + (to - from) / 2;
  return "(" + Balanced(items, from, middle, op) + " " + op + " " + Balanced(items, middle, to, op) + ")";
}

// Only two Integers stay Integer. A Boolean operand makes the result Real, as does a currency or
// date operand that was turned into a plain number.
Kind Widen(const Typed& a, const Typed& b) {
  return a.kind == Kind::Integer && b.kind == Kind::Integer ? Kind::Integer : Kind::Real;
}

// Picks one type to stand for the whole kind, so it does not undo KindOf: each integer type maps
// to Kind::Integer, which comes back as kLong.
int DaoTypeOfKind(Kind k) {
  switch (k) {
    case Kind::Integer: return kLong;
    case Kind::Real: return kDouble;
    case Kind::Currency: return kCurrency;
    case Kind::Date: return kDate;
    case Kind::Text: return kText;
    case Kind::Boolean: return kBoolean;
    case Kind::Binary: return kLongBinary;
    default: return kUnknownType;
  }
}

Typed Numeric(std::string sql, Kind kind) { return Make(std::move(sql), kind, DaoTypeOfKind(kind)); }

}  // namespace

Kind KindOf(int daoType) {
  if (daoType == kBoolean) return Kind::Boolean;
  if (IsIntegerType(daoType)) return Kind::Integer;
  if (daoType == kCurrency) return Kind::Currency;
  if (IsRealType(daoType)) return Kind::Real;
  if (daoType == kDate) return Kind::Date;
  if (IsTextType(daoType) || daoType == kGuid) return Kind::Text;
  if (IsBinaryType(daoType)) return Kind::Binary;
  return Kind::Unknown;
}

// Negating turns 1 into -1 and keeps 0 and NULL. Clearing the flag makes a second call harmless;
// otherwise the sign would flip back.
Typed Translator::AsValue(Typed t) {
  if (!t.condition) return t;
  t.sql = "(-" + t.sql + ")";
  t.condition = false;
  return t;
}

// The reverse of AsValue: gives SQL that is 1, 0 or NULL for use as a test. A stored -1 becomes 1
// through the comparison with 0, so two truths can be compared with each other.
std::string Translator::Truth(const Typed& t) {
  if (t.condition) return t.sql;
  if (t.kind == Kind::Null) return "NULL";
  return "(" + NumberSql(t) + " <> 0)";
}

// AsValue runs first so that a condition is written as -1, not 1. For a Yes/No field the coalesce
// catches values that turn out Null only at run time.
std::string Translator::Coerce(const Typed& value, int daoType) {
  const Typed v = AsValue(value);
  const Kind target = KindOf(daoType);
  // Jet writes a Null into a Yes/No field as False, whatever the field's default.
  if (target == Kind::Boolean) return v.kind == Kind::Null ? "0" : "coalesce(" + Stored(v, daoType) + ", 0)";
  return Stored(v, daoType);
}

std::string Translator::Stored(const Typed& v, int daoType) {
  const Kind target = KindOf(daoType);
  if (v.kind == Kind::Null) return "NULL";
  // Integers may be out of a narrower type's range and reals need rounding to a Single.
  const bool narrows = target == Kind::Integer || daoType == kSingle;
  // The same kind is enough to pass a value unchanged, except for integer types and Single, where
  // the exact DAO type must match. A Long goes into a Long field as it is, but into an Integer
  // field it passes through jet_store.
  if (v.kind == target && (!narrows || v.daoType == daoType)) return v.sql;
  if (target == Kind::Currency && !v.numericLiteral.empty()) return ScaledLiteral(v.numericLiteral);
  // Unknown is held back from this shortcut and goes on to jet_store, since its real type shows
  // only at run time.
  if (target == Kind::Text && v.kind != Kind::Unknown) return TextSql(v);
  if (target == Kind::Binary || target == Kind::Unknown) return v.sql;
  // jet_store receives plain numbers, not storage forms: a currency amount stored as 12500 arrives
  // as 1.25 and a date as its date-time number.
  return "jet_store(" + NumberSql(v) + ", " + std::to_string(daoType) + ")";
}

std::string Translator::SourceOf(const Expr& e) const {
  // The start is checked first because substr throws when it lies past the end. The end is
  // clamped, and an unusable range gives empty text in the error instead of a second failure.
  if (e.begin >= source_.size() || e.end <= e.begin) return {};
  return std::string(source_.substr(e.begin, std::min(e.end, source_.size()) - e.begin));
}

void Translator::WrongArgumentCount(const Expr& call) const {
  ThrowExpressionError(ExpressionFault::ArgumentCount, SourceOf(call));
}

// For operands that are computed with, compared or stored. Expression itself may return a
// condition whose true is 1, so callers use this or ConditionSql unless they handle the flag
// themselves.
Typed Translator::ValueOf(const Expr& e, const Scope& scope) { return AsValue(Expression(e, scope)); }

std::string Translator::ConditionSql(const Expr& e, const Scope& scope) { return Truth(Expression(e, scope)); }

Typed Translator::Expression(const Expr& e, const Scope& scope) {
  switch (e.kind) {
    case ExprKind::Null: return RowConstant(Make("NULL", Kind::Null, kUnknownType));
    case ExprKind::Boolean: return Make(e.number != 0 ? "-1" : "0", Kind::Boolean, kBoolean);
    case ExprKind::Integer:
    case ExprKind::Real: {
      const bool integer = e.kind == ExprKind::Integer && e.text.size() < 19;
      Typed t = Numeric(e.text, integer ? Kind::Integer : Kind::Real);
      if (e.text.front() == '.') t.sql = "0" + e.text;
      if (t.sql.back() == '.') t.sql += "0";
      t.numericLiteral = e.text;
      return Literal(e, std::move(t));
    }
    case ExprKind::String: return RowConstant(Literal(e, Make(QuoteString(e.text), Kind::Text, kText)));
    case ExprKind::Date: return Literal(e, Make(QuoteString(FormatStorageDate(e.number)), Kind::Date, kDate));
    case ExprKind::Name: return Name(e, scope);
    case ExprKind::Star: ThrowExpressionError(ExpressionFault::Plain, SourceOf(e));
    case ExprKind::Unary: return Unary(e, scope);
    case ExprKind::Binary: return Binary(e, scope);
    case ExprKind::Compare: return Compare(e, scope);
    case ExprKind::Logical: return Logical(e, scope);
    case ExprKind::Concat: return Concat(e, scope);
    case ExprKind::Like: return Like(e, scope);
    case ExprKind::Between: return Between(e, scope);
    case ExprKind::InList: return InList(e, scope);
    case ExprKind::IsNull: {
      const Typed x = Expression(e.args[0], scope);
      return Truthy("(" + x.sql + (e.negated ? " IS NOT NULL)" : " IS NULL)"));
    }
    case ExprKind::Exists:
    case ExprKind::Subquery:
    case ExprKind::InSelect:
    case ExprKind::Quantified: return SubqueryTest(e, scope);
    case ExprKind::Call: return Call(e, scope);
  }
  return Make("NULL", Kind::Null, kUnknownType);
}

Typed Translator::Literal(const Expr& e, Typed inlineForm) {
  // With binding off, the limit reached or no bindable value, the literal stays written in the
  // SQL. Kind and digits are the same either way, so callers need not know which form they got.
  if (!bindLiterals_ || boundLiterals_.size() >= kMaxBoundLiterals) return inlineForm;
  auto value = BoundLiteralValue(e.kind, e.text);
  if (!value) return inlineForm;
  // The marker's number is the literal's position in the list, so it must be taken before the
  // push. A marker can appear several times in the SQL, as when Choose repeats its index, or not
  // at all, when a currency conversion writes scaled digits instead.
  inlineForm.sql = LiteralMarker(boundLiterals_.size());
  boundLiterals_.push_back({e.begin, 0, std::move(*value)});
  return inlineForm;
}

Typed Translator::Name(const Expr& e, const Scope& scope) {
  const auto& parts = e.parts;
  for (const Scope* s = &scope; s != nullptr; s = s->outer) {
    const Source* found = nullptr;
    const ColumnInfo* column = nullptr;
    for (const auto& source : s->sources) {
      if (parts.size() == 2 && !NamesEqual(parts[0], source.matchName)) continue;
      if (parts.size() > 2) continue;
      for (const auto& c : source.columns) {
        if (!NamesEqual(c.name, parts.back())) continue;
        if (found != nullptr && found != &source) ThrowAmbiguousField(e.text);
        found = &source;
        column = &c;
        break;
      }
    }
    if (column != nullptr) {
      std::string sql = found->sqlAlias.empty() ? "" : QuoteName(found->sqlAlias) + ".";
      Typed reference = Make(sql + QuoteName(column->name), KindOf(column->daoType), column->daoType);
      reference.column = true;
      return reference;
    }
    if (parts.size() == 1) {
      for (const auto& [alias, value] : s->aliases) {
        if (!NamesEqual(alias, parts[0])) continue;
        // Each use writes the item's whole translation again. It counts as it is written, so
        // that items built on items built on items end in "too complex" before they fill the
        // memory, where the size of the whole statement would be known too late.
        Grow(value.sql.size());
        return value;
      }
    }
  }
  return ParameterRef(e.text);
}

Typed Translator::ParameterRef(const std::string& name) {
  size_t index = 0;
  while (index < parameters_.size() && !NamesEqual(parameters_[index].name, name)) ++index;
  if (index == parameters_.size()) {
    if (unknown_ == UnknownNames::AreErrors) ThrowUnknownName(name);
    auto known = std::find_if(knownTypes_.begin(), knownTypes_.end(),
                              [&](const Parameter& p) { return NamesEqual(p.name, name); });
    parameters_.push_back({name, known == knownTypes_.end() ? kText : known->daoType});
  }
  const int daoType = parameters_[index].daoType;
  return RowConstant(Make("?" + std::to_string(firstParameter_ + static_cast<int>(index)), KindOf(daoType), daoType));
}

// Must run before the expressions that use these names are translated, because the first entry for
// a name fixes both its number and its type. A repeated declaration is ignored.
void Translator::Declare(const std::vector<ParameterDecl>& declarations) {
  for (const auto& d : declarations) {
    const bool known = std::any_of(parameters_.begin(), parameters_.end(),
                                   [&](const Parameter& p) { return NamesEqual(p.name, d.name); });
    if (!known) parameters_.push_back({d.name, d.daoType});
  }
}

Typed Translator::Unary(const Expr& e, const Scope& scope) {
  Typed x = Expression(e.args[0], scope);
  if (e.op == "NOT") {
    if (x.condition || x.kind == Kind::Boolean || x.kind == Kind::Null || x.kind == Kind::Unknown ||
        x.kind == Kind::Text) {
      return Truthy("(NOT " + Truth(x) + ")");
    }
    return Numeric("(~" + NumberSql(x) + ")", Kind::Integer);
  }
  x = AsValue(std::move(x));
  if (e.op == "+") return x;
  if (x.kind == Kind::Currency) {
    x.sql = "(-" + x.sql + ")";
    x.column = x.rowConstant = false;
    return x;
  }
  Typed negated = Numeric("(-" + NumberSql(x) + ")", x.kind == Kind::Integer ? Kind::Integer : Kind::Real);
  // A literal negated twice is the literal: "--1" would be no number (and a comment in SQL).
  if (!x.numericLiteral.empty())
    negated.numericLiteral = x.numericLiteral.front() == '-' ? x.numericLiteral.substr(1) : "-" + x.numericLiteral;
  if (x.kind == Kind::Boolean) negated.kind = Kind::Integer, negated.daoType = kInteger;
  return negated;
}

Typed Translator::Binary(const Expr& e, const Scope& scope) {
  const Typed a = ValueOf(e.args[0], scope);
  const Typed b = ValueOf(e.args[1], scope);
  const std::string& op = e.op;
  const bool currencyA = a.kind == Kind::Currency, currencyB = b.kind == Kind::Currency;
  if (op == "+" || op == "-") {
    // SQLite's || gives NULL when either side is NULL, which is just the propagation that + needs.
    if (a.kind == Kind::Text && b.kind == Kind::Text && op == "+") return Make("(" + a.sql + " || " + b.sql + ")", Kind::Text, kText);
    // With an operand whose type shows only at run time, the choice between adding and joining is
    // left to the function. Both sides go in as text forms so that dates and currency are not
    // passed in storage form.
    if (a.kind == Kind::Unknown || b.kind == Kind::Unknown) {
      return Make(std::string(op == "+" ? "jet_add(" : "jet_subtract(") + TextSql(a) + ", " + TextSql(b) + ")",
                  Kind::Unknown, kUnknownType);
    }
    const auto exact = [](const Typed& t) {
      return t.kind == Kind::Currency || t.kind == Kind::Null || t.kind == Kind::Integer ||
             t.kind == Kind::Boolean || !t.numericLiteral.empty();
    };
    // Works on scaled integers while both sides can be scaled exactly: 1.25 + 0.1 becomes 12500 +
    // 1000 = 13500. A currency amount plus a Real column falls through and gives a Real.
    if ((currencyA || currencyB) && exact(a) && exact(b)) {
      return Make("(" + ConvertTo(a, Kind::Currency) + " " + op + " " + ConvertTo(b, Kind::Currency) + ")",
                  Kind::Currency, kCurrency);
    }
    if (a.kind == Kind::Date && b.kind == Kind::Date && op == "-")
      return Numeric("(" + NumberSql(a) + " - " + NumberSql(b) + ")", Kind::Real);
    // The difference of two dates was taken out above, so this is a date moved by a number of
    // days. A number minus a date is not a date and goes on to the plain arithmetic below.
    if (a.kind == Kind::Date || (b.kind == Kind::Date && op == "+"))
      return Make("jet_datefromnum(" + NumberSql(a) + " " + op + " " + NumberSql(b) + ")", Kind::Date, kDate);
    return Numeric("(" + NumberSql(a) + " " + op + " " + NumberSql(b) + ")", Widen(a, b));
  }
  if (op == "*") {
    // Only one factor may carry the scale: 12500 * 3 = 37500 is still 3.75 in ten-thousandths. Two
    // currency factors would be scaled twice, so they are unscaled first and give a Real.
    if ((currencyA && b.kind == Kind::Integer) || (currencyB && a.kind == Kind::Integer))
      return Make("(" + a.sql + " * " + b.sql + ")", Kind::Currency, kCurrency);
    return Numeric("(" + NumberSql(a) + " * " + NumberSql(b) + ")", Widen(a, b));
  }
  if (op == "/") return Numeric("jet_div(" + NumberSql(a) + ", " + NumberSql(b) + ")", Kind::Real);
  if (op == "\\") return Numeric("jet_idiv(" + NumberSql(a) + ", " + NumberSql(b) + ")", Kind::Integer);
  if (op == "MOD") return Numeric("jet_mod(" + NumberSql(a) + ", " + NumberSql(b) + ")", Kind::Integer);
  // Whatever operator is left by now is treated as the power operator, so a new one needs its own
  // test above.
  return Numeric("jet_pow(" + NumberSql(a) + ", " + NumberSql(b) + ")", Kind::Real);
}

namespace {
std::string ComparisonSql(const Typed& a, const std::string& op, const Typed& b) {
  const Kind target = Strongest({&a, &b});
  return "(" + ConvertTo(a, target) + " " + op + " " + ConvertTo(b, target) + Collation(target) + ")";
}

// Text columns and their indexes are kept in SQLite's NOCASE order, while the statements compare
// in Jet's (JETTEXT), so SQLite uses no index for a comparison as such. For a search of a text
// column for a text key that is the same on every row (a literal or a parameter), a second term
// in NOCASE order narrows the rows to the range where those equal to the key in Jet's order lie
// (NocaseRangeOfKey: for an ASCII key, the key itself); the index serves that term, and the
// comparison in Jet's order still decides. The term holds on every row where the comparison
// holds and is Null where it is Null (a Null column or key), so the two together give the
// comparison's own value in any place a condition stands. The column is written again and the
// key twice more, which only a bare column and a literal, placeholder or parameter may be.
bool IsTextKeySearch(const Typed& column, const Typed& key) {
  return column.column && IsTextType(column.daoType) && key.rowConstant &&
         (key.kind == Kind::Text || key.kind == Kind::Null);
}

std::string NocaseRangeTerm(const Typed& column, const Typed& key) { return NocaseRangeSql(column.sql, key.sql); }

// Beyond this many keys an IN list is left to the comparison alone.
constexpr size_t kMostRangedKeys = 16;
}  // namespace

Typed Translator::Compare(const Expr& e, const Scope& scope) {
  const Typed a = ValueOf(e.args[0], scope), b = ValueOf(e.args[1], scope);
  const std::string comparison = ComparisonSql(a, e.op, b);
  if (e.op == "=" && IsTextKeySearch(a, b)) return Truthy("(" + comparison + " AND " + NocaseRangeTerm(a, b) + ")");
  if (e.op == "=" && IsTextKeySearch(b, a)) return Truthy("(" + comparison + " AND " + NocaseRangeTerm(b, a) + ")");
  return Truthy(comparison);
}

Typed Translator::Logical(const Expr& e, const Scope& scope) {
  std::vector<Typed> args;
  for (const auto& arg : e.args) args.push_back(Expression(arg, scope));
  // Bitwise only if every operand is a plain number: 6 AND 3 gives 2. A single condition, Boolean,
  // text, date, Null or Unknown among them makes the whole expression logical.
  const bool bitwise = std::all_of(args.begin(), args.end(), [](const Typed& t) {
    return !t.condition && (t.kind == Kind::Integer || t.kind == Kind::Currency || t.kind == Kind::Real);
  });
  if (bitwise) {
    std::vector<std::string> values;
    for (const auto& t : args) values.push_back(NumberSql(t));
    if (e.op == "AND") return Numeric(Balanced(values, 0, values.size(), "&"), Kind::Integer);
    if (e.op == "OR") return Numeric(Balanced(values, 0, values.size(), "|"), Kind::Integer);
    // AND and OR take a list of any length, but from here on just the first two operands are read,
    // so these nodes must have two.
    const std::string x = "jet_bxor(" + values[0] + ", " + values[1] + ")";
    if (e.op == "XOR") return Numeric(x, Kind::Integer);
    if (e.op == "EQV") return Numeric("(~" + x + ")", Kind::Integer);
    return Numeric("((~" + values[0] + ") | " + values[1] + ")", Kind::Integer);
  }
  std::vector<std::string> truths;
  for (const auto& t : args) truths.push_back(Truth(t));
  if (e.op == "AND" || e.op == "OR") return Truthy(Balanced(truths, 0, truths.size(), e.op));
  // Comparing works because Truth gives 1 or 0 for both sides; a raw -1 next to a 1 would count as
  // different.
  if (e.op == "XOR") return Truthy("(" + truths[0] + " <> " + truths[1] + ")");
  if (e.op == "EQV") return Truthy("(" + truths[0] + " = " + truths[1] + ")");
  return Truthy("((NOT " + truths[0] + ") OR " + truths[1] + ")");
}

Typed Translator::Concat(const Expr& e, const Scope& scope) {
  // SQLite takes at most 127 arguments; longer chains nest, which keeps "all Null gives Null".
  constexpr size_t kChunk = 100;
  std::vector<std::string> parts;
  for (const auto& arg : e.args) parts.push_back(TextSql(ValueOf(arg, scope)));
  // Each round joins groups of up to 100: 250 parts become three calls and then one. A single part
  // is returned without a call, and at least one part must exist.
  while (parts.size() > 1) {
    std::vector<std::string> merged;
    for (size_t i = 0; i < parts.size(); i += kChunk) {
      std::string call = "jet_concat(";
      for (size_t j = i; j < std::min(parts.size(), i + kChunk); ++j) call += (j > i ? ", " : "") + parts[j];
      merged.push_back(call + ")");
    }
    parts.swap(merged);
  }
  return Make(parts.front(), Kind::Text, kText);
}

Typed Translator::Like(const Expr& e, const Scope& scope) {
  const std::string sql = "jet_like(" + TextSql(ValueOf(e.args[0], scope)) + ", " + TextSql(ValueOf(e.args[1], scope)) + ")";
  return Truthy(e.negated ? "(NOT " + sql + ")" : sql);
}

Typed Translator::Between(const Expr& e, const Scope& scope) {
  const Typed x = ValueOf(e.args[0], scope), low = ValueOf(e.args[1], scope), high = ValueOf(e.args[2], scope);
  // One kind is chosen for all three operands, so both bounds are tested by the same rules. The
  // collation on the tested value applies to both bounds.
  const Kind target = Strongest({&x, &low, &high});
  return Truthy("(" + ConvertTo(x, target) + Collation(target) + (e.negated ? " NOT" : "") + " BETWEEN " +
                ConvertTo(low, target) + " AND " + ConvertTo(high, target) + ")");
}

Typed Translator::InList(const Expr& e, const Scope& scope) {
  std::vector<Typed> values;
  for (const auto& arg : e.args) values.push_back(ValueOf(arg, scope));
  Kind target = Kind::Unknown;
  for (const auto& v : values) {
    if (Priority(v.kind) > Priority(target)) target = v.kind;
  }
  std::string sql = "(" + ConvertTo(values[0], target) + Collation(target) + (e.negated ? " NOT IN (" : " IN (");
  for (size_t i = 1; i < values.size(); ++i) sql += (i > 1 ? ", " : "") + ConvertTo(values[i], target);
  sql += "))";
  // x IN (k1, k2, ...) is x = k1 OR x = k2 ...: holds where one of them holds, Null where none
  // does and one is Null. The key ranges, one for each key (a Null key's is Null), hold and are
  // Null alike. NOT IN is left alone: no index finds the rows outside the keys.
  const bool keys = !e.negated && values.size() > 1 && values.size() - 1 <= kMostRangedKeys &&
                    std::all_of(values.begin() + 1, values.end(), [&](const Typed& k) { return IsTextKeySearch(values[0], k); });
  if (!keys) return Truthy(sql);
  std::vector<std::string> ranges;
  for (size_t i = 1; i < values.size(); ++i) ranges.push_back(NocaseRangeTerm(values[0], values[i]));
  return Truthy("(" + sql + " AND " + Balanced(ranges, 0, ranges.size(), "OR") + ")");
}

Typed Translator::SubqueryTest(const Expr& e, const Scope& scope) {
  // Passing the scope lets names in the subquery reach the outer columns. It is translated before
  // the left operand, so parameters first met inside it get the lower numbers.
  const SelectResult sub = Select(*e.subquery, &scope);
  if (e.kind == ExprKind::Exists) return Truthy("(EXISTS (" + sub.sql + "))");
  const int firstType = sub.columns.empty() ? kUnknownType : sub.columns.front().daoType;
  if (e.kind == ExprKind::Subquery) return Make("(" + sub.sql + ")", KindOf(firstType), firstType);
  const Typed x = ValueOf(e.args[0], scope);
  // The subquery is wrapped as a table named __q so that its first column can be converted before
  // the comparison.
  const Typed column = Make("\"__q\"." + QuoteName(sub.columns.front().name), KindOf(firstType), firstType);
  if (e.kind == ExprKind::InSelect) {
    const Kind target = Strongest({&x, &column});
    return Truthy("(" + ConvertTo(x, target) + Collation(target) + (e.negated ? " NOT IN (" : " IN (") + "SELECT " +
                  ConvertTo(column, target) + " FROM (" + sub.sql + ") AS \"__q\"))");
  }
  const std::string test = ComparisonSql(x, e.op, column);
  // ALL is written as "no row fails the test", so an empty subquery gives True, whereas the form
  // below gives False for one.
  if (e.text == "ALL") return Truthy("(NOT EXISTS (SELECT 1 FROM (" + sub.sql + ") AS \"__q\" WHERE NOT " + test + "))");
  return Truthy("(EXISTS (SELECT 1 FROM (" + sub.sql + ") AS \"__q\" WHERE " + test + "))");
}

std::optional<Typed> Translator::SpecialCall(const Expr& e, const Scope& scope) {
  const std::string& name = e.text;
  const size_t count = e.args.size();
  if (const WrittenFunction* written = FindWrittenFunction(name)) {
    if (count < static_cast<size_t>(written->minArgs) || count > static_cast<size_t>(written->maxArgs))
      WrongArgumentCount(e);
  }
  if (NamesEqual(name, "IIf")) {
    const std::string test = ConditionSql(e.args[0], scope);
    Typed a = ValueOf(e.args[1], scope), b = ValueOf(e.args[2], scope);
    const bool same = a.kind == b.kind || a.kind == Kind::Null || b.kind == Kind::Null;
    const Typed& typed = a.kind == Kind::Null ? b : a;
    const std::string sa = same ? a.sql : TextSql(a), sb = same ? b.sql : TextSql(b);
    return Make("(CASE WHEN " + test + " THEN " + sa + " ELSE " + sb + " END)", same ? typed.kind : Kind::Unknown,
                same ? typed.daoType : kUnknownType);
  }
  if (NamesEqual(name, "Nz")) {
    Typed x = ValueOf(e.args[0], scope);
    if (count == 1) {
      const bool numeric = IsNumeric(x.kind) || x.kind == Kind::Currency;
      return Make("IFNULL(" + x.sql + ", " + (numeric ? "0" : "''") + ")", x.kind, x.daoType);
    }
    const Typed d = ValueOf(e.args[1], scope);
    if (d.kind == x.kind || d.kind == Kind::Null) return Make("IFNULL(" + x.sql + ", " + d.sql + ")", x.kind, x.daoType);
    return Make("IFNULL(" + ConvertTo(x, Kind::Text) + ", " + ConvertTo(d, Kind::Text) + ")", Kind::Unknown, kUnknownType);
  }
  if (NamesEqual(name, "Switch")) {
    if (count % 2 != 0) WrongArgumentCount(e);
    std::vector<Typed> values;
    std::vector<std::string> tests;
    for (size_t i = 0; i < count; i += 2) {
      tests.push_back(ConditionSql(e.args[i], scope));
      values.push_back(ValueOf(e.args[i + 1], scope));
    }
    return Choice({}, tests, values);
  }
  if (NamesEqual(name, "Choose")) {
    // CASE index WHEN 1 ...: the index is written (and computed) once for all the choices.
    const std::string index = "jet_choiceindex(" + NumberSql(ValueOf(e.args[0], scope)) + ")";
    std::vector<Typed> values;
    std::vector<std::string> tests;
    for (size_t i = 1; i < count; ++i) {
      tests.push_back(std::to_string(i));
      values.push_back(ValueOf(e.args[i], scope));
    }
    return Choice(index, tests, values);
  }
  if (NamesEqual(name, "CVar")) {
    return ValueOf(e.args[0], scope);
  }
  if (NamesEqual(name, "IsNull")) {
    return Truthy("(" + Expression(e.args[0], scope).sql + " IS NULL)");
  }
  if (NamesEqual(name, "CCur") && count == 1) {
    const Typed x = ValueOf(e.args[0], scope);
    if (x.kind == Kind::Currency) return x;
    return Make(ConvertTo(x, Kind::Currency), Kind::Currency, kCurrency);
  }
  if (NamesEqual(name, "CStr") && count == 1) {
    const Typed x = ValueOf(e.args[0], scope);
    // A Null stays Null: it matches neither WHEN.
    if (x.kind == Kind::Boolean)
      return Make("(CASE (" + x.sql + " <> 0) WHEN 1 THEN 'True' WHEN 0 THEN 'False' END)", Kind::Text, kText);
    return TableCall(*FindFunction(name), {x});
  }
  return std::nullopt;
}

// The first value whose test holds (or, with a `subject`, whose test equals it), else Null; of
// the values' kind when they share one, else as texts (Switch, Choose).
Typed Translator::Choice(const std::string& subject, const std::vector<std::string>& tests,
                         const std::vector<Typed>& values) {
  const Typed* typed = nullptr;
  bool same = true;
  for (const auto& v : values) {
    if (v.kind == Kind::Null) continue;
    if (typed != nullptr && typed->kind != v.kind) same = false;
    if (typed == nullptr) typed = &v;
  }
  std::string sql = subject.empty() ? "(CASE" : "(CASE " + subject;
  for (size_t i = 0; i < tests.size(); ++i)
    sql += " WHEN " + tests[i] + " THEN " + (same ? values[i].sql : TextSql(values[i]));
  sql += " END)";
  if (typed == nullptr) return Make(sql, Kind::Null, kUnknownType);
  return same ? Make(sql, typed->kind, typed->daoType) : Make(sql, Kind::Unknown, kUnknownType);
}

Typed Translator::Aggregate(const Expr& e, const Scope& scope, std::string_view jetName) {
  const FunctionSpec& spec = *FindFunction(jetName);
  if (e.args.size() != 1) WrongArgumentCount(e);
  if (e.args[0].kind == ExprKind::Star) {
    if (!NamesEqual(jetName, "Count")) ThrowExpressionError(ExpressionFault::Plain, SourceOf(e));
    return Make("count(*)", Kind::Integer, kLong);
  }
  const Typed x = ValueOf(e.args[0], scope);
  const std::string call = std::string(spec.sqlName) + "(";
  if (NamesEqual(jetName, "Count")) return Make(call + x.sql + ")", Kind::Integer, kLong);
  if (spec.rule == ResultRule::FirstArgument) {
    const bool text = x.kind == Kind::Text || x.kind == Kind::Unknown;
    return Make(call + x.sql + (text ? std::string(kCollateText) + ")" : ")"), x.kind, x.daoType);
  }
  if (NamesEqual(jetName, "Sum")) {
    if (x.kind == Kind::Currency) return Make(call + x.sql + ")", Kind::Currency, kCurrency);
    // Reported as Double: a sum of Longs outgrows a Long.
    return Numeric(call + NumberSql(x) + ")", Kind::Real);
  }
  if (NamesEqual(jetName, "Avg") && x.kind == Kind::Currency)
    return Make("jet_ccur(avg(" + x.sql + ") / 10000.0)", Kind::Currency, kCurrency);
  return Numeric(call + NumberSql(x) + ")", Kind::Real);
}

Typed Translator::Call(const Expr& e, const Scope& scope) {
  if (auto base = TextFormBase(e.text)) {
    Expr plain = e;
    plain.text = *base;
    const bool emptyForNull = NamesEqual(*base, "Format");
    const std::string sql = "jet_textform(" + TextSql(Call(plain, scope)) + ", " + (emptyForNull ? "1" : "0") + ")";
    return Make(sql, Kind::Text, kText);
  }
  if (auto special = SpecialCall(e, scope)) return *special;
  const FunctionSpec* spec = FindFunction(e.text);
  if (spec == nullptr) ThrowUndefinedFunction(e.text);
  if (spec->aggregate) return Aggregate(e, scope, spec->jetName);
  const int count = static_cast<int>(e.args.size());
  if (count < spec->minArgs || count > spec->maxArgs) WrongArgumentCount(e);
  std::vector<Typed> args;
  for (const auto& arg : e.args) args.push_back(ValueOf(arg, scope));
  return TableCall(*spec, args);
}

Typed Translator::TableCall(const FunctionSpec& spec, const std::vector<Typed>& args) {
  std::string sql = std::string(spec.sqlName) + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    const Typed& arg = args[i];
    // Dates stay storage texts for functions that read them; currency is unscaled for all.
    const std::string value = arg.kind == Kind::Currency ? Unscaled(arg) : arg.sql;
    sql += (i > 0 ? ", " : "") + (spec.form == ArgumentForm::Text ? TextSql(arg) : value);
  }
  sql += ")";
  if (spec.rule == ResultRule::NumberOfFirst && !args.empty() && args[0].kind == Kind::Integer)
    return Make(sql, Kind::Integer, args[0].daoType);
  return Make(sql, KindOf(spec.resultType), spec.resultType);
}

}  // namespace jetsql
