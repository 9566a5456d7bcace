// The transaction frame of a Jet file: pages changed in memory, written at commit through the
// rollback journal, forgotten at rollback, and all or nothing when the writer is killed.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <chrono>
#include <random>
#include <thread>

#include "MdbTools.h"
#include "dao/jetfile/JetPages.h"
#include "dao/jetfile/LittleEndian.h"
#include "dao/jetfile/PageWriter.h"
#include "dao/jetfile/RollbackJournal.h"
#include "dao/store/DaoFailure.h"

using namespace dao::jetfile;

namespace {

const std::string kFixture = ZEDA_FIXTURES_DIR "/mdb/jackcess-indexTestV2000.mdb";

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A page whose first four bytes are `generation` and whose other bytes are its low byte.
PageBytes generationPage(uint32_t size, uint32_t generation) {
  PageBytes page(size, static_cast<uint8_t>(generation));
  for (int i = 0; i < 4; ++i) page[static_cast<size_t>(i)] = static_cast<uint8_t>(generation >> (8 * i));
  return page;
}

uint32_t generationOf(const PageBytes& page) { return Le32(page.data()); }

class PageWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_pagewriter_XXXXXX";
    folder_ = ::mkdtemp(pattern.data());
    path_ = folder_ + "/copy.mdb";
    std::filesystem::copy_file(kFixture, path_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  bool journalThere() const { return std::filesystem::exists(JournalPathOf(path_)); }
  // A journal with pages in it: a commit under way or cut short. A writer's commits leave it empty.
  bool hotJournal() const { return journalThere() && std::filesystem::file_size(JournalPathOf(path_)) > 0; }
  std::string folder_, path_;
};

TEST_F(PageWriterTest, ChangesAreReadInPlaceOfTheFileAndReachItOnlyAtCommit) {
  const std::string original = fileBytes(path_);
  JetPages pages(path_, "copy.mdb");
  const uint32_t stored = pages.PageCount();
  auto writer = std::make_unique<PageWriter>(pages, path_);
  writer->Begin();
  PageBytes changed = *pages.Read(stored - 1);
  changed[100] ^= 0xFF;
  writer->Put(stored - 1, changed);
  const uint32_t added = writer->Append(generationPage(pages.PageSize(), 7));
  EXPECT_EQ(added, stored);
  EXPECT_EQ(pages.PageCount(), stored + 1);
  EXPECT_EQ(*pages.Read(stored - 1), changed);
  EXPECT_EQ(generationOf(*pages.Read(added)), 7u);
  EXPECT_EQ(fileBytes(path_), original);
  EXPECT_FALSE(journalThere());

  writer->Commit();
  EXPECT_FALSE(hotJournal());
  JetPages reread(path_, "copy.mdb");
  EXPECT_EQ(reread.PageCount(), stored + 1);
  EXPECT_EQ(*reread.Read(stored - 1), changed);
  EXPECT_EQ(generationOf(*reread.Read(stored)), 7u);
  EXPECT_EQ(fileBytes(path_).substr(0, 100), original.substr(0, 100));
  writer.reset();
  EXPECT_FALSE(journalThere()) << "the writer leaves no journal behind";
}

TEST_F(PageWriterTest, RollbackAndSavepointsGoBackToTheStateTheyMarked) {
  const std::string original = fileBytes(path_);
  JetPages pages(path_, "copy.mdb");
  const uint32_t stored = pages.PageCount();
  const uint32_t size = pages.PageSize();
  PageWriter writer(pages, path_);
  auto tailGeneration = [&] { return pages.PageCount() > stored ? generationOf(*pages.Read(stored)) : 0u; };

  writer.Begin();
  writer.Append(generationPage(size, 1));
  writer.Savepoint(0);
  writer.Savepoint(0);  // a second table of the file passing the same call on
  writer.Put(stored, generationPage(size, 2));
  writer.Savepoint(1);
  writer.Put(stored, generationPage(size, 3));
  writer.Append(generationPage(size, 4));
  writer.RollbackTo(1);
  EXPECT_EQ(tailGeneration(), 2u);
  EXPECT_EQ(pages.PageCount(), stored + 1);
  writer.RollbackTo(0);
  EXPECT_EQ(tailGeneration(), 1u);
  writer.Release(0);
  writer.RollbackTo(0);  // no savepoint marked any more: back to Begin
  EXPECT_EQ(pages.PageCount(), stored);

  writer.Savepoint(0);
  writer.Append(generationPage(size, 5));
  writer.RollbackTo(-1);  // below every savepoint: the transaction's start
  EXPECT_EQ(pages.PageCount(), stored);
  writer.Append(generationPage(size, 6));
  writer.Rollback();
  EXPECT_EQ(pages.PageCount(), stored);
  EXPECT_EQ(fileBytes(path_), original);
  EXPECT_FALSE(journalThere());
}

TEST_F(PageWriterTest, APageAnotherWriterChangedSinceItWasReadIsNotOverwritten) {
  JetPages first(path_, "copy.mdb"), second(path_, "copy.mdb");
  PageWriter a(first, path_), b(second, path_);
  const uint32_t page = first.PageCount() - 1;
  a.Begin();
  b.Begin();
  PageBytes seenByB = *second.Read(page);
  PageBytes byA = *first.Read(page);
  byA[200] ^= 0x01;
  a.Put(page, byA);
  a.Commit();

  seenByB[300] ^= 0x01;
  b.Put(page, seenByB);
  try {
    b.Commit();
    FAIL() << "the second commit overwrote the first";
  } catch (const dao::store::DaoFailure& e) {
    EXPECT_EQ(e.Number(), 3197);
  }
  EXPECT_EQ(*JetPages(path_, "copy.mdb").Read(page), byA);
  EXPECT_FALSE(hotJournal());
}

TEST_F(PageWriterTest, JournalsThatCannotBeUsedAreRefusedOrSetAside) {
  JetPages pages(path_, "copy.mdb");
  const uint32_t size = pages.PageSize();
  const std::string original = fileBytes(path_);
  // A journal cut short was never synced, so nothing of the file was written: it goes.
  WriteJournal(path_, "copy.mdb", size, pages.PageCount(), {{3, PageBytes(size, 0xAB)}});
  std::filesystem::resize_file(JournalPathOf(path_), std::filesystem::file_size(JournalPathOf(path_)) - 1);
  EXPECT_FALSE(RecoverFromJournal(path_, "copy.mdb"));
  EXPECT_FALSE(journalThere());
  EXPECT_EQ(fileBytes(path_), original);

  // A journal that is a link is not followed, and the file is not touched.
  const std::string elsewhere = folder_ + "/elsewhere";
  std::ofstream(elsewhere) << "not a journal";
  std::filesystem::create_symlink(elsewhere, JournalPathOf(path_));
  EXPECT_THROW(RecoverFromJournal(path_, "copy.mdb"), dao::store::DaoFailure);
  EXPECT_EQ(fileBytes(elsewhere), "not a journal");
  EXPECT_EQ(fileBytes(path_), original);
  // Nor does a commit write beside it.
  PageWriter writer(pages, path_);
  writer.Begin();
  writer.Append(generationPage(size, 1));
  EXPECT_THROW(writer.Commit(), dao::store::DaoFailure);
  EXPECT_EQ(fileBytes(elsewhere), "not a journal");
  EXPECT_EQ(fileBytes(path_), original);
}

// Each transaction of the child rewrites the pages after the fixture's (enough that writing them
// takes a while, so kills land inside that too) with its generation and appends one page of it; it
// reports each generation once Commit has returned.
constexpr uint32_t kRewritten = 256;
[[noreturn]] void writeGenerations(const std::string& path, uint32_t from, int report) {
  JetPages pages(path, "copy.mdb");
  PageWriter writer(pages, path);
  const uint32_t base = std::filesystem::file_size(kFixture) / pages.PageSize();
  for (uint32_t generation = from;; ++generation) {
    writer.Begin();
    for (uint32_t i = 0; i < kRewritten; ++i) writer.Put(base + i, generationPage(pages.PageSize(), generation));
    writer.Append(generationPage(pages.PageSize(), generation));
    writer.Commit();
    if (::write(report, &generation, sizeof generation) != sizeof generation) ::_exit(2);
  }
}

TEST_F(PageWriterTest, AWriterKilledAtAnyMomentLeavesEveryReturnedCommitAndNothingHalfDone) {
  const uint32_t base = std::filesystem::file_size(kFixture) / 4096;
  {
    JetPages pages(path_, "copy.mdb");
    PageWriter writer(pages, path_);
    writer.Begin();
    for (uint32_t i = 0; i < kRewritten; ++i) writer.Append(generationPage(pages.PageSize(), 0));
    writer.Commit();
  }
  std::mt19937 random(20270103);
  uint32_t generation = 0;
  for (int kill = 0; kill < 20; ++kill) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report[0]);
      writeGenerations(path_, generation + 1, report[1]);
    }
    ::close(report[1]);
    const int commitsBeforeKill = std::uniform_int_distribution<int>(1, 12)(random);
    uint32_t returned = generation;
    for (int i = 0; i < commitsBeforeKill; ++i) ASSERT_EQ(::read(report[0], &returned, sizeof returned), sizeof returned);
    // The moment of the kill, somewhere in the next commit or two (the outcome is checked, not timed).
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (uint32_t later = 0; ::read(report[0], &later, sizeof later) == sizeof later;) returned = later;  // reported before the kill
    ::close(report[0]);

    RecoverFromJournal(path_, "copy.mdb");
    EXPECT_FALSE(journalThere());
    JetPages pages(path_, "copy.mdb");
    generation = pages.PageCount() - base - kRewritten;
    EXPECT_GE(generation, returned) << "a returned commit is lost";
    EXPECT_LE(generation, returned + 1);
    for (uint32_t i = 0; i < kRewritten; ++i) ASSERT_EQ(*pages.Read(base + i), generationPage(4096, generation)) << "page " << base + i;
    for (uint32_t g = 1; g <= generation; ++g) EXPECT_EQ(generationOf(*pages.Read(base + kRewritten - 1 + g)), g);
  }
  EXPECT_EQ(jetfiletest::Output("mdb-tables -1 " + jetfiletest::Quoted(path_)), jetfiletest::Output("mdb-tables -1 " + jetfiletest::Quoted(kFixture)));
}

}  // namespace
