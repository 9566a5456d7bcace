#include "dao/store/ForeignTables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "dao/DaoErrors.h"
#include "dao/sql/DaoErrors.h"
#include "dao/sql/DaoTypes.h"
#include "dao/sql/Storage.h"
#include "dao/sql/TextCollation.h"
#include "dao/store/DaoFailure.h"

namespace dao::store {

namespace {

constexpr const char* kModuleName = "zeda_foreign";
constexpr std::string_view kCarriedPrefix = "DAO failure ";

// A rowid range of at most this many ids is read id by id (Find); a wider one by a scan.
constexpr int64_t kMostProbes = 4096;

// How a column's values are kept, which decides how SQLite's values are put into that form
// (SQLite applies no column affinity to what it hands a virtual table) and which conditions the
// table can answer.
enum class Kind { Integer, Real, Numeric, Text, OtherText, Bytes };

Kind kindOf(int daoType) {
  if (jetsql::IsTextType(daoType) || daoType == type::Char) return Kind::Text;
  if (jetsql::IsIntegerType(daoType)) return Kind::Integer;
  if (daoType == type::Single || daoType == type::Double || daoType == type::Float) return Kind::Real;
  if (daoType == type::Date || daoType == type::Guid || daoType == type::Time || daoType == type::TimeStamp)
    return Kind::OtherText;
  if (daoType == type::Boolean || daoType == type::Currency || daoType == type::Numeric || daoType == type::Decimal)
    return Kind::Numeric;
  return Kind::Bytes;  // binary fields, and the complex columns of a mirror, which hold Nulls: kept as given
}

bool holdsNumbers(Kind kind) { return kind == Kind::Integer || kind == Kind::Real || kind == Kind::Numeric; }

ForeignValue valueOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return sqlite3_value_int64(v);
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
      return std::string(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(v)));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const uint8_t*>(sqlite3_value_blob(v));
      return std::vector<uint8_t>(bytes, bytes + sqlite3_value_bytes(v));
    }
    default: return std::monostate{};
  }
}

// A real that holds a whole number in range, as the integer it is.
std::optional<int64_t> wholeNumber(double d) {
  if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18) || d != std::floor(d)) return std::nullopt;
  return static_cast<int64_t>(d);
}

// `v` as a value to store in a column of `kind`, with the conversions the column's affinity makes
// on a native table: numbers that a text spells for numeric columns, text for numbers in a text
// column, whole reals as integers where integers are kept.
ForeignValue storedValue(sqlite3_value* v, Kind kind) {
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL || type == SQLITE_BLOB) return valueOf(v);
  if (kind == Kind::Text && type != SQLITE_TEXT) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (!text) throw std::bad_alloc();
    return std::string(text);
  }
  if (!holdsNumbers(kind)) return valueOf(v);
  const int numeric = sqlite3_value_numeric_type(v);
  if (numeric == SQLITE_TEXT) return valueOf(v);
  if (kind == Kind::Real) return sqlite3_value_double(v);
  if (numeric == SQLITE_FLOAT)
    if (auto whole = wholeNumber(sqlite3_value_double(v))) return *whole;
  return valueOf(v);
}

// `v` as a condition's value for a column of `kind`, or nothing where the column holds no value of
// its class (a text compared with a number column): then the table is not asked, SQLite decides.
std::optional<ForeignValue> conditionValue(sqlite3_value* v, Kind kind) {
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL) return std::nullopt;
  if (holdsNumbers(kind)) {
    const int numeric = sqlite3_value_numeric_type(v);
    if (numeric != SQLITE_INTEGER && numeric != SQLITE_FLOAT) return std::nullopt;
    return valueOf(v);
  }
  if (kind == Kind::Bytes) return type == SQLITE_BLOB ? std::optional<ForeignValue>(valueOf(v)) : std::nullopt;
  return type == SQLITE_TEXT ? std::optional<ForeignValue>(valueOf(v)) : std::nullopt;
}

