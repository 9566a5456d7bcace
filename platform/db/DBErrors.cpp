/*
 * Builds the texts of the framework's errors about fields, field definitions and indexes, and
 * raises them. The message functions only return strings, so a caller composes one and hands it to
 * DatabaseError, which adds the component's name and throws. No state is kept between calls.
 */
#include "platform/db/DBErrors.h"

#include "platform/classes/Component.h"

namespace dberrors {

namespace {

// Embedded quotes are not doubled; the result is meant for reading, not for parsing.
std::string quoted(std::string_view name) {
  std::string text(1, '\'');
  text.append(name);
  text.push_back('\'');
  return text;
}

}  // namespace

std::string FieldNotFound(std::string_view name) { return "Field " + quoted(name) + " not found"; }

std::string FieldRequired(std::string_view displayName) {
  return "Field " + quoted(displayName) + " must have a value";
}

std::string FieldReadOnly(std::string_view displayName) {
  return "Field " + quoted(displayName) + " cannot be modified";
}

std::string FieldAccess(std::string_view displayName, std::string_view typeName) {
  return "Cannot access field " + quoted(displayName) + " as type " + std::string(typeName);
}

std::string FieldTypeMismatch(std::string_view name, std::string_view expected, std::string_view actual) {
  return "Type mismatch for field " + quoted(name) + ", expecting: " + std::string(expected) +
         " actual: " + std::string(actual);
}

std::string FieldInvalidValue(std::string_view text, std::string_view displayName) {
  // The rejected text is quoted as well, so an empty or blank one remains visible in the message.
  return quoted(text) + " is not a valid value for field " + quoted(displayName);
}

std::string FieldOutOfRange(std::string_view value, std::string_view displayName, std::string_view low,
                            std::string_view high) {
  // Value and limits arrive already formatted and stay unquoted: "150 is not a valid value for
  // field 'Rate'. The allowed range is 0 to 100".
  return std::string(value) + " is not a valid value for field " + quoted(displayName) + ". The allowed range is " +
         std::string(low) + " to " + std::string(high);
}

std::string FieldNameDuplicate(std::string_view name) { return "Duplicate field name " + quoted(name); }

std::string FieldHasNoDataSet(std::string_view name) { return "Field " + quoted(name) + " has no dataset"; }

std::string FieldNotBlob(std::string_view displayName) {
  return "Field " + quoted(displayName) + " is not a BLOB field";
}

std::string LookupInfoIncomplete(std::string_view displayName) {
  return "Lookup information for field " + quoted(displayName) + " is incomplete";
}

std::string FieldDefNotFound(std::string_view name) { return "Field definition " + quoted(name) + " not found"; }

std::string IndexNotFound(std::string_view name) { return "Index " + quoted(name) + " not found"; }

}  // namespace dberrors

void DatabaseError(std::string_view message, const TComponent* component) {
  // A null component and one without a name both give the bare message, with no stray colon in
  // front.
  if (component && !component->Name().empty()) {
    throw EDatabaseError(component->Name() + ": " + std::string(message));
  }
  throw EDatabaseError(std::string(message));
}
