/*
 * Checks two parts of the COM layer: the initialisation count kept per thread, and the creation of
 * objects from a class name that maps to a factory. A class may be registered before the thread is
 * initialised, but creating from it needs CoInitialize first, so the tests balance these calls to
 * leave the thread as they found it.
 */
#include "platform/com/ClassRegistry.h"

#include <gtest/gtest.h>

#include <thread>

#include "TestObjects.h"

namespace {

TEST(ComInit, CountsPerThread) {
  EXPECT_FALSE(com::IsCoInitialized());
  EXPECT_EQ(com::CoInitialize(), com::S_OK);
  EXPECT_EQ(com::CoInitialize(), com::S_FALSE);
  com::HRESULT otherThread = -1;
  std::thread([&] {
    otherThread = com::CoInitialize();
    // The worker gets S_OK although the main thread has already initialised twice, and it has to
    // undo its own call on its own thread.
    com::CoUninitialize();
  }).join();
  EXPECT_EQ(otherThread, com::S_OK);
  com::CoUninitialize();
  // Two initialisations need two releases: the count has gone from 2 to 1 here, and only the next
  // call brings it to 0.
  EXPECT_TRUE(com::IsCoInitialized());
  com::CoUninitialize();
  EXPECT_FALSE(com::IsCoInitialized());
}

TEST(ClassRegistry, CreatesByNameOnlyOnInitialisedThreads) {
  com::RegisterClass("Test.Item.1", [] { return std::make_shared<testobjects::Item>("made"); });
  EXPECT_TRUE(com::IsClassRegistered("test.item.1"));

  try {
    com::CreateOleObject("Test.Item.1");
    FAIL() << "created without CoInitialize";
  } catch (const com::EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), com::CO_E_NOTINITIALIZED);
  }

  com::CoInitialize();
  Variant object = com::CreateOleObject("TEST.ITEM.1");
  EXPECT_EQ(com::Get(object, "Name").AsString(), "made");
  try {
    com::CreateOleObject("Test.Missing");
    FAIL();
  } catch (const com::EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), com::CO_E_CLASSSTRING);
  }
  com::UnregisterClass("Test.Item.1");
  EXPECT_THROW(com::CreateOleObject("Test.Item.1"), com::EOleSysError);
  com::CoUninitialize();
}

}  // namespace
