// The workgroup file as a new user's first programs meet it.

#include "dao/security/Workgroup.h"

#include <latch>
#include <thread>
#include <vector>

#include "DaoTestEnvironment.h"
#include "dao/store/NativeStore.h"

namespace {

class WorkgroupTest : public DaoTest {};

// Programs started together for a new user all find no workgroup file and create it at once;
// each connection stands for one program. Every one of them opens it, and the file holds one
// Admin in one Admins and one Users group.
TEST_F(WorkgroupTest, FirstStartsRacingToCreateTheFileAllSucceed) {
  constexpr int kPrograms = 6;
  const std::string path = Path("new-user/System.mdw");
  std::latch start(kPrograms);
  std::vector<int> failures(kPrograms, 0);
  std::vector<std::thread> programs;
  for (int i = 0; i < kPrograms; ++i) {
    programs.emplace_back([&, i] {
      start.arrive_and_wait();
      try {
        auto workgroup = dao::security::Workgroup::Open(path, true);
        if (!workgroup->Authenticate("Admin", "")) failures[i] = -1;
      } catch (const dao::store::DaoFailure& e) {
        failures[i] = e.Number();
      } catch (...) {
        failures[i] = -2;
      }
    });
  }
  for (std::thread& t : programs) t.join();
  EXPECT_EQ(failures, std::vector<int>(kPrograms, 0));

  auto workgroup = dao::security::Workgroup::Open(path, false);
  EXPECT_EQ(workgroup->Users(), std::vector<std::string>{"Admin"});
  EXPECT_EQ(workgroup->Groups(), (std::vector<std::string>{"Admins", "Users"}));
  EXPECT_EQ(workgroup->GroupsOf("Admin"), (std::vector<std::string>{"Users", "Admins"}));
}

}  // namespace
