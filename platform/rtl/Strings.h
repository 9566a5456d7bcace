#pragma once
// TStrings and TStringList: lists of text lines, each with an object slot (not owned).
//
// Lines compare case-insensitively by default (IndexOf, IndexOfName, sorting), as the class
// library's lists do; CaseSensitive switches that. Text joins the lines with CR LF and splits at
// CR LF, LF or CR. "Name=Value" lines are reachable through Names and Values.

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/TObject.h"

class TStrings : public TObject {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Strings(int index) const;
  void SetStrings(int index, const std::string& text);
  TObject* Objects(int index) const;
  void SetObjects(int index, TObject* object);

  virtual int Add(const std::string& text) { return AddObject(text, nullptr); }
  virtual int AddObject(const std::string& text, TObject* object);
  void AddStrings(const TStrings& other);
  void Insert(int index, const std::string& text) { InsertObject(index, text, nullptr); }
  void InsertObject(int index, const std::string& text, TObject* object);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  void Assign(const TStrings& other);  // lines and objects

  virtual int IndexOf(const std::string& text) const;
  int IndexOfObject(const TObject* object) const;
  int IndexOfName(const std::string& name) const;

  // The part of line `index` before the first '=' (empty for a line without one).
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  // The value of the first line named `name`, or empty.
  std::string Values(const std::string& name) const;
  // Sets the value of line `name`, adding it when missing; an empty value deletes the line.
  void SetValues(const std::string& name, const std::string& value);

  std::string Text() const;
  void SetText(const std::string& text);
  // Lines joined by commas; lines with blanks, commas or quotes are double-quoted.
  std::string CommaText() const;

  bool CaseSensitive() const { return caseSensitive_; }
  virtual void SetCaseSensitive(bool value) { caseSensitive_ = value; }

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  std::function<void(TStrings&)> OnChange;

  bool operator==(const TStrings& other) const;

protected:
  struct Item {
    std::string text;
    TObject* object = nullptr;
  };
  int compareText(const std::string& a, const std::string& b) const;
  void checkIndex(int index) const;
  void changed();
  std::vector<Item> items_;

private:
  bool caseSensitive_ = false;
  int updateCount_ = 0;
  bool pendingChange_ = false;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> lines);

  int AddObject(const std::string& text, TObject* object) override;
  int IndexOf(const std::string& text) const override;
  // Binary search in a sorted list: true and the index when found, else the insert position.
  bool Find(const std::string& text, int& index) const;
  void Sort();

  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  TDuplicates Duplicates = TDuplicates::dupIgnore;
  void SetCaseSensitive(bool value) override;

private:
  bool sorted_ = false;
};
