/*
 * Rebuilds the SQL text of saved queries from the rows in which Jet keeps them taken apart.
 * ReadSavedQueries gathers the MSysQueries rows by object number, walks the catalogue for query
 * entries and hands each entry's rows to a QueryText. That object settles the kind of query and
 * then puts the clauses together from the rows of each attribute, in the order in which they were
 * read. A query that cannot be rebuilt still appears in the result, with the reason in notRebuilt
 * in place of its SQL.
 */
#include "dao/jetfile/SavedQueries.h"

#include <algorithm>
#include <map>

#include "dao/jetfile/SystemRows.h"

namespace dao::jetfile {

namespace {

// The rows of MSysQueries: what each one holds is told by its Attribute.
namespace attr {
// A Table row is used in two ways: its names give a source and its alias, or, in a union, its
// expression is the text of one member.
constexpr int Kind = 1, Parameter = 2, Options = 3, Table = 5, Column = 6, Join = 7, Where = 8, GroupBy = 9,
              Having = 10, OrderBy = 11;
}

// The kinds of query (the Flag of the Kind row).
namespace kind {
// 0 is left free on purpose: Kind() gives it when no kind can be told, and ReadSavedQueries tests
// for it.
constexpr int Select = 1, MakeTable = 2, Append = 3, Update = 4, Delete = 5, Crosstab = 6, DataDefinition = 7,
              PassThrough = 8, Union = 9;
}

// The bits of the Options row's Flag.
constexpr int kDistinct = 2, kOwnerAccess = 4, kDistinctRow = 8, kTop = 16, kPercent = 32, kUnionAll = 1;

// A column's Flag in a crosstab.
constexpr int kColumnHeading = 1, kRowHeading = 2;

// The join kinds of the Join row's Flag.
const std::map<int, const char*> kJoins = {{1, " INNER JOIN "}, {2, " LEFT JOIN "}, {3, " RIGHT JOIN "}};

// Jet SQL's names for the DAO types of parameters.
const std::map<int, const char*> kParameterTypes = {
    {1, "Bit"},  {2, "Byte"},     {3, "Short"},      {4, "Long"},       {5, "Currency"}, {6, "IEEESingle"},
    {7, "IEEEDouble"}, {8, "DateTime"}, {9, "Binary"}, {10, "Text (255)"}, {11, "LongBinary"}, {12, "Memo"},
    {15, "Guid"},
};

// What the fields mean depends on the attribute. name1 is the alias of an output column, the real
// name of a table, the left side of a join, the count of TOP or the "D" of a descending sort;
// name2 is the alias of a table, the right side of a join or the field an append or update writes
// to.
struct Row {
  int attribute = 0;
  std::string name1, name2, expression;
  int flag = 0;
};

// Null and empty text become the same thing here, so later code tests only for empty().
std::string text(const Variant& value) { return value.IsNull() ? std::string() : value.AsString(); }

std::string joined(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

std::string bracketed(const std::string& name) { return "[" + name + "]"; }

// The rows are not changed after construction, so the Row pointers that first() and all() hand out
// stay good as long as the object does.
class QueryText {
public:
  explicit QueryText(std::vector<Row> rows) : rows_(std::move(rows)) {}

  // The kind its kind row gives; without one, the kind the other rows imply (ImpliedKind).
  int Kind() const {
    const Row* row = first(attr::Kind);
    return row ? row->flag : ImpliedKind();
  }

  // Files written by later versions of Access may keep a query without its kind row. Such a query
  // is read as Access reads it: a select query, unless its rows can only be another kind's (the
  // member texts of a union, a column heading of a crosstab). The target of a make-table or
  // append query lives in the kind row, so without it they cannot be told from a select query.
  // 0 when the rows hold nothing to build a query from.
  int ImpliedKind() const {
    const auto tables = all(attr::Table);
    const auto columns = all(attr::Column);
    // A union has member texts but no column rows. If even one table row lacks its text this test
    // fails, and the next one gives 0 because there are no columns.
    if (columns.empty() && !tables.empty() &&
        std::all_of(tables.begin(), tables.end(), [](const Row* row) { return !row->expression.empty(); }))
      return kind::Union;
    if (tables.empty() || columns.empty()) return 0;
    if (std::any_of(columns.begin(), columns.end(), [](const Row* row) { return row->flag == kColumnHeading; }))
      return kind::Crosstab;
    return kind::Select;
  }

  std::string Sql() const {
    static const Row kNoKindRow;
    const Row& kindRow = first(attr::Kind) ? *first(attr::Kind) : kNoKindRow;
    switch (Kind()) {
      case kind::Select: return parameters() + select(columns(false), "") + tail(true) + ";";
      case kind::MakeTable: return parameters() + select(columns(false), " INTO " + bracketed(kindRow.name1)) + tail(true) + ";";
      case kind::Append: return parameters() + append(kindRow.name1) + tail(true) + ";";
      case kind::Update: return parameters() + update() + ";";
      case kind::Delete: return parameters() + "DELETE " + joined(columns(false), ", ") + " FROM " + from() + tail(false) + ";";
      case kind::Crosstab: return parameters() + crosstab() + ";";
      // The statement is stored whole in the kind row, so it goes out as it is, with no parameters
      // or semicolon added.
      case kind::DataDefinition: return kindRow.expression;
      case kind::Union: return parameters() + unionOf() + ";";
      default: return {};
    }
  }

private:
  // Null when no row has the attribute. When several do, the first one read wins, so callers use
  // this for clauses that occur once.
  const Row* first(int attribute) const {
    for (const Row& row : rows_)
      if (row.attribute == attribute) return &row;
    return nullptr;
  }
  std::vector<const Row*> all(int attribute) const {
    std::vector<const Row*> out;
    for (const Row& row : rows_)
      if (row.attribute == attribute) out.push_back(&row);
    return out;
  }
  int options() const {
    const Row* row = first(attr::Options);
    return row ? row->flag : 0;
  }

  // Two rows with flags 8 and 4 give "PARAMETERS [Start] DateTime, [Count] Long;" and a line break
  // before the statement. A type missing from the table is declared as Text (255).
  std::string parameters() const {
    std::vector<std::string> items;
    for (const Row* row : all(attr::Parameter)) {
      auto type = kParameterTypes.find(row->flag);
      items.push_back(bracketed(row->name1) + " " + (type == kParameterTypes.end() ? "Text (255)" : type->second));
    }
    return items.empty() ? std::string() : "PARAMETERS " + joined(items, ", ") + ";\n";
  }

  // An expression Sum(Qty) with the alias Total gives "Sum(Qty) AS [Total]"; without an alias the
  // expression stands alone.
  std::string column(const Row& row) const { return row.expression + (row.name1.empty() ? "" : " AS " + bracketed(row.name1)); }

  // The output columns; a crosstab leaves its column heading and value for PIVOT and TRANSFORM.
  std::vector<std::string> columns(bool crosstab) const {
    std::vector<std::string> out;
    for (const Row* row : all(attr::Column))
      if (!crosstab || row->flag == kRowHeading) out.push_back(column(*row));
    return out;
  }

  // `into` goes between the output list and FROM, the place of a make-table query's target; the
  // other kinds pass it empty.
  std::string select(const std::vector<std::string>& items, const std::string& into) const {
    int flags = options();
    std::string head = "SELECT ";
    if (flags & kDistinct) head += "DISTINCT ";
    if (flags & kDistinctRow) head += "DISTINCTROW ";
    // The flags add up: 18 is 2 + 16 and gives "DISTINCT TOP n", and 48 is 16 + 32 and gives "TOP
    // n PERCENT". The row cannot be null below, since a set flag can only have come from it.
    if (flags & kTop) {
      const Row* row = first(attr::Options);
      head += "TOP " + row->name1 + ((flags & kPercent) ? " PERCENT " : " ");
    }
    return head + joined(items, ", ") + into + "\nFROM " + from();
  }

  // Tables joined as their Join rows say, in the nesting Jet writes; the rest in a comma list.
  std::string from() const {
    // `parts` and `members` run in parallel: members[i] lists the names already joined inside the
    // text parts[i]. Every change to one must be made to the other, or groupOf returns the wrong
    // index.
    std::vector<std::string> parts;  // one per group of joined tables
    std::vector<std::vector<std::string>> members;
    // Join rows refer to a table by its alias when it has one, so the lookup compares the alias
    // first and then writes out "[name] AS [alias]". A name with no Table row is used as it
    // stands.
    auto source = [&](const std::string& name) {
      for (const Row* row : all(attr::Table))
        if ((row->name2.empty() ? row->name1 : row->name2) == name)
          return bracketed(row->name1) + (row->name2.empty() ? "" : " AS " + bracketed(row->name2));
      return bracketed(name);
    };
    auto groupOf = [&](const std::string& name) -> int {
      for (size_t i = 0; i < members.size(); ++i)
        for (const std::string& member : members[i])
          if (member == name) return static_cast<int>(i);
      return -1;
    };
    // Rows joining A to B on x and then B to C on y give first "[A] INNER JOIN [B] ON x" and then
    // "([A] INNER JOIN [B] ON x) INNER JOIN [C] ON y". The earlier join is put in parentheses
    // because Jet SQL wants nested joins bracketed.
    for (const Row* join : all(attr::Join)) {
      auto kindText = kJoins.find(join->flag);
      const char* keyword = kindText == kJoins.end() ? " INNER JOIN " : kindText->second;
      int left = groupOf(join->name1), right = groupOf(join->name2);
      if (left < 0 && right < 0) {
        parts.push_back(source(join->name1) + keyword + source(join->name2) + " ON " + join->expression);
        members.push_back({join->name1, join->name2});
      } else if (left >= 0 && right < 0) {
        parts[left] = "(" + parts[left] + ")" + keyword + source(join->name2) + " ON " + join->expression;
        members[left].push_back(join->name2);
      } else if (left < 0) {
        // Here the new table is the join's left side, so it is written before the group. Swapping
        // the two would turn a LEFT JOIN round and keep the unmatched rows of the wrong table.
        parts[right] = source(join->name1) + keyword + "(" + parts[right] + ") ON " + join->expression;
        members[right].push_back(join->name1);
      } else if (left == right) {
        // A second condition between tables already joined belongs to the same ON.
        size_t on = parts[left].rfind(" ON ");
        // The search runs from the end because the outermost join's condition is written last. "
        // ON " is four characters long, hence the + 4: "ON x" with a further condition y becomes
        // "ON (x) AND (y)".
        parts[left] = parts[left].substr(0, on) + " ON (" + parts[left].substr(on + 4) + ") AND (" + join->expression + ")";
      } else {
        // Two separate groups become one. The right group's text and names must be copied before
        // it is erased; the erase may shift the left group's index, which is not used again in
        // this pass.
        parts[left] = "(" + parts[left] + ")" + keyword + "(" + parts[right] + ") ON " + join->expression;
        members[left].insert(members[left].end(), members[right].begin(), members[right].end());
        parts.erase(parts.begin() + right);
        members.erase(members.begin() + right);
      }
    }
    // Tables that no join mentions follow as further items of the comma list. Adding each to
    // `members` also keeps a name that occurs twice from being listed twice.
    for (const Row* row : all(attr::Table)) {
      std::string name = row->name2.empty() ? row->name1 : row->name2;
      if (groupOf(name) < 0 && !row->name1.empty()) {
        parts.push_back(source(name));
        members.push_back({name});
      }
    }
    return joined(parts, ", ");
  }

  // With `crosstab` set, rows flagged as the column heading are left out, since PIVOT does the
  // grouping by that expression.
  std::vector<std::string> expressions(int attribute, bool crosstab = false) const {
    std::vector<std::string> out;
    for (const Row* row : all(attribute))
      if (!crosstab || row->flag != kColumnHeading)
        out.push_back(row->expression + (attribute == attr::OrderBy && row->name1 == "D" ? " DESC" : ""));
    return out;
  }

  // Delete passes `withOrder` as false and so never gets an ORDER BY. Update does not come through
  // here; it adds its own WHERE.
  std::string tail(bool withOrder, bool crosstab = false) const {
    std::string out;
    if (const Row* where = first(attr::Where)) out += "\nWHERE " + where->expression;
    if (auto groups = expressions(attr::GroupBy, crosstab); !groups.empty()) out += "\nGROUP BY " + joined(groups, ", ");
    if (const Row* having = first(attr::Having)) out += "\nHAVING " + having->expression;
    if (auto order = expressions(attr::OrderBy); withOrder && !order.empty()) out += "\nORDER BY " + joined(order, ", ");
    if (options() & kOwnerAccess) out += "\nWITH OWNERACCESS OPTION";
    return out;
  }

  std::string append(const std::string& target) const {
    std::vector<std::string> targets;
    for (const Row* row : all(attr::Column)) targets.push_back(row->name2);
    // One blank target name drops the whole field list, and the values are then matched to the
    // target's fields by position.
    bool named = std::none_of(targets.begin(), targets.end(), [](const std::string& t) { return t.empty(); });
    return "INSERT INTO " + bracketed(target) + (named ? " (" + joined(targets, ", ") + ")" : "") + "\n" +
           select(columns(false), "");
  }

  std::string update() const {
    std::vector<std::string> sets;
    // name2 is the field being set and the expression its new value. The tables come from from(),
    // so an update over joined tables works the same way.
    for (const Row* row : all(attr::Column)) sets.push_back(row->name2 + " = " + row->expression);
    std::string out = "UPDATE " + from() + "\nSET " + joined(sets, ", ");
    if (const Row* where = first(attr::Where)) out += "\nWHERE " + where->expression;
    return out;
  }

  std::string crosstab() const {
    const Row* value = nullptr;
    const Row* heading = nullptr;
    // The value column is the one flagged neither as row heading nor as column heading. If there
    // are several of either, the last one read is used.
    for (const Row* row : all(attr::Column)) {
      if (row->flag == kColumnHeading) heading = row;
      else if (row->flag != kRowHeading) value = row;
    }
    if (!value || !heading) return {};
    // Gives, for example, "TRANSFORM Sum(Qty) AS [Total]", "SELECT Region", "FROM [Sales]", "GROUP
    // BY Region" and "PIVOT Month", each on its own line. Only the row headings are selected, and
    // PIVOT takes the bare expression without an alias.
    return "TRANSFORM " + column(*value) + "\n" + select(columns(true), "") + tail(true, true) + "\nPIVOT " + heading->expression;
  }

  std::string unionOf() const {
    std::vector<std::string> members;
    for (const Row* row : all(attr::Table)) members.push_back(row->expression);
    // One flag serves the whole query, so the members are joined either all with UNION ALL or all
    // with UNION. The ORDER BY after the last member sorts the combined result.
    std::string out = joined(members, (options() & kUnionAll) ? "\nUNION ALL " : "\nUNION ");
    if (auto order = expressions(attr::OrderBy); !order.empty()) out += "\nORDER BY " + joined(order, ", ");
    return out;
  }

  std::vector<Row> rows_;
};

// MSysQueries' rows by the query's object number.
std::map<int64_t, std::vector<Row>> queryRows(const JetPageFile& file) {
  std::map<int64_t, std::vector<Row>> byObject;
  // The values[] indexes below follow the order of the first list, so a change to one needs the
  // same change to the other.
  const SystemColumns columns{{"ObjectId", "Attribute", "Name1", "Name2", "Expression", "Flag"},
                              {"ObjectId", "Attribute", "Flag"}};
  auto rows = ReadSystemRows(file, "MSysQueries", columns);
  // With no rows to read the map stays empty, and each query in the catalogue is then reported as
  // having no definition.
  if (!rows) return byObject;
  for (const std::vector<Variant>& values : *rows) {
    if (values[0].IsNull()) continue;
    Row row;
    // A Null attribute becomes 0, which matches none of the attr constants, so such a row is kept
    // but never used in the text.
    row.attribute = values[1].IsNull() ? 0 : values[1].AsInteger();
    row.name1 = text(values[2]);
    row.name2 = text(values[3]);
    row.expression = text(values[4]);
    row.flag = values[5].IsNull() ? 0 : values[5].AsInteger();
    // Must be the same mask as in ReadSavedQueries, or the lookup there finds nothing. An id of
    // 0x80000005 is filed under 5.
    byObject[values[0].AsInt64() & 0x00FFFFFF].push_back(std::move(row));
  }
  return byObject;
}

}  // namespace

std::vector<SavedQuery> ReadSavedQueries(const JetPageFile& file) {
  std::vector<SavedQuery> queries;
  auto rows = queryRows(file);
  for (const CatalogEntry& entry : file.Catalog()) {
    if (entry.type != objecttype::Query) continue;
    SavedQuery query;
    query.name = entry.name;
    // MSysQueries names a query by the low 24 bits of its catalogue Id.
    auto found = rows.find(entry.id & 0x00FFFFFF);
    QueryText text(found == rows.end() ? std::vector<Row>{} : found->second);
    // Pass-through queries are sorted out before Sql() is called, since it has no case for them
    // and would return an empty text.
    if (found == rows.end() || text.Kind() == 0) query.notRebuilt = "its definition is missing";
    else if (text.Kind() == kind::PassThrough) query.notRebuilt = "a pass-through query for an ODBC server";
    else query.sql = text.Sql();
    // Catches what Sql() leaves empty, such as a kind outside its switch or a data-definition
    // query with no stored statement.
    if (query.sql.empty() && query.notRebuilt.empty()) query.notRebuilt = "its definition is incomplete";
    queries.push_back(std::move(query));
  }
  return queries;
}

}  // namespace dao::jetfile
