#!/usr/bin/env bash
# test_module_install.sh BUILD_DIR: installs the user-tracker module as the README
# says, into a scratch prefix (with a space and a non-ASCII letter) and a private
# OpenNI module list, then removes it with scripts/remove-module: registered
# after the install, and neither a file nor the registration left after removal.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/hp module ü.XXXXXX")
manifest="$build/install_manifest_usertracker_module.txt"
# The manifest of a real install in this build tree is put back afterwards.
[ -f "$manifest" ] && cp "$manifest" "$scratch/saved_manifest"
cleanup() {
  if [ -f "$scratch/saved_manifest" ]; then cp "$scratch/saved_manifest" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$scratch/openni/var/lib/ni"
printf '<Modules>\n    <Module path="/usr/lib/libnimMockNodes.so.0" configDir="/etc/openni" />\n</Modules>\n' \
  >"$scratch/openni/var/lib/ni/modules.xml"
export OPEN_NI_INSTALL_PATH="$scratch/openni"

cmake --install "$build" --component usertracker_module --prefix "$scratch/prefix" >/dev/null
module=$(grep '\.so$' "$manifest") || fail "the manifest names no module: $(cat "$manifest")"
[ -f "$module" ] || fail "not installed: $module"
niReg -l | grep -qF "$module" || fail "not registered: $module"

"$root/scripts/remove-module" "$build" >/dev/null
[ ! -e "$module" ] || fail "left in place: $module"
if niReg -l | grep -q Handpointer; then fail "still registered: $(niReg -l)"; fi
left=$(find "$scratch/prefix" -type f)
[ -z "$left" ] || fail "files left: $left"
echo "installed, registered, removed: $module"
