#include "app/driver.h"

namespace ff {

void RegisterAllCommands(Driver& driver) { RegisterCoreCommands(driver); }

}  // namespace ff
