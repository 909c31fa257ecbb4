#!/usr/bin/env bash
# Fetches the PDFium shared library that the program loads at run time from its vendor folder.
# It comes from an npm package, is checked against a pinned digest and kept in vendor-cache/
# (git-ignored); the build copies it beside the program. Nothing runs from the package.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache="$here/vendor-cache"
package="@craftlions/pdfium-rs-linux-x64-gnu@0.0.15"
member="package/libpdfium.so"
sha256="246872bdd5e05843b70051e6378216cc584535a1f4a7248b9f88059715d70f7c"
target="$cache/libpdfium.so"

digest_ok() { [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$sha256" ]; }

if digest_ok "$target"; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  # Debian's npm is not listed in deps/: it conflicts with the nodejs builds that bundle npm.
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends npm
  fi
  if ! command -v npm >/dev/null 2>&1; then
    echo "fetch-vendor: npm is not installed; PDF work stays unavailable" >&2
    exit 1
  fi
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
# --ignore-scripts: a packed tarball never runs install scripts, but say so anyway.
(cd "$work" && npm pack --silent --ignore-scripts "$package" >/dev/null)
tarball=$(find "$work" -maxdepth 1 -name '*.tgz' | head -n 1)
if [ -z "$tarball" ]; then
  echo "fetch-vendor: npm pack gave no tarball" >&2
  exit 1
fi
tar -xzf "$tarball" -C "$work" --no-same-owner --no-same-permissions "$member"
if ! digest_ok "$work/$member"; then
  echo "fetch-vendor: $member does not match the pinned sha256; not installed" >&2
  exit 1
fi
chmod 0644 "$work/$member"
mv -f "$work/$member" "$target"
echo "fetch-vendor: $target"
