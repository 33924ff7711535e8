#pragma once
// A drop-down list: options, the selected entry, a caption text showing the selected option,
// and listeners called with the new entry when it changes.
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/ui/callbacks.h"
#include "platform/ui/picture.h"
#include "platform/ui/selectable.h"

namespace ff {

class Text;
class Image;

struct DropDownOption {
  std::string text;
  PictureHandle image;
};

class DropDown : public Selectable {
 public:
  std::vector<DropDownOption> options;
  Ref<Text> captionText;
  Ref<Image> captionImage;
  Callbacks<int> onValueChanged;
  bool expanded = false;  // the list of options is open (the frontend's state)

  int Value() const { return value_; }
  // Clamped to the options (0 with none); the caption follows; listeners run only on a change.
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  // Writes the selected option into the caption.
  void RefreshShownValue();
  // The selected option's text ("" with no options).
  std::string SelectedText() const;

  void OnCreate() override;
  void Describe(Inspector& out) const override;

 private:
  int Constrain(int index) const;
  int value_ = 0;
};

}  // namespace ff
