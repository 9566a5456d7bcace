/*
 * Keeps lines and their object pointers in one vector, and reports edits through OnChange. Edits
 * end in changed(), which fires at once or, between BeginUpdate and EndUpdate, only marks a
 * pending change that the outermost EndUpdate delivers. Lookups share compareText, so the case
 * setting governs searching, names and sorting alike. A sorted TStringList overrides adding and
 * IndexOf to use the binary search in Find, which relies on the items staying in compareText
 * order.
 */
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>

#include "platform/rtl/Exceptions.h"

const std::string& TStrings::Strings(int index) const {
  checkIndex(index);
  return items_[index].text;
}

void TStrings::SetStrings(int index, const std::string& text) {
  checkIndex(index);
  items_[index].text = text;
  changed();
}

TObject* TStrings::Objects(int index) const {
  checkIndex(index);
  return items_[index].object;
}

void TStrings::SetObjects(int index, TObject* object) {
  checkIndex(index);
  items_[index].object = object;
  changed();
}

int TStrings::AddObject(const std::string& text, TObject* object) {
  items_.push_back({text, object});
  changed();
  return Count() - 1;
}

void TStrings::AddStrings(const TStrings& other) {
  BeginUpdate();
  // Iterates over a copy, so adding a list to itself does not walk a vector that is growing.
  // AddObject is virtual, so a sorted list places each line itself.
  for (const Item& item : std::vector<Item>(other.items_)) AddObject(item.text, item.object);
  EndUpdate();
}

void TStrings::InsertObject(int index, const std::string& text, TObject* object) {
  if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  items_.insert(items_.begin() + index, Item{text, object});
  changed();
}

void TStrings::Delete(int index) {
  checkIndex(index);
  items_.erase(items_.begin() + index);
  changed();
}

void TStrings::Clear() {
  if (items_.empty()) return;
  items_.clear();
  changed();
}

void TStrings::Exchange(int a, int b) {
  checkIndex(a);
  checkIndex(b);
  std::swap(items_[a], items_[b]);
  changed();
}

void TStrings::Move(int from, int to) {
  checkIndex(from);
  checkIndex(to);
  // `to` is the index in the finished list: moving 0 to 2 in A B C D removes A, then inserts it at
  // 2, giving B C A D.
  Item item = items_[from];
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, item);
  changed();
}

void TStrings::Assign(const TStrings& other) {
  // Clearing below would otherwise destroy the lines about to be copied.
  if (&other == this) return;
  BeginUpdate();
  items_.clear();
  AddStrings(other);
  // The direct clear bypasses changed(), so the flag is set by hand; assigning an empty list still
  // notifies.
  pendingChange_ = true;
  EndUpdate();
}

int TStrings::compareText(const std::string& a, const std::string& b) const {
  if (caseSensitive_) return a.compare(b);
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // The cast matters because toupper is undefined for negative char values. Folding to upper
    // case also decides order: '_' (95) sorts after 'Z' (90).
    int ca = std::toupper(static_cast<unsigned char>(a[i]));
    int cb = std::toupper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int TStrings::IndexOf(const std::string& text) const {
  for (int i = 0; i < Count(); ++i)
    if (compareText(items_[i].text, text) == 0) return i;
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i].object == object) return i;
  return -1;
}

int TStrings::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    size_t eq = items_[i].text.find('=');
    // Lines without '=' are skipped. Only the first '=' splits, so "A=1=2" has the name A and the
    // value "1=2".
    if (eq != std::string::npos && compareText(items_[i].text.substr(0, eq), name) == 0) return i;
  }
  return -1;
}

std::string TStrings::Names(int index) const {
  const std::string& line = Strings(index);
  size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int index) const {
  const std::string& line = Strings(index);
  size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string TStrings::Values(const std::string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValues(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(name + "=" + value);
  } else {
    // The replaced line takes the caller's spelling of the name, even if the old one differed in
    // case.
    SetStrings(i, name + "=" + value);
  }
}

std::string TStrings::Text() const {
  std::string text;
  // The last line also gets CR LF; SetText adds no empty line for it, so the text reads back as
  // the same lines.
  for (const Item& item : items_) text += item.text + "\r\n";
  return text;
}

void TStrings::SetText(const std::string& text) {
  BeginUpdate();
  Clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      Add(text.substr(start));
      break;
    }
    Add(text.substr(start, end - start));
    // CR LF counts as one break: "a\r\n\nb" gives "a", an empty line and "b".
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  pendingChange_ = true;
  EndUpdate();
}

std::string TStrings::CommaText() const {
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    const std::string& line = items_[i].text;
    if (i) out += ',';
    bool quote = line.empty() ? false : line.find_first_of(" ,\"") != std::string::npos;
    if (!quote) {
      out += line;
      continue;
    }
    out += '"';
    // Inner quotes are doubled, so a "b" becomes "a ""b""".
    for (char c : line) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += '"';
  }
  return out;
}

void TStrings::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0 && pendingChange_) {
    // Cleared before the call, so a handler that opens and closes its own update without editing
    // does not fire OnChange again.
    pendingChange_ = false;
    if (OnChange) OnChange(*this);
  }
}

void TStrings::checkIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStrings::changed() {
  if (updateCount_ > 0) {
    pendingChange_ = true;
    return;
  }
  if (OnChange) OnChange(*this);
}

bool TStrings::operator==(const TStrings& other) const {
  if (Count() != other.Count()) return false;
  // Compares text exactly, whatever the case setting, and ignores the objects.
  for (int i = 0; i < Count(); ++i)
    if (items_[i].text != other.items_[i].text) return false;
  return true;
}

TStringList::TStringList(std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) Add(line);
}

int TStringList::AddObject(const std::string& text, TObject* object) {
  if (!sorted_) return TStrings::AddObject(text, object);
  int index;
  if (Find(text, index)) {
    // The existing line keeps its own object; the one passed in is dropped.
    if (Duplicates == TDuplicates::dupIgnore) return index;
    if (Duplicates == TDuplicates::dupError) throw EListError("String list does not allow duplicates");
  }
  items_.insert(items_.begin() + index, Item{text, object});
  changed();
  return index;
}

int TStringList::IndexOf(const std::string& text) const {
  if (!sorted_) return TStrings::IndexOf(text);
  int index;
  return Find(text, index) ? index : -1;
}

// With dupAccept the search continues left after a match, so index ends on the first equal line:
// "b" in a b b c gives 1. Otherwise setting low to mid ends the loop at the match. For a missing
// "b" in a c, low stops at 1, where it belongs.
bool TStringList::Find(const std::string& text, int& index) const {
  int low = 0, high = Count() - 1;
  bool found = false;
  while (low <= high) {
    int mid = (low + high) / 2;
    int c = compareText(items_[mid].text, text);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        if (Duplicates != TDuplicates::dupAccept) low = mid;
      }
    }
  }
  index = low;
  return found;
}

void TStringList::Sort() {
  // The stable sort keeps equal lines in their earlier relative order.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return compareText(a.text, b.text) < 0; });
  changed();
}

void TStringList::SetSorted(bool value) {
  if (value && !sorted_) Sort();
  sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
  TStrings::SetCaseSensitive(value);
  // The new setting changes the order Find depends on: a B without case becomes B a with it.
  if (sorted_) Sort();
}
