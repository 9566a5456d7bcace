// Prints the rows of one table of an Access file as the npm package mdb-reader reads them, one row
// a line, the values tab-separated: NULL for Null, numbers as JavaScript prints them, texts as
// they are, binary values in hexadecimal, dates as ISO texts.
// Usage: node read-with-mdb-reader.mjs PACKAGE_PREFIX FILE TABLE
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import { join } from "node:path";

const [prefix, file, tableName] = process.argv.slice(2);
const entry = join(prefix, "node_modules", "mdb-reader", "lib", "node", "index.js");
const { default: MDBReader } = await import(pathToFileURL(entry).href);
const table = new MDBReader(readFileSync(file)).getTable(tableName);
const columns = table.getColumnNames();
const shown = (value) => {
  if (value === null || value === undefined) return "NULL";
  if (Buffer.isBuffer(value)) return value.toString("hex");
  if (value instanceof Date) return value.toISOString();
  return String(value);
};
for (const row of table.getData()) process.stdout.write(columns.map((c) => shown(row[c])).join("\t") + "\n");
