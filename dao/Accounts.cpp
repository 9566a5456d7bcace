/*
 * Exposes user and group accounts through member tables, one static table per class. Each object
 * keeps its values in an AccountDraft next to a saved flag: while the flag is false, the property
 * setters write to the draft alone, and once it is true they raise InvalidOperation. NewPassword
 * has the opposite condition and works on the workgroup file that systemDb_ names.
 */
#include "dao/Accounts.h"

#include "dao/security/Workgroup.h"

namespace dao {

UserObject::UserObject(std::shared_ptr<ErrorLog> errors, AccountDraft draft, std::string systemDb, bool saved)
    : DaoObject(std::move(errors)), draft_(std::move(draft)), systemDb_(std::move(systemDb)), saved_(saved) {}

// Setters call this before they assign, so a refused write leaves the draft as it was.
void UserObject::requireNew() const {
  if (saved_) Raise(err::InvalidOperation);
}

const com::MemberTable& UserObject::Table() const {
  using U = UserObject;
  // One table serves all UserObjects, so the lambdas capture nothing and take the object as their
  // first argument. PID and Password have an empty getter: a script can set them here but not read
  // them back.
  static const com::MemberTable table =
      com::MemberTableBuilder<U>("User")
          .Property("Name", [](U& u, const com::Args&) { return Variant(u.draft_.name); },
                    [](U& u, const com::Args&, const Variant& v) { u.requireNew(); u.draft_.name = v.AsString(); })
          .Property("PID", {}, [](U& u, const com::Args&, const Variant& v) { u.requireNew(); u.draft_.pid = v.AsString(); })
          .Property("Password", {}, [](U& u, const com::Args&, const Variant& v) { u.requireNew(); u.draft_.password = v.AsString(); })
          .Method("NewPassword", [](U& u, const com::Args& a) {
                    if (!u.saved_) u.Raise(err::InvalidOperation);
                    // The account is looked up by the draft's name, so the draft still matters
                    // after the append; MarkSaved clears only its password.
                    security::Workgroup::Open(u.systemDb_, false)->ChangePassword(u.draft_.name, a.String(0), a.String(1));
                    return Variant();
                  }, 2, 2)
          .Build();
  return table;
}

GroupObject::GroupObject(std::shared_ptr<ErrorLog> errors, AccountDraft draft, bool saved)
    : DaoObject(std::move(errors)), draft_(std::move(draft)), saved_(saved) {}

const com::MemberTable& GroupObject::Table() const {
  using G = GroupObject;
  static const com::MemberTable table =
      com::MemberTableBuilder<G>("Group")
          .Property("Name", [](G& g, const com::Args&) { return Variant(g.draft_.name); },
                    [](G& g, const com::Args&, const Variant& v) {
                      if (g.saved_) g.Raise(err::InvalidOperation);
                      g.draft_.name = v.AsString();
                    })
          .Property("PID", {}, [](G& g, const com::Args&, const Variant& v) {
                      if (g.saved_) g.Raise(err::InvalidOperation);
                      g.draft_.pid = v.AsString();
                    })
          .Build();
  return table;
}

}  // namespace dao
