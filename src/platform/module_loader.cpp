#include "platform/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" {
// module_resolve.S
void platform_module_absent();
// Called by the lazy entry of a stub: the function the stub stands for.
void* platform_module_target(platform::ModuleStubs* module, uint32_t index);
}

namespace platform {
namespace {

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string executable_path() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string joined(const std::vector<std::string>& folders) {
  std::string text;
  for (const std::string& folder : folders) text += (text.empty() ? "" : ":") + folder;
  return text;
}

// Opens the module's file from the first folder that holds it and fills
// the slots of its stubs with its functions; the one line of a failure is
// written into `why`.
void* open_module(const ModuleStubs& module, std::string& why) {
  std::string file = std::string("vorlin-") + module.name + ".so";
  for (const std::string& folder : module_folders()) {
    std::string path = folder + "/" + file;
    if (access(path.c_str(), F_OK) != 0) continue;
    // The libraries' initialisers must not change the run's floating-point
    // modes (the x87 precision among them).
    std::fenv_t modes;
    std::fegetenv(&modes);
    // The module itself is linked to bind at once; RTLD_NOW would bind
    // every library it brings as well, most of whose functions a run never
    // calls.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    std::fesetenv(&modes);
    if (!handle) {
      const char* error = dlerror();
      why = "cannot open the module " + path + ": " + (error ? error : "unknown error");
      return nullptr;
    }
    // All or none: another thread may call through the slots meanwhile.
    std::vector<void*> functions(module.count);
    for (uint32_t i = 0; i < module.count; ++i) {
      functions[i] = dlsym(handle, module.symbols[i]);
      if (!functions[i]) {
        const char* error = dlerror();
        why = "the module " + path +
              " is not the one of this run-time: " + (error ? error : module.symbols[i]);
        dlclose(handle);
        return nullptr;
      }
    }
    for (uint32_t i = 0; i < module.count; ++i) module.slots[i] = functions[i];
    return handle;
  }
  why = "the module " + file + " is in none of " + joined(module_folders());
  return nullptr;
}

std::mutex g_opening;

}  // namespace

std::vector<std::string> module_search_path(const char* executable, const char* override_path,
                                            const char* installed, const char* built) {
  std::vector<std::string> folders;
  auto add = [&](const std::string& folder) {
    if (folder.empty()) return;
    for (const std::string& known : folders)
      if (known == folder) return;
    folders.push_back(folder);
  };
  if (override_path && *override_path) {
    std::string list = override_path;
    for (size_t start = 0; start <= list.size();) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      add(list.substr(start, end - start));
      start = end + 1;
    }
    return folders;
  }
  if (executable && *executable) {
    std::string own = folder_of(executable);
    std::string above = folder_of(own);
    add(own);
    add((above == "/" ? "" : above) + "/lib/vorlin");
  }
  if (installed) add(installed);
  if (built) add(built);
  return folders;
}

// The folders compiled in, VORLIN_MODULES_INSTALLED and VORLIN_MODULES_BUILT,
// come from src/CMakeLists.txt.
const std::vector<std::string>& module_folders() {
  static const std::vector<std::string> folders =
      module_search_path(executable_path().c_str(), std::getenv("VORLIN_MODULE_PATH"),
                         VORLIN_MODULES_INSTALLED, VORLIN_MODULES_BUILT);
  return folders;
}

}  // namespace platform

void* platform_module_target(platform::ModuleStubs* module, uint32_t index) {
  using namespace platform;
  std::lock_guard<std::mutex> lock(g_opening);
  if (module->state == kModuleUnopened) {
    std::string why;
    if (open_module(*module, why)) {
      module->state = kModuleOpen;
    } else {
      std::fprintf(stderr, "vorlin: %s; going on without it\n", why.c_str());
      std::fflush(stderr);
      for (uint32_t i = 0; i < module->count; ++i)
        module->slots[i] = reinterpret_cast<void*>(&platform_module_absent);
      module->state = kModuleAbsent;
    }
  }
  return module->slots[index];
}
