# Build settings of the driver-support library.
#
# The pass phrase and salt that encrypt the driver identity file. They are build settings, not run-time
# settings: the identity file is read before any setting can be. The driver and the identity-file writer of
# one installation must be built with the same values.
set(VELMO_IDENTITY_PASS_PHRASE "Tq8#Lw2!vZr6@Mx4$Kd9%Hn3^Bp7&Jc5"
    CACHE STRING "Pass phrase of the driver identity file: 32 printable ASCII characters, no blanks")
set(VELMO_IDENTITY_SALT "3C9A51E27F04B6D8"
    CACHE STRING "Salt of the driver identity file: 8 bytes written as 16 hexadecimal digits")

if(NOT VELMO_IDENTITY_PASS_PHRASE MATCHES "^[!-~]+$")
  message(FATAL_ERROR "VELMO_IDENTITY_PASS_PHRASE must be printable ASCII without blanks")
endif()
string(LENGTH "${VELMO_IDENTITY_PASS_PHRASE}" _velmoPassPhraseLength)
if(NOT _velmoPassPhraseLength EQUAL 32)
  message(FATAL_ERROR "VELMO_IDENTITY_PASS_PHRASE must have 32 characters, not ${_velmoPassPhraseLength}")
endif()
if(NOT VELMO_IDENTITY_SALT MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "VELMO_IDENTITY_SALT must be hexadecimal digits")
endif()
string(LENGTH "${VELMO_IDENTITY_SALT}" _velmoSaltLength)
if(NOT _velmoSaltLength EQUAL 16)
  message(FATAL_ERROR "VELMO_IDENTITY_SALT must have 16 hexadecimal digits, not ${_velmoSaltLength}")
endif()

# Both reach the one translation unit that derives the key as hexadecimal text, so that no character of the
# pass phrase needs quoting on a compiler command line.
string(HEX "${VELMO_IDENTITY_PASS_PHRASE}" _velmoPassPhraseHex)
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/DriverSupport/Product/DSIdentityFileKey.cpp
  DIRECTORY ${PROJECT_SOURCE_DIR}/src
  PROPERTIES COMPILE_DEFINITIONS
    "VELMO_IDENTITY_PASS_PHRASE_HEX=\"${_velmoPassPhraseHex}\";VELMO_IDENTITY_SALT_HEX=\"${VELMO_IDENTITY_SALT}\"")

# The writer of identity files: encrypts an XML document with the values above.
add_executable(velmo_write_identity_file ${PROJECT_SOURCE_DIR}/utilities/WriteIdentityFile.cpp)
target_link_libraries(velmo_write_identity_file PRIVATE velmo_driversupport)

# The identity-file tests run the writer; the message-file test reads the source tree's message file.
if(VELMO_BUILD_TESTS)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/DriverSupport/Product/DSProductHelperTest.cpp
    DIRECTORY ${PROJECT_SOURCE_DIR}/tests
    PROPERTIES COMPILE_DEFINITIONS "VELMO_IDENTITY_WRITER=\"$<TARGET_FILE:velmo_write_identity_file>\"")
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/DriverSupport/Core/DSMessagesFileTest.cpp
    DIRECTORY ${PROJECT_SOURCE_DIR}/tests
    PROPERTIES COMPILE_DEFINITIONS
      "VELMO_DS_MESSAGES_FILE=\"${PROJECT_SOURCE_DIR}/src/DriverSupport/Messages/DSMessages_en-US.xml\"")
endif()

# The driver-support tests that look messages up read the message file from the source tree.
if(VELMO_BUILD_TESTS AND TARGET test_DriverSupport_Core)
  target_compile_definitions(test_DriverSupport_Core PRIVATE
    VELMO_DS_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/src/DriverSupport/Messages/")
endif()

# The identity file of the shipped driver library, written beside it.
set(VELMO_DRIVER_IDENTITY_FILE ${PROJECT_BINARY_DIR}/src/quintarisodbc/QuintarisODBC.did)
add_custom_command(OUTPUT ${VELMO_DRIVER_IDENTITY_FILE}
  COMMAND velmo_write_identity_file ${PROJECT_SOURCE_DIR}/utilities/QuintarisODBC.xml ${VELMO_DRIVER_IDENTITY_FILE}
  DEPENDS velmo_write_identity_file ${PROJECT_SOURCE_DIR}/utilities/QuintarisODBC.xml VERBATIM)
add_custom_target(quintarisodbc_identity DEPENDS ${VELMO_DRIVER_IDENTITY_FILE})
add_dependencies(quintarisodbc quintarisodbc_identity)
