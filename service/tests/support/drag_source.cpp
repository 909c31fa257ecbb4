// A drag source for the drop ring's window tests: a window titled "drag source" that starts a
// drag of the files named on its command line when the primary button goes down in it, then
// prints the action the target granted ("copy", "move" or "ignore") and exits.
// "--move-only" offers nothing but Move.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class Source : public QWidget {
 public:
  Source(QList<QUrl> urls, Qt::DropActions actions) : urls_(std::move(urls)), actions_(actions) {
    setWindowTitle("drag source");
    resize(200, 200);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls(urls_);
    drag->setMimeData(data);
    const Qt::DropAction result = drag->exec(actions_, actions_ & Qt::CopyAction ? Qt::CopyAction : Qt::MoveAction);
    std::printf("%s\n", result == Qt::CopyAction ? "copy" : result == Qt::MoveAction ? "move" : "ignore");
    std::fflush(stdout);
    QApplication::quit();
  }

 private:
  QList<QUrl> urls_;
  Qt::DropActions actions_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a == "--move-only") actions = Qt::MoveAction;
    else urls.push_back(QUrl::fromLocalFile(a));
  }
  Source source(urls, actions);
  source.move(100, 100);
  source.show();
  return app.exec();
}