void resultOf(sqlite3_context* context, const ForeignValue& value) {
  struct Visit {
    sqlite3_context* c;
    void operator()(std::monostate) const { sqlite3_result_null(c); }
    void operator()(int64_t i) const { sqlite3_result_int64(c, i); }
    void operator()(double d) const { sqlite3_result_double(c, d); }
    void operator()(const std::string& s) const { sqlite3_result_text64(c, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8); }
    void operator()(const std::vector<uint8_t>& b) const {
      if (b.empty()) sqlite3_result_zeroblob(c, 0);
      else sqlite3_result_blob64(c, b.data(), b.size(), SQLITE_TRANSIENT);
    }
  };
  std::visit(Visit{context}, value);
}

// A Yes/No field holds no Null: like a native table's column, it takes the field's default.
ForeignValue yesNoDefault(const FieldDef& field) {
  static constexpr const char* kTrue[] = {"true", "yes", "on", "-1"};
  std::string text = jetsql::LowerText(field.defaultValue);
  return int64_t{std::any_of(std::begin(kTrue), std::end(kTrue), [&](const char* t) { return text == t; }) ? -1 : 0};
}

std::string declaration(const TableDef& definition) {
  std::string sql = "CREATE TABLE x (";
  for (size_t i = 0; i < definition.fields.size(); ++i) {
    const FieldDef& f = definition.fields[i];
    sql += (i ? ", " : "") + QuoteIdentifier(f.name) + " " + jetsql::DeclaredType(f.type, f.size ? f.size : DefaultFieldSize(f.type));
    if (kindOf(f.type) == Kind::Text) sql += " COLLATE NOCASE";
  }
  return sql + ")";
}

// --- the plans xBestIndex chooses among and xFilter carries out ---------------------------------

enum class Plan { Scan = 0, Find = 1, RowidRange = 2, Walk = 3 };

// One argument xFilter receives: the column it constrains (-1: the rowid) and how.
struct Argument {
  int column = -1;
  ForeignCondition::Op op = ForeignCondition::Op::Equal;
};

std::optional<ForeignCondition::Op> opOf(unsigned char sqliteOp) {
  switch (sqliteOp) {
    case SQLITE_INDEX_CONSTRAINT_EQ: return ForeignCondition::Op::Equal;
    case SQLITE_INDEX_CONSTRAINT_LT: return ForeignCondition::Op::Less;
    case SQLITE_INDEX_CONSTRAINT_LE: return ForeignCondition::Op::LessOrEqual;
    case SQLITE_INDEX_CONSTRAINT_GT: return ForeignCondition::Op::Greater;
    case SQLITE_INDEX_CONSTRAINT_GE: return ForeignCondition::Op::GreaterOrEqual;
    default: return std::nullopt;
  }
}

bool isLowerBound(ForeignCondition::Op op) {
  return op == ForeignCondition::Op::Greater || op == ForeignCondition::Op::GreaterOrEqual;
}

// The arguments travel to xFilter as idxStr: "column:op " per argument, in argvIndex order.
std::string encodeArguments(const std::vector<Argument>& arguments) {
  std::string text;
  for (const Argument& a : arguments) text += std::to_string(a.column) + ":" + std::to_string(static_cast<int>(a.op)) + " ";
  return text;
}

std::vector<Argument> decodeArguments(const char* text) {
  std::vector<Argument> arguments;
  if (!text) return arguments;
  std::string_view rest(text);
  while (!rest.empty()) {
    Argument a;
    int op = 0;
    auto colon = rest.find(':'), space = rest.find(' ');
    std::from_chars(rest.data(), rest.data() + colon, a.column);
    std::from_chars(rest.data() + colon + 1, rest.data() + space, op);
    a.op = static_cast<ForeignCondition::Op>(op);
    arguments.push_back(a);
    rest.remove_prefix(space + 1);
  }
  return arguments;
}

}  // namespace

// --- carrying failures through SQLite -------------------------------------------------------

std::string CarriedFailureText(int number, std::string_view description) {
  return std::string(kCarriedPrefix) + std::to_string(number) + ": " + std::string(description);
}

std::optional<CarriedFailure> ReadCarriedFailure(std::string_view message) {
  if (!message.starts_with(kCarriedPrefix)) return std::nullopt;
  message.remove_prefix(kCarriedPrefix.size());
  CarriedFailure failure;
  auto [end, ec] = std::from_chars(message.data(), message.data() + message.size(), failure.number);
  if (ec != std::errc() || message.end() - end < 2 || end[0] != ':' || end[1] != ' ') return std::nullopt;
  failure.description.assign(end + 2, message.end());
  return failure;
}

