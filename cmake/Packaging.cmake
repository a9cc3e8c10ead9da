# What the Linux package holds beyond the programs, and the Debian package itself (CPack).
if(WIN32)
  return()
endif()

set(VELTRANO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/veltrano)
install(FILES ${PROJECT_SOURCE_DIR}/examples/layer-names.csv DESTINATION ${CMAKE_INSTALL_DATADIR}/veltrano/examples)
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION ${VELTRANO_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/veltrano-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME veltrano-cli)

# The man pages: veltrano-cli's from its own --help texts, so it always matches the program.
find_program(VELTRANO_HELP2MAN help2man)
if(VELTRANO_HELP2MAN)
  set(VELTRANO_MAN ${PROJECT_BINARY_DIR}/man)
  add_custom_command(OUTPUT ${VELTRANO_MAN}/veltrano-cli.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTRANO_MAN}
    COMMAND ${PROJECT_SOURCE_DIR}/tools/package/make-man.sh $<TARGET_FILE:veltrano-cli> ${VELTRANO_MAN}/veltrano-cli.1.gz
    DEPENDS veltrano-cli ${PROJECT_SOURCE_DIR}/tools/package/make-man.sh
    VERBATIM)
  list(APPEND VELTRANO_MAN_PAGES ${VELTRANO_MAN}/veltrano-cli.1.gz)
  if(VELTRANO_GUI)
    configure_file(${PROJECT_SOURCE_DIR}/data/veltrano.1.in ${VELTRANO_MAN}/veltrano.1 @ONLY)
    add_custom_command(OUTPUT ${VELTRANO_MAN}/veltrano.1.gz
      COMMAND sh -c "gzip -9n < veltrano.1 > veltrano.1.gz"
      WORKING_DIRECTORY ${VELTRANO_MAN}
      DEPENDS ${VELTRANO_MAN}/veltrano.1
      VERBATIM)
    list(APPEND VELTRANO_MAN_PAGES ${VELTRANO_MAN}/veltrano.1.gz)
  endif()
  add_custom_target(veltrano-man ALL DEPENDS ${VELTRANO_MAN_PAGES})
  install(FILES ${VELTRANO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

if(VELTRANO_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/data/veltrano.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# The changelog in Debian's form, made from CHANGELOG.md.
set(VELTRANO_DEB_CHANGELOG ${PROJECT_BINARY_DIR}/package/changelog.gz)
add_custom_command(OUTPUT ${VELTRANO_DEB_CHANGELOG}
  COMMAND ${PROJECT_SOURCE_DIR}/tools/package/deb-changelog.sh ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${VELTRANO_DEB_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/tools/package/deb-changelog.sh
  VERBATIM)
add_custom_target(veltrano-changelog ALL DEPENDS ${VELTRANO_DEB_CHANGELOG})
install(FILES ${VELTRANO_DEB_CHANGELOG} DESTINATION ${VELTRANO_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrano)
set(CPACK_PACKAGE_VENDOR "The Veltrano developers")
set(CPACK_PACKAGE_CONTACT "The Veltrano developers <veltrano@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set the layer names of Jw_cad drawings in bulk")
set(CPACK_PACKAGE_DESCRIPTION
  "Veltrano writes the 16 layer-group names and 256 layer names of Jw_cad\n\
drawings (JWW and JWC) into copies in a destination folder, each in its own\n\
format and version, and keeps a .BAK copy of any file it replaces. Source\n\
drawings are never changed.\n\
\n\
The package holds the desktop program veltrano, which lists the Jw_cad files\n\
of a folder with their memo and version, and the command-line tool\n\
veltrano-cli.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
