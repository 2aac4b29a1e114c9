#!/usr/bin/env bash
# Fetches JUCE 8's module sources from Debian trixie's source package into third_party/juce.
# Uses a private apt state (nothing under /etc/apt is touched) and the mirror this machine's
# own apt configuration already uses. Idempotent: a stamp file records the unpacked version.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
version="8.0.6+ds-2"
orig_sha256="4126ec8066866a1ccbc9cdd2beac712fd51e55ac7f24d8fdc45077b187a358ef"
dest="$here/third_party/juce"
stamp="$dest/.zel-juce-version"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -d "$dest/modules/juce_core" ]; then
  exit 0
fi

echo "setup: fetching JUCE $version source"
mirror="$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Created-By: Packages' 2>/dev/null | grep -v security | head -n 1 || true)"
if [ -z "$mirror" ]; then
  apt-get update -qq >/dev/null 2>&1 || true
  mirror="$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Created-By: Packages' 2>/dev/null | grep -v security | head -n 1 || true)"
fi
[ -n "$mirror" ] || { echo "setup: cannot find the Debian mirror in this machine's apt configuration" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" > "$work/sources.list"
aptopts=(-o "Dir::Etc::sourcelist=$work/sources.list" -o "Dir::Etc::sourceparts=-"
         -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "APT::Sandbox::User=root")
apt-get "${aptopts[@]}" update -qq >/dev/null
(cd "$work/src" && apt-get "${aptopts[@]}" source --download-only -qq "juce=$version" >/dev/null)

orig="$(ls "$work/src"/juce_*.orig.tar.xz)"
echo "$orig_sha256  $orig" | sha256sum -c --quiet - || { echo "setup: JUCE tarball checksum mismatch" >&2; exit 1; }

(cd "$work/src" && dpkg-source -x --no-check ./*.dsc unpacked >/dev/null 2>&1)
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$work/src/unpacked" "$dest"
echo "$version" > "$stamp"
