# quorvel-pharmacy --demo-data on a private home: the first run writes the demo pharmacy into the
# installation's own database and exits 0; a second run finds sales, refuses with exit code 1 and
# leaves the file byte for byte as it was. The first run tells how to sign in: the admin's password
# is the one set in the environment (named, never printed), the others are made for the demo and
# printed this once. A till set to work on a server is refused.
#   cmake -DAPP=<quorvel-pharmacy> -DHOME_DIR=<scratch folder> -P command_line_demo_data.cmake
file(REMOVE_RECURSE "${HOME_DIR}")
file(MAKE_DIRECTORY "${HOME_DIR}")
set(ENV{HOME} "${HOME_DIR}")
set(ENV{XDG_CONFIG_HOME} "${HOME_DIR}/.config")
set(ENV{XDG_DATA_HOME} "${HOME_DIR}/.local/share")
set(ENV{QT_QPA_PLATFORM} "")
set(database "${HOME_DIR}/Documents/quorvel_pharmacy.db")

# A till set to work on a server is refused and writes nothing: the demo would land in a file it
# never reads. The server's password is not printed.
set(ENV{QUORVEL_DATABASE_URL} "postgresql://till:orchid-secret@127.0.0.1:1/pharmacy")
execute_process(COMMAND "${APP}" --demo-data RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
unset(ENV{QUORVEL_DATABASE_URL})
if(NOT status EQUAL 1 OR NOT err MATCHES "writes only the database file" OR "${out}${err}" MATCHES "orchid-secret"
   OR EXISTS "${database}")
    message(FATAL_ERROR "a till on a server: exit ${status}\n${out}\n${err}")
endif()

unset(ENV{QUORVEL_INITIAL_CASHIER_PASSWORD})
unset(ENV{QUORVEL_INITIAL_STOCK_MANAGER_PASSWORD})
set(ENV{QUORVEL_INITIAL_ADMIN_PASSWORD} "orchid-4471-demo")
execute_process(COMMAND "${APP}" --demo-data RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
unset(ENV{QUORVEL_INITIAL_ADMIN_PASSWORD})
if(NOT status EQUAL 0)
    message(FATAL_ERROR "first run: exit ${status}\n${out}\n${err}")
endif()
if(NOT out MATCHES "Drugs: [0-9]+" OR NOT out MATCHES "Sales: [0-9]+" OR NOT EXISTS "${database}")
    message(FATAL_ERROR "first run did not report or write the demo data:\n${out}")
endif()
if(NOT out MATCHES "admin \\(Admin\\): the password you set in QUORVEL_INITIAL_ADMIN_PASSWORD"
   OR out MATCHES "orchid-4471-demo"
   OR NOT out MATCHES "cashier \\(Cashier\\): password [a-z2-9][a-z2-9][a-z2-9][a-z2-9][a-z2-9][a-z2-9]"
   OR NOT out MATCHES "stockmanager \\(Stock Manager\\): password ")
    message(FATAL_ERROR "first run did not tell how to sign in:\n${out}")
endif()
file(SHA256 "${database}" before)

execute_process(COMMAND "${APP}" --demo-data RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1)
    message(FATAL_ERROR "second run: exit ${status} instead of 1\n${out}\n${err}")
endif()
if(NOT err MATCHES "already holds sales")
    message(FATAL_ERROR "second run gave no reason on stderr:\n${err}")
endif()
file(SHA256 "${database}" after)
if(NOT before STREQUAL after)
    message(FATAL_ERROR "the refused run changed the database")
endif()

file(REMOVE_RECURSE "${HOME_DIR}")
