/*
 * Splits a subcommand's arguments into positional texts and named options, checking each option
 * against the specs the caller passes. ParseArguments makes one pass and fills an Arguments
 * object, which then answers lookups. Options are kept in a multimap, so a repeatable one holds
 * all its values, while a flag is an entry with an empty value.
 */
#include "tools/zeda/CommandLine.h"

#include <algorithm>

#include "tools/zeda/ToolErrors.h"

namespace zedatool {

namespace {

const OptionSpec kHelpOption{"help", false, false};

const OptionSpec& findOption(std::string_view name, std::span<const OptionSpec> options) {
  // Checked before the caller's list, so no subcommand has to declare it.
  if (name == kHelpOption.name) return kHelpOption;
  auto found = std::find_if(options.begin(), options.end(), [&](const OptionSpec& o) { return o.name == name; });
  if (found == options.end()) throw UsageError("unknown option --" + std::string(name));
  return *found;
}

}  // namespace

std::optional<std::string> Arguments::Positional(size_t index) const {
  if (index >= positional_.size()) return std::nullopt;
  return positional_[index];
}

bool Arguments::Flag(std::string_view name) const { return options_.find(name) != options_.end(); }

std::optional<std::string> Arguments::Value(std::string_view name) const {
  auto [first, last] = options_.equal_range(name);
  if (first == last) return std::nullopt;
  // Equal keys keep their insertion order in a multimap, so the entry before the end of the range
  // is the latest.
  return std::prev(last)->second;
}

std::vector<std::string> Arguments::Values(std::string_view name) const {
  std::vector<std::string> values;
  auto [first, last] = options_.equal_range(name);
  for (auto it = first; it != last; ++it) values.push_back(it->second);
  return values;
}

Arguments ParseArguments(std::span<char* const> args, std::span<const OptionSpec> options) {
  Arguments parsed;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Only a double dash marks an option, so "-x" is positional.
    if (optionsEnded || !arg.starts_with("--") || arg == "-") {
      parsed.positional_.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view body = arg.substr(2);
    const size_t equals = body.find('=');
    // Without '=' the position is npos and the whole body is the name. "format=csv" splits into
    // "format" and "csv"; a further '=' stays in the value.
    const std::string_view name = body.substr(0, equals);
    const OptionSpec& spec = findOption(name, options);
    std::string value;
    if (spec.takesValue) {
      // "--format=" gives an empty value. In the separate form, the next argument is taken even if
      // it starts with "--".
      if (equals != std::string_view::npos) value = body.substr(equals + 1);
      else if (i + 1 < args.size()) value = args[++i];
      else throw UsageError("option --" + std::string(name) + " needs a value");
    } else if (equals != std::string_view::npos) {
      throw UsageError("option --" + std::string(name) + " takes no value");
    }
    // This holds for flags as well as for options with values.
    if (!spec.repeatable && parsed.options_.count(name) > 0)
      throw UsageError("option --" + std::string(name) + " given twice");
    parsed.options_.emplace(std::string(name), std::move(value));
  }
  return parsed;
}

}  // namespace zedatool
