# Every test stops at a limit: one that hangs (on a question nobody answers, say) fails the
# run instead of holding it for ever. The limits are guards far above any run, never a
# measure of speed; a slow processor's emulator and the sanitizers are counted in.
set(TAPER_TEST_SECONDS 600)

# Gives each test of this directory without a TIMEOUT of its own the default limit; the
# tests GoogleTest finds are given it where they are found.
function(taper_limit_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT limit)
    if(NOT limit)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${TAPER_TEST_SECONDS})
    endif()
  endforeach()
endfunction()