// --- the module -----------------------------------------------------------------------------

struct ForeignTableRegistry {
  struct Entry {
    TableDef definition;
    std::shared_ptr<ForeignTable> table;
  };
  // By the number the virtual table's declaration names. An entry stays when its table is dropped:
  // a rollback of the DROP brings the table back, and SQLite connects it again by that number.
  std::vector<Entry> entries;
};

namespace {

struct VirtualTable : sqlite3_vtab {
  TableDef definition;
  std::vector<Kind> kinds;  // per column
  std::vector<size_t> keyColumns;  // the fields of the primary and DISALLOW NULL indexes
  std::vector<bool> distinctKeys;  // per walkable index: no two rows share its key
  std::shared_ptr<ForeignTable> table;
  std::vector<ForeignIndex> indexes;
  bool inTransaction = false;
  bool committed = false;  // Commit ran (in xSync): a rollback SQLite asks for afterwards is too late
};

struct Cursor : sqlite3_vtab_cursor {
  std::unique_ptr<ForeignCursor> rows;
  bool atEnd = true;
  std::vector<int64_t> probes;  // the ids a rowid range reads one by one
  size_t nextProbe = 0;
  bool probing = false;
};

VirtualTable& tableOf(sqlite3_vtab* vtab) { return *static_cast<VirtualTable*>(vtab); }
Cursor& cursorOf(sqlite3_vtab_cursor* cursor) { return *static_cast<Cursor*>(cursor); }

void setMessage(sqlite3_vtab* vtab, const std::string& text) {
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg = sqlite3_mprintf("%s", text.c_str());
}

// Runs `work` for a callback of `vtab`: what it raises becomes SQLite's error, carried.
template <typename F>
int guarded(sqlite3_vtab* vtab, F&& work) {
  try {
    work();
    return SQLITE_OK;
  } catch (const DaoFailure& e) {
    setMessage(vtab, CarriedFailureText(e.Number(), e.Message()));
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  } catch (const Exception& e) {
    setMessage(vtab, CarriedFailureText(3000, e.Message()));
  } catch (const std::exception& e) {
    setMessage(vtab, CarriedFailureText(3000, e.what()));
  }
  return SQLITE_ERROR;
}

std::vector<size_t> requiredKeyColumns(const TableDef& definition) {
  std::vector<size_t> columns;
  for (const IndexDef& index : definition.indexes) {
    if (!index.primary && !index.required) continue;
    for (const IndexField& key : index.fields)
      for (size_t i = 0; i < definition.fields.size(); ++i)
        if (SameName(definition.fields[i].name, key.name)) columns.push_back(i);
  }
  return columns;
}

int connectTable(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
  auto& registry = **static_cast<std::shared_ptr<ForeignTableRegistry>*>(aux);
  size_t id = registry.entries.size();
  if (argc == 4) std::from_chars(argv[3], argv[3] + std::strlen(argv[3]), id);
  if (id >= registry.entries.size()) {
    *error = sqlite3_mprintf("no foreign table %s", argc > 3 ? argv[3] : "");
    return SQLITE_ERROR;
  }
  auto table = std::make_unique<VirtualTable>();
  std::memset(static_cast<sqlite3_vtab*>(table.get()), 0, sizeof(sqlite3_vtab));
  try {
    const auto& entry = registry.entries[id];
    table->definition = entry.definition;
    table->table = entry.table;
    for (const FieldDef& f : entry.definition.fields) table->kinds.push_back(kindOf(f.type));
    table->keyColumns = requiredKeyColumns(entry.definition);
    table->indexes = entry.table->Indexes();
    for (const ForeignIndex& index : table->indexes) {
      const bool noNulls = std::all_of(index.columns.begin(), index.columns.end(), [&](int c) {
        return std::find(table->keyColumns.begin(), table->keyColumns.end(), static_cast<size_t>(c)) != table->keyColumns.end();
      });
      table->distinctKeys.push_back(index.unique && noNulls);
    }
    int rc = sqlite3_declare_vtab(db, declaration(entry.definition).c_str());
    if (rc != SQLITE_OK) return rc;
  } catch (const DaoFailure& e) {
    *error = sqlite3_mprintf("%s", CarriedFailureText(e.Number(), e.Message()).c_str());
    return SQLITE_ERROR;
  } catch (const Exception& e) {
    *error = sqlite3_mprintf("%s", CarriedFailureText(3000, e.Message()).c_str());
    return SQLITE_ERROR;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
  *out = table.release();
  return SQLITE_OK;
}

int disconnectTable(sqlite3_vtab* vtab) {
  delete static_cast<VirtualTable*>(vtab);
  return SQLITE_OK;
}

// --- planning -------------------------------------------------------------------------------

// Whether the table can answer a condition on `column` compared with `op` in `collation`. A text
// condition is answered in Jet's order: the equality of any of SQLite's text collations the engine
// uses finds no row Jet's order would not, so the table's answer holds every row SQLite wants;
// SQLite's NOCASE order differs from Jet's beyond ASCII, so a range is answered only in Jet's.
bool answerable(const VirtualTable& t, int column, ForeignCondition::Op op, const char* collation) {
  const Kind kind = t.kinds[static_cast<size_t>(column)];
  if (holdsNumbers(kind)) return true;
  const std::string_view name = collation ? collation : "BINARY";
  if (kind != Kind::Text) return sqlite3_stricmp(name.data(), "BINARY") == 0;
  if (sqlite3_stricmp(name.data(), jetsql::kTextCollation) == 0) return true;
  return op == ForeignCondition::Op::Equal &&
         (sqlite3_stricmp(name.data(), "BINARY") == 0 || sqlite3_stricmp(name.data(), "NOCASE") == 0);
}

struct Candidate {
  Plan plan = Plan::Scan;
  int index = 0;
  std::vector<int> constraints;  // positions in aConstraint, in argvIndex order
  std::vector<Argument> arguments;
  double cost = 0;
  double rows = 0;
  bool ordered = false;  // gives the ORDER BY
  bool unique = false;
};

double sortCost(double rows) { return rows * std::log2(rows + 2); }

// Whether walking `index` (with equal conditions on its first `equalColumns`) gives the rows in
// the ORDER BY's order. Text columns are left out: SQLite does not say in which collation it
// sorts them, and Jet's order (the index's) is not SQLite's NOCASE. A last term `rowid` (the
// engine's tie-break) is given too by an index whose keys are all different: a unique index over
// key fields that hold no Null.
bool givesOrder(const VirtualTable& t, int indexNumber, size_t equalColumns, const sqlite3_index_info* info) {
  const ForeignIndex& index = t.indexes[static_cast<size_t>(indexNumber)];
  size_t terms = static_cast<size_t>(info->nOrderBy);
  const auto& last = info->aOrderBy[terms ? terms - 1 : 0];
  const bool rowidTail = terms > 1 && last.iColumn == -1 && !last.desc && t.distinctKeys[static_cast<size_t>(indexNumber)];
  if (rowidTail) --terms;
  if (terms == 0) return false;
  for (size_t start : {size_t{0}, equalColumns}) {
    bool all = terms + start <= index.columns.size() && (!rowidTail || terms + start == index.columns.size());
    for (size_t i = 0; all && i < terms; ++i) {
      const auto& term = info->aOrderBy[i];
      const size_t at = start + i;
      const bool descending = at < index.descending.size() && index.descending[at];
      all = term.iColumn == index.columns[at] && term.iColumn >= 0 &&
            t.kinds[static_cast<size_t>(term.iColumn)] != Kind::Text && static_cast<bool>(term.desc) == descending;
    }
    if (all) return true;
  }
  return false;
}

bool orderedByRowid(const sqlite3_index_info* info) {
  return info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1 && !info->aOrderBy[0].desc;
}

Candidate walkOf(const VirtualTable& t, int indexNumber, sqlite3_index_info* info, double total) {
  const ForeignIndex& index = t.indexes[static_cast<size_t>(indexNumber)];
  Candidate c;
  c.plan = Plan::Walk;
  c.index = indexNumber;
  auto take = [&](int column, bool wantEqual, bool wantLower) {
    for (int i = 0; i < info->nConstraint; ++i) {
      const auto& k = info->aConstraint[i];
      auto op = opOf(k.op);
      if (!k.usable || k.iColumn != column || !op) continue;
      if (wantEqual != (*op == ForeignCondition::Op::Equal) || (!wantEqual && isLowerBound(*op) != wantLower)) continue;
      if (!answerable(t, column, *op, sqlite3_vtab_collation(info, i))) continue;
      c.constraints.push_back(i);
      c.arguments.push_back({column, *op});
      return true;
    }
    return false;
  };
  size_t equal = 0;
  while (equal < index.columns.size() && take(index.columns[equal], true, false)) ++equal;
  int bounds = 0;
  if (equal < index.columns.size()) {
    bounds += take(index.columns[equal], false, true);
    bounds += take(index.columns[equal], false, false);
  }
  c.unique = index.unique && equal == index.columns.size();
  c.rows = c.unique ? 1 : std::max(1.0, total / std::pow(10.0, static_cast<double>(equal)) / std::pow(3.0, bounds));
  c.cost = c.rows + std::log2(total + 2);
  c.ordered = givesOrder(t, indexNumber, equal, info);
  if (c.constraints.empty() && !c.ordered) c.cost = total * 2;  // a walk that narrows nothing
  return c;
}

std::vector<Candidate> candidates(const VirtualTable& t, sqlite3_index_info* info, double total) {
  std::vector<Candidate> all;
  Candidate scan;
  scan.cost = total;
  scan.rows = total;
  scan.ordered = t.table->ScansInRowIdOrder() && orderedByRowid(info);
  all.push_back(scan);
  Candidate range;
  range.plan = Plan::RowidRange;
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& k = info->aConstraint[i];
    auto op = opOf(k.op);
    if (!k.usable || k.iColumn != -1 || !op) continue;
    if (*op == ForeignCondition::Op::Equal) {
      Candidate find;
      find.plan = Plan::Find;
      find.constraints = {i};
      find.arguments = {{-1, *op}};
      find.cost = find.rows = 1;
      find.unique = find.ordered = true;
      all.push_back(find);
    } else if (std::none_of(range.arguments.begin(), range.arguments.end(), [&](const Argument& a) { return isLowerBound(a.op) == isLowerBound(*op); })) {
      range.constraints.push_back(i);
      range.arguments.push_back({-1, *op});
    }
  }
  if (range.arguments.size() == 2) {
    range.rows = std::min(total, static_cast<double>(kMostProbes) / 4);
    range.cost = range.rows * 2;
    range.ordered = orderedByRowid(info);
    all.push_back(range);
  }
  for (int i = 0; i < static_cast<int>(t.indexes.size()); ++i) all.push_back(walkOf(t, i, info, total));
  return all;
}

int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
  VirtualTable& t = tableOf(vtab);
  return guarded(vtab, [&] {
    const double total = static_cast<double>(std::max<int64_t>(1, t.table->EstimatedRows()));
    std::vector<Candidate> all = candidates(t, info, total);
    auto effective = [&](const Candidate& c) { return c.cost + (info->nOrderBy && !c.ordered ? sortCost(c.rows) : 0); };
    const Candidate& best = *std::min_element(all.begin(), all.end(), [&](const Candidate& a, const Candidate& b) {
      return effective(a) < effective(b);
    });
    for (size_t i = 0; i < best.constraints.size(); ++i) {
      auto& usage = info->aConstraintUsage[best.constraints[i]];
      usage.argvIndex = static_cast<int>(i + 1);
      // Find answers a rowid's equality exactly (xFilter converts the value as SQLite compares a
      // rowid); every other condition SQLite checks again.
      usage.omit = best.plan == Plan::Find;
    }
    info->idxNum = static_cast<int>(best.plan) | (best.index << 4);
    if (!best.arguments.empty()) {
      info->idxStr = sqlite3_mprintf("%s", encodeArguments(best.arguments).c_str());
      if (!info->idxStr) throw std::bad_alloc();
      info->needToFreeIdxStr = 1;
    }
    info->orderByConsumed = best.ordered && info->nOrderBy > 0;
    info->estimatedCost = best.cost;
    info->estimatedRows = static_cast<sqlite3_int64>(best.rows);
    if (best.unique) info->idxFlags |= SQLITE_INDEX_SCAN_UNIQUE;
  });
}

