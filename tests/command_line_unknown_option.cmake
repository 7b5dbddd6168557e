# quorvel-pharmacy with an option it does not know prints why and the usage on stderr and exits 2,
# before any window or database is made; the window system's own options still pass.
#   cmake -DAPP=<quorvel-pharmacy> -DHOME_DIR=<scratch folder> -P command_line_unknown_option.cmake
file(REMOVE_RECURSE "${HOME_DIR}")
file(MAKE_DIRECTORY "${HOME_DIR}")
set(ENV{HOME} "${HOME_DIR}")
set(ENV{XDG_CONFIG_HOME} "${HOME_DIR}/.config")
set(ENV{XDG_DATA_HOME} "${HOME_DIR}/.local/share")
set(ENV{QT_QPA_PLATFORM} "")

foreach(option --frobnicate -x --demo)
    execute_process(COMMAND "${APP}" ${option} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 2)
        message(FATAL_ERROR "${option}: exit ${status} instead of 2\n${out}\n${err}")
    endif()
    if(NOT err MATCHES "Unknown option" OR NOT err MATCHES "Usage:")
        message(FATAL_ERROR "${option}: no reason or usage on stderr:\n${err}")
    endif()
endforeach()
if(EXISTS "${HOME_DIR}/Documents/quorvel_pharmacy.db")
    message(FATAL_ERROR "a refused start made the database")
endif()

execute_process(COMMAND "${APP}" -style fusion --version RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "quorvel-pharmacy")
    message(FATAL_ERROR "a window-system option beside --version: exit ${status}\n${out}\n${err}")
endif()
file(REMOVE_RECURSE "${HOME_DIR}")
