#include "service/update_check.hpp"

#include <QMetaObject>
#include <QObject>

#include "service/service_context.hpp"
#include "service/update_answer.hpp"
#include "service/update_dialog.hpp"
#include "service/update_worker.hpp"
#include "tlib/dialog/shell.hpp"
#include "tlib/update.hpp"

#ifndef QV_UPDATE_HOST
#define QV_UPDATE_HOST ""
#endif
#ifndef QV_PRODUCT_VERSION
#define QV_PRODUCT_VERSION "0.0.0"
#endif

namespace service {

namespace {

constexpr int ATTEMPTS = 6;
constexpr std::chrono::milliseconds RETRY_WAIT{10000};

// The worker's answer comes back to the GUI thread, where the question is asked.
class TrayUpdateCheck : public QObject, public UpdateCheck {
 public:
  TrayUpdateCheck(ServiceContext& context, std::function<void()> on_done)
      : context_(context), on_done_(std::move(on_done)) {}
  ~TrayUpdateCheck() override { worker_.stop(); }

  bool start(std::string url) {
    url_ = url;
    UpdateRequest request;
    request.url = std::move(url);
    request.language = context_.update_language;
    request.version = QV_PRODUCT_VERSION;
    request.attempts = ATTEMPTS;
    request.retry_wait = RETRY_WAIT;
    return worker_.start(std::move(request), [this](std::optional<std::string> body) {
      QMetaObject::invokeMethod(this, [this, body = std::move(body)] { on_result(body); }, Qt::QueuedConnection);
    });
  }

 private:
  void on_result(const std::optional<std::string>& body) {
    const UpdateAnswer answer = read_update_answer(body.value_or(""));
    UpdateDialogActions actions;
    actions.open_link = [](const std::string& url) { return tlib::dialog::open_url(url); };
    actions.hold = [url = url_] { send_hold_request(url, QV_PRODUCT_VERSION); };
    show_update_dialog(answer, context_.update_language, context_.tr(text_key::PRODUCT), actions);
    // The tray has no window for the notice bar to sit under: a notice is never shown.
    if (on_done_) on_done_();
  }

  ServiceContext& context_;
  std::function<void()> on_done_;
  UpdateWorker worker_;
  std::string url_;
};

}  // namespace

std::unique_ptr<UpdateCheck> start_update_check(ServiceContext& context, std::function<void()> on_done) {
  const auto url = tlib::update::init_endpoint_url(QV_UPDATE_HOST);
  if (!url) return nullptr;
  auto check = std::make_unique<TrayUpdateCheck>(context, std::move(on_done));
  if (!check->start(*url)) return nullptr;
  return check;
}

}  // namespace service
