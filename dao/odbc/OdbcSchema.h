#pragma once
// The read-only schema objects of an ODBC data source: TableDef, Field and Index over the
// definitions the catalogue functions gave. The server owns the schema; changing it goes through
// Execute with the server's DDL, so these objects take no appends and no property writes.
// A Field of a recordset is the same object with its recordset, which answers Value.

#include "dao/Collection.h"
#include "dao/odbc/OdbcObject.h"
#include "dao/store/Schema.h"

namespace dao::odbc {

// What a field needs of its recordset.
class FieldValues {
public:
  virtual ~FieldValues() = default;
  virtual Variant Value(int index) = 0;
  virtual void SetValue(int index, const Variant& value) = 0;
  virtual int64_t ValueSize(int index) = 0;
};

class OdbcField : public OdbcObject {
public:
  OdbcField(std::shared_ptr<ErrorLog> errors, store::FieldDef def, int ordinal, std::string sourceTable,
            std::weak_ptr<FieldValues> values = {});

protected:
  const com::MemberTable& Table() const override;

private:
  std::shared_ptr<FieldValues> values() const;
  Variant properties();

  store::FieldDef def_;
  int ordinal_;
  std::string sourceTable_;
  std::weak_ptr<FieldValues> values_;
  bool ofRecordset_;
};

class OdbcIndex : public OdbcObject {
public:
  OdbcIndex(std::shared_ptr<ErrorLog> errors, store::IndexDef def, std::string table);

protected:
  const com::MemberTable& Table() const override;

private:
  store::IndexDef def_;
  std::string table_;
};

class OdbcTableDef : public OdbcObject {
public:
  OdbcTableDef(std::shared_ptr<ErrorLog> errors, store::TableDef def, std::string connect);
  const std::string& Name() const { return def_.name; }

protected:
  const com::MemberTable& Table() const override;

private:
  Variant fields();
  Variant indexes();

  store::TableDef def_;
  std::string connect_;
};

// A collection over `items` that takes no appends and no deletes.
Variant FixedCollection(const std::shared_ptr<ErrorLog>& errors, const char* name, std::vector<DispatchRef> items);

}  // namespace dao::odbc
