# Sourced by the CI scripts: `stage NAME command...` runs one stage of the run and prints how long it
# took, so that a slow stage shows in any CI log.
stage() {
  local name="$1" start status=0
  shift
  start="$(date +%s)"
  "$@" || status=$?
  echo "== stage $name: $(($(date +%s) - start)) s$( ((status)) && echo " (failed, exit $status)")"
  return "$status"
}
