/*
 * Holds a Jet SQL statement with its settings and lets automation clients edit it, fill its
 * parameters and run it. A definition is either stored, in which case edits to its SQL and limits
 * are written back at once, or temporary, in which case they stay in memory. Parameter objects are
 * built from the current SQL whenever the Parameters property is read, so values and directions
 * live in the query definition, keyed by name. OpenRecordset and Execute pass those values on, and
 * both need a database to have been bound first.
 */
#include "dao/QueryDef.h"

#include "dao/Execute.h"
#include "dao/recordset/Recordset.h"
#include "dao/sql/FieldFit.h"
#include "dao/sql/JetSql.h"

namespace dao {

namespace {

// The accepted range check relies on these values being contiguous from kInput to kReturnValue.
enum ParameterDirection { kInput = 1, kOutput = 2, kInputOutput = 3, kReturnValue = 4 };

// A short-lived view of one parameter. It holds its query definition strongly, so it stays usable
// after the caller drops the query; the query keeps no reference back, so there is no ownership
// cycle.
class ParameterObject : public DaoObject {
public:
  ParameterObject(std::shared_ptr<ErrorLog> errors, std::shared_ptr<QueryDefObject> owner, std::string name, int type,
                  int direction)
      : DaoObject(std::move(errors)), owner_(std::move(owner)), name_(std::move(name)), type_(type), direction_(direction) {}

protected:
  const com::MemberTable& Table() const override {
    using P = ParameterObject;
    // Built once and shared by all instances, which is why the handlers capture nothing and get
    // their object as an argument.
    static const com::MemberTable table =
        com::MemberTableBuilder<P>("Parameter")
            .Property("Name", [](P& p, const com::Args&) { return Variant(p.name_); })
            .Property("Type", [](P& p, const com::Args&) { return Variant(static_cast<int16_t>(p.type_)); })
            .Property("Direction", [](P& p, const com::Args&) { return Variant(static_cast<int16_t>(p.direction_)); },
                      [](P& p, const com::Args&, const Variant& v) {
                        int direction = v.AsInteger();
                        if (direction < kInput || direction > kReturnValue) p.Raise(err::InvalidArgument);
                        // The direction is kept twice: here for this object's own reads, and in
                        // the owner so that the next Parameters collection, made of new objects,
                        // starts with it.
                        p.direction_ = direction;
                        p.owner_->SetParameterDirection(p.name_, direction);
                      })
            // A value is taken in the parameter's declared type, as DAO does when it is given:
            // one that does not convert is refused (3421) whether or not the statement uses it.
            .Property("Value", [](P& p, const com::Args&) { return p.owner_->ParameterValue(p.name_); },
                      [](P& p, const com::Args&, const Variant& v) {
                        // Conversion comes before the owner is called, so a refused value leaves
                        // the earlier one in place.
                        p.owner_->SetParameterValue(p.name_, jetsql::FieldValue(v, p.type_, 0));
                      })
            .Default("Value")
            .Build();
    return table;
  }

private:
  std::shared_ptr<QueryDefObject> owner_;
  std::string name_;
  int type_;
  int direction_;
};

}  // namespace

// Passing a database marks the definition as stored. One bound later through BindTemporary has a
// database but stays unstored, so the two states must not be inferred from each other.
QueryDefObject::QueryDefObject(std::shared_ptr<ErrorLog> errors, store::QueryDefRecord record, DatabaseContextPtr db)
    : DaoObject(std::move(errors)), record_(std::move(record)), db_(std::move(db)), stored_(db_ != nullptr) {}

// Writes the record, then reads it back so that this object shows what the store now holds, such
// as its dates. The database and the stored flag are set last, so a failed save leaves a new
// definition new.
void QueryDefObject::Save(const DatabaseContextPtr& db) {
  db->Store().SaveQuery(record_);
  if (auto saved = db->Store().FindQuery(record_.name)) record_ = *saved;
  db_ = db;
  stored_ = true;
}

void QueryDefObject::changed() {
  // A temporary definition has nothing to update, so its edit ends in memory.
  if (stored_) Save(db_);
}

DatabaseContext& QueryDefObject::database() const {
  if (!db_) Raise(err::ObjectInvalid);
  return *db_;
}

Variant QueryDefObject::ParameterValue(const std::string& name) const {
  // A parameter that was never given a value reads as Null rather than raising an error.
  return values_.Find(name).value_or(Variant::Null());
}

// Replaces the value under a matching name or adds a new entry, so a name occurs once in the list.
// The name is not checked against the statement here.
void QueryDefObject::SetParameterValue(const std::string& name, const Variant& value) {
  for (auto& [key, old] : values_.values)
    if (store::SameName(key, name)) {
      old = value;
      return;
    }
  values_.values.emplace_back(name, value);
}

void QueryDefObject::SetParameterDirection(const std::string& name, int direction) {
  for (auto& [key, old] : directions_)
    if (store::SameName(key, name)) {
      old = direction;
      return;
    }
  directions_.emplace_back(name, direction);
}

recordset::ParameterValues QueryDefObject::values() const { return values_; }

// Translates the SQL again on each call, so after the SQL changes a newly read collection lists
// the new statement's parameters. It raises an error if no database is bound, because translation
// needs the catalog.
Variant QueryDefObject::parameters() {
  auto self = std::static_pointer_cast<QueryDefObject>(shared_from_this());
  std::vector<DispatchRef> items;
  for (const auto& [name, type] : StatementParameters(database(), record_.sql)) {
    // Input is the default; a direction set earlier through any Parameter object of the same name
    // replaces it.
    int direction = kInput;
    for (const auto& [key, d] : directions_)
      if (store::SameName(key, name)) direction = d;
    items.push_back(std::make_shared<ParameterObject>(ErrorLogPtr(), self, name, type, direction));
  }
  Collection::Hooks hooks;
  // The list is captured by value, so a collection already handed out keeps its items even if the
  // SQL changes afterwards.
  hooks.load = [items] { return items; };
  return Variant(DispatchRef(MakeCollection(ErrorLogPtr(), "Parameters", hooks)));
}

const com::MemberTable& QueryDefObject::Table() const {
  using Q = QueryDefObject;
  static const com::MemberTable table =
      com::MemberTableBuilder<Q>("QueryDef")
          .Property("Name", [](Q& q, const com::Args&) { return Variant(q.record_.name); },
                    [](Q& q, const com::Args&, const Variant& v) {
                      // Saving finds the record by its name, so the name is fixed once the
                      // definition is stored.
                      if (q.stored_) q.Raise(err::InvalidOperation);
                      q.record_.name = v.AsString();
                    })
          .Property("SQL", [](Q& q, const com::Args&) { return Variant(q.record_.sql); },
                    [](Q& q, const com::Args&, const Variant& v) {
                      // The record must change before changed() is called, since that call saves
                      // the record as it stands.
                      q.record_.sql = v.AsString();
                      q.changed();
                    })
          .Property("Type", [](Q& q, const com::Args&) { return Variant(static_cast<int16_t>(jetsql::QueryTypeOf(q.record_.sql))); })
          .Property("Parameters", [](Q& q, const com::Args&) { return q.parameters(); })
          .Property("MaxRecords", [](Q& q, const com::Args&) { return Variant(q.record_.maxRecords); },
                    [](Q& q, const com::Args&, const Variant& v) {
                      int value = v.AsInteger();
                      // Checked before the record is touched, so a refused value is neither kept
                      // nor saved.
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
          .Property("RecordsAffected", [](Q& q, const com::Args&) { return Variant(static_cast<int32_t>(q.recordsAffected_)); })
          .Property("Updatable", [](Q&, const com::Args&) { return DaoBool(true); })
          .Property("Connect", [](Q&, const com::Args&) { return Variant(""); })
          .Method("OpenRecordset", [](Q& q, const com::Args& a) {
                    // Called for its check alone: without a database it raises an error here,
                    // before the open is attempted with a null pointer.
                    q.database();
                    recordset::SourceSpec spec;
                    spec.text = q.record_.sql;
                    spec.maxRecords = q.record_.maxRecords;
                    spec.parameters = q.values();
                    // A recordset type that is omitted or given as 0 opens a dynaset; other values
                    // are passed through unchanged.
                    return Variant(DispatchRef(recordset::RecordsetObject::Open(
                        q.ErrorLogPtr(), q.db_, spec, a.Integer(0, 0) == 0 ? recordset::kDynaset : a.Integer(0),
                        a.Integer(1, 0), a.Integer(2, 3))));
                  }, 0, 3)
          .Method("Execute", [](Q& q, const com::Args& a) {
                    // The count is assigned only when execution returns. If it raises an error,
                    // RecordsAffected still shows the previous run.
                    q.recordsAffected_ = ExecuteStatement(q.database(), q.record_.sql, q.values(), a.Integer(0, 0));
                    return Variant();
                  }, 0, 1)
          .Method("Close", [](Q&, const com::Args&) { return Variant(); })
          .Build();
  return table;
}

}  // namespace dao
