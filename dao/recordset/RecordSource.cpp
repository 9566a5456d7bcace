#include "dao/recordset/RecordSource.h"
#include "dao/recordset/StatementValues.h"

#include <algorithm>
#include <atomic>

#include <sqlite3.h>

#include "dao/DaoErrors.h"
#include "dao/recordset/RowReader.h"
#include "dao/recordset/SourceShapes.h"
#include "dao/sql/DaoErrors.h"
#include "dao/sql/DaoTypes.h"
#include "dao/sql/JetSql.h"
#include "dao/sql/Parser.h"
#include "dao/sql/Storage.h"
#include "dao/store/StoreCatalog.h"

namespace dao::recordset {

namespace {

using store::QuoteIdentifier;
using store::SameName;

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n;");
  return e < b ? std::string() : s.substr(b, e - b + 1);
}

std::vector<jetsql::ColumnInfo> columnInfos(const std::vector<ColumnMeta>& columns) {
  std::vector<jetsql::ColumnInfo> out;
  for (const ColumnMeta& c : columns) out.push_back({c.def.name, c.def.type});
  return out;
}

// The columns of a user table, as plain fields of it.
std::vector<ColumnMeta> tableColumns(const store::TableDef& table) {
  std::vector<ColumnMeta> out;
  for (const store::FieldDef& f : table.fields) out.push_back({f, f.name, table.name});
  return out;
}

// The primary key's fields as an ORDER BY list, or the named index's; empty when there is none.
std::string indexOrder(const store::TableDef& table, const std::string& indexName) {
  for (const store::IndexDef& index : table.indexes) {
    if (indexName.empty() ? !index.primary : !SameName(index.name, indexName)) continue;
    std::string order;
    for (const store::IndexField& f : index.fields)
      order += (order.empty() ? "" : ", ") + store::IndexKeySql(table, f) + (f.descending ? " DESC" : "");
    return order;
  }
  if (!indexName.empty()) store::Fail(err::NotAnIndex, {indexName});
  return {};
}


// A SELECT that reads plain columns of one user table: the table, its columns and the texts of
// its WHERE and ORDER BY. nullopt for anything else.
struct SimpleSelect {
  store::TableDef table;
  std::string alias;  // the table's alias in the statement; empty when it has none
  std::vector<ColumnMeta> columns;
  std::string whereText;
  size_t whereBegin = 0;  // where whereText starts in the statement
  std::string orderText;
  std::vector<jetsql::ParameterDecl> declared;
};

std::optional<SimpleSelect> simpleSelect(store::NativeStore& store, const std::string& sql) {
  jetsql::Statement statement = jetsql::ParseStatement(sql);
  if (statement.kind != jetsql::StatementKind::Select || !statement.select) return std::nullopt;
  const jetsql::SelectStatement& select = *statement.select;
  if (select.cores.size() != 1) return std::nullopt;
  const jetsql::SelectCore& core = select.cores[0];
  if (core.quantifier != jetsql::Quantifier::All || core.top || core.into || core.from.size() != 1 ||
      !core.groupBy.empty() || core.having || core.from[0].kind != jetsql::TableRef::Kind::Named ||
      !core.from[0].database.empty())
    return std::nullopt;
  auto table = store.FindTable(core.from[0].name);
  if (!table) return std::nullopt;
  const std::string& alias = core.from[0].alias;
  SimpleSelect simple{*table, alias, {}, {}, 0, {}, statement.parameters};
  for (const jetsql::SelectItem& item : core.items) {
    if (!item.expr) {
      if (!item.starTable.empty() && !SameName(item.starTable, table->name) && !SameName(item.starTable, alias))
        return std::nullopt;
      for (ColumnMeta& c : tableColumns(*table)) simple.columns.push_back(std::move(c));
      continue;
    }
    const jetsql::Expr& e = *item.expr;
    if (e.kind != jetsql::ExprKind::Name || e.parts.empty() || e.parts.size() > 2) return std::nullopt;
    if (e.parts.size() == 2 && !SameName(e.parts[0], table->name) && !SameName(e.parts[0], alias)) return std::nullopt;
    auto field = std::find_if(table->fields.begin(), table->fields.end(),
                              [&](const store::FieldDef& f) { return SameName(f.name, e.parts.back()); });
    if (field == table->fields.end()) return std::nullopt;
    ColumnMeta column{*field, field->name, table->name};
    if (!item.alias.empty()) column.def.name = item.alias;
    simple.columns.push_back(std::move(column));
  }
  if (core.where) {
    simple.whereBegin = core.where->begin;
    simple.whereText = sql.substr(core.where->begin, core.where->end - core.where->begin);
  }
  for (const jetsql::OrderItem& o : select.orderBy) {
    simple.orderText += (simple.orderText.empty() ? "" : ", ") + sql.substr(o.expr.begin, o.expr.end - o.expr.begin);
    if (o.descending) simple.orderText += " DESC";
  }
  return simple;
}

// The base table as a FROM clause names it, so that `where` and `orderBy` find it under the name
// they use.
std::string aliasedTable(const RecordSource& source) {
  return std::string(source.temporary ? "temp." : "") + QuoteIdentifier(source.table) +
         (source.alias.empty() ? "" : " AS " + QuoteIdentifier(source.alias));
}

std::string temporaryName() {
  static std::atomic<int> counter{0};
  return "zeda_rs_" + std::to_string(++counter);
}

// Runs a general query once into a temporary table whose columns are named after its fields.
RecordSource materialize(DatabaseContext& db, const std::string& sql, const ParameterValues& given) {
  store::NativeStore& s = db.Store();
  store::StoreCatalog catalog(s);
  jetsql::Translation translation = TranslateReadingPivots(s, sql, catalog, given);
  bool rows = translation.queryType == jetsql::kSelectQuery || translation.queryType == jetsql::kUnionQuery ||
              translation.queryType == jetsql::kCrosstabQuery;
  if (!rows) store::Fail(err::InvalidOperation);
  std::vector<Variant> values = ParameterValuesFor(translation.parameters, given);
  if (translation.statements.size() != 1) store::Fail(err::InvalidOperation);

  RecordSource source;
  source.table = temporaryName();
  source.temporary = true;
  source.fixedRows = true;  // a private copy nobody changes
  std::string columns;
  for (const jetsql::ColumnInfo& c : translation.columns) {
    std::string name = c.name;
    for (int n = 1; std::any_of(source.columns.begin(), source.columns.end(),
                                [&](const ColumnMeta& m) { return SameName(m.column, name); });
         ++n)
      name = c.name + std::to_string(n);
    store::FieldDef def;
    def.name = name;
    def.type = c.daoType;
    def.size = store::DefaultFieldSize(c.daoType);
    def.attributes = store::fieldattr::VariableField;
    source.columns.push_back({def, name, ""});
    columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(name);
  }
  s.Sql().Exec("CREATE TEMP TABLE " + QuoteIdentifier(source.table) + " (" + columns + ")");
  store::Statement fill = s.Sql().Prepare("INSERT INTO temp." + QuoteIdentifier(source.table) + " SELECT * FROM (" +
                                          translation.statements[0] + ")");
  BindParameterValues(fill, translation, values);
  fill.Run();
  return source;
}

// A static copy of a table source, for snapshots: the selected rows in their order.
void copyToTemporary(DatabaseContext& db, RecordSource& source) {
  std::string name = temporaryName();
  std::string columns;
  for (const ColumnMeta& c : source.columns) columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(c.column);
  std::string sql = "CREATE TEMP TABLE " + QuoteIdentifier(name) + " AS SELECT " + columns + " FROM " +
                    aliasedTable(source);
  if (!source.where.empty()) sql += " WHERE " + source.where;
  sql += " ORDER BY " + (source.orderBy.empty() ? std::string("rowid") : source.orderBy + ", rowid");
  store::Statement copy = db.Store().Sql().Prepare(sql);
  for (size_t i = 0; i < source.whereValues.size(); ++i)
    jetsql::BindValue(copy.Handle(), static_cast<int>(i + 1), source.whereValues[i], source.whereTypes[i]);
  copy.Run();
  source.table = name;
  source.temporary = true;
  source.fixedRows = true;
  source.foreign = false;
  source.keysetTexts.reset();
  source.updatable = false;
  source.alias.clear();
  source.where.clear();
  source.whereValues.clear();
  source.whereTypes.clear();
  source.orderBy.clear();
}

}  // namespace

