// Loading the pictures module (see PictureView::Load).
#include <dlfcn.h>

#include "host/modules.h"
#include "host/terminal/picture_view.h"

namespace host {

std::unique_ptr<PictureView> PictureView::Load(int colours, std::string& error) {
  const std::string path = ProgramFolder() + "/modules/tessivar-pictures.so";
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = ::dlerror();
    error = "tessivar: pictures cannot be drawn in pixels or blocks (" +
            std::string(why ? why : path) + ")";
    return nullptr;
  }
  using NewFunction = PictureView* (*)(int);
  auto make = reinterpret_cast<NewFunction>(::dlsym(module, "tessivar_new_picture_view"));
  if (make == nullptr) {
    error = "tessivar: " + path + " is not Tessivar's pictures module";
    return nullptr;
  }
  return std::unique_ptr<PictureView>(make(colours));
}

}  // namespace host