// --- reading --------------------------------------------------------------------------------

int openCursor(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  auto* cursor = new (std::nothrow) Cursor();
  if (!cursor) return SQLITE_NOMEM;
  *out = cursor;
  return SQLITE_OK;
}

int closeCursor(sqlite3_vtab_cursor* cursor) {
  delete static_cast<Cursor*>(cursor);
  return SQLITE_OK;
}

// Moves to the next row of the walk, or the next id of the probes that is there.
void advance(VirtualTable& t, Cursor& c) {
  if (!c.probing) {
    c.atEnd = !c.rows || !c.rows->Next();
    return;
  }
  c.atEnd = true;
  while (c.nextProbe < c.probes.size()) {
    c.rows = t.table->Find(c.probes[c.nextProbe++]);
    if (c.rows && c.rows->Next()) {
      c.atEnd = false;
      return;
    }
  }
}

// A rowid compared as SQLite compares one: a number, or a text that spells one.
std::optional<double> rowidValue(sqlite3_value* v) {
  const int numeric = sqlite3_value_numeric_type(v);
  if (numeric != SQLITE_INTEGER && numeric != SQLITE_FLOAT) return std::nullopt;
  return sqlite3_value_double(v);
}

void startFind(VirtualTable& t, Cursor& c, sqlite3_value* key) {
  const int numeric = sqlite3_value_numeric_type(key);
  std::optional<int64_t> id;
  if (numeric == SQLITE_INTEGER) id = sqlite3_value_int64(key);
  if (numeric == SQLITE_FLOAT) id = wholeNumber(sqlite3_value_double(key));
  if (id) c.rows = t.table->Find(*id);
}