std::optional<Variant> ParameterValues::Find(const std::string& name) const {
  for (const auto& [key, value] : values)
    if (SameName(key, name)) return value;
  return std::nullopt;
}

namespace {

// The values a kept source binds for this open: the WHERE's parameters, its literals as this
// text has them, the filter's parameters.
RecordSource fromKept(const KeptSource& kept, const jetsql::TextShape& shape, const ParameterValues& given) {
  RecordSource source = kept.source;
  source.whereValues = ParameterValuesFor(kept.whereParameters, given);
  for (const jetsql::Parameter& p : kept.whereParameters) source.whereTypes.push_back(p.daoType);
  for (size_t literal : kept.literals) {
    source.whereValues.push_back(shape.literals[literal].second);
    source.whereTypes.push_back(jetsql::kUnknownType);
  }
  std::vector<Variant> filterValues = ParameterValuesFor(kept.filterParameters, given);
  source.whereValues.insert(source.whereValues.end(), filterValues.begin(), filterValues.end());
  for (const jetsql::Parameter& p : kept.filterParameters) source.whereTypes.push_back(p.daoType);
  return source;
}

// For each literal the WHERE bound, its index in the statement's shape; nullopt unless the WHERE
// bound every literal of the shape, as a kept source must.
std::optional<std::vector<size_t>> shapeLiterals(const jetsql::TextShape& shape, const jetsql::Condition& where,
                                                 size_t whereBegin) {
  if (where.literals.size() != shape.literals.size()) return std::nullopt;
  std::vector<size_t> indexes;
  for (const jetsql::BoundLiteral& bound : where.literals) {
    auto at = std::find_if(shape.literals.begin(), shape.literals.end(),
                           [&](const auto& literal) { return literal.first == whereBegin + bound.begin; });
    if (at == shape.literals.end()) return std::nullopt;
    indexes.push_back(static_cast<size_t>(at - shape.literals.begin()));
  }
  return indexes;
}

KeysetTexts writeKeysetTexts(const RecordSource& source);

// Keeps the source under its text's shape; from now on its statements recur, and their texts are
// written once.
void keep(store::NativeStore& s, const std::string& shapeKey, RecordSource& source, KeptSource kept) {
  source.recurs = true;
  source.keysetTexts = std::make_shared<const KeysetTexts>(writeKeysetTexts(source));
  kept.source = source;
  kept.source.whereValues.clear();
  kept.source.whereTypes.clear();
  s.Definitions().Derived<SourceShapes>().Keep(shapeKey, std::move(kept));
}

// The source as OpenSource reads it, before a snapshot copies it.
RecordSource readSource(DatabaseContext& db, const SourceSpec& spec) {
  store::NativeStore& s = db.Store();
  store::StoreCatalog catalog(s);
  std::string text = trim(spec.text);
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);

