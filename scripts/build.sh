# Sourced by scripts/run and scripts/test: configures and builds the tree.
# LUME_JOBS sets the number of parallel build jobs (default: every core).

# lume_configure BUILD_DIR [cmake arguments...]
lume_configure() {
  local build=$1; shift
  local generator=()
  # Ninja for a new build folder; an existing one keeps its generator.
  if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
  fi
  cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# lume_build BUILD_DIR [--target ...]
lume_build() {
  local build=$1; shift
  cmake --build "$build" -j"${LUME_JOBS:-$(nproc)}" "$@"
}