void startRowidRange(VirtualTable& t, Cursor& c, const std::vector<Argument>& arguments, sqlite3_value** argv) {
  double low = -9.2233720368547758e18, high = 9.2233720368547758e18;
  for (size_t i = 0; i < arguments.size(); ++i) {
    auto value = rowidValue(argv[i]);
    if (!value) continue;  // a bound that is no number is left to SQLite, which checks every row
    const bool strict = arguments[i].op == ForeignCondition::Op::Greater || arguments[i].op == ForeignCondition::Op::Less;
    if (isLowerBound(arguments[i].op)) low = std::max(low, strict ? std::floor(*value) + 1 : std::ceil(*value));
    else high = std::min(high, strict ? std::ceil(*value) - 1 : std::floor(*value));
  }
  c.probing = true;
  if (low > high) return;
  const auto first = static_cast<int64_t>(low), last = static_cast<int64_t>(high);
  if (last - first < kMostProbes) {
    for (int64_t id = first; id <= last; ++id) c.probes.push_back(id);
    return;
  }
  for (auto rows = t.table->Scan(); rows && rows->Next();)
    if (rows->RowId() >= first && rows->RowId() <= last) c.probes.push_back(rows->RowId());
  std::sort(c.probes.begin(), c.probes.end());
}

void startWalk(VirtualTable& t, Cursor& c, int index, const std::vector<Argument>& arguments, sqlite3_value** argv) {
  const ForeignIndex& walked = t.indexes[static_cast<size_t>(index)];
  std::vector<ForeignCondition> conditions;
  // A condition left out (its value has another class than the column's) leaves out those on the
  // index's later columns too: the table is only asked about leading columns.
  size_t column = 0;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const size_t at = static_cast<size_t>(std::find(walked.columns.begin(), walked.columns.end(), arguments[i].column) - walked.columns.begin());
    if (at > column) break;
    auto value = conditionValue(argv[i], t.kinds[static_cast<size_t>(arguments[i].column)]);
    if (!value) break;
    conditions.push_back({arguments[i].column, arguments[i].op, std::move(*value)});
    if (arguments[i].op == ForeignCondition::Op::Equal) column = at + 1;
  }
  c.rows = t.table->Walk(index, conditions);
}