  // A statement (a text with a blank) of a shape opened before is taken as it was read then.
  std::optional<jetsql::TextShape> shape;
  std::string shapeKey;
  int64_t generation = 0;
  if (text.find_first_of(" \t\r\n") != std::string::npos) {
    SourceShapes& shapes = s.Definitions().Derived<SourceShapes>();
    shape = shapes.ShapeLikeRecent(spec.text);
    if (!shape && (shape = jetsql::ShapeOf(spec.text))) shapes.Remember(spec.text, *shape);
    if (shape) {
      shapeKey = SourceShapes::Key(*shape, spec);
      if (const KeptSource* kept = shapes.Find(shapeKey)) return fromKept(*kept, *shape, spec.parameters);
      generation = s.Definitions().Generation();
    }
  }

  RecordSource source;
  std::optional<SimpleSelect> simple;
  if (auto table = s.FindTable(text)) {
    simple = SimpleSelect{*table, {}, tableColumns(*table), {}, 0, {}, {}};
    source.isUserTable = true;
  } else {
    std::string sql = spec.text;
    if (auto query = s.FindQuery(text)) {
      sql = query->sql;
      shape.reset();  // the literals of the query's text are not the shape's
    } else if (text.find(' ') == std::string::npos && text.find('\n') == std::string::npos) {
      jetsql::ThrowInputNotFound(text);  // a single word that names nothing
    }
    simple = simpleSelect(s, sql);
    if (!simple) source = materialize(db, sql, spec.parameters);
  }

