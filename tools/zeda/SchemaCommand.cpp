// zeda schema DB [TABLE] [--json]
#include <unistd.h>

#include "dao/sql/DaoErrors.h"
#include "tools/zeda/BufferedWriter.h"
#include "tools/zeda/DaoTypeNames.h"
#include "tools/zeda/DatabaseSession.h"
#include "tools/zeda/ExitCodes.h"
#include "tools/zeda/SchemaReader.h"
#include "tools/zeda/Subcommands.h"
#include "tools/zeda/ValueFormats.h"

namespace zedatool {

namespace {

// What both output forms are made from: readSchema fills it completely before asText or asJson
// formats any of it.
struct Schema {
  std::vector<TableInfo> tables;
  std::vector<QueryInfo> queries;
};

// A separator goes in only once there is text before it, so {"A", "B"} gives "A, B" and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Optional properties are named only when they are set, unlike in the JSON form, where each has a
// member with a fixed place.
void appendFieldText(std::string& out, const FieldInfo& field) {
  out += "    " + field.name + "  " + DaoTypeName(field.type) + " (" + std::to_string(field.size) + ")";
  if (field.required) out += ", required";
  if (field.autoIncrement) out += ", auto-increment";
  if (!field.defaultValue.empty()) out += ", default " + field.defaultValue;
  // This note is given in the text form only; appendFieldJson has no member for it.
  if (IsComplexType(field.type)) out += ", values not read (always Null)";
  out += '\n';
}

void appendIndexText(std::string& out, const IndexInfo& index) {
  out += "    " + index.name + "  (" + joined(index.fields) + ")";
  if (index.primary) out += ", primary";
  if (index.unique) out += ", unique";
  out += '\n';
}

std::string asText(const Schema& schema) {
  std::string out;
  for (const TableInfo& table : schema.tables) {
    out += "table " + table.name + (table.system ? " (system)" : "") + "\n  fields:\n";
    for (const FieldInfo& field : table.fields) appendFieldText(out, field);
    // A table without indexes gets no heading, while the fields heading is always printed.
    if (!table.indexes.empty()) out += "  indexes:\n";
    for (const IndexInfo& index : table.indexes) appendIndexText(out, index);
  }
  for (const QueryInfo& query : schema.queries) out += "query " + query.name + "\n  " + query.sql + "\n";
  return out;
}

// Writes its own leading comma, so it can only follow another member of the same object. For
// "unique" and true it adds ,"unique":true. The name is not escaped and must be a plain literal.
void appendJsonMember(std::string& out, const char* name, bool value) {
  out += std::string(",\"") + name + "\":" + (value ? "true" : "false");
}

void appendFieldJson(std::string& out, const FieldInfo& field) {
  out += "{\"name\":";
  AppendJsonString(out, field.name);
  out += ",\"type\":";
  AppendJsonString(out, DaoTypeName(field.type));
  out += ",\"size\":" + std::to_string(field.size);
  appendJsonMember(out, "required", field.required);
  out += ",\"default\":";
  // An empty text means that the field has no default, which JSON shows as null and not as an
  // empty string.
  if (field.defaultValue.empty()) out += "null";
  else AppendJsonString(out, field.defaultValue);
  appendJsonMember(out, "autoIncrement", field.autoIncrement);
  out += '}';
}

void appendIndexJson(std::string& out, const IndexInfo& index) {
  out += "{\"name\":";
  AppendJsonString(out, index.name);
  out += ",\"fields\":[";
  for (size_t i = 0; i < index.fields.size(); ++i) {
    if (i > 0) out += ',';
    AppendJsonString(out, index.fields[i]);
  }
  out += ']';
  appendJsonMember(out, "primary", index.primary);
  appendJsonMember(out, "unique", index.unique);
  out += '}';
}

// Writes commas between items only, so an empty list becomes []. `append` is called as append(out,
// item) and must add exactly one complete JSON value; both the plain functions above and the
// lambdas of asJson fit.
template <typename Item, typename Append>
void appendJsonArray(std::string& out, const std::vector<Item>& items, Append append) {
  out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    append(out, items[i]);
  }
  out += ']';
}

// Nests appendJsonArray: the outer call writes the tables, and its lambda calls it again for the
// fields and indexes of each. The names and SQL go through AppendJsonString, since they may
// contain quotes or line breaks. Both top-level members are present even when their arrays are
// empty.
std::string asJson(const Schema& schema) {
  std::string out = "{\"tables\":";
  appendJsonArray(out, schema.tables, [](std::string& o, const TableInfo& table) {
    o += "{\"name\":";
    AppendJsonString(o, table.name);
    appendJsonMember(o, "system", table.system);
    o += ",\"fields\":";
    appendJsonArray(o, table.fields, appendFieldJson);
    o += ",\"indexes\":";
    appendJsonArray(o, table.indexes, appendIndexJson);
    o += '}';
  });
  out += ",\"queries\":";
  appendJsonArray(out, schema.queries, [](std::string& o, const QueryInfo& query) {
    o += "{\"name\":";
    AppendJsonString(o, query.name);
    o += ",\"sql\":";
    AppendJsonString(o, query.sql);
    o += '}';
  });
  out += "}\n";
  return out;
}

// With a name, both collections are searched for it, and finding it in neither raises the engine's
// own not-found error. Without one, everything is read and the system tables are then dropped.
Schema readSchema(const Variant& database, const std::optional<std::string>& only) {
  Schema schema{ReadTables(database, only), ReadQueries(database, only)};
  // Skipped when a name is given, so that a system table can still be shown by asking for it.
  if (!only) std::erase_if(schema.tables, [](const TableInfo& table) { return table.system; });
  if (only && schema.tables.empty() && schema.queries.empty()) jetsql::ThrowInputNotFound(*only);
  return schema;
}

// The second argument may be absent, and its empty optional then means the whole schema. The
// output is built as one string before anything is written, so a failure while reading leaves
// standard output empty instead of cutting a JSON object short.
int run(const Arguments& arguments) {
  DatabaseSession session(*arguments.Positional(0), OpenMode::ReadOnly);
  const Schema schema = readSchema(session.Database(), arguments.Positional(1));
  BufferedWriter out(STDOUT_FILENO);
  out.Append(arguments.Flag("json") ? asJson(schema) : asText(schema));
  out.Flush();
  return exitcode::kSuccess;
}

}  // namespace

// The two numbers are the fewest and most positional arguments. The lower bound of 1 is what lets
// run dereference Positional(0) without a test.
Subcommand SchemaCommand() {
  return {"schema", "DB [TABLE] [--json]", "tables with fields and indexes, stored queries",
          "Lists the user tables with their fields (name, DAO type, size, required, default,\n"
          "auto-increment) and indexes (fields, primary, unique), then the stored queries with\n"
          "their SQL. TABLE shows that one table or query only (a system table too).\n"
          "  --json   one JSON object {\"tables\": [...], \"queries\": [...]}\n",
          {{"json", false, false}}, 1, 2, run};
}

}  // namespace zedatool
