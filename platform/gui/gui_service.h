#pragma once
// Runs the immediate-mode passes in the interface phase of each frame: for each input event of
// the frame (presses and releases of the mouse or a touch, keys that edit text, and events the
// frontend queued) a layout pass and an input pass over every active component's OnGui, then a
// layout pass and a repaint pass. The repaint pass's draw commands stay until the next frame's.
#include <vector>

#include "platform/core/ref.h"

#include "platform/core/service.h"
#include "platform/gui/gui.h"

namespace ff {

class GuiService : public EngineService {
 public:
  static GuiService& Current();

  Gui& GetGui() { return gui_; }
  const std::vector<GuiDrawCommand>& DrawList() const { return gui_.DrawList(); }
  // An event for the next interface phase (typed characters from the window, a test's press).
  void QueueEvent(GuiEvent event) { queued_.push_back(std::move(event)); }

  void Interface() override;
  int Order() const override { return 50; }  // after the widget events

 private:
  void RunPass(const GuiEvent& event);
  void CollectInputEvents(std::vector<GuiEvent>& out) const;
  Gui gui_;
  std::vector<GuiEvent> queued_;
  std::vector<GuiEvent> events_;         // this frame's, kept to reuse their storage
  std::vector<Ref<Component>> targets_;  // this pass's components, likewise
};

}  // namespace ff
