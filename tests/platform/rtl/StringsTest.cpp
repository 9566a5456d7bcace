/*
 * Tests string lists and the plain pointer list: text splitting, name=value lines, attached
 * objects, sorting and change events. Lookups ignore case unless the list is told otherwise.
 * Attached objects are compared by address, and here they are locals that outlive the lists' use
 * of them.
 */
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/List.h"

namespace {

TEST(StringList, TextSplitsAtEveryLineBreakKind) {
  TStringList list;
  list.SetText("one\r\ntwo\nthree\rfour\r\n\r\nsix");
  ASSERT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Strings(3), "four");
  EXPECT_EQ(list.Strings(4), "");
  EXPECT_EQ(list.Strings(5), "six");
  // Whatever the breaks were on input, output ends each line with \r\n, the last one too.
  EXPECT_EQ(list.Text(), "one\r\ntwo\r\nthree\r\nfour\r\n\r\nsix\r\n");
  list.SetText("");
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, NameValueLinesAndCaseInsensitiveLookups) {
  TStringList list{"USER NAME=guest", "PASSWORD=secret", "plain", "Empty="};
  EXPECT_EQ(list.Values("user name"), "guest");
  EXPECT_EQ(list.Values("missing"), "");
  // A line without = has no name, while Empty= has a name and an empty value.
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.Names(3), "Empty");
  EXPECT_EQ(list.IndexOfName("password"), 1);
  EXPECT_EQ(list.IndexOf("PLAIN"), 2);
  // Setting an empty value deletes the line, so IndexOfName then finds nothing.
  list.SetValues("Password", "");
  EXPECT_EQ(list.IndexOfName("PASSWORD"), -1);
  list.SetValues("Role", "admin");
  EXPECT_EQ(list.Strings(list.Count() - 1), "Role=admin");
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("PLAIN"), -1);
}

TEST(StringList, ObjectsInsertDeleteAssign) {
  TObject a, b;
  TStringList list;
  list.AddObject("a", &a);
  list.Insert(0, "first");
  list.AddObject("b", &b);
  EXPECT_EQ(list.Objects(1), &a);
  EXPECT_EQ(list.IndexOfObject(&b), 2);
  list.Delete(0);
  EXPECT_EQ(list.Strings(0), "a");
  TStringList copy;
  // The old entry shows that Assign replaces the contents; the object pointers come along with the
  // strings.
  copy.Add("old");
  copy.Assign(list);
  EXPECT_EQ(copy, list);
  EXPECT_EQ(copy.Objects(1), &b);
  EXPECT_THROW(list.Strings(2), EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
  EXPECT_THROW(list.Insert(5, "x"), EListError);
}

TEST(StringList, SortedListsFindAndRefuseDuplicates) {
  TStringList list;
  list.SetSorted(true);
  for (const char* s : {"pear", "Apple", "fig", "apple"}) list.Add(s);
  ASSERT_EQ(list.Count(), 3);  // "apple" is ignored as a duplicate of "Apple"
  // Sorting ignores case, giving Apple, fig, pear, so FIG is found at 1.
  EXPECT_EQ(list.Strings(0), "Apple");
  EXPECT_EQ(list.IndexOf("FIG"), 1);
  list.Duplicates = TDuplicates::dupError;
  EXPECT_THROW(list.Add("PEAR"), EListError);
}

TEST(StringList, ChangeNotificationsAreBatched) {
  TStringList list;
  int changes = 0;
  list.OnChange = [&](TStrings&) { ++changes; };
  list.Add("a");
  list.BeginUpdate();
  list.Add("b");
  list.Add("c");
  EXPECT_EQ(changes, 1);
  // The two adds inside the update are reported once, here. SetText below also counts once,
  // although it adds two lines.
  list.EndUpdate();
  EXPECT_EQ(changes, 2);
  list.SetText("x\ny");
  EXPECT_EQ(changes, 3);
}

TEST(List, HoldsReferencesWithBoundsChecks) {
  TObject a, b;
  TList<> list;
  list.Add(&a);
  list.Add(&b);
  EXPECT_EQ(list.IndexOf(&b), 1);
  // Remove returns the index the item had. The second item then moves to 0, which puts index 1 out
  // of bounds.
  EXPECT_EQ(list.Remove(&a), 0);
  EXPECT_EQ(list.First(), &b);
  EXPECT_THROW(list.Items(1), EListError);
}

}  // namespace
