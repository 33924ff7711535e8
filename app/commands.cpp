#include "app/driver.h"
#include "app/driver_ui_commands.h"
#include "app/driver_render_commands.h"

namespace ff {

void RegisterInputCommands(Driver& driver);
void RegisterWebCommands(Driver& driver);
void RegisterPlayCommands(Driver& driver);

void RegisterAllCommands(Driver& driver) {
  RegisterCoreCommands(driver);
  RegisterInputCommands(driver);
  RegisterUiCommands(driver);
  RegisterRenderCommands(driver);
  RegisterWebCommands(driver);
  RegisterPlayCommands(driver);
}

}  // namespace ff
