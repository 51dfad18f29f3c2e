# Shared by the scripts (sourced): configure a build folder and run build steps quietly, showing
# the whole output, the compiler's errors among it, when a step fails.

# skribo_quietly COMMAND...: runs COMMAND with its output kept back unless it fails.
skribo_quietly() {
  local log status
  log=$(mktemp)
  if "$@" >"$log" 2>&1; then
    rm -f "$log"
    return 0
  else
    status=$?
  fi
  cat "$log" >&2
  rm -f "$log"
  echo "Failed ($status): $*" >&2
  return "$status"
}

# skribo_configure DIR [CMAKE-ARGS...]: configures DIR with Ninja, or with the generator DIR was
# configured with before (the README's plain `cmake -S . -B build` uses Makefiles), so that the
# two never clash.
skribo_configure() {
  local dir=$1
  shift
  local generator=()
  [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
  skribo_quietly cmake -S . -B "$dir" "${generator[@]}" "$@"
}
