/*
 * Brackets a program's run with platform start and removal, holding the instance lock and the
 * application in an inner block. A standard exception that leaves SaverMain becomes a message box
 * and exit code 1.
 */
#include <exception>
#include <string>

#include "frame/program.h"
#include "platform/backend/backend.h"
#include "platform/win/exceptions.h"
#include "platform/win/instance.h"

namespace frame {

namespace {
const char* ClassOf(const std::exception& e) {
  if (auto* w = dynamic_cast<const win::Exception*>(&e)) return w->ClassName();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "EOutOfMemory";
  return "Exception";
}
}  // namespace

int Run(const Program& program, StartPlatform start_platform, int argc, char** argv) {
  // Read first, because start_platform takes argc by reference and may change it.
  StartInfo start = ReadStartInfo(argc, argv);
  if (!start_platform(argc, argv)) return 255;
  int code = 0;
  {
    win::InstanceLock lock(program.lock_name);
    start.previous_instance = lock.PreviousInstance();
    vcl::TApplication app(start.exe_name);
    try {
      code = SaverMain(program, start);
    } catch (const std::exception& e) {
      // The last resort: a failure while a form was being made.
      std::string text = std::string("Exception ") + ClassOf(e) + " in module " + start.exe_name +
                         " while creating a form.\n" + e.what();
      text += '.';
      backend::Current().MessageBox("Application Error", text, backend::BoxIcon::Stop);
      code = 1;
    }
  }
  // The block has ended, so the application and then the lock are destroyed before the backend
  // goes.
  backend::Uninstall();
  return code;
}

}  // namespace frame
