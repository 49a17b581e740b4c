# Imported targets for the libraries that Debian ships without CMake package files.
find_library(SOCI_CORE_LIBRARY soci_core REQUIRED)
find_library(SOCI_POSTGRESQL_LIBRARY soci_postgresql REQUIRED)
find_library(SOCI_ODBC_LIBRARY soci_odbc REQUIRED)
find_package(PostgreSQL REQUIRED)

add_library(SOCI::core UNKNOWN IMPORTED)
set_target_properties(SOCI::core PROPERTIES IMPORTED_LOCATION "${SOCI_CORE_LIBRARY}")
add_library(SOCI::postgresql UNKNOWN IMPORTED)
set_target_properties(SOCI::postgresql PROPERTIES IMPORTED_LOCATION "${SOCI_POSTGRESQL_LIBRARY}"
    INTERFACE_LINK_LIBRARIES "SOCI::core;PostgreSQL::PostgreSQL")
add_library(SOCI::odbc UNKNOWN IMPORTED)
set_target_properties(SOCI::odbc PROPERTIES IMPORTED_LOCATION "${SOCI_ODBC_LIBRARY}"
    INTERFACE_LINK_LIBRARIES "SOCI::core")
