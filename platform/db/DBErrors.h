#pragma once
// The dataset framework's own error messages and the helper that raises them.
//
// Every error of the framework is an EDatabaseError. When it concerns a named component, the
// message starts with the component's name and a colon ("Orders: Field 'Total' not found"), so a
// program with several datasets can tell which one complained.

#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"

class TComponent;

namespace dberrors {

inline constexpr std::string_view kDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr std::string_view kDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr std::string_view kNotEditing = "Dataset not in edit or insert mode";
inline constexpr std::string_view kDataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr std::string_view kDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr std::string_view kRecordNotFound = "Record not found";
inline constexpr std::string_view kCircularDataLink = "Circular data links are not allowed";
inline constexpr std::string_view kBlobStreamsUnsupported = "This dataset does not provide BLOB streams";
inline constexpr std::string_view kKeyCountMismatch =
    "The number of key values does not match the number of key fields";
inline constexpr std::string_view kNotBrowsing = "Cannot do this while the dataset is not in browse state";

// Messages about one field, with its name in quotes.
std::string FieldNotFound(std::string_view name);
std::string FieldRequired(std::string_view displayName);
std::string FieldReadOnly(std::string_view displayName);
std::string FieldAccess(std::string_view displayName, std::string_view typeName);
std::string FieldTypeMismatch(std::string_view name, std::string_view expected, std::string_view actual);
std::string FieldInvalidValue(std::string_view text, std::string_view displayName);
std::string FieldOutOfRange(std::string_view value, std::string_view displayName, std::string_view low,
                            std::string_view high);
std::string FieldNameDuplicate(std::string_view name);
std::string FieldHasNoDataSet(std::string_view name);
std::string FieldNotBlob(std::string_view displayName);
std::string LookupInfoIncomplete(std::string_view displayName);
std::string FieldDefNotFound(std::string_view name);
std::string IndexNotFound(std::string_view name);

}  // namespace dberrors

// Raises EDatabaseError with the message, prefixed by the component's name when it has one.
[[noreturn]] void DatabaseError(std::string_view message, const TComponent* component = nullptr);
