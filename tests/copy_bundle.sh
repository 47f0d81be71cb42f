# Sourced by the shell tests that run a copy of the built bundle:
#   kyv_copy_bundle FROM TO
# The modules are hard links (a sanitizer build's weigh hundreds of megabytes
# and a test never writes into one); everything else is a real copy a test may
# change. cp -l falls back to nothing across file systems, so a failed link is
# a plain copy.
kyv_copy_bundle() {
  local from=$1 to=$2 entry
  mkdir -p "$to/Contents"
  for entry in "$from/Contents/"*; do
    if [ "$(basename "$entry")" = x86_64-linux ]; then
      cp -rl "$entry" "$to/Contents/" 2>/dev/null || cp -r "$entry" "$to/Contents/"
    else
      cp -r "$entry" "$to/Contents/"
    fi
  done
}