  KeptSource kept;
  std::optional<std::vector<size_t>> literals;
  if (simple) {
    source.table = simple->table.name;
    source.foreign = s.IsForeignTable(source.table);
    // A foreign table this engine changes nowhere (a read-only file, or a table its format keeps
    // read-only) keeps the rows it had at open.
    source.fixedRows = source.foreign && !s.TakesRowChanges(source.table);
    source.alias = simple->alias;
    const std::string& sourceName = simple->alias.empty() ? simple->table.name : simple->alias;
    source.columns = simple->columns;
    source.updatable = (simple->table.attributes & store::tableattr::SystemObject) == 0 && s.TakesRowChanges(simple->table.name);
    std::vector<jetsql::ColumnInfo> fields = store::ColumnsOf(simple->table);
    if (!simple->whereText.empty()) {
      std::vector<jetsql::Parameter> declared;
      for (const jetsql::ParameterDecl& d : simple->declared) declared.push_back({d.name, d.daoType});
      jetsql::Condition where = jetsql::TranslateCondition(
          simple->whereText, fields, catalog, sourceName, jetsql::UnknownNames::AreParameters, 1, declared,
          shape ? jetsql::Literals::Bound : jetsql::Literals::Inline);
      source.whereValues = ParameterValuesFor(where.parameters, spec.parameters);
      for (const jetsql::Parameter& p : where.parameters) source.whereTypes.push_back(p.daoType);
      for (const jetsql::BoundLiteral& literal : where.literals) {
        source.whereValues.push_back(literal.value);
        source.whereTypes.push_back(jetsql::kUnknownType);
      }
      source.where = where.sql;
      kept.whereParameters = where.parameters;
      if (shape) literals = shapeLiterals(*shape, where, simple->whereBegin);
    } else if (shape && shape->literals.empty()) {
      literals.emplace();
    }
    source.orderBy = simple->orderText.empty() ? indexOrder(simple->table, source.isUserTable ? spec.index : "")
                                               : jetsql::TranslateOrderBy(simple->orderText, fields, sourceName);
  }

  std::vector<jetsql::ColumnInfo> fields = columnInfos(source.columns);
  if (!trim(spec.filter).empty()) {
    jetsql::Condition filter = jetsql::TranslateCondition(spec.filter, fields, catalog, {},
                                                          jetsql::UnknownNames::AreParameters,
                                                          static_cast<int>(source.whereValues.size()) + 1);
    std::vector<Variant> values = ParameterValuesFor(filter.parameters, spec.parameters);
    source.where = source.where.empty() ? filter.sql : "(" + source.where + ") AND (" + filter.sql + ")";
    for (size_t i = 0; i < values.size(); ++i) {
      source.whereValues.push_back(values[i]);
      source.whereTypes.push_back(filter.parameters[i].daoType);
    }
    kept.filterParameters = filter.parameters;
  }
  if (!trim(spec.sort).empty()) source.orderBy = jetsql::TranslateOrderBy(spec.sort, fields);

  if (literals && !source.temporary && generation == s.Definitions().Generation()) {
    kept.literals = std::move(*literals);
    keep(s, shapeKey, source, std::move(kept));
  }
  return source;
}

}  // namespace

RecordSource OpenSource(DatabaseContext& db, const SourceSpec& spec, bool wantSnapshot) {
  RecordSource source = readSource(db, spec);
  // Rows that cannot change need no copy to stay as they were at open.
  if (wantSnapshot && !source.temporary && !source.fixedRows) copyToTemporary(db, source);
  return source;
}

