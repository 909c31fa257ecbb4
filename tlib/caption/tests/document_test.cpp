// A TarvoUI document in the client area of a caption host: the view sits below the band, paints
// the document there and follows resizes and maximising.
#include "caption_fixture.hpp"
#include "tarvoui_view/view.hpp"
#include "tlib/caption_document.hpp"

using namespace caption_test;

namespace {

constexpr QRgb BODY = 0x2e7d32;

struct CaptionDocumentTest : CaptionFixture {
  std::unique_ptr<ui::Document> doc;
  QMetaObject::Connection placement;

  void SetUp() override {
    CaptionFixture::SetUp();
    tarvoui_view::install_qt_services();
    auto created = ui::Document::create();
    ASSERT_TRUE(created.has_value());
    doc = std::move(*created);
    ASSERT_TRUE(doc->load_css("html, body { margin: 0; background: #2e7d32; height: 100%; }"));
    ASSERT_TRUE(doc->load_html("<p id=t>client</p>"));
  }
  void TearDown() override {
    QObject::disconnect(placement);
    doc.reset();
    window.reset();
  }
  // The view: the one child of the window that is neither the caption nor an edge grip.
  QWidget* view_widget() {
    for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (w != caption && w->isVisible() && w->width() > 40 && w->height() > 40) return w;
    }
    return nullptr;
  }
};

TEST_F(CaptionDocumentTest, TheViewFillsTheClientAreaAndFollowsIt) {
  make_window({}, {300, 160});
  auto attached = tlib::attach_document_to_client_area(*doc, *window);
  ASSERT_TRUE(attached.has_value()) << attached.error().message;
  placement = *attached;
  ASSERT_TRUE(wait_until([&] { return view_widget() != nullptr; }));
  EXPECT_EQ(view_widget()->geometry(), QRect(1, 33, 300, 160));
  // The edge grips stay above the view, so its edges still resize the window.
  const QPoint corner(window->width() - 2, window->height() - 2);
  EXPECT_NE(window->childAt(corner), view_widget());
  EXPECT_EQ(caption->hit_test(corner).edges, tlib::EDGE_RIGHT | tlib::EDGE_BOTTOM);
  // The document paints below the band.
  EXPECT_TRUE(wait_until([&] {
    const QImage shot = window->grab().toImage();
    return (shot.pixel(150, 110) & 0xFFFFFF) == BODY && (shot.pixel(150, 16) & 0xFFFFFF) == 0xFFFFFF;
  }));

  window->resize_client({360, 200});
  EXPECT_TRUE(wait_until([&] { return view_widget()->geometry() == QRect(1, 33, 360, 200); }));
  window->showMaximized();
  ASSERT_TRUE(wait_until([&] { return window->isMaximized(); }));
  EXPECT_TRUE(wait_until([&] { return view_widget()->geometry() == window->client_rect(); }));
  EXPECT_EQ(window->client_rect().topLeft(), QPoint(0, 32));
}

TEST_F(CaptionDocumentTest, ASecondAttachReportsTheLibraryError) {
  make_window();
  auto first = tlib::attach_document_to_client_area(*doc, *window);
  ASSERT_TRUE(first.has_value());
  placement = *first;
  auto second = tlib::attach_document_to_client_area(*doc, *window);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().code, ui::STATUS_ALREADY_ATTACHED);
  EXPECT_EQ(second.error().message, "attach: already attached");
}

}  // namespace
