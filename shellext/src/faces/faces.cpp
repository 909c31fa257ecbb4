/*
 * Runs the sync or remove step of each file manager in one table. Both public functions go through
 * for_each_face, which builds one context, passes it to the entries in table order and turns
 * exceptions into messages. An empty list means that nothing failed.
 */
#include "faces.hpp"

#include <stdexcept>

namespace qx::faces {

namespace {

struct Face {
  const char* name;
  void (*sync)(const FaceContext&);
  void (*remove)(const FaceContext&);
};
constexpr Face FACES[] = {
    {"dolphin", sync_dolphin, remove_dolphin},
    {"nemo", sync_nemo, remove_nemo},
    {"thunar", sync_thunar, remove_thunar},
    {"nautilus", sync_nautilus, remove_nautilus},
};

template <class Step>
std::vector<std::string> for_each_face(const std::string& program, Step step) {
  std::vector<std::string> errors;
  FaceContext ctx{program, {}, {}, &find_menu_strings()};
  // Without the base folders no face can run, so the result is this single message and no step is
  // called.
  try {
    ctx.data_home = data_home();
    ctx.config_home = config_home();
  } catch (const std::exception& e) {
    errors.push_back(std::string("faces: ") + e.what());
    return errors;
  }
  for (const Face& face : FACES) {
    try {
      step(face, ctx);
    } catch (const std::exception& e) {
      errors.push_back(std::string(face.name) + ": " + e.what());
    }
  }
  return errors;
}

}  // namespace

std::vector<std::string> sync_faces(const std::string& program) {
  return for_each_face(program, [](const Face& f, const FaceContext& ctx) { f.sync(ctx); });
}

std::vector<std::string> remove_faces() {
  return for_each_face({}, [](const Face& f, const FaceContext& ctx) { f.remove(ctx); });
}

}  // namespace qx::faces
