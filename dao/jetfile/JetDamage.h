#pragma once
// The error of a damaged Jet or ACE file: DAO's 3343 naming the file and, where the reader knows
// them, the table and the page where the damage lies.
//
//   Unrecognized database format 'PATH'.
//   Unrecognized database format 'PATH', table 'NAME'.
//   Unrecognized database format 'PATH', table 'NAME', page 12.

#include <cstdint>
#include <optional>
#include <string>

#include "dao/store/DaoFailure.h"

namespace dao::jetfile {

class JetDamage : public store::DaoFailure {
public:
  explicit JetDamage(std::string description);
};

// Damage that names a page past the end of the file: a cut file, whatever table met it.
class PageBeyondEnd : public JetDamage {
public:
  using JetDamage::JetDamage;
};

std::string JetDamageText(const std::string& path, const std::string& table = {}, std::optional<uint32_t> page = {});
[[noreturn]] void FailJetDamage(const std::string& path, const std::string& table = {}, std::optional<uint32_t> page = {});

}  // namespace dao::jetfile
