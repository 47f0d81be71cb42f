# kyv_alloc_counter: the counting replacement of the global operator new and
# delete, with its small API (tests/support/AllocationCounter.h). An OBJECT
# library, so its object file is always part of the program that links it (from
# a plain static archive the linker would drop it whenever nothing references
# it, and the program would silently run uncounted). Included by the tests and
# by the benchmarks, which also build when the tests are off.
if(NOT TARGET kyv_alloc_counter)
  add_library(kyv_alloc_counter OBJECT ${CMAKE_SOURCE_DIR}/tests/support/AllocationCounter.cpp)
  kyv_warnings(kyv_alloc_counter)
  target_include_directories(kyv_alloc_counter PUBLIC ${CMAKE_SOURCE_DIR})
endif()
