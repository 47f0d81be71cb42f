# JUCE 7 from Debian's juce-modules-source, built once as a static,
# position-independent library over the modules we use. It is only built when a
# target links `juce`. Plug-in modules link it with hidden visibility and
# --exclude-libs so none of its symbols escape.
set(KYV_JUCE_MODULES_DIR /usr/share/juce/modules CACHE PATH "JUCE modules folder")
set(KYV_JUCE_MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_opengl juce_audio_basics juce_audio_devices juce_audio_formats)

if(EXISTS ${KYV_JUCE_MODULES_DIR}/juce_core/juce_core.cpp AND NOT TARGET juce)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KYV_JUCE_DEPS REQUIRED IMPORTED_TARGET freetype2 alsa libpng libjpeg zlib)
  find_package(OpenGL REQUIRED)
  set(juce_sources)
  foreach(m IN LISTS KYV_JUCE_MODULES)
    list(APPEND juce_sources ${KYV_JUCE_MODULES_DIR}/${m}/${m}.cpp)
  endforeach()
  add_library(juce STATIC EXCLUDE_FROM_ALL ${juce_sources})
  set_target_properties(juce PROPERTIES UNITY_BUILD OFF)
  target_include_directories(juce SYSTEM PUBLIC ${KYV_JUCE_MODULES_DIR})
  set(juce_defs JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 JUCE_STANDALONE_APPLICATION=0
      JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_MODAL_LOOPS_PERMITTED=1
      JUCE_USE_MP3AUDIOFORMAT=1 JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0 JUCE_ALSA=1 JUCE_JACK=0
      JUCE_REPORT_APP_USAGE=0 JUCE_STRICT_REFCOUNTEDPOINTER=1)
  foreach(m IN LISTS KYV_JUCE_MODULES)
    list(APPEND juce_defs JUCE_MODULE_AVAILABLE_${m}=1)
  endforeach()
  target_compile_definitions(juce PUBLIC ${juce_defs} $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1> $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
  # JUCE's own sources are not ours to warn about.
  target_compile_options(juce PRIVATE -w)
  target_link_libraries(juce PUBLIC PkgConfig::KYV_JUCE_DEPS OpenGL::GL Threads::Threads ${CMAKE_DL_LIBS} rt)
endif()
