#pragma once
// A DAO error raised below the automation objects: the number and the finished description.

#include <string>

#include "platform/rtl/Exceptions.h"

namespace dao::store {

class DaoFailure : public Exception {
public:
  DaoFailure(int number, std::string description) : Exception(std::move(description)), number_(number) {}
  int Number() const { return number_; }

private:
  int number_;
};

}  // namespace dao::store
