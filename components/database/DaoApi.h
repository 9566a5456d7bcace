#pragma once
// The components' side of DAO: DAO is reached only by late-bound automation, so this unit holds
// what every caller needs for that: the engine class names, DAO's constants, DAO Booleans, and
// calls of members by name whose dispatch ids are looked up once per object class and reused.
//
// A DAO object reference is a Variant holding the object; Null when none is assigned. A failed
// call raises what the object raised: DAO's own EOleException (number, source, description) or
// the dispatch layer's com::EOleSysError; calling on a Null raises EVariantError.

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/rtl/Variant.h"

namespace daoapi {

// Engine class names, by version and kind.
inline constexpr const char* kEngine35 = "DAO.DBEngine.35";
inline constexpr const char* kEngine36 = "DAO.DBEngine.36";
inline constexpr const char* kPrivateEngine35 = "DAO.PrivateDBEngine.35";
inline constexpr const char* kPrivateEngine36 = "DAO.PrivateDBEngine.36";

// Workspace types.
constexpr int32_t dbUseODBC = 1;  // ODBC direct
constexpr int32_t dbUseJet = 2;
// DefaultCursorDriver: DAO chooses.
constexpr int32_t dbUseDefaultCursor = -1;
// OpenDatabase / OpenConnection option for ODBC sources: never show the driver's prompt.
constexpr int32_t dbDriverNoPrompt = 1;
// DBEngine.Idle: refresh the cached data of every open database.
constexpr int32_t dbRefreshCache = 8;
// TableDef.Attributes bits of system objects.
constexpr uint32_t dbSystemObjectMask = 0x80000002u;

// DAO's Boolean: automation's Boolean, which reads as -1 when true.
inline Variant DaoBool(bool value) { return Variant(value); }

// True when the reference holds an object.
inline bool IsAssigned(const Variant& object) { return object.IsDispatch(); }

// Late-bound calls by member name; each name's dispatch id is cached per object class (per
// thread), so a loop over a collection looks a name up once.
Variant Get(const Variant& object, std::string_view member, std::initializer_list<Variant> args = {});
void Put(const Variant& object, std::string_view member, const Variant& value);
Variant Call(const Variant& object, std::string_view member, std::initializer_list<Variant> args = {});

// Collections.
int32_t Count(const Variant& collection);
Variant Item(const Variant& collection, const Variant& indexOrName);

// DAO's names (of items, types, formats) compare without regard to case.
bool SameText(std::string_view a, std::string_view b);

}  // namespace daoapi
