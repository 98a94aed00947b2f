#!/usr/bin/env bash
# test_spaced_path_build.sh: the project copied to, configured and built in a path
# with spaces and non-ASCII letters: one small target built, and a rendering rule
# for every scene file (their paths pass through a deferred CMake call).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/hp spaced ü.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/source tree é"
tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$scratch/source tree é" -xf -
cmake -S "$scratch/source tree é" -B "$scratch/build dir ñ" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHP_BUILD_BENCHMARKS=OFF >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log"; exit 1; }
cmake --build "$scratch/build dir ñ" --target of_utils >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; exit 1; }
# Every scene file of the source is rendered from its whole path (a path cut at
# its spaces gives rules for fragments instead).
rules=$(find "$scratch/build dir ñ" -path "*scenes*.dir/build.make" -exec cat {} +)
for scene in "$scratch/source tree é"/usertracker/module/tests/scenes/*.scene \
             "$scratch/source tree é"/tools/scenes/scenes/*.scene "$scratch/source tree é"/src/tests/scenes/*.scene; do
  grep -qF "scenegen\" \"$scene\"" <<<"$rules" || { echo "no rendering rule for $scene"; exit 1; }
done
echo "configured and built of_utils in: $scratch/build dir ñ"
