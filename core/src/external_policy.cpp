// The ImageMagick policy our children run under. It is written into each work folder and found
// through MAGICK_CONFIGURE_PATH, which ImageMagick reads before the system's own policy; the
// system policy still applies on top (Debian's denies the Ghostscript coders and the PDF writer).
#include "core/external_tool.hpp"

namespace core {

std::string_view magick_policy_xml() {
  // Sides and pixel count match the image layer's decode limits (32768 a side, 2^28 pixels);
  // Debian's default would stop at 16384 a side. Memory covers one such image at 16 bits a
  // channel; beyond that ImageMagick pages to disk inside the work folder.
  // MSL is a script language and the URL coders reach the network: denied. Delegates run
  // external programs through a shell: denied, except the SVG one, which ImageMagick must be
  // allowed to look for before it falls back to its own renderer (a denied look-up is an error).
  // MVG stays readable because that own SVG renderer goes through it.
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<policymap>
  <policy domain="resource" name="width" value="32768"/>
  <policy domain="resource" name="height" value="32768"/>
  <policy domain="resource" name="area" value="268435456"/>
  <policy domain="resource" name="memory" value="2GiB"/>
  <policy domain="resource" name="map" value="4GiB"/>
  <policy domain="resource" name="disk" value="8GiB"/>
  <policy domain="delegate" rights="none" pattern="*"/>
  <policy domain="delegate" rights="execute" pattern="inkscape"/>
  <policy domain="coder" rights="none" pattern="{MSL,URL,HTTP,HTTPS,FTP,FILE,EPHEMERAL}"/>
  <policy domain="coder" rights="none" pattern="{PS,PS2,PS3,EPS,EPSF,EPSI,EPI,EPT,PDF,PDFA,EPDF,AI,XPS,PCL}"/>
  <policy domain="path" rights="none" pattern="@*"/>
</policymap>
)";
}

std::filesystem::path magick_config_dir(const std::filesystem::path& work_dir) { return work_dir / "magick-config"; }

}  // namespace core
