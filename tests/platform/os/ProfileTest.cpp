/*
 * Exercises lookups in an INI-style profile, and the loading of regional settings through it. Each
 * test points ZEDA_PROFILE at a path in its own temporary folder, so no real profile is read or
 * changed. Once the file has an intl section, that section alone answers; without the file, the
 * values are derived from the locale.
 */
#include "platform/os/Profile.h"

#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "platform/os/RegionalSettings.h"
#include "platform/rtl/Streams.h"

namespace {

TEST(Profile, ReadsEntriesWithFallbacksAndWrites) {
  ScopedFolder folder;
  ScopedEnv profile("ZEDA_PROFILE", folder.Path() + "win.ini");
  // Section and entry names differ in case from the lookups below, and blanks surround the first
  // entry, so matching has to ignore case and trim both sides.
  WriteFileBytes(folder.Path() + "win.ini", "[Other]\r\nx=1\r\n[INTL]\r\n sDate = . \r\nsTime=:\r\n");
  EXPECT_EQ(os::GetProfileString("intl", "sdate", "?"), ".");
  EXPECT_EQ(os::GetProfileString("intl", "sShortDate", "dflt"), "dflt");  // the file's section stands
  EXPECT_EQ(os::GetProfileString("missing", "x", "dflt"), "dflt");
  EXPECT_EQ(os::GetProfileString("Other", "x", "", 1), "");  // cut to the buffer
  EXPECT_TRUE(os::WriteProfileString("intl", "sTime", "."));
  EXPECT_TRUE(os::WriteProfileString("New", "k", "v"));
  EXPECT_EQ(os::GetProfileString("intl", "sTime", "?"), ".");
  EXPECT_EQ(os::GetProfileString("new", "K", "?"), "v");
  EXPECT_EQ(os::GetProfileString("Other", "x", "?"), "1");
}

TEST(Profile, IntlComesFromTheLocaleWithoutAProfile) {
  ScopedFolder folder;
  ScopedEnv profile("ZEDA_PROFILE", folder.Path() + "absent.ini");
  ScopedEnv locale("LC_ALL", "C");
  EXPECT_EQ(os::GetProfileString("intl", "sDate", "?"), "/");  // C: %m/%d/%y
  EXPECT_EQ(os::GetProfileString("intl", "sTime", "?"), ":");
  EXPECT_EQ(os::GetProfileString("intl", "sShortDate", "?"), "MM/dd/yy");
  EXPECT_EQ(os::GetProfileString("intl", "sDecimal", "?"), ".");
  EXPECT_EQ(os::GetProfileString("intl", "iCountry", "?"), "?");
}

TEST(RegionalSettings, LoadIntoTheFormatSettings) {
  ScopedFolder folder;
  ScopedEnv profile("ZEDA_PROFILE", folder.Path() + "win.ini");
  WriteFileBytes(folder.Path() + "win.ini", "[intl]\nsDate=.\nsTime=:\nsShortDate=dd.MM.yyyy\nsDecimal=,\n");
  TFormatSettings settings;
  os::LoadRegionalSettings(settings);
  EXPECT_EQ(settings.DateSeparator, '.');
  EXPECT_EQ(settings.DecimalSeparator, ',');
  // Months are MM in the profile but mm in the format settings, so loading converts the case.
  EXPECT_EQ(settings.ShortDateFormat, "dd.mm.yyyy");
}

}  // namespace
