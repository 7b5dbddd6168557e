# Sourced by the CI scripts: `stage NAME command...` runs one stage of the run and prints how long it
# took, on the clock and in processor time (user and system, of everything the stage ran), so that
# a slow stage shows in any CI log even on a busy machine.
stage_cpu() { # processor seconds of this shell's finished children, into the variable named $1
  local file
  file="$(mktemp)"
  times >"$file" # in this shell: a subshell would count only its own children
  printf -v "$1" '%s' "$(tail -1 "$file" | awk '{ s = 0; for (i = 1; i <= 2; ++i) { split($i, p, /[ms]/); s += p[1] * 60 + p[2] } printf "%.0f", s }')"
  rm -f "$file"
}
stage() {
  local name="$1" start before after status=0
  shift
  start="$(date +%s)"
  stage_cpu before
  "$@" || status=$?
  stage_cpu after
  echo "== stage $name: $(($(date +%s) - start)) s, $((after - before)) s of processor time$( ((status)) && echo " (failed, exit $status)")"
  return "$status"
}
