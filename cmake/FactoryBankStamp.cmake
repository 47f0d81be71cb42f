# Writes the version stamp of a factory bank (run with cmake -P):
#   cmake -DBANK_DIR=<presets folder> -DTREE="KYV V/Factory" -DVERSION=<x.y.z> -DOUT=<stamp file> -P FactoryBankStamp.cmake
# BANK_DIR is the folder the bank's paths are relative to (resources/preset);
# every file below it is part of the bank. The stamp names the version, a
# digest over all file lines, and each file's MD5, size and path; the plug-in
# compares the version and digest with its copy's at start and uses the file
# lines to tell the bank's files from the user's.
foreach(var BANK_DIR TREE VERSION OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "FactoryBankStamp.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${BANK_DIR}/${TREE}")
  message(FATAL_ERROR "FactoryBankStamp.cmake: no factory tree ${BANK_DIR}/${TREE}")
endif()
if(NOT VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "FactoryBankStamp.cmake: the version ${VERSION} is not dotted decimal numbers")
endif()
set(stamp_name ".factory-version")

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${BANK_DIR}" "${BANK_DIR}/*")
list(REMOVE_ITEM files "${TREE}/${stamp_name}")
list(SORT files)
set(lines "")
foreach(file IN LISTS files)
  if(file MATCHES "[\\\\\n\r]")
    message(FATAL_ERROR "FactoryBankStamp.cmake: the file name ${file} cannot go into a stamp")
  endif()
  file(MD5 "${BANK_DIR}/${file}" md5)
  file(SIZE "${BANK_DIR}/${file}" size)
  string(APPEND lines "file ${md5} ${size} ${file}\n")
endforeach()
string(MD5 digest "${lines}")
file(WRITE "${OUT}.tmp"
  "# The factory bank of this bundle (written by the build: do not edit).\n"
  "version ${VERSION}\n"
  "digest ${digest}\n"
  "${lines}")
file(RENAME "${OUT}.tmp" "${OUT}")
