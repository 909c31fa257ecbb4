// The list of live captions, kept by their constructors and destructors.
#pragma once

namespace tlib {

class Caption;
void register_caption(Caption* caption);
void unregister_caption(Caption* caption);

}  // namespace tlib
