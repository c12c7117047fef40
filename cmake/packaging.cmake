# Debian packages, made by `cpack -G DEB` in the build folder: one package per
# install component, installed to /usr, with the runtime dependencies
# dpkg-shlibdeps finds in the binaries.
#
#   one per back-end component, named and described in the back-end's folder
#   (dabrel_debian_package): the programs, package libraries and man pages of
#   the builds it installs (dabrel_build)
#   libferrund1   the REXX API translation library and its man page
#   dabrel-doc    the manual for script authors
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dabrel)
set(CPACK_PACKAGE_VENDOR "The dabrel developers")
set(CPACK_PACKAGE_CONTACT "dabrel developers <maintainers@users.noreply.c-seed-05577c6e.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
# The unversioned libferrund.so link is for building against the library only.
get_property(backend_packages GLOBAL PROPERTY DABREL_DEBIAN_PACKAGES)
set(CPACK_COMPONENTS_ALL ${backend_packages} ferrund doc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package libraries are found through the library folder, which the
# packages' own libraries list for dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

foreach(package ${backend_packages})
  string(TOUPPER ${package} upper)
  get_property(description GLOBAL PROPERTY DABREL_DEBIAN_DESCRIPTION_${package})
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${upper}_DESCRIPTION "${description}")
  set(CPACK_DEBIAN_${upper}_PACKAGE_SUGGESTS dabrel-doc)
endforeach()

set(CPACK_DEBIAN_FERRUND_PACKAGE_NAME libferrund1)
set(CPACK_DEBIAN_FERRUND_DESCRIPTION
    "SAA REXX API forwarded to an interpreter chosen at run time\n libferrund.so.1 exports the SAA REXX programming interface, loads the REXX\n interpreter named by FERRUND_INTERPRETER and forwards every call to it,\n tracing each call when FERRUND_TRACEFILE asks for it.")
# It loads the interpreter at run time; nothing links it to one.
set(CPACK_DEBIAN_FERRUND_PACKAGE_RECOMMENDS libregina3)
set(CPACK_DEBIAN_FERRUND_PACKAGE_SECTION libs)

# The words "a, b and c" for the items of a list.
function(dabrel_words out)
  set(items ${ARGN})
  list(POP_BACK items last)
  list(JOIN items ", " words)
  if(words)
    set(words "${words} and ${last}")
  else()
    set(words ${last})
  endif()
  set(${out} "${words}" PARENT_SCOPE)
endfunction()
get_property(builds GLOBAL PROPERTY DABREL_BUILDS)
dabrel_words(package_words ${backend_packages})
dabrel_words(build_words ${builds})
set(CPACK_DEBIAN_DOC_PACKAGE_NAME dabrel-doc)
set(CPACK_DEBIAN_DOC_DESCRIPTION
    "manual for the REXX SQL programs ${package_words}\n The manual for script authors: every function, setting and status variable\n of ${build_words}, with examples.")
set(CPACK_DEBIAN_DOC_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DOC_PACKAGE_SECTION doc)

include(CPack)
