// The "Convert to" entries of the Linux file managers: a Dolphin service menu, Nemo actions,
// Thunar custom actions (merged into the user's uca.xml) and Nautilus scripts. Each launches
// the main program with "/auto", the target and the selected files.
#pragma once

#include <string>
#include <vector>

#include "face_files.hpp"

namespace qx::faces {

// Each writes or removes its own files; failures throw std::runtime_error with the file and
// the reason.
void sync_dolphin(const FaceContext& ctx);
void remove_dolphin(const FaceContext& ctx);
void sync_nemo(const FaceContext& ctx);
void remove_nemo(const FaceContext& ctx);
void sync_thunar(const FaceContext& ctx);
void remove_thunar(const FaceContext& ctx);
void sync_nautilus(const FaceContext& ctx);
void remove_nautilus(const FaceContext& ctx);

// Every face is tried; one message per face that failed ("dolphin: cannot write …").
std::vector<std::string> sync_faces(const std::string& program);
std::vector<std::string> remove_faces();

}  // namespace qx::faces
