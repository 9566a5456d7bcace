#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "DaoTestEnvironment.h"

namespace {

// Databases on file systems that refuse to write: a small tmpfs that fills up, a read-only bind
// mount, and a file size limit that turns writes into I/O errors. Mounting needs root with
// CAP_SYS_ADMIN; without it those tests are skipped.
class FileErrorTest : public DaoTest {
protected:
  void TearDown() override {
    for (const std::string& mount : mounts_) ::umount2(mount.c_str(), MNT_DETACH);
    DaoTest::TearDown();
  }

  Variant Workspace() { return Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2}); }

  // A folder holding a tmpfs of `size` bytes; empty when mounting is not allowed here.
  std::string SmallDisk(const char* name, const std::string& size) {
    std::string folder = Path(name);
    std::filesystem::create_directory(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) return {};
    mounts_.push_back(folder);
    return folder + "/";
  }

  // `folder` again, read-only, under another name; empty when mounting is not allowed here.
  std::string ReadOnlyView(const std::string& folder, const char* name) {
    std::string view = Path(name);
    std::filesystem::create_directory(view);
    if (::mount(folder.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0) return {};
    mounts_.push_back(view);
    if (::mount(nullptr, view.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) return {};
    return view + "/";
  }

  // The DAO error of `work` run in a child process whose files may not grow past `limit` bytes.
  template <typename F>
  static int DaoErrorUnderFileSizeLimit(rlim_t limit, F&& work) {
    pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit rl{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &rl);
      int number = 0;
      try {
        number = DaoErrorOf(work);
      } catch (...) {  // nothing may escape into the test runner's copy in this process
      }
      ::_exit(number >= 3000 && number < 3255 ? number - 3000 : 255);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? 3000 + WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> mounts_;
};

// Fills the file system that holds `folder` to the last byte.
void Fill(const std::string& folder) {
  std::ofstream filler(folder + "filler", std::ios::binary);
  std::string block(4096, 'x');
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
  }
}

TEST_F(FileErrorTest, CreateDatabaseNamesWhyItFailed) {
  std::string full = SmallDisk("full", "256k");
  if (full.empty()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  Fill(full);
  std::filesystem::create_directory(Path("plain"));
  std::ofstream(Path("plain/taken.mdb")) << "x";
  std::string readOnly = ReadOnlyView(Path("plain"), "readonly");
  ASSERT_FALSE(readOnly.empty());
  struct Case {
    std::string path;
    int number;
  };
  const Case cases[] = {
      {full + "new.mdb", 3026},
      {readOnly + "new.mdb", 3051},
      {Path("missing/new.mdb"), 3044},
      {Path("plain/taken.mdb"), 3204},
  };
  Variant ws = Workspace();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DaoErrorOf([&] { Call(ws, "CreateDatabase", {Variant(c.path), ";LANGID=0x0409"}); }), c.number);
  }
  EXPECT_FALSE(std::filesystem::exists(full + "new.mdb"));
}

TEST_F(FileErrorTest, DatabaseInReadOnlyFolderCannotBeOpened) {
  std::filesystem::create_directory(Path("plain"));
  Variant ws = Workspace();
  Call(Call(ws, "CreateDatabase", {Variant(Path("plain/data.mdb")), ";LANGID=0x0409"}), "Close");
  std::string readOnly = ReadOnlyView(Path("plain"), "readonly");
  if (readOnly.empty()) GTEST_SKIP() << "a read-only bind mount is not allowed here";
  try {
    Call(ws, "OpenDatabase", {Variant(readOnly + "data.mdb")});
    FAIL() << "opened";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3051);
    EXPECT_EQ(e.Description(), "The Microsoft Jet database engine cannot open the file '" + readOnly +
                                   "data.mdb'. It is already opened exclusively by another user, or you need "
                                   "permission to view its data.");
  }
}

TEST_F(FileErrorTest, WritesToAFullDiskFailWithDiskFull) {
  std::string disk = SmallDisk("disk", "512k");
  if (disk.empty()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  Variant db = Call(Workspace(), "CreateDatabase", {Variant(disk + "data.mdb"), ";LANGID=0x0409"});
  Call(db, "Execute", {"CREATE TABLE Notes (ID COUNTER PRIMARY KEY, Body MEMO)"});
  Fill(disk);
  EXPECT_EQ(DaoErrorOf([&] {
              for (int i = 0; i < 100; ++i) Call(db, "Execute", {"INSERT INTO Notes (Body) VALUES (String(20000, 'x'))"});
            }),
            3026);
  Variant rs = Call(db, "OpenRecordset", {"Notes", 2});
  EXPECT_EQ(DaoErrorOf([&] {
              for (int i = 0; i < 100; ++i) {
                Call(rs, "AddNew");
                Put(Get(rs, "Fields", {"Body"}), "Value", Variant(std::string(20000, 'y')));
                Call(rs, "Update");
              }
            }),
            3026);
}

TEST_F(FileErrorTest, IoErrorsAreDiskOrNetworkErrors) {
  Variant ws = Workspace();  // the workgroup file is written before the limit is set
  Call(Call(ws, "CreateDatabase", {Variant(Path("existing.mdb")), ";LANGID=0x0409"}), "Close");
  // Creating writes pages past the limit; opening cannot even make the WAL index.
  EXPECT_EQ(DaoErrorUnderFileSizeLimit(
                8192, [&] { Call(ws, "CreateDatabase", {Variant(Path("new.mdb")), ";LANGID=0x0409"}); }),
            3043);
  EXPECT_EQ(DaoErrorUnderFileSizeLimit(1024, [&] { Call(ws, "OpenDatabase", {Variant(Path("existing.mdb"))}); }), 3043);
}

}  // namespace
