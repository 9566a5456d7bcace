#pragma once
// The arguments of one subcommand: positional arguments and long options. An option either takes
// a value ("--format csv" or "--format=csv") or is a flag ("--json"); "--help" is always known.
// Anything else that starts with "--" is a usage error, as is a missing value; "--" ends the
// options, so a positional argument may start with "-".

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zedatool {

struct OptionSpec {
  std::string_view name;  // without the dashes
  bool takesValue = false;
  bool repeatable = false;
};

class Arguments {
public:
  const std::vector<std::string>& Positional() const { return positional_; }
  std::optional<std::string> Positional(size_t index) const;
  bool Flag(std::string_view name) const;
  std::optional<std::string> Value(std::string_view name) const;  // the last one given
  std::vector<std::string> Values(std::string_view name) const;   // every one, in order

private:
  friend Arguments ParseArguments(std::span<char* const>, std::span<const OptionSpec>);
  std::vector<std::string> positional_;
  std::multimap<std::string, std::string, std::less<>> options_;
};

// Raises UsageError for an unknown option, a missing value or a repeated single option.
Arguments ParseArguments(std::span<char* const> args, std::span<const OptionSpec> options);

}  // namespace zedatool
