# Third-party libraries, all from Debian packages (scripts/install-deps.sh).
find_package(Threads REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
find_package(OpenSSL REQUIRED)
find_package(EXPAT REQUIRED)
find_package(CURL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ODBCINST REQUIRED IMPORTED_TARGET GLOBAL odbcinst)
add_library(ODBC::odbcinst ALIAS PkgConfig::ODBCINST)

find_path(FAST_FLOAT_INCLUDE_DIR fast_float/fast_float.h REQUIRED)
add_library(fast_float INTERFACE IMPORTED)
target_include_directories(fast_float INTERFACE ${FAST_FLOAT_INCLUDE_DIR})

if(VELMO_BUILD_TESTS OR VELMO_BUILD_BENCHMARKS)
  # The Driver Manager, linked only by the test clients and the fetch benchmark, which load the driver
  # through it.
  pkg_check_modules(ODBCDM REQUIRED IMPORTED_TARGET GLOBAL odbc)
  add_library(ODBC::odbc ALIAS PkgConfig::ODBCDM)
endif()
if(VELMO_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VELMO_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
