/*
 * Runs stored query text against the session, either as an action or as the source of a recordset.
 * The text is kept as given and is translated only when it runs, so a new SQL value takes effect
 * at the next call. ExecuteOnServer is the shared path for actions, used by the database's Execute
 * as well.
 */
#include "dao/odbc/OdbcQueryDef.h"

#include "dao/odbc/OdbcRecordset.h"
#include "dao/odbc/OdbcSchema.h"
#include "dao/sql/JetSql.h"
#include "dao/store/NativeStore.h"

namespace dao::odbc {

// Pass-through text is sent unchanged and without parameters; other text is translated to the
// server's dialect first.
int64_t ExecuteOnServer(Session& session, const std::string& text, bool passThrough, int timeoutSeconds) {
  // Checked before anything is sent, and for pass-through text as well.
  if (session.readOnly) store::Fail(err::ReadOnlyObject);
  ServerStatement statement;
  if (passThrough) statement.sql = text;
  else statement = TranslateStatement(text, session.dialect);
  auto handle = session.NewStatement(timeoutSeconds);
  Execute(*handle, statement.sql, statement.parameters);
  SQLLEN rows = 0;
  handle->Check(SQLRowCount(handle->Handle(), &rows));
  // A driver that cannot tell the number of rows reports -1, which is kept as 0.
  session.recordsAffected = rows < 0 ? 0 : rows;
  // The statement may have changed the tables themselves, so the session must not go on using
  // definitions it read earlier.
  session.ForgetTables();
  return session.recordsAffected;
}

OdbcQueryDef::OdbcQueryDef(SessionPtr session, std::string name, std::string sql)
    : OdbcObject(session->errors), session_(std::move(session)), name_(std::move(name)), sql_(std::move(sql)) {}

// MaxRecords and ODBCTimeout are copied into the spec, so changing them later does not affect a
// recordset that is already open.
Variant OdbcQueryDef::openRecordset(const com::Args& args) {
  RecordsetSpec spec;
  spec.text = sql_;
  spec.maxRecords = maxRecords_;
  spec.timeoutSeconds = odbcTimeout_;
  return Variant(DispatchRef(OdbcRecordset::Open(session_, spec, args.Integer(0, 0), args.Integer(1, 0))));
}

void OdbcQueryDef::execute(int options) {
  // A select query changes nothing and has to be opened as a recordset. Pass-through text is
  // exempt, because it is in the server's own language.
  if (jetsql::QueryTypeOf(sql_) == jetsql::kSelectQuery && !(options & kSqlPassThrough)) Raise(3065);
  // When the statement fails, the assignment is not reached and RecordsAffected keeps its earlier
  // value.
  recordsAffected_ = ExecuteOnServer(*session_, sql_, options & kSqlPassThrough, odbcTimeout_);
}

const com::MemberTable& OdbcQueryDef::Table() const {
  using Q = OdbcQueryDef;
  static const com::MemberTable table =
      com::MemberTableBuilder<Q>("QueryDef")
          .Property("Name", [](Q& q, const com::Args&) { return Variant(q.name_); })
          .Property("SQL", [](Q& q, const com::Args&) { return Variant(q.sql_); },
                    [](Q& q, const com::Args&, const Variant& v) { q.sql_ = v.AsString(); })
          .Property("Type", [](Q& q, const com::Args&) { return Variant(static_cast<int16_t>(jetsql::QueryTypeOf(q.sql_))); })
          .Property("Connect", [](Q& q, const com::Args&) { return Variant(q.session_->connect); })
          .Property("MaxRecords", [](Q& q, const com::Args&) { return Variant(static_cast<int32_t>(q.maxRecords_)); },
                    [](Q& q, const com::Args&, const Variant& v) {
                      // Zero is allowed and means no limit, as OdbcRecordset::readRows stops only
                      // at a positive maximum.
                      if (v.AsInteger() < 0) q.Raise(err::InvalidArgument);
                      q.maxRecords_ = v.AsInteger();
                    })
          .Property("ODBCTimeout", [](Q& q, const com::Args&) { return Variant(static_cast<int16_t>(q.odbcTimeout_)); },
                    [](Q& q, const com::Args&, const Variant& v) {
                      int value = v.AsInteger();
                      // The upper bound is the largest value the 16-bit property can give back.
                      if (value < 0 || value > INT16_MAX) q.Raise(err::InvalidArgument);
                      q.odbcTimeout_ = value;
                    })
          .Property("RecordsAffected", [](Q& q, const com::Args&) { return Variant(static_cast<int32_t>(q.recordsAffected_)); })
          .Property("Parameters", [](Q& q, const com::Args&) { return FixedCollection(q.ErrorLogPtr(), "Parameters", {}); })
          .Property("Updatable", [](Q&, const com::Args&) { return DaoBool(false); })
          .Method("OpenRecordset", [](Q& q, const com::Args& a) { return q.openRecordset(a); }, 0, 3)
          .Method("Execute", [](Q& q, const com::Args& a) { q.execute(a.Integer(0, 0)); return Variant(); }, 0, 1)
          .Method("Close", [](Q&, const com::Args&) { return Variant(); })
          .Build();
  return table;
}

}  // namespace dao::odbc
