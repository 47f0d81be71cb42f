# Writes the digests of a bundle's modules (run with cmake -P):
#   cmake -DMODULE_DIR=<bundle>/Contents/x86_64-linux -DOUT=<bundle>/Contents/Resources/modules.md5 -P ModuleDigests.cmake
# One line per module of MODULE_DIR in md5sum's form ("<md5>  <file name>";
# `md5sum -c` checks them from that folder). The plug-in compares the engine's
# bytes with its line before loading it: a copy whose headers are whole but
# whose contents are not is refused instead of crashing the linker. Both the
# engine's copy into the bundle and the plug-in module's link run this, so the
# list always describes the modules the bundle holds.
foreach(var MODULE_DIR OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ModuleDigests.cmake needs -D${var}=...")
  endif()
endforeach()
file(GLOB modules LIST_DIRECTORIES false RELATIVE "${MODULE_DIR}" "${MODULE_DIR}/*.so")
list(SORT modules)
set(lines "")
foreach(module IN LISTS modules)
  file(MD5 "${MODULE_DIR}/${module}" md5)
  string(APPEND lines "${md5}  ${module}\n")
endforeach()
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
# Written beside and renamed over: a reader never sees half a list.
file(WRITE "${OUT}.part" "${lines}")
file(RENAME "${OUT}.part" "${OUT}")
