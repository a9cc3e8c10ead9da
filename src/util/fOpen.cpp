#include "util/fOpen.h"

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "util/FileUtils.h"

namespace veltrano {

void TMisc::Open(std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return;
  std::string native = NativePath(path);
  // An absolute path can never be taken for an option of the opener.
  if (native[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return;
    native = std::string(cwd) + "/" + native;
  }
  char program[] = "xdg-open";
  char* const argv[] = {program, native.data(), nullptr};
  // Start the opener in a grandchild so that nobody has to wait for it.
  const pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) {
      ::execvp(program, argv);
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
}

}  // namespace veltrano
