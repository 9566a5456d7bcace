#pragma once
// Lists of field names as the framework's operations take them: names separated by ";", with
// blanks around each name ignored and empty names dropped ("Name; City" is Name and City).

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> SplitFieldNames(std::string_view text);
