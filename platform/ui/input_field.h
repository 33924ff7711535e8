#pragma once
// A text input field. Its text is shown in its text component (masked for passwords); a change
// calls onValueChanged, the end of an edit onEndEdit.
#include <string>

#include "platform/core/ref.h"
#include "platform/ui/callbacks.h"
#include "platform/ui/selectable.h"

namespace ff {

class Text;

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password };

class InputField : public Selectable {
 public:
  Ref<Text> textComponent;
  Ref<Text> placeholder;   // shown while the text is empty
  int characterLimit = 0;  // 0: no limit; counts characters, not bytes
  ContentType contentType = ContentType::Standard;
  bool readOnly = false;
  Callbacks<const std::string&> onValueChanged;
  Callbacks<const std::string&> onEndEdit;

  const std::string& GetText() const { return text_; }
  // Keeps what the content type allows, cut to the limit; listeners run only on a change.
  void SetText(const std::string& text);
  void SetTextWithoutNotify(const std::string& text);
  // Ends an edit: calls onEndEdit with the text.
  void EndEdit() { onEndEdit.Invoke(text_); }
  // The text as the field shows it.
  std::string ShownText() const;

  void OnCreate() override;
  void Describe(Inspector& out) const override;

 private:
  std::string Constrain(const std::string& text) const;
  void Show();
  std::string text_;
};

}  // namespace ff
