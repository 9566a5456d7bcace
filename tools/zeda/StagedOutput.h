#pragma once
// A new file made out of sight and put in place only when it is complete. The file is written in
// a private folder (mkdtemp, mode 0700, so no one else can plant a link in it) beside its
// destination, on the same file system; Publish moves it to the destination in one step and never
// over anything that stands there by then. Until then the destination does not exist, and the
// folder with whatever is in it is removed when the StagedOutput goes away unpublished.

#include <string>

namespace zedatool {

class StagedOutput {
public:
  // Raises the engine's 3204 when something already stands at `destination` (a file, a folder,
  // a link, even a dangling one) and 3044 when its folder cannot hold the private folder, as
  // ToolErrors about `destination` (ExistingPathError, EngineErrorAbout).
  explicit StagedOutput(const std::string& destination);
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Where the new file is to be written: a name inside the private folder.
  const std::string& Path() const { return path_; }
  const std::string& Folder() const { return folder_; }

  // Moves the finished file to the destination and removes the private folder. Raises 3204 (and
  // leaves the destination as it is) when something appeared there meanwhile.
  void Publish();

private:
  std::string destination_;
  std::string folder_;
  std::string path_;
};

}  // namespace zedatool
