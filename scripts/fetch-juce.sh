#!/usr/bin/env bash
# Fetches JUCE 8's module sources from Debian trixie's source package into third_party/juce.
# Uses a private apt state (nothing under /etc/apt is touched) and the mirror this machine's
# own apt configuration already uses. Idempotent: a stamp file records the version asked for
# (first line) and the version unpacked (second line).
#
# The pinned version is taken with its pinned upstream checksum while the mirror has it. When that
# exact version has left the mirror, the newest JUCE 8.0 source package of the same suite is taken
# instead (apt verifies it against the suite's signed Sources index), and the script says which.
#   ZEL_JUCE_VERSION  another version to ask for (a test of the fallback names one that does not exist)
#   ZEL_JUCE_DEST     where the tree goes (default third_party/juce)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pinned="8.0.6+ds-2"
pinned_orig_sha256="4126ec8066866a1ccbc9cdd2beac712fd51e55ac7f24d8fdc45077b187a358ef"
suite="trixie"
version="${ZEL_JUCE_VERSION:-$pinned}"
dest="${ZEL_JUCE_DEST:-$here/third_party/juce}"
stamp="$dest/.zel-juce-version"

if [ -f "$stamp" ] && [ "$(head -n 1 "$stamp")" = "$version" ] && [ -d "$dest/modules/juce_core" ]; then
  exit 0
fi

echo "setup: fetching JUCE $version source"
find_mirror() {
  apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Created-By: Packages' 2>/dev/null | grep -v security | head -n 1 || true
}
mirror="$(find_mirror)"
if [ -z "$mirror" ]; then
  apt-get update -qq >/dev/null 2>&1 || true
  mirror="$(find_mirror)"
fi
[ -n "$mirror" ] || { echo "setup: cannot find the Debian mirror in this machine's apt configuration" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" > "$work/sources.list"
aptopts=(-o "Dir::Etc::sourcelist=$work/sources.list" -o "Dir::Etc::sourceparts=-"
         -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "APT::Sandbox::User=root")
apt-get "${aptopts[@]}" update -qq >/dev/null

# The versions of the source package in the suite's (signed) index.
mapfile -t available < <(apt-cache "${aptopts[@]}" showsrc juce 2>/dev/null | sed -n 's/^Version: //p' | sort -u)
take=""
for v in "${available[@]}"; do
  [ "$v" = "$version" ] && take="$v"
done
if [ -z "$take" ]; then
  # The newest 8.0 release of the suite.
  for v in "${available[@]}"; do
    case "$v" in
      8.0.*) if [ -z "$take" ] || dpkg --compare-versions "$v" gt "$take"; then take="$v"; fi ;;
    esac
  done
  [ -n "$take" ] || { echo "setup: $suite has no JUCE 8.0 source package (found: ${available[*]:-none})" >&2; exit 1; }
  echo "setup: JUCE $version has left the mirror; taking JUCE $take, the current 8.0 source package of $suite (verified against $suite's signed index)"
fi

(cd "$work/src" && apt-get "${aptopts[@]}" source --download-only -qq "juce=$take" >/dev/null)

orig="$(ls "$work/src"/juce_*.orig.tar.xz)"
if [ "$take" = "$pinned" ]; then
  echo "$pinned_orig_sha256  $orig" | sha256sum -c --quiet - || { echo "setup: JUCE tarball checksum mismatch" >&2; exit 1; }
fi

(cd "$work/src" && dpkg-source -x --no-check ./*.dsc unpacked >/dev/null 2>&1)
[ -d "$work/src/unpacked/modules/juce_core" ] || { echo "setup: JUCE $take has no modules/juce_core" >&2; exit 1; }
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$work/src/unpacked" "$dest"
printf '%s\n%s\n' "$version" "$take" > "$stamp"
[ "$take" = "$version" ] || echo "setup: JUCE $take is in $dest"
