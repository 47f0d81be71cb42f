#!/bin/sh
# Where a probe run writes: written_resources.sh KYVUI FIXTURES. The GUI file
# of FIXTURES holds a local preset manager, which makes its folders under the
# resources folder. Without --resources the run writes into a scratch folder
# of its own: nothing appears in the folder it was started from nor beside
# the GUI file, and the scratch folder is gone afterwards. With --resources
# DIR it writes under DIR's parent, as the editor does under the product's
# resources; a --search-resources folder is only read.
set -eu
kyvui="$1"; fixtures="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/cwd" "$work/given" "$work/read"
before="$(ls -a "$fixtures" "$fixtures/.." | md5sum)"
(cd "$work/cwd" && TMPDIR="$work/tmp" && mkdir "$TMPDIR" && export TMPDIR &&
  "$kyvui" build "$fixtures/gui.xml" --desc "$fixtures/desc.xml" --search-resources "$work/read/" >/dev/null)
status=0
if [ -n "$(ls -A "$work/cwd")" ]; then echo "written into the current directory:"; ls -R "$work/cwd"; status=1; fi
if [ -n "$(ls -A "$work/tmp")" ]; then echo "scratch folder left behind:"; ls -R "$work/tmp"; status=1; fi
if [ -n "$(ls -A "$work/read")" ]; then echo "written into the searched folder:"; ls -R "$work/read"; status=1; fi
if [ "$(ls -a "$fixtures" "$fixtures/.." | md5sum)" != "$before" ]; then echo "written beside the GUI file"; status=1; fi
(cd "$work/cwd" && "$kyvui" build "$fixtures/gui.xml" --desc "$fixtures/desc.xml" --resources "$work/given/res/" >/dev/null)
for folder in Factory User; do
  if [ ! -d "$work/given/resources/written_presets/$folder" ]; then
    echo "no $folder folder under the given resources' parent"; ls -R "$work/given"; status=1
  fi
done
exit $status
