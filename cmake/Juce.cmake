# JUCE 7 from Debian's juce-modules-source, built once as a static,
# position-independent library over the modules we use. It is only built when a
# target links `juce`. Plug-in modules link it with hidden visibility and
# --exclude-libs so none of its symbols escape.
set(KYV_JUCE_MODULES_DIR /usr/share/juce/modules CACHE PATH "JUCE modules folder")
set(KYV_JUCE_MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_opengl juce_audio_basics juce_audio_devices juce_audio_formats)

# Modules we patch (cmake/juce-patches/*.patch, each saying why) are copied into
# the build tree and patched there at configure time; the library compiles and
# every user includes that copy. A patch that no longer applies stops the
# configure step. Files are only rewritten when their content changes, so a
# re-configure does not rebuild JUCE.
set(KYV_JUCE_PATCHED_MODULES juce_gui_basics juce_opengl)
set(KYV_JUCE_PATCH_DIR ${CMAKE_CURRENT_LIST_DIR}/juce-patches)

function(kyv_patch_juce_modules out_dir)
  find_program(KYV_PATCH_TOOL patch REQUIRED)
  set(stage ${CMAKE_BINARY_DIR}/juce-patch-stage)
  file(REMOVE_RECURSE ${stage})
  foreach(m IN LISTS KYV_JUCE_PATCHED_MODULES)
    file(COPY ${KYV_JUCE_MODULES_DIR}/${m} DESTINATION ${stage})
  endforeach()
  file(GLOB patches ${KYV_JUCE_PATCH_DIR}/*.patch)
  list(SORT patches)
  foreach(p IN LISTS patches)
    # Each patch names files relative to one module folder: the one its header
    # names in a line "Module: NAME", juce_gui_basics when it names none.
    file(STRINGS ${p} module_line REGEX "^Module: [a-z_]+" LIMIT_COUNT 1)
    set(module juce_gui_basics)
    if(module_line)
      string(REGEX REPLACE "^Module: ([a-z_]+).*" "\\1" module "${module_line}")
    endif()
    if(NOT module IN_LIST KYV_JUCE_PATCHED_MODULES)
      message(FATAL_ERROR "JUCE patch ${p} names module ${module}, which is not in KYV_JUCE_PATCHED_MODULES")
    endif()
    execute_process(COMMAND ${KYV_PATCH_TOOL} -p1 --forward --batch --no-backup-if-mismatch -r - -i ${p}
                    WORKING_DIRECTORY ${stage}/${module}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "JUCE patch ${p} does not apply to ${KYV_JUCE_MODULES_DIR}/${module} "
                          "(JUCE version changed?):\n${out}${err}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${p})
  endforeach()
  foreach(m IN LISTS KYV_JUCE_PATCHED_MODULES)
    file(GLOB_RECURSE files RELATIVE ${stage}/${m} ${stage}/${m}/*)
    foreach(f IN LISTS files)
      get_filename_component(d ${out_dir}/${m}/${f} DIRECTORY)
      file(MAKE_DIRECTORY ${d})
      file(COPY_FILE ${stage}/${m}/${f} ${out_dir}/${m}/${f} ONLY_IF_DIFFERENT)
    endforeach()
  endforeach()
  file(REMOVE_RECURSE ${stage})
endfunction()

if(EXISTS ${KYV_JUCE_MODULES_DIR}/juce_core/juce_core.cpp AND NOT TARGET juce)
  set(KYV_JUCE_PATCHED_DIR ${CMAKE_BINARY_DIR}/juce-patched)
  kyv_patch_juce_modules(${KYV_JUCE_PATCHED_DIR})
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KYV_JUCE_DEPS REQUIRED IMPORTED_TARGET freetype2 alsa libpng libjpeg zlib)
  find_package(OpenGL REQUIRED)
  set(juce_sources)
  foreach(m IN LISTS KYV_JUCE_MODULES)
    if(m IN_LIST KYV_JUCE_PATCHED_MODULES)
      list(APPEND juce_sources ${KYV_JUCE_PATCHED_DIR}/${m}/${m}.cpp)
    else()
      list(APPEND juce_sources ${KYV_JUCE_MODULES_DIR}/${m}/${m}.cpp)
    endif()
  endforeach()
  add_library(juce STATIC EXCLUDE_FROM_ALL ${juce_sources})
  set_target_properties(juce PROPERTIES UNITY_BUILD OFF)
  # The patched copy first, so <juce_gui_basics/...> always means the copy.
  target_include_directories(juce SYSTEM BEFORE PUBLIC ${KYV_JUCE_PATCHED_DIR} ${KYV_JUCE_MODULES_DIR})
  set(juce_defs JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 JUCE_STANDALONE_APPLICATION=0
      JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_MODAL_LOOPS_PERMITTED=1
      JUCE_USE_MP3AUDIOFORMAT=1 JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0 JUCE_ALSA=1 JUCE_JACK=0
      JUCE_REPORT_APP_USAGE=0 JUCE_STRICT_REFCOUNTEDPOINTER=1)
  foreach(m IN LISTS KYV_JUCE_MODULES)
    list(APPEND juce_defs JUCE_MODULE_AVAILABLE_${m}=1)
  endforeach()
  # A patch may change a class's layout in a header that a unit only reaches
  # through the modules folder: the build does not see that header as changed,
  # and a unit compiled against the earlier one would disagree with the
  # library. The patch set's digest in every user's command line rebuilds
  # them all whenever the patches change.
  file(GLOB patch_files ${KYV_JUCE_PATCH_DIR}/*.patch)
  list(SORT patch_files)
  set(patch_digests "")
  foreach(p IN LISTS patch_files)
    file(MD5 ${p} digest)
    string(APPEND patch_digests "${digest}")
  endforeach()
  string(MD5 patch_set "${patch_digests}")
  string(SUBSTRING "${patch_set}" 0 12 patch_set)
  target_compile_definitions(juce PUBLIC ${juce_defs} $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1> $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
  # The library's own units include the patched copy by their own paths.
  target_compile_definitions(juce INTERFACE KYV_JUCE_PATCH_SET=0x${patch_set})
  # JUCE's own sources are not ours to warn about, nor to debug: line tables
  # only, in every tree, so the ASan tree (which leaves JUCE uninstrumented)
  # compiles it exactly as the normal tree does and takes it from the compiler
  # cache.
  target_compile_options(juce PRIVATE -w -g1)
  # ThreadSanitizer sees an order only where both sides are instrumented: the
  # toolkit's threads hand over through atomics of its own (a timer thread's
  # end before its object is deleted), so the TSan tree instruments it too, and
  # so does a tree that instruments only a few files of ours.
  if(ENABLE_TSAN OR KYV_TSAN_SOURCES)
    target_compile_options(juce PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
  endif()
  target_link_libraries(juce PUBLIC PkgConfig::KYV_JUCE_DEPS OpenGL::GL Threads::Threads ${CMAKE_DL_LIBS} rt)
endif()
