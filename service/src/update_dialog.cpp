#include "service/update_dialog.hpp"

#include <cstdio>

#include "service/update_texts.hpp"
#include "tlib/dialog/message_box.hpp"

namespace service {

bool show_update_dialog(const UpdateAnswer& answer, std::string_view language, const std::string& title,
                        const UpdateDialogActions& actions) {
  if (!answer.update) return false;
  const UpdateTexts& texts = update_texts_for(language);
  tlib::dialog::MessageBoxRequest box;
  box.title = title;
  box.text = update_message_lines(texts.message);
  box.icon = tlib::dialog::ICON_WARNING;
  box.yes_text = texts.yes;
  box.no_text = texts.no;
  box.topmost = answer.stay_on_top;
  box.set_foreground = true;
  if (answer.style == UpdateStyle::Hold) box.check_label = answer.text;
  if (answer.style == UpdateStyle::Note && answer.url) {
    box.link_text = answer.text;
    box.link_url = *answer.url;
  }
  auto result = tlib::dialog::show_message_box(box);
  if (!result) {
    std::fprintf(stderr, "QuorvantixService: %s\n", result.error().message.c_str());
    return false;
  }
  if (result->checked && answer.style == UpdateStyle::Hold && actions.hold) actions.hold();
  return result->accepted && actions.open_link && actions.open_link(*answer.update);
}

}  // namespace service
