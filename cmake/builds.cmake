# The back-ends and their builds, each recorded once, where its folder makes
# it. Everything that lists the programs (the tests, the documentation checks,
# the install and Debian tests, the packages) reads these records.
#
# A back-end's record is properties of its library target:
#   DABREL_TESTS        the name of its tests: the folders tests/<tests> and
#                       tests/runtime-<tests>, the scripts <tests>-*.rexx of
#                       tests/faults and tests/servers,
#                       tests/install/package-<tests>.rexx and exit-<tests>.rexx,
#                       and the back-end's name in the scripts every build runs
#                       (REXX_TEST_BACKEND) and in the bad-input table
#   DABREL_TEST_SERVER  the private server its tests need: MARIADB, POSTGRES,
#                       or empty for none
#   DABREL_BUILDS       its builds, in the order they are made; its test
#                       scripts are written for the first
# A build's record is properties of its program target, and the global
# property DABREL_BUILDS lists every build:
#   DABREL_DESCRIPTOR   its descriptor, build_<name>.cpp
#   DABREL_PREFIX       the function prefix, as the descriptor writes it
#   DABREL_BACKEND      the back-end library
#   DABREL_LIBRARY      the package library's target (lib<name>.so)
#   DABREL_PAGE         the man page
#   DABREL_COMPONENT    the Debian package component that installs them
#   DABREL_FUNCTIONS    written at build time from the function table: the
#                       names of the functions whose REXX names are the prefix
#                       and that name, one a line (not in the fuzzing build)

# The back-end library <target> records the name of its tests and the private
# server they need:
#   dabrel_backend(target TESTS name [SERVER MARIADB|POSTGRES])
function(dabrel_backend target)
  cmake_parse_arguments(PARSE_ARGV 1 opt "" "TESTS;SERVER" "")
  if(NOT opt_TESTS OR opt_UNPARSED_ARGUMENTS OR NOT "${opt_SERVER}" MATCHES "^(MARIADB|POSTGRES|)$")
    message(FATAL_ERROR "dabrel_backend(${target} ${ARGN}): usage dabrel_backend(target TESTS name [SERVER MARIADB|POSTGRES])")
  endif()
  set_target_properties(${target} PROPERTIES DABREL_TESTS ${opt_TESTS} DABREL_TEST_SERVER "${opt_SERVER}" DABREL_BUILDS "")
endfunction()

# The build <name> of a back-end folder: the program <name>, the package
# library lib<name>.so (Regina's module <name>), both from the folder's
# descriptor build_<name>.cpp and the back-end library, and the man page
# man/<name>.1, installed into the Debian package component. The library
# exports its function table's entry points and nothing else: entry_points
# writes them and the export map from the table at build time.
function(dabrel_build name backend component)
  get_target_property(tests ${backend} DABREL_TESTS)
  if(NOT tests)
    message(FATAL_ERROR "dabrel_build(${name}): ${backend} has no record; call dabrel_backend(${backend} ...) first")
  endif()
  # The prefix, read from the descriptor where it is written.
  set(descriptor ${CMAKE_CURRENT_SOURCE_DIR}/build_${name}.cpp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${descriptor})
  file(READ ${descriptor} text)
  if(NOT text MATCHES "const BuildInfo kBuild{\"([A-Z]+)\", \"[A-Za-z]+\", \"${name}\",")
    message(FATAL_ERROR "${descriptor} does not describe the build ${name}: const BuildInfo kBuild{\"PREFIX\", \"Word\", \"${name}\", ...")
  endif()
  set(prefix ${CMAKE_MATCH_1})
  set(page ${CMAKE_SOURCE_DIR}/man/${name}.1)
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "dabrel_build(${name}): the build has no man page ${page}")
  endif()

  add_executable(${name} ${descriptor})
  target_link_libraries(${name} PRIVATE loader ${backend})
  set_target_properties(${name} PROPERTIES DABREL_DESCRIPTOR ${descriptor} DABREL_PREFIX ${prefix} DABREL_BACKEND ${backend}
                        DABREL_LIBRARY ${name}_package DABREL_PAGE ${page} DABREL_COMPONENT ${component})
  set_property(TARGET ${backend} APPEND PROPERTY DABREL_BUILDS ${name})
  set_property(GLOBAL APPEND PROPERTY DABREL_BUILDS ${name})
  if(DABREL_FUZZ)
    return()  # the fuzzing build makes the harnesses, beside the plain programs
  endif()
  if(NOT DABREL_SANITIZE)
    # The program carries the parts of the C++ runtime it uses: loading the
    # shared runtime would make the loader bind some 3,000 of its symbols at
    # every start. The sanitizers bring their own runtime and keep the shared one.
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})

  set(target ${name}_package)
  set(entries ${CMAKE_CURRENT_BINARY_DIR}/${name}_entries.cpp)
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
  set(functions ${CMAKE_CURRENT_BINARY_DIR}/${name}.functions)
  add_executable(${name}_entry_points ${CMAKE_SOURCE_DIR}/general/entry_points.cpp ${descriptor})
  target_link_libraries(${name}_entry_points PRIVATE ${backend})
  add_custom_command(OUTPUT ${entries} ${exports} ${functions}
                     COMMAND ${name}_entry_points ${entries} ${exports} ${functions}
                     DEPENDS ${name}_entry_points VERBATIM)
  add_library(${target} SHARED ${CMAKE_SOURCE_DIR}/general/library.cpp ${entries} ${descriptor})
  target_link_libraries(${target} PRIVATE ${backend})
  target_link_options(${target} PRIVATE -Wl,--version-script=${exports} -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} LINK_DEPENDS ${exports})
  set_target_properties(${name} PROPERTIES DABREL_FUNCTIONS ${functions})
  install(TARGETS ${target} LIBRARY DESTINATION ${DABREL_PACKAGE_DIR} COMPONENT ${component})
  add_test(NAME packages.exports.${name}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/exports-test.sh $<TARGET_FILE:${target}> ${exports})
endfunction()
set(DABREL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR} CACHE STRING
    "Where the package libraries are installed: the library folder, or Regina's add-on folder")

# The Debian package of a back-end's component, with its description (a
# summary line, then the text, each line after the first indented by one
# blank); cmake/packaging.cmake makes one package of each.
function(dabrel_debian_package component description)
  set_property(GLOBAL APPEND PROPERTY DABREL_DEBIAN_PACKAGES ${component})
  set_property(GLOBAL PROPERTY DABREL_DEBIAN_DESCRIPTION_${component} "${description}")
endfunction()
