// Fuzzy comparison of a picture with its reference PNG, and a fixed icon for pictures, for window screenshots: a pixel differs
// when a channel moves by more than the tolerance, and a picture matches when only a small share
// of its pixels differ (text antialiasing varies a little between font builds). Header-only, for
// tests that already link Qt.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace qv::test {

struct PictureTolerance {
  int channel = 48;
  double differing_share = 0.01;
};

struct PictureComparison {
  bool same_size = false;
  double differing_share = 1.0;
  bool matches(const PictureTolerance& tolerance) const {
    return same_size && differing_share <= tolerance.differing_share;
  }
};

inline PictureComparison compare_pictures(const QImage& actual, const QImage& expected, int channel_tolerance) {
  if (actual.size() != expected.size() || actual.isNull()) return {};
  const QImage a = actual.convertToFormat(QImage::Format_RGB32), e = expected.convertToFormat(QImage::Format_RGB32);
  long differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* re = reinterpret_cast<const QRgb*>(e.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const int d = std::max({std::abs(qRed(ra[x]) - qRed(re[x])), std::abs(qGreen(ra[x]) - qGreen(re[x])),
                              std::abs(qBlue(ra[x]) - qBlue(re[x]))});
      if (d > channel_tolerance) ++differing;
    }
  }
  return {true, double(differing) / (double(a.width()) * a.height())};
}

// QV_UPDATE_REFERENCES set: the reference is (re)written and true returned; otherwise the
// picture is compared with it, and on a mismatch written beside the test as NAME.actual.png.
struct ReferenceCheck {
  bool written = false;
  bool found = false;
  PictureComparison comparison;
};

inline ReferenceCheck check_against_reference(const QImage& actual, const QString& reference_path,
                                              const QString& actual_dir, const QString& name,
                                              const PictureTolerance& tolerance) {
  ReferenceCheck check;
  if (std::getenv("QV_UPDATE_REFERENCES")) {
    check.written = actual.save(reference_path);
    return check;
  }
  const QImage expected(reference_path);
  check.found = !expected.isNull();
  if (!check.found) return check;
  check.comparison = compare_pictures(actual, expected, tolerance.channel);
  if (!check.comparison.matches(tolerance)) actual.save(actual_dir + QStringLiteral("/%1.actual.png").arg(name));
  return check;
}

// A fixed little icon, so that pictures do not depend on the icon theme.
inline QIcon fixed_test_icon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x3D, 0x84, 0xDD));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(2, 2, 28, 28, 6, 6);
  p.setBrush(Qt::white);
  p.drawEllipse(10, 10, 12, 12);
  return QIcon(pixmap);
}

}  // namespace qv::test
