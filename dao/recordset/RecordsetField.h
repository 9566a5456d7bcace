#pragma once
// A Field of a recordset: the column's definition (matching the table definition for a column of
// a user table) and the current record's Value, read and written through its recordset.

#include "dao/recordset/Recordset.h"

namespace dao::recordset {

class RecordsetField : public DaoObject {
public:
  RecordsetField(std::shared_ptr<ErrorLog> errors, std::weak_ptr<RecordsetObject> recordset, int index);

protected:
  const com::MemberTable& Table() const override;

private:
  std::shared_ptr<RecordsetObject> recordset() const;
  Variant properties();

  std::weak_ptr<RecordsetObject> recordset_;
  int index_;
};

}  // namespace dao::recordset
