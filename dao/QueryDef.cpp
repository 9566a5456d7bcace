#include "dao/QueryDef.h"

namespace dao {

QueryDefObject::QueryDefObject(std::shared_ptr<ErrorLog> errors, store::QueryDefRecord record, DatabaseContextPtr db)
    : DaoObject(std::move(errors)), record_(std::move(record)), db_(std::move(db)), stored_(db_ != nullptr) {}

void QueryDefObject::Save(const DatabaseContextPtr& db) {
  db->Store().SaveQuery(record_);
  if (auto saved = db->Store().FindQuery(record_.name)) record_ = *saved;
  db_ = db;
  stored_ = true;
}

void QueryDefObject::changed() {
  if (stored_) Save(db_);
}

const com::MemberTable& QueryDefObject::Table() const {
  using Q = QueryDefObject;
  static const com::MemberTable table =
      com::MemberTableBuilder<Q>("QueryDef")
          .Property("Name", [](Q& q, const com::Args&) { return Variant(q.record_.name); },
                    [](Q& q, const com::Args&, const Variant& v) {
                      if (q.stored_) q.Raise(err::InvalidOperation);
                      q.record_.name = v.AsString();
                    })
          .Property("SQL", [](Q& q, const com::Args&) { return Variant(q.record_.sql); },
                    [](Q& q, const com::Args&, const Variant& v) {
                      q.record_.sql = v.AsString();
                      q.changed();
                    })
          .Property("MaxRecords", [](Q& q, const com::Args&) { return Variant(q.record_.maxRecords); },
                    [](Q& q, const com::Args&, const Variant& v) {
                      int value = v.AsInteger();
                      if (value < 0) q.Raise(err::InvalidArgument);
                      q.record_.maxRecords = value;
                      q.changed();
                    })
          .Property("ODBCTimeout", [](Q& q, const com::Args&) { return Variant(static_cast<int16_t>(q.record_.odbcTimeout)); },
                    [](Q& q, const com::Args&, const Variant& v) {
                      int value = v.AsInteger();
                      if (value < 0) q.Raise(err::InvalidArgument);
                      q.record_.odbcTimeout = value;
                      q.changed();
                    })
          .Property("DateCreated", [](Q& q, const com::Args&) { return Variant::FromDate(q.record_.dateCreated); })
          .Property("LastUpdated", [](Q& q, const com::Args&) { return Variant::FromDate(q.record_.lastUpdated); })
          .Property("Updatable", [](Q&, const com::Args&) { return DaoBool(true); })
          .Property("Connect", [](Q&, const com::Args&) { return Variant(""); })
          .Method("Close", [](Q&, const com::Args&) { return Variant(); })
          .Build();
  return table;
}

}  // namespace dao
