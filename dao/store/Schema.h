#pragma once
// DAO's description of a native database's objects: tables with their fields, indexes and
// properties, and stored query definitions. These are plain values; NativeStore reads and writes
// them.

#include <string>
#include <vector>

namespace dao::store {

// DAO field type codes.
namespace type {
constexpr int Boolean = 1, Byte = 2, Integer = 3, Long = 4, Currency = 5, Single = 6, Double = 7, Date = 8,
              Binary = 9, Text = 10, LongBinary = 11, Memo = 12, Guid = 15, BigInt = 16, VarBinary = 17,
              Char = 18, Numeric = 19, Decimal = 20, Float = 21, Time = 22, TimeStamp = 23;
// The complex columns of ACE files (attachments, multi-valued lists of each element type, the
// version history of an append-only memo): only the read-only mirror of such a file has them.
constexpr int Attachment = 101, ComplexByte = 102, ComplexInteger = 103, ComplexLong = 104, ComplexSingle = 105,
              ComplexDouble = 106, ComplexGuid = 107, ComplexDecimal = 108, ComplexText = 109, ComplexMemo = 110;
}

// DAO field attribute bits.
namespace fieldattr {
constexpr int FixedField = 1, VariableField = 2, AutoIncrField = 16, UpdatableField = 32, SystemField = 8192,
              HyperlinkField = 32768, Descending = 1;
}

// DAO table definition attribute bits.
namespace tableattr {
constexpr int SystemObject = static_cast<int>(0x80000002u);
constexpr int HiddenObject = 1;
constexpr int AttachedTable = 0x40000000, AttachedOdbc = 0x20000000;  // a link to a table of another database
constexpr int Attached = AttachedTable | AttachedOdbc;
}

struct PropertyDef {
  std::string name;
  int type = type::Text;  // the DAO type of the value
  std::string value;      // as text
};

struct FieldDef {
  std::string name;
  int type = type::Text;
  int size = 0;  // bytes for Text and Binary; 0 means the type's own size
  int attributes = 0;
  bool required = false;
  bool allowZeroLength = false;
  std::string defaultValue;  // Jet's expression text: "abc" in quotes, #12/31/1999#, 0, Now()
  std::vector<PropertyDef> properties;
  std::string sqliteDefault;  // when known, the default as a SQLite expression (not stored)
};

struct IndexField {
  std::string name;
  bool descending = false;
};

struct IndexDef {
  std::string name;
  std::vector<IndexField> fields;
  bool primary = false;
  bool unique = false;
  bool required = false;
  bool ignoreNulls = false;
  bool foreign = false;  // made for a relation on its foreign table (read, never written)
};

struct TableDef {
  std::string name;
  int attributes = 0;
  double dateCreated = 0;  // OLE dates
  double lastUpdated = 0;
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;
  std::vector<PropertyDef> properties;
  // A linked table (attributes AttachedTable): the connect text of the database that holds the
  // rows ("Text;DATABASE=C:\data", ";DATABASE=C:\data\other.mdb") and the table's name there.
  std::string connect;
  std::string sourceTableName;
};

// DAO relation attribute bits.
namespace relationattr {
constexpr int Unique = 1, DontEnforce = 2, Inherited = 4, UpdateCascade = 256, DeleteCascade = 4096,
              Left = 16777216, Right = 33554432;
}

// A pair of fields of a relation: `name` in the primary table, `foreignName` in the foreign one.
struct RelationField {
  std::string name;
  std::string foreignName;
};

// A relation between a primary table (its fields carry a unique index) and a foreign table
// whose records refer to it.
struct RelationDef {
  std::string name;
  std::string table;
  std::string foreignTable;
  int attributes = 0;
  std::vector<RelationField> fields;

  bool Enforced() const { return !(attributes & relationattr::DontEnforce); }
};

struct QueryDefRecord {
  std::string name;
  std::string sql;
  int maxRecords = 0;
  int odbcTimeout = 60;
  double dateCreated = 0;
  double lastUpdated = 0;
};

// DAO compares object names without regard to case.
bool SameName(const std::string& a, const std::string& b);

// A field of an index as an ORDER BY or comparison term in Jet's order: its quoted name, with the
// engine's text collation when it holds text (the file's indexes are in SQLite's own NOCASE
// order, see dao/sql/TextCollation.h).
std::string IndexKeySql(const TableDef& table, const IndexField& field);

// The size DAO reports for a field of this type when none is set (Long 4, Double 8, ...).
int DefaultFieldSize(int daoType);
// True for the DAO type codes a field may have.
bool IsKnownType(int daoType);
bool IsComplexType(int daoType);
// The DAO type of a column that has no record in the system tables, from its SQLite type.
int DaoTypeFromSqlite(const std::string& declaredType);

}  // namespace dao::store
