#pragma once
// The members that a recordset of the engine and a recordset of an ODBC source answer alike:
// moves, position flags, edits, finds, derived recordsets. Each recordset class adds the members
// in which they differ (bookmarks, positions, Sort, Filter, Index, Seek, Clone, Close) and
// befriends RecordsetMembers<itself>. R provides RequireOpen, the moves, addNew, edit, update,
// cancelUpdate, remove, find, openRecordset, requery, recordCount, hasCurrent, absolutePosition
// and the state fields bof_, eof_, editMode_, noMatch_, lastModified_, type_ and spec_ (its text).

#include <cstdint>
#include <string>

#include "dao/DaoErrors.h"
#include "dao/DaoObject.h"
#include "platform/com/AutoObject.h"

namespace dao {

// A DAO bookmark: four bytes, low byte first, the record's slot plus one.
inline Variant BookmarkOfSlot(int64_t slot) {
  auto number = static_cast<uint32_t>(slot + 1);
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((number >> (8 * i)) & 0xFF);
  return Variant::FromBytes(bytes);
}

template <class R>
struct RecordsetMembers {
  // PercentPosition's reading; setting it differs by recordset.
  static Variant PercentPosition(R& r, const com::Args&) {
    r.RequireOpen();
    int64_t n = r.recordCount();
    return Variant(static_cast<float>(n == 0 || !r.hasCurrent() ? 0.0 : 100.0 * (r.absolutePosition() + 1) / n));
  }

  static void Add(com::MemberTableBuilder<R>& members) {
    auto action = [](void (R::*member)()) {
      return [member](R& r, const com::Args&) {
        r.RequireOpen();
        (r.*member)();
        return Variant();
      };
    };
    members.Method("MoveFirst", action(&R::moveFirst))
        .Method("MoveLast", action(&R::moveLast), 0, 1)
        .Method("MoveNext", action(&R::moveNext))
        .Method("MovePrevious", action(&R::movePrevious))
        .Method("Move", [](R& r, const com::Args& a) {
                  r.RequireOpen();
                  r.move(a.Integer(0), a[1]);
                  return Variant();
                }, 1, 2)
        .Property("BOF", [](R& r, const com::Args&) { r.RequireOpen(); return DaoBool(r.bof_); })
        .Property("EOF", [](R& r, const com::Args&) { r.RequireOpen(); return DaoBool(r.eof_); })
        .Property("LastModified", [](R& r, const com::Args&) -> Variant {
                    if (!r.lastModified_) r.Raise(err::InvalidBookmark);
                    return BookmarkOfSlot(*r.lastModified_);
                  })
        .Property("RecordCount", [](R& r, const com::Args&) {
                    r.RequireOpen();
                    return Variant(static_cast<int32_t>(r.recordCount()));
                  })
        .Method("AddNew", action(&R::addNew))
        .Method("Edit", action(&R::edit))
        .Method("Update", [](R& r, const com::Args&) { r.update(); return Variant(); }, 0, 2)
        .Method("CancelUpdate", [](R& r, const com::Args&) { r.RequireOpen(); r.cancelUpdate(); return Variant(); }, 0, 1)
        .Method("Delete", action(&R::remove))
        .Property("EditMode", [](R& r, const com::Args&) { return Variant(static_cast<int16_t>(r.editMode_)); })
        .Method("FindFirst", [](R& r, const com::Args& a) { r.find(a.String(0), true, true); return Variant(); }, 1, 1)
        .Method("FindLast", [](R& r, const com::Args& a) { r.find(a.String(0), true, false); return Variant(); }, 1, 1)
        .Method("FindNext", [](R& r, const com::Args& a) { r.find(a.String(0), false, true); return Variant(); }, 1, 1)
        .Method("FindPrevious", [](R& r, const com::Args& a) { r.find(a.String(0), false, false); return Variant(); }, 1, 1)
        .Property("NoMatch", [](R& r, const com::Args&) { return DaoBool(r.noMatch_); })
        .Method("OpenRecordset", [](R& r, const com::Args& a) { return r.openRecordset(a); }, 0, 3)
        .Method("Requery", [](R& r, const com::Args&) { r.requery(); return Variant(); }, 0, 1)
        .Property("Type", [](R& r, const com::Args&) { return Variant(static_cast<int16_t>(r.type_)); })
        .Property("Name", [](R& r, const com::Args&) { return Variant(r.spec_.text.substr(0, 256)); });
  }
};

}  // namespace dao