int filter(sqlite3_vtab_cursor* cursor, int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
  Cursor& c = cursorOf(cursor);
  VirtualTable& t = tableOf(cursor->pVtab);
  return guarded(cursor->pVtab, [&] {
    c.rows.reset();
    c.probes.clear();
    c.nextProbe = 0;
    c.probing = false;
    const std::vector<Argument> arguments = decodeArguments(idxStr);
    if (arguments.size() != static_cast<size_t>(argc)) throw DaoFailure(3000, "the plan of a foreign table lost its arguments");
    switch (static_cast<Plan>(idxNum & 0xF)) {
      case Plan::Scan: c.rows = t.table->Scan(); break;
      case Plan::Find: startFind(t, c, argv[0]); break;
      case Plan::RowidRange: startRowidRange(t, c, arguments, argv); break;
      case Plan::Walk: startWalk(t, c, idxNum >> 4, arguments, argv); break;
    }
    advance(t, c);
  });
}

int next(sqlite3_vtab_cursor* cursor) {
  return guarded(cursor->pVtab, [&] { advance(tableOf(cursor->pVtab), cursorOf(cursor)); });
}

int atEnd(sqlite3_vtab_cursor* cursor) { return cursorOf(cursor).atEnd; }

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int n) {
  return guarded(cursor->pVtab, [&] { resultOf(context, cursorOf(cursor).rows->Value(n)); });
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* out) {
  return guarded(cursor->pVtab, [&] { *out = cursorOf(cursor).rows->RowId(); });
}

