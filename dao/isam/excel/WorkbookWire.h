#pragma once
// A workbook as bytes, for the reader process that hands one over a pipe (XlsReader.cpp): the
// sheets with their cells, or the reason the workbook could not be read.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "dao/isam/excel/Workbook.h"

namespace dao::isam {

std::string EncodeWorkbook(const Workbook& workbook);
std::string EncodeFailure(const std::string& reason);
// nullopt for bytes that are no encoding of either (cut short, a count past the end).
std::optional<std::variant<Workbook, std::string>> DecodeWorkbook(std::string_view bytes);

}  // namespace dao::isam
