#!/usr/bin/env bash
# The built plug-in bundles checked with their formats' own tools (the ctest cases plugin_vst3_*
# and plugin_lv2_schema run these):
#   plugin-checks.sh vst3 <ZEL3.vst3> <tools folder>
#       the module's architecture folder names the machine its ELF header gives, then the VST 3
#       SDK's validator (built from ../shared/tools/vst3-validator into <tools folder>, or
#       ZEL_VST3_VALIDATOR_DIR) with its extensive tests (-e): any failed test fails the check;
#   plugin-checks.sh lv2 <ZEL3.lv2>
#       no empty address ("<>", an identity field without a value) in any TTL file, then
#       sord_validate (Debian's sordi) on every TTL file of the bundle against the LV2 schemas of
#       Debian's lv2-dev: any error fails the check (none of our own or of the framework's
#       writer is left; each one is ours to mend).
# Each run happens in a private home; ZEL_SHARED_CACHE names a wave cache to share (with its
# checksum file beside it), so that no run builds the wave tables.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fail() { echo "FAIL: $*"; exit 1; }

private_home() {
  home="$(mktemp -d "${TMPDIR:-/tmp}/zel-plugin-checks-XXXXXX")"
  trap 'rm -rf "$home"' EXIT
  mkdir -p "$home/.config/ZEL"
  if [ -n "${ZEL_SHARED_CACHE:-}" ] && [ -f "$ZEL_SHARED_CACHE" ]; then
    for f in "$ZEL_SHARED_CACHE" "$(dirname "$ZEL_SHARED_CACHE")/wavecache.sum"; do
      [ -f "$f" ] && ln -s "$f" "$home/.config/ZEL/$(basename "$f")"
    done
  fi
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
}

check_vst3() {
  local bundle="$1" tools="$2"
  [ -d "$bundle" ] || fail "no bundle $bundle"
  # The architecture folder: Contents/<machine>-linux, the machine of the module's ELF header.
  local modules machine folder
  modules=("$bundle"/Contents/*-linux/ZEL3.so)
  [ "${#modules[@]}" -eq 1 ] && [ -f "${modules[0]}" ] || fail "not one module in $bundle/Contents/*-linux"
  folder="$(basename "$(dirname "${modules[0]}")")"
  machine="$(od -An -tu2 -j18 -N2 "${modules[0]}" | tr -d ' ')"
  case "$machine" in
    62) machine=x86_64 ;; 3) machine=i386 ;; 183) machine=aarch64 ;; 40) machine="arm*" ;;
    243) machine=riscv64 ;; 8) machine="mips*" ;; 21) machine=ppc64 ;; 20) machine=ppc ;;
    *) fail "unknown ELF machine $machine in ${modules[0]}" ;;
  esac
  # shellcheck disable=SC2053 # the machine may be a pattern (the ARM profiles)
  [[ "$folder" == $machine-linux ]] || fail "the module for $machine lies in Contents/$folder"
  echo "vst3: Contents/$folder holds a $machine module"

  local src="${ZEL_VST3_VALIDATOR_DIR:-$here/../shared/tools/vst3-validator}"
  JOBS="${JOBS:-4}" bash "$src/build.sh" "$tools" || fail "the VST 3 validator did not build"
  tools="$(cd "$tools" && pwd)" bundle="$(cd "$bundle" && pwd)"
  private_home
  local log="$home/validator.log" status
  (cd "$home" && "$tools/validator" -e "$bundle") > "$log" 2>&1
  status=$?
  local result
  result="$(grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed' "$log" | tail -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$result" ] || ! [[ "$result" =~ passed,\ 0\ tests\ failed ]]; then
    grep -E 'Failed|ERROR|Error' "$log" | head -n 40
    tail -n 20 "$log"
    fail "VST 3 validator -e: ${result:-no result} (exit $status)"
  fi
  echo "vst3 validator -e: ${result#Result: }"
}

check_lv2() {
  local bundle="$1"
  [ -d "$bundle" ] || fail "no bundle $bundle"
  command -v sord_validate > /dev/null || fail "sord_validate not found (Debian package: sordi)"
  local schemas
  mapfile -t schemas < <(dpkg -L lv2-dev 2>/dev/null | grep -E '^/usr/lib/lv2/.*\.ttl$')
  [ "${#schemas[@]}" -gt 20 ] || fail "the LV2 schemas were not found (Debian package: lv2-dev)"
  local files
  mapfile -t files < <(find "$bundle" -name '*.ttl' | sort)
  [ "${#files[@]}" -ge 3 ] || fail "no TTL files in $bundle"
  # No empty address: "<>" is the file itself (an identity field without a value).
  local empty
  empty="$(grep -n '<>' "${files[@]}" | head -n 5)"
  [ -z "$empty" ] || fail "an empty address in the bundle: $empty"
  local out
  out="$(sord_validate "${schemas[@]}" "${files[@]}" 2>&1)"
  local summary
  summary="$(printf '%s\n' "$out" | grep -E '^Found [0-9]+ errors' | tail -n 1)"
  if [ -z "$summary" ] || ! [[ "$summary" =~ ^Found\ 0\ errors ]]; then
    printf '%s\n' "$out" | grep -v '^Found' | head -n 60
    fail "sord_validate: ${summary:-no summary}"
  fi
  echo "lv2 sord_validate: $summary (${#files[@]} files of ours, ${#schemas[@]} schema files)"
}

case "${1:-}" in
  vst3) [ $# -eq 3 ] || fail "usage: $0 vst3 <ZEL3.vst3> <tools folder>"; check_vst3 "$2" "$3" ;;
  lv2) [ $# -eq 2 ] || fail "usage: $0 lv2 <ZEL3.lv2>"; check_lv2 "$2" ;;
  *) echo "usage: $0 vst3 <ZEL3.vst3> <tools folder> | lv2 <ZEL3.lv2>" >&2; exit 2 ;;
esac
echo "PASS"