// --- changing -------------------------------------------------------------------------------

bool isCounter(const FieldDef& field) { return field.type == type::Long && (field.attributes & fieldattr::AutoIncrField); }

// The values of a row to write, refused as a native table refuses them: a Null key of a primary or
// DISALLOW NULL index first (3058, its triggers run before the column's NOT NULL), then a Null in
// a required field (3314). A counter left Null in a new row is the table's to number.
std::vector<ForeignValue> rowValues(const VirtualTable& t, int argc, sqlite3_value** argv, bool inserting) {
  std::vector<ForeignValue> values;
  for (int i = 2; i < argc; ++i) {
    const FieldDef& field = t.definition.fields[static_cast<size_t>(i - 2)];
    values.push_back(storedValue(argv[i], t.kinds[static_cast<size_t>(i - 2)]));
    if (field.type == type::Boolean && std::holds_alternative<std::monostate>(values.back())) values.back() = yesNoDefault(field);
  }
  auto missing = [&](size_t column) {
    const FieldDef& field = t.definition.fields[column];
    return std::holds_alternative<std::monostate>(values[column]) && !(isCounter(field) && inserting);
  };
  for (size_t column : t.keyColumns)
    if (missing(column)) Fail(jetsql::kIndexNull, {});
  for (size_t column = 0; column < values.size(); ++column)
    if (t.definition.fields[column].required && missing(column)) Fail(err::RequiredField, {t.definition.fields[column].name});
  return values;
}

// A table made inside a transaction (the first statement that names a table of another database,
// run inside BeginTrans) joins that transaction without xBegin: SQLite counts it in from its
// creation and sends it only savepoints, the commit and the rollback. It begins here then, at its
// first savepoint or change, so that the transaction still reaches it whole.
void joinTransaction(VirtualTable& t) {
  if (t.inTransaction) return;
  t.table->Begin();
  t.inTransaction = true;
  t.committed = false;
}

int update(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* newRowid) {
  VirtualTable& t = tableOf(vtab);
  return guarded(vtab, [&] {
    joinTransaction(t);
    if (argc == 1) {
      t.table->Delete(sqlite3_value_int64(argv[0]));
      return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
      // The table numbers its rows; a row id given in the statement cannot be kept.
      if (sqlite3_value_type(argv[1]) != SQLITE_NULL) Fail(err::ReadOnlyObject, {});
      *newRowid = t.table->Insert(rowValues(t, argc, argv, true));
      return;
    }
    const int64_t id = sqlite3_value_int64(argv[0]);
    if (sqlite3_value_type(argv[1]) != SQLITE_INTEGER || sqlite3_value_int64(argv[1]) != id) Fail(err::ReadOnlyObject, {});
    t.table->Update(id, rowValues(t, argc, argv, false));
  });
}

// --- transactions ---------------------------------------------------------------------------

int begin(sqlite3_vtab* vtab) {
  VirtualTable& t = tableOf(vtab);
  return guarded(vtab, [&] {
    t.table->Begin();
    t.inTransaction = true;
    t.committed = false;
  });
}

