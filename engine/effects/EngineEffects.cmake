# The effect DSP and the rate converter as a library of their own, so that the effect tests and
# benchmarks build whatever state the rest of the engine is in.
if(NOT TARGET kyv_engine_effects)
  file(GLOB_RECURSE kyv_engine_effects_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/effects/*.cpp
    ${CMAKE_SOURCE_DIR}/engine/RateConverter*.cpp)
  add_library(kyv_engine_effects STATIC ${kyv_engine_effects_sources})
  kyv_warnings(kyv_engine_effects)
  target_include_directories(kyv_engine_effects PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/engine/include)
endif()
