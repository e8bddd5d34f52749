/*
 * Finds the folder of the running executable, loads the window's shared object from its modules
 * folder, looks up one entry point by name and hands over the Host it makes. A failed load or
 * lookup ends in nullptr with the reason in `error`; past that, the entry point gets `error` to
 * fill itself.
 */
#include "host/modules.h"

#include <dlfcn.h>
#include <unistd.h>

namespace host {

namespace {

using OpenFunction = Host* (*)(std::string*);
constexpr const char* kModule = "tessivar-window.so";
constexpr const char* kEntry = "tessivar_open_window";

}  // namespace

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  // readlink writes no terminating NUL, so the length comes from its return value.
  const std::string self(path, size_t(n));
  return self.substr(0, self.rfind('/'));
}

std::unique_ptr<Host> OpenWindow(std::string& error) {
  const std::string path = ProgramFolder() + "/modules/" + kModule;
  // RTLD_NOW resolves the module's symbols here, so an unresolved one fails the load with a
  // message, not a later call.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = ::dlerror();
    error = "tessivar: the window cannot be shown (" + std::string(why ? why : path) + ")";
    return nullptr;
  }
  auto open = reinterpret_cast<OpenFunction>(::dlsym(module, kEntry));
  if (open == nullptr) {
    error = "tessivar: " + path + " is not Tessivar's window module";
    return nullptr;
  }
  // The module stays loaded for the rest of the process: the window's code is in it.
  return std::unique_ptr<Host>(open(&error));
}

}  // namespace host
