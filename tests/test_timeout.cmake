# Read by ctest before the tests of this folder are declared. With QUORVEL_TEST_TIMEOUT set
# (seconds; 0 for none) every test's TIMEOUT becomes that value, for the long soak runs that the
# timeouts given at configure time would cut short.
if(DEFINED ENV{QUORVEL_TEST_TIMEOUT})
    function(set_tests_properties)
        _set_tests_properties(${ARGV})
        set(names)
        foreach(argument IN LISTS ARGV)
            if(argument STREQUAL "PROPERTIES")
                break()
            endif()
            list(APPEND names "${argument}")
        endforeach()
        _set_tests_properties(${names} PROPERTIES TIMEOUT "$ENV{QUORVEL_TEST_TIMEOUT}")
    endfunction()
endif()
