// The ImageMagick policy our children run under. It is written into each work folder and found
// through MAGICK_CONFIGURE_PATH, which ImageMagick reads before the system's own policy; the
// system policy still applies on top (Debian's denies the Ghostscript coders and the PDF writer).
#include "core/external_tool.hpp"

namespace core {

std::string_view magick_policy_xml() {
  // Sides and pixel count match the image layer's decode limits (32768 a side, 2^28 pixels);
  // Debian's default would stop at 16384 a side. Memory covers one such image at 16 bits a
  // channel; beyond that ImageMagick pages to disk inside the work folder.
  // The time limit is the longest deadline a run gets; each run's own deadline ends it sooner.
  // MSL is a script language, the URL coders reach the network, and the drawing and text coders
  // (SVG, MVG, TEXT, VID) read the files their input names: all denied. SVG never comes here,
  // our own renderer draws it. Delegates run external programs through a shell: denied.
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<policymap>
  <policy domain="resource" name="width" value="32768"/>
  <policy domain="resource" name="height" value="32768"/>
  <policy domain="resource" name="area" value="268435456"/>
  <policy domain="resource" name="memory" value="2GiB"/>
  <policy domain="resource" name="map" value="4GiB"/>
  <policy domain="resource" name="disk" value="8GiB"/>
  <policy domain="resource" name="time" value="1200"/>
  <policy domain="delegate" rights="none" pattern="*"/>
  <policy domain="coder" rights="none" pattern="{MSL,URL,HTTP,HTTPS,FTP,FILE,EPHEMERAL}"/>
  <policy domain="coder" rights="none" pattern="{SVG,SVGZ,MSVG,RSVG,MVG,TEXT,VID}"/>
  <policy domain="coder" rights="none" pattern="{PS,PS2,PS3,EPS,EPSF,EPSI,EPI,EPT,PDF,PDFA,EPDF,AI,XPS,PCL}"/>
  <policy domain="path" rights="none" pattern="@*"/>
</policymap>
)";
}

std::filesystem::path magick_config_dir(const std::filesystem::path& work_dir) { return work_dir / "magick-config"; }

}  // namespace core
