#pragma once
// The root of the class hierarchy: anything a string list's object slot or a TList can hold.

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;
};