// SQLite ignores what xCommit returns, but a failed xSync stops the commit and rolls everything
// back: the table commits here, so its failure undoes the whole transaction.
int sync(sqlite3_vtab* vtab) {
  VirtualTable& t = tableOf(vtab);
  return guarded(vtab, [&] {
    if (!t.inTransaction || t.committed) return;
    t.table->Commit();
    t.committed = true;
  });
}

int commit(sqlite3_vtab* vtab) {
  VirtualTable& t = tableOf(vtab);
  int rc = t.inTransaction && !t.committed ? sync(vtab) : SQLITE_OK;
  t.inTransaction = t.committed = false;
  return rc;
}

int rollback(sqlite3_vtab* vtab) {
  VirtualTable& t = tableOf(vtab);
  int rc = t.inTransaction && !t.committed ? guarded(vtab, [&] { t.table->Rollback(); }) : SQLITE_OK;
  t.inTransaction = t.committed = false;
  return rc;
}

int savepoint(sqlite3_vtab* vtab, int level) {
  return guarded(vtab, [&] {
    joinTransaction(tableOf(vtab));
    tableOf(vtab).table->Savepoint(level);
  });
}

int release(sqlite3_vtab* vtab, int level) {
  return guarded(vtab, [&] { tableOf(vtab).table->Release(level); });
}

int rollbackTo(sqlite3_vtab* vtab, int level) {
  return guarded(vtab, [&] { tableOf(vtab).table->RollbackTo(level); });
}

int rename(sqlite3_vtab* vtab, const char* name) {
  return guarded(vtab, [&] { tableOf(vtab).definition.name = name; });
}

sqlite3_module makeModule() {
  sqlite3_module m{};
  m.iVersion = 2;
  m.xCreate = connectTable;
  m.xConnect = connectTable;
  m.xBestIndex = bestIndex;
  m.xDisconnect = disconnectTable;
  m.xDestroy = disconnectTable;
  m.xOpen = openCursor;
  m.xClose = closeCursor;
  m.xFilter = filter;
  m.xNext = next;
  m.xEof = atEnd;
  m.xColumn = column;
  m.xRowid = rowid;
  m.xUpdate = update;
  m.xBegin = begin;
  m.xSync = sync;
  m.xCommit = commit;
  m.xRollback = rollback;
  m.xRename = rename;
  m.xSavepoint = savepoint;
  m.xRelease = release;
  m.xRollbackTo = rollbackTo;
  return m;
}

const sqlite3_module kModule = makeModule();

}  // namespace

ForeignTables::ForeignTables(Connection& connection)
    : connection_(connection), registry_(std::make_shared<ForeignTableRegistry>()) {
  // The module keeps the registry alive as long as SQLite keeps the module: the connection may
  // close after this object is gone, and its tables are disconnected then.
  auto* aux = new std::shared_ptr<ForeignTableRegistry>(registry_);
  int rc = sqlite3_create_module_v2(connection.Handle(), kModuleName, &kModule, aux,
                                    [](void* p) { delete static_cast<std::shared_ptr<ForeignTableRegistry>*>(p); });
  if (rc != SQLITE_OK) throw SqliteError(rc, "Cannot register the foreign table module", EOleException(3000, "DAO.Database", sqlite3_errstr(rc)));
}

void ForeignTables::Add(const TableDef& definition, std::shared_ptr<ForeignTable> table) {
  registry_->entries.push_back({definition, std::move(table)});
  const std::string id = std::to_string(registry_->entries.size() - 1);
  connection_.Exec("CREATE VIRTUAL TABLE temp." + QuoteIdentifier(definition.name) + " USING " + kModuleName + "(" + id + ")");
}

bool ForeignTables::TakesChanges(const std::string& name) {
  if (!Has(name)) return true;
  // The latest entry of the name is the one served (an earlier one was dropped).
  for (auto entry = registry_->entries.rbegin(); entry != registry_->entries.rend(); ++entry)
    if (SameName(entry->definition.name, name)) return entry->table->TakesChanges();
  return true;
}

bool ForeignTables::Has(const std::string& name) {
  CachedStatement s = connection_.Cached(
      "SELECT 1 FROM sqlite_temp_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE AND sql LIKE 'CREATE VIRTUAL TABLE%'");
  s->Bind(1, name);
  return s->Step();
}

}  // namespace dao::store
