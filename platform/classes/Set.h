#pragma once
// TSet<E>: a set of the values of an enumeration whose ordinals run from 0 to at most 63, held as
// a bit mask (bit n is the value of ordinal n). Published set properties use it; their element
// names come from the enumeration's TEnumInfo.

#include <cstdint>
#include <initializer_list>

template <typename E>
class TSet {
public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> values) {
    for (E value : values) Include(value);
  }

  static constexpr TSet FromMask(uint64_t mask) {
    TSet set;
    set.mask_ = mask;
    return set;
  }
  constexpr uint64_t Mask() const { return mask_; }

  constexpr bool Contains(E value) const { return (mask_ & bit(value)) != 0; }
  constexpr bool Empty() const { return mask_ == 0; }
  constexpr TSet& Include(E value) {
    mask_ |= bit(value);
    return *this;
  }
  constexpr TSet& Exclude(E value) {
    mask_ &= ~bit(value);
    return *this;
  }

  constexpr TSet operator+(TSet other) const { return FromMask(mask_ | other.mask_); }  // union
  constexpr TSet operator-(TSet other) const { return FromMask(mask_ & ~other.mask_); }  // difference
  constexpr TSet operator*(TSet other) const { return FromMask(mask_ & other.mask_); }  // intersection
  constexpr bool operator==(const TSet&) const = default;

private:
  static constexpr uint64_t bit(E value) { return uint64_t{1} << static_cast<unsigned>(value); }
  uint64_t mask_ = 0;
};
