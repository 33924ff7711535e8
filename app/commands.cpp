#include "app/driver.h"

namespace ff {

void RegisterInputCommands(Driver& driver);

void RegisterAllCommands(Driver& driver) {
  RegisterCoreCommands(driver);
  RegisterInputCommands(driver);
}

}  // namespace ff