namespace {

// Runs `sql` with the source's bound values (and `extra` after them), prepared once when the
// source's statements recur; `row` sees each row.
template <typename Row>
void runKeysetQuery(store::Connection& connection, const RecordSource& source, const std::string& sql,
                    const std::vector<int64_t>& extra, Row&& row) {
  std::optional<store::CachedStatement> kept;
  std::optional<store::Statement> own;
  store::Statement& s = source.recurs ? *kept.emplace(connection.Cached(sql)) : own.emplace(connection.Prepare(sql));
  for (size_t i = 0; i < source.whereValues.size(); ++i)
    jetsql::BindValue(s.Handle(), static_cast<int>(i + 1), source.whereValues[i], source.whereTypes[i]);
  int at = static_cast<int>(source.whereValues.size());
  for (int64_t value : extra) s.Bind(++at, value);
  while (s.Step()) row(s);
}

KeysetTexts writeKeysetTexts(const RecordSource& source) {
  const std::string from = " FROM " + aliasedTable(source);
  auto where = [&](const std::string& more) {
    if (more.empty()) return source.where.empty() ? std::string() : " WHERE " + source.where;
    return " WHERE " + (source.where.empty() ? more : "(" + source.where + ") AND " + more);
  };
  auto mark = [&](size_t n) { return "?" + std::to_string(source.whereValues.size() + n); };
  KeysetTexts texts;
  texts.all = "SELECT rowid" + from + where("") + " ORDER BY " +
              (source.orderBy.empty() ? std::string("rowid") : source.orderBy + ", rowid");
  if (!source.orderBy.empty()) {
    texts.skipping = "SELECT rowid" + from + where("") + " ORDER BY " + source.orderBy + ", rowid LIMIT " + mark(1) +
                     " OFFSET " + mark(2);
    return texts;
  }
  // Rows of a table that can change are read up to the largest row id at open: later ones are
  // rows added since (another connection may add one even between the first two statements).
  texts.first = "SELECT rowid" + RowReader::ColumnList(source) + from +
                where(source.fixedRows ? "" : "rowid <= " + mark(1)) + " ORDER BY rowid LIMIT " +
                std::to_string(kFirstRowsRead + 1);
  const std::string bound = source.fixedRows ? "" : " AND rowid <= " + mark(2);
  texts.after = "SELECT rowid" + from + where("rowid > " + mark(1) + bound) + " ORDER BY rowid LIMIT " +
                mark(source.fixedRows ? 2 : 3);
  return texts;
}

const KeysetTexts& textsOf(const RecordSource& source, std::optional<KeysetTexts>& written) {
  return source.keysetTexts ? *source.keysetTexts : written.emplace(writeKeysetTexts(source));
}

// What the reads at open ask for besides the first records: enough for the first windows of
// RowReader without a further read, little enough that the first record comes at once.
constexpr size_t kOpenStep = 1024;
constexpr int64_t kNoLimit = -1;

}  // namespace

