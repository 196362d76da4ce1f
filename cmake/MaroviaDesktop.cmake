# The installed program: executable, desktop entry, AppStream metainfo, icons, the
# copyright file and changelog, and the marker that tells the program it is installed (so
# it keeps its data in the per-user folder), and the Debian package made from the same
# rules (cpack -G DEB in the build folder).
#
# The paths below the prefix are fixed: the program finds its marker at
# <its folder>/../share/marovia/installed (platform::kInstalledMarker).

set(MAROVIA_ICON_SIZES 16 22 24 32 48 64 128 256)

file(WRITE ${CMAKE_BINARY_DIR}/installed
  "This file tells Marovia that it runs as an installed program: it keeps its data in\n"
  "the per-user application data folder, not beside its executable.\n")
install(FILES ${CMAKE_BINARY_DIR}/installed DESTINATION share/marovia)

# Where Debian keeps a package's licence and history.
file(ARCHIVE_CREATE OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  PATHS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog FORMAT raw COMPRESSION GZip)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${CMAKE_BINARY_DIR}/changelog.gz
  DESTINATION share/doc/marovia)

if(UNIX AND NOT APPLE)
  # The icon PNGs are drawn by the program's own picture code at build time.
  add_executable(marovia_icons ${PROJECT_SOURCE_DIR}/src/app/makeicons.cpp)
  target_link_libraries(marovia_icons PRIVATE marovia_forms)

  set(icon_dir ${CMAKE_BINARY_DIR}/icons)
  set(icon_runtime_dir ${CMAKE_BINARY_DIR}/icons-runtime)
  file(MAKE_DIRECTORY ${icon_runtime_dir})
  file(CHMOD ${icon_runtime_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(icon_files)
  foreach(size IN LISTS MAROVIA_ICON_SIZES)
    list(APPEND icon_files ${icon_dir}/${size}x${size}/marovia.png)
  endforeach()
  add_custom_command(
    OUTPUT ${icon_files}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${icon_runtime_dir}
            $<TARGET_FILE:marovia_icons> ${icon_dir} ${MAROVIA_ICON_SIZES}
    DEPENDS marovia_icons
    COMMENT "Drawing the program's icon"
    VERBATIM)
  add_custom_target(marovia_icon_files ALL DEPENDS ${icon_files})

  install(FILES ${PROJECT_SOURCE_DIR}/src/app/marovia.desktop DESTINATION share/applications)
  # The batch's systemd user units; off until the user enables the timer.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/systemd/marovia-batch.service
    ${PROJECT_SOURCE_DIR}/packaging/systemd/marovia-batch.timer DESTINATION lib/systemd/user)
  # Software centres read it; its file name is its component id.
  install(FILES ${PROJECT_SOURCE_DIR}/src/app/marovia.metainfo.xml DESTINATION share/metainfo
    RENAME example.marovia.marovia.metainfo.xml)
  foreach(size IN LISTS MAROVIA_ICON_SIZES)
    install(FILES ${icon_dir}/${size}x${size}/marovia.png DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

set(CPACK_PACKAGE_NAME marovia)
set(CPACK_PACKAGE_VENDOR "Marovia")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Marovia developers <dev@marovia.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Pages indexed, back-links and ranks of a web site in the Chinese search engines")
set(CPACK_PACKAGE_DESCRIPTION
  "Marovia asks seven search engines of the Chinese market how many pages of a site each has indexed and how many back-links each knows, asks four rank services for the site's ranks, and keeps a history of your own sites. With a whois and an IP lookup.")
set(CPACK_PACKAGE_HOMEPAGE_URL "http://www.marovia.example")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Marovia)
set(CPACK_STRIP_FILES ON)
if(NOT CPACK_GENERATOR)
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Chinese text needs a CJK font; this one is small. Qt's translation puts its dialog
# buttons and context menus into Chinese too.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei, qt6-translations-l10n")
# Depends is worked out from the libraries the executable links (Qt, RE2); the system's CA
# store is named besides, since an https redirect is checked against it and no library
# depends on it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