KeysetReader::KeysetReader(DatabaseContext& db, const RecordSource& source, std::vector<int64_t>& keys, size_t limit,
                           std::vector<std::vector<Variant>>* firstRows)
    : limit_(limit), step_(kOpenStep) {
  keys.clear();
  if (!source.orderBy.empty() || (source.foreign && !source.fixedRows)) {
    // A source in another order that can change is read whole now, so that rows another user
    // adds or deletes meanwhile cannot shift the later reads; so is a foreign table that can.
    if (source.fixedRows) {
      readMore(db, source, keys, 0);
      return;
    }
    std::optional<KeysetTexts> written;
    runKeysetQuery(db.Store().Sql(), source, textsOf(source, written).all, {},
                   [&](store::Statement& s) { keys.push_back(s.Int(0)); });
    if (limit_ > 0 && keys.size() > limit_) keys.resize(limit_);
    readCount_ = keys.size();
    complete_ = true;
    return;
  }
  store::Connection& connection = db.Store().Sql();
  if (!source.fixedRows) {
    store::CachedStatement max = connection.Cached("SELECT max(rowid) FROM " + std::string(source.temporary ? "temp." : "") +
                                                   QuoteIdentifier(source.table));
    maxRowId_ = max->Step() ? max->Int(0) : 0;
  }
  std::optional<KeysetTexts> written;
  const KeysetTexts& texts = textsOf(source, written);
  if (firstRows) {
    firstRows->clear();
    firstRows->reserve(kFirstRowsRead);
  }
  const std::vector<int64_t> bound = source.fixedRows ? std::vector<int64_t>{} : std::vector<int64_t>{maxRowId_};
  runKeysetQuery(connection, source, texts.first, bound, [&](store::Statement& s) {
    keys.push_back(s.Int(0));
    if (firstRows && keys.size() <= kFirstRowsRead) firstRows->push_back(RowReader::ReadRow(s, 1, source));
  });
  readCount_ = keys.size();
  if (!keys.empty()) lastRowId_ = keys.back();
  if (limit_ > 0 && readCount_ >= limit_) {
    keys.resize(limit_);
    readCount_ = limit_;
    if (firstRows && firstRows->size() > limit_) firstRows->resize(limit_);
    complete_ = true;
    return;
  }
  if (keys.size() <= kFirstRowsRead) {
    complete_ = true;
    return;
  }
  readMore(db, source, keys, 0);
}

bool KeysetReader::ReadTo(DatabaseContext& db, const RecordSource& source, std::vector<int64_t>& keys, size_t slot) {
  while (keys.size() <= slot && !complete_) readMore(db, source, keys, slot + 1);
  return keys.size() > slot;
}

void KeysetReader::ReadAll(DatabaseContext& db, const RecordSource& source, std::vector<int64_t>& keys) {
  if (!complete_) readMore(db, source, keys, SIZE_MAX);
}

void KeysetReader::readMore(DatabaseContext& db, const RecordSource& source, std::vector<int64_t>& keys, size_t wanted) {
  store::Connection& connection = db.Store().Sql();
  std::optional<KeysetTexts> written;
  const KeysetTexts& texts = textsOf(source, written);
  int64_t asked = kNoLimit;
  if (wanted != SIZE_MAX) {
    asked = static_cast<int64_t>(std::max(step_, wanted > keys.size() ? wanted - keys.size() : 0));
    step_ *= 2;
  }
  if (limit_ > 0) {
    const auto left = static_cast<int64_t>(limit_ - readCount_);
    asked = asked == kNoLimit ? left : std::min(asked, left);
  }
  size_t got = 0;
  auto take = [&](store::Statement& s) {
    keys.push_back(s.Int(0));
    ++got;
  };
  if (!source.orderBy.empty())
    runKeysetQuery(connection, source, texts.skipping, {asked, static_cast<int64_t>(readCount_)}, take);
  else if (source.fixedRows)
    runKeysetQuery(connection, source, texts.after, {lastRowId_, asked}, take);
  else
    runKeysetQuery(connection, source, texts.after, {lastRowId_, maxRowId_, asked}, take);
  readCount_ += got;
  if (got > 0 && source.orderBy.empty()) lastRowId_ = keys.back();
  if (asked == kNoLimit || static_cast<int64_t>(got) < asked || (limit_ > 0 && readCount_ >= limit_)) complete_ = true;
}

bool BaseTableExists(DatabaseContext& db, const RecordSource& source) {
  if (source.temporary || !db.store) return true;
  try {
    return db.store->Sql().HasTable(source.table);
  } catch (const store::SqliteError&) {
    return true;  // the connection cannot tell; the failure that asked stands
  }
}

void DropTemporary(DatabaseContext& db, const RecordSource& source) {
  if (!source.temporary || !db.store) return;
  try {
    db.store->Sql().Exec("DROP TABLE IF EXISTS temp." + QuoteIdentifier(source.table));
  } catch (const store::SqliteError&) {
    // Another statement still reads it; the connection drops it when it closes.
  }
}

}  // namespace dao::recordset
